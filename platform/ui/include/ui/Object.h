// Object.h -- CObject and runtime classes: a class's name, its base, creation by name, IsKindOf.
#pragma once

#include <string_view>

class CObject;

/// One record per class that declares itself dynamic: its name, its base's record and, for classes
/// creatable by name, a factory. Records are constants defined beside the class's code and are
/// entered in a process-wide index when the program starts.
struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    CObject* (*m_pfnCreateObject)();

    /// A new object of this class, owned by the caller; null when the class is not creatable.
    CObject* CreateObject() const;
    /// True when this class is `base` or derives from it.
    bool IsDerivedFrom(const CRuntimeClass* base) const;

    /// The record registered under `name` (exact spelling); null when there is none.
    static const CRuntimeClass* FromName(std::string_view name);
    /// A new object of the class registered under `name`; null when unknown or not creatable.
    static CObject* CreateObject(std::string_view name);
};

namespace ui {
/// Enters a record in the name index; used by IMPLEMENT_DYNAMIC. A second record under a name
/// already taken is ignored (the first one stays), so a class linked twice does not change meaning.
struct RuntimeClassRegistration {
    explicit RuntimeClassRegistration(const CRuntimeClass* record);
};
} // namespace ui

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const;

    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass() { return &classCObject; }
};

#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNAMIC(name)                                                                                \
public:                                                                                                      \
    static const CRuntimeClass class##name;                                                                  \
    static const CRuntimeClass* GetThisClass()                                                               \
    {                                                                                                        \
        return &class##name;                                                                                 \
    }                                                                                                        \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(name)                                                                              \
    DECLARE_DYNAMIC(name)                                                                                    \
    static CObject* CreateObject();

#define UI_IMPLEMENT_RUNTIMECLASS(name, base, factory)                                                       \
    const CRuntimeClass name::class##name {                                                                  \
#name, RUNTIME_CLASS(base), factory                                                                  \
    };                                                                                                       \
    const CRuntimeClass* name::GetRuntimeClass() const                                                       \
    {                                                                                                        \
        return RUNTIME_CLASS(name);                                                                          \
    }                                                                                                        \
    static const ui::RuntimeClassRegistration uiRegistration##name(RUNTIME_CLASS(name));

#define IMPLEMENT_DYNAMIC(name, base) UI_IMPLEMENT_RUNTIMECLASS(name, base, nullptr)

#define IMPLEMENT_DYNCREATE(name, base)                                                                      \
    CObject* name::CreateObject()                                                                            \
    {                                                                                                        \
        return new name;                                                                                     \
    }                                                                                                        \
    UI_IMPLEMENT_RUNTIMECLASS(name, base, &name::CreateObject)

/// `object` as a `T*` when its class is T or derives from it, else null.
template <class T>
T* DYNAMIC_DOWNCAST_TO(CObject* object)
{
    return object && object->IsKindOf(T::GetThisClass()) ? static_cast<T*>(object) : nullptr;
}
