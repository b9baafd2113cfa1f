// InprocServer.h -- the module of an in-process server with one creatable class: its object and
// lock count, its class object, the unload check and its registration.
#pragma once

#include <com/ClassRegistry.h>
#include <com/ServerRegistration.h>

#include <new>

namespace com {

class InprocServer {
public:
    /// Makes a class factory (with no reference yet) whose objects count in module; null when out
    /// of memory.
    using FactoryMaker = IClassFactory* (*)(ModuleCount* module);

    InprocServer(ServerRegistration registration, FactoryMaker makeFactory);
    InprocServer(const InprocServer&) = delete;
    InprocServer& operator=(const InprocServer&) = delete;

    /// The count that the server's objects and locks are kept in.
    ModuleCount& count() { return m_count; }

    /// The class factory of the server's class (CLASS_E_CLASSNOTAVAILABLE for another class).
    HRESULT getClassObject(REFCLSID clsid, REFIID riid, void** ppv);
    /// S_OK when no object and no lock is outstanding, else S_FALSE.
    HRESULT canUnloadNow() const;
    /// Makes the class creatable through CoCreateInstance in this process (no registry entries).
    HRESULT registerClassObject();
    /// Writes the registry entries and registers the class object; E_FAIL with a text (in the
    /// thread's error information) when the registry cannot be written.
    HRESULT registerServer();
    /// Removes the registry entries and the class object.
    HRESULT unregisterServer();

private:
    ServerRegistration m_registration;
    FactoryMaker m_makeFactory;
    ModuleCount m_count;
};

/// The factory maker of a class with a public default constructor.
template <class T>
IClassFactory* makeDefaultFactory(ModuleCount* module)
{
    return new (std::nothrow) DefaultFactory<T>(module);
}

} // namespace com

/// Defines, in the enclosing namespace, a server's module entry points (module, DllGetClassObject,
/// DllCanUnloadNow, DllRegisterServer, registerClassObject, DllUnregisterServer), each forwarding to
/// the com::InprocServer that serverFunction() returns. Every server declares the same set, so one
/// definition keeps them from drifting apart.
#define COM_INPROC_SERVER_ENTRY_POINTS(serverFunction)                                                       \
    com::ModuleCount& module()                                                                               \
    {                                                                                                        \
        return serverFunction().count();                                                                     \
    }                                                                                                        \
    HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)                                       \
    {                                                                                                        \
        return serverFunction().getClassObject(clsid, riid, ppv);                                            \
    }                                                                                                        \
    HRESULT DllCanUnloadNow()                                                                                \
    {                                                                                                        \
        return serverFunction().canUnloadNow();                                                              \
    }                                                                                                        \
    HRESULT DllRegisterServer()                                                                              \
    {                                                                                                        \
        return serverFunction().registerServer();                                                            \
    }                                                                                                        \
    HRESULT registerClassObject()                                                                            \
    {                                                                                                        \
        return serverFunction().registerClassObject();                                                       \
    }                                                                                                        \
    HRESULT DllUnregisterServer()                                                                            \
    {                                                                                                        \
        return serverFunction().unregisterServer();                                                          \
    }
