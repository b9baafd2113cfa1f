// Unknown.h -- the reference-counted interface every object of the model answers, the class factory,
// and a base that implements both for a server's own classes.
#pragma once

#include <atomic>
#include <tuple>
#include <com/Types.h>

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {DF0B3D60-548F-101B-8E65-08002B2BD119}
inline constexpr IID IID_ISupportErrorInfo{
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

/// Base of every interface: QueryInterface hands out another interface of the same object (with a
/// reference), AddRef and Release count references; the last Release destroys the object.
struct IUnknown {
    static constexpr const IID& iid() { return IID_IUnknown; }
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

/// Makes objects of one class.
struct IClassFactory : IUnknown {
    static constexpr const IID& iid() { return IID_IClassFactory; }
    /// outer must be null (no aggregation: CLASS_E_NOAGGREGATION).
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

/// Answers whether an interface sets error information on failure.
struct ISupportErrorInfo : IUnknown {
    static constexpr const IID& iid() { return IID_ISupportErrorInfo; }
    /// S_OK when riid reports errors through the per-thread error information, else S_FALSE.
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

namespace com {

/// Counts a server's live objects and locks, for its DllCanUnloadNow.
class ModuleCount {
public:
    void objectCreated() { ++m_objects; }
    void objectDestroyed() { --m_objects; }
    void lock() { ++m_locks; }
    void unlock() { --m_locks; }
    bool canUnload() const { return m_objects.load() == 0 && m_locks.load() == 0; }

private:
    std::atomic<long> m_objects{0};
    std::atomic<long> m_locks{0};
};

/// Implements IUnknown for a class deriving from one or more interfaces (each with a static iid()).
/// Objects start with a count of 0; the creator's QueryInterface takes the first reference.
template <class... Interfaces>
class Object : public Interfaces... {
public:
    explicit Object(ModuleCount* module = nullptr) : m_module(module)
    {
        if (m_module)
            m_module->objectCreated();
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown)
            *ppv = static_cast<IUnknown*>(static_cast<First*>(this));
        else
            (findInterface<Interfaces>(riid, ppv) || ...);
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ~Object() override
    {
        if (m_module)
            m_module->objectDestroyed();
    }

private:
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

    template <class I>
    bool findInterface(REFIID riid, void** ppv)
    {
        // A dual interface also answers for the late-bound interface it derives from (its first and
        // only base, so the pointer is the same).
        bool match = riid == I::iid();
        if constexpr (requires { I::dispatchIid(); })
            match = match || riid == I::dispatchIid();
        if (!match)
            return false;
        *ppv = static_cast<I*>(this);
        return true;
    }

    std::atomic<ULONG> m_refs{0};
    ModuleCount* m_module;
};

} // namespace com
