// ClassRegistry.h -- creation of objects by class identifier: the process's table of class
// factories that in-process servers register into, and the library calls that clients use.
#pragma once

#include <com/Unknown.h>

#include <new>

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;

/// Thread set-up calls kept for callers written against them; nothing needs initialising here.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();
HRESULT OleInitialize(void* reserved);
void OleUninitialize();
/// Puts an object in the running state: in-process objects always are (S_OK; E_POINTER for null).
HRESULT OleRun(IUnknown* object);

/// Creates an object of a registered class. outer must be null. A class registered in this process
/// is made here when the context includes CLSCTX_INPROC_SERVER; otherwise, with CLSCTX_LOCAL_SERVER,
/// a proxy to the class's local server (com/LocalServer.h: createLocalInstance). REGDB_E_CLASSNOTREG
/// when the class is not registered; E_NOINTERFACE when the object lacks riid (no object is left
/// behind).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);
/// The class factory of a registered class (with a reference).
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid, void** ppv);

namespace com {

/// Registers a server's class factory under its class identifier; the table takes a reference.
/// A second registration of the same class replaces the first. E_POINTER for a null factory.
HRESULT registerClassObject(REFCLSID clsid, IClassFactory* factory);
/// Removes the registration (S_FALSE when there was none).
HRESULT revokeClassObject(REFCLSID clsid);
/// Whether a class is registered.
bool isClassRegistered(REFCLSID clsid);

/// A class factory for a class with a public default constructor, counted in a server's module.
template <class T>
class DefaultFactory final : public Object<IClassFactory> {
public:
    explicit DefaultFactory(ModuleCount* module) : m_module(module) { }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        T* object = new (std::nothrow) T();
        if (!object)
            return E_OUTOFMEMORY;
        object->AddRef();
        HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (m_module)
            lock ? m_module->lock() : m_module->unlock();
        return S_OK;
    }

private:
    ModuleCount* m_module;
};

} // namespace com
