// RuvexModule.cpp -- the server's module entry points: class object, unload check, registration.
#include "RuvexFiles.h"

namespace ruvex {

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
    if (!(clsid == CLSID_RuvexFiles))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new com::DefaultFactory<RuvexFiles>(&module());
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

HRESULT DllCanUnloadNow() { return module().canUnload() ? S_OK : S_FALSE; }

HRESULT DllRegisterServer()
{
    IClassFactory* factory = nullptr;
    HRESULT hr = DllGetClassObject(CLSID_RuvexFiles, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = com::registerClassObject(CLSID_RuvexFiles, factory);
    factory->Release();
    return hr;
}

HRESULT DllUnregisterServer()
{
    com::revokeClassObject(CLSID_RuvexFiles);
    return S_OK;
}

} // namespace ruvex
