// ScfModule.cpp -- the server's module entry points: class object, unload check, registration.
#include "RuvexFiles.h"

#include <com/ErrorInfo.h>
#include <com/ServerRegistration.h>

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

namespace {

// {9D27B4C6-1E85-4F3A-A6C0-5B3E7D912F48}
constexpr GUID kTypeLibrary{0x9D27B4C6, 0x1E85, 0x4F3A, {0xA6, 0xC0, 0x5B, 0x3E, 0x7D, 0x91, 0x2F, 0x48}};

com::ServerRegistration registration()
{
    return {CLSID_RuvexFiles, "RuvexFiles Class", "RUVEX.RuvexFiles.1", "RUVEX.RuvexFiles", "Ruvex.dll", "Both",
            IID_IRuvexFiles, "IRuvexFiles", kTypeLibrary, "RUVEX 1.0 Type Library", "1.0"};
}

} // namespace

HRESULT DllRegisterServer()
{
    std::string why;
    if (!com::writeServerKeys(registration(), &why))
        return com::reportError(CLSID_RuvexFiles, IID_IRuvexFiles, E_FAIL, "Unable to register the server: " + why);
    return registerClassObject();
}

HRESULT registerClassObject()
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
    com::removeServerKeys(registration());
    com::revokeClassObject(CLSID_RuvexFiles);
    return S_OK;
}

} // namespace ruvex
