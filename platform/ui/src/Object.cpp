// Object.cpp -- the runtime-class records' name index and the checks built on it.
#include <ui/Object.h>

#include <map>
#include <mutex>
#include <string>

namespace {

// Both the map and its lock live here. The transparent comparator lets a lookup take a string_view
// without building a string first.
struct Index {
    std::mutex lock;
    std::map<std::string, const CRuntimeClass*, std::less<>> byName;
};

// Built on the first call, so registration objects that run during static initialisation find the
// index ready in whatever order the files are initialised.
Index& index()
{
    static Index instance;
    return instance;
}

} // namespace

const CRuntimeClass CObject::classCObject{"CObject", nullptr, nullptr};
static const ui::RuntimeClassRegistration uiRegistrationCObject(&CObject::classCObject);

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// The walk starts at the record itself, so a class counts as derived from itself; a null base
// matches nothing and gives false.
bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    Index& idx = index();
    std::lock_guard<std::mutex> guard(idx.lock);
    auto it = idx.byName.find(name);
    return it == idx.byName.end() ? nullptr : it->second;
}

CObject* CRuntimeClass::CreateObject(std::string_view name)
{
    const CRuntimeClass* record = FromName(name);
    return record ? record->CreateObject() : nullptr;
}

namespace ui {

RuntimeClassRegistration::RuntimeClassRegistration(const CRuntimeClass* record)
{
    Index& idx = index();
    std::lock_guard<std::mutex> guard(idx.lock);
    // The first record under a name stays: emplace ignores a later one with the same name.
    idx.byName.emplace(record->m_lpszClassName, record);
}

} // namespace ui
