// ScfModule.cpp -- the server's module entry points: class object, unload check, registration.
#include "SCFFile.h"

namespace scfserver {

com::ModuleCount& module()
{
    static com::ModuleCount count;
    return count;
}

HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!(clsid == CLSID_SCFFile))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new com::DefaultFactory<SCFFile>(&module());
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

HRESULT DllCanUnloadNow() { return module().canUnload() ? S_OK : S_FALSE; }

HRESULT DllRegisterServer()
{
    IClassFactory* factory = nullptr;
    HRESULT hr = DllGetClassObject(CLSID_SCFFile, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = com::registerClassObject(CLSID_SCFFile, factory);
    factory->Release();
    return hr;
}

HRESULT DllUnregisterServer()
{
    com::revokeClassObject(CLSID_SCFFile);
    return S_OK;
}

} // namespace scfserver
