// ScfModule.cpp -- the server's module entry points: class object, unload check, registration.
#include "SCFFile.h"

#include <com/ErrorInfo.h>
#include <com/ServerRegistration.h>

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

namespace {

// {6A0C5E1B-3F2D-4C8A-9B71-2E4D8F0A1C35}
constexpr GUID kTypeLibrary{0x6A0C5E1B, 0x3F2D, 0x4C8A, {0x9B, 0x71, 0x2E, 0x4D, 0x8F, 0x0A, 0x1C, 0x35}};

com::ServerRegistration registration()
{
    return {CLSID_SCFFile, "SCFFile Class", "SCFFile.SCFFile.1", "SCFFile.SCFFile", "Scfserver.dll", "Apartment",
            IID_ISCFFile, "ISCFFile", kTypeLibrary, "Scfserver 1.0 Type Library", "1.0"};
}

} // namespace

HRESULT DllRegisterServer()
{
    std::string why;
    if (!com::writeServerKeys(registration(), &why))
        return com::reportError(CLSID_SCFFile, IID_ISCFFile, E_FAIL, "Unable to register the server: " + why);
    return registerClassObject();
}

HRESULT registerClassObject()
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
    com::removeServerKeys(registration());
    com::revokeClassObject(CLSID_SCFFile);
    return S_OK;
}

} // namespace scfserver
