// ScfInstallSetting.cpp -- where this installation keeps the base-calling settings file.
#include "ScfSetting.h"

#include <os/FileLookup.h>
#include <os/Registry.h>
#include <os/Root.h>

namespace scfserver {

std::optional<std::string> installedScfFormatSetting()
{
    const auto folder = os::Registry::getString("HKLM\\SOFTWARE\\Vantorel\\Corvex\\Base Calling", "Path");
    if (!folder || folder->empty())
        return std::nullopt;
    // The stored folder is a Windows path; the file is found as Windows would, whatever its case.
    const auto file = os::findFileNoCase(os::hostPath(*folder + "\\basecall.ini"));
    if (!file)
        return std::nullopt;
    return readScfFormatSetting(*file);
}

} // namespace scfserver
