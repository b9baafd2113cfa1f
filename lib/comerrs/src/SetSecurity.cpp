// SetSecurity.cpp -- the class key of a registered server and its AppID check.
#include <comerrs/Comerrs.h>

#include <os/Registry.h>

namespace {
const char* const kClassesRoot = "HKLM\\SOFTWARE\\Classes\\";
// The longest AppID text the value may hold, in bytes with its terminator.
constexpr std::size_t kMaxAppId = 100;
} // namespace

std::string ClsidKeyText(const GUID& clsid)
{
    return "CLSID\\" + com::guidText(clsid);
}

int SetSecurity(const GUID& clsid)
{
    const std::string classKey = kClassesRoot + ClsidKeyText(clsid);
    if (!os::Registry::keyExists(classKey))
        return 0;
    const auto appId = os::Registry::getString(classKey, "AppID");
    // The value names one key below AppID, never a path elsewhere in the registry.
    if (!appId || appId->empty() || appId->size() + 1 > kMaxAppId || appId->find('\\') != std::string::npos)
        return 0;
    return os::Registry::keyExists(kClassesRoot + std::string("AppID\\") + *appId) ? 1 : 0;
}
