// ClassRegistry.cpp -- the process's table of class factories and creation by class identifier.
#include <com/ClassRegistry.h>

#include <com/LocalServer.h>

#include <map>
#include <mutex>

namespace {

// Holds one reference on each registered factory and drops it when the entry is replaced, revoked
// or destroyed with the table.
struct Table {
    std::mutex lock;
    std::map<GUID, IClassFactory*, com::GuidLess> factories;
    ~Table()
    {
        for (auto& [clsid, factory] : factories)
            factory->Release();
    }
};

Table& table()
{
    static Table t;
    return t;
}

IClassFactory* findFactory(REFCLSID clsid)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.factories.find(clsid);
    if (it == t.factories.end())
        return nullptr;
    // The reference is taken while the lock is held; otherwise a concurrent revokeClassObject
    // could release the last one before the caller gets the pointer. The caller must release it.
    it->second->AddRef();
    return it->second;
}

} // namespace

// The process keeps no per-thread state, so this and the calls below up to OleUninitialize have
// nothing to set up or undo.
HRESULT CoInitialize(void*)
{
    return S_OK;
}
HRESULT CoInitializeEx(void*, DWORD)
{
    return S_OK;
}
void CoUninitialize() { }
HRESULT OleInitialize(void*)
{
    return S_OK;
}
void OleUninitialize() { }
HRESULT OleRun(IUnknown* object)
{
    return object ? S_OK : E_POINTER;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Only in-process servers exist in this process model.
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)))
        return REGDB_E_CLASSNOTREG;
    IClassFactory* factory = findFactory(clsid);
    if (!factory)
        return REGDB_E_CLASSNOTREG;
    // The caller's reference comes from QueryInterface, so the one findFactory took is dropped
    // whether or not this succeeds.
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    // With CLSCTX_LOCAL_SERVER alone this gives REGDB_E_CLASSNOTREG even for a class in the table,
    // so creation goes on to the local server below.
    HRESULT hr =
        CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    // A class served by this process wins; otherwise another process may serve it.
    if (hr == REGDB_E_CLASSNOTREG && (context & CLSCTX_LOCAL_SERVER))
        return outer ? CLASS_E_NOAGGREGATION : com::createLocalInstance(clsid, riid, ppv);
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(outer, riid, ppv);
    factory->Release();
    return hr;
}

namespace com {

HRESULT registerClassObject(REFCLSID clsid, IClassFactory* factory)
{
    if (!factory)
        return E_POINTER;
    // Taken before the old entry is released, so registering the same factory again cannot bring
    // its count to zero.
    factory->AddRef();
    Table& t = table();
    std::lock_guard guard(t.lock);
    auto [it, inserted] = t.factories.try_emplace(clsid, factory);
    if (!inserted) {
        it->second->Release();
        it->second = factory;
    }
    return S_OK;
}

HRESULT revokeClassObject(REFCLSID clsid)
{
    IClassFactory* old = nullptr;
    {
        Table& t = table();
        std::lock_guard guard(t.lock);
        auto it = t.factories.find(clsid);
        if (it == t.factories.end())
            return S_FALSE;
        old = it->second;
        t.factories.erase(it);
    }
    // Released after the lock is gone: this may destroy the factory, and its destructor could then
    // call back into the table without deadlock.
    old->Release();
    return S_OK;
}

bool isClassRegistered(REFCLSID clsid)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    return t.factories.count(clsid) != 0;
}

} // namespace com
