// SetSecurity.cpp -- launch and access rights and the run-as identity of a registered server.
#include <comerrs/Comerrs.h>

#include "SecurityDescriptor.h"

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
    using namespace comerrs::detail;
    const std::string classKey = kClassesRoot + ClsidKeyText(clsid);
    if (!os::Registry::keyExists(classKey))
        return 0;
    const auto appId = os::Registry::getString(classKey, "AppID");
    // The value names one key below AppID, never a path elsewhere in the registry.
    if (!appId || appId->empty() || appId->size() + 1 > kMaxAppId || appId->find('\\') != std::string::npos)
        return 0;
    const std::string appKey = kClassesRoot + std::string("AppID\\") + *appId;
    if (!os::Registry::keyExists(appKey))
        return 0;
    // Each write only after the one before it succeeded.
    const auto access = serverDescriptor(kUserRid);
    if (!os::Registry::setBinary(appKey, "AccessPermission", access))
        return 0;
    const auto launch = serverDescriptor(kAdministratorRid);
    if (!os::Registry::setBinary(appKey, "LaunchPermission", launch))
        return 0;
    return os::Registry::setString(appKey, "RunAs", "Interactive User") ? 1 : 0;
}
