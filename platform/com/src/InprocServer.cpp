// InprocServer.cpp -- class object, unload check and registration of an in-process server.
#include <com/InprocServer.h>

#include <com/ErrorInfo.h>

#include <utility>

namespace com {

// Serves one class from a module: it makes class factories on request, reports whether the module
// can be unloaded, and registers or removes the class. The factory maker receives m_count, the
// same counter canUnloadNow consults.
InprocServer::InprocServer(ServerRegistration registration, FactoryMaker makeFactory)
    : m_registration(std::move(registration)), m_makeFactory(makeFactory)
{ }

HRESULT InprocServer::getClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!(clsid == m_registration.clsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    IClassFactory* factory = m_makeFactory(&m_count);
    if (!factory)
        return E_OUTOFMEMORY;
    // Holds the factory during the query. If riid is refused, the Release below drops this
    // reference; on success the caller keeps the one from QueryInterface.
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

HRESULT InprocServer::canUnloadNow() const
{
    return m_count.canUnload() ? S_OK : S_FALSE;
}

HRESULT InprocServer::registerClassObject()
{
    IClassFactory* factory = nullptr;
    HRESULT hr = getClassObject(m_registration.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = com::registerClassObject(m_registration.clsid, factory);
    // Gives up the reference from getClassObject, whether or not registration succeeded.
    factory->Release();
    return hr;
}

HRESULT InprocServer::registerServer()
{
    std::string why;
    // The keys come first; if they cannot be written, the class object is not registered.
    if (!writeServerKeys(m_registration, &why))
        return reportError(m_registration.clsid, m_registration.iid, E_FAIL,
                           "Unable to register the server: " + why);
    return registerClassObject();
}

HRESULT InprocServer::unregisterServer()
{
    removeServerKeys(m_registration);
    revokeClassObject(m_registration.clsid);
    return S_OK;
}

} // namespace com
