// SclPlatformOs.cpp -- registry values and path look-ups through the platform's registry and files.
#include "SclPlatform.h"

#include <os/FileLookup.h>
#include <os/Regstore.h>
#include <os/Root.h>

#include <vector>

namespace sclutil::detail {

// Reads the suite's string values and turns stored paths into paths of this machine, through the
// platform library. Both path functions convert with os::hostPath, and findInFolder accepts only a
// regular file.
std::optional<std::string> suiteRegString(const char* subkey, const char* valueName, std::size_t bufferSize)
{
    std::vector<char> buffer(bufferSize, '\0');
    if (!_GetRegStr(subkey, valueName, buffer.data(), buffer.size()))
        return std::nullopt;
    // Forces a terminator, so building the string stops inside the buffer; bufferSize must be at
    // least 1.
    buffer.back() = '\0';
    return std::string(buffer.data());
}

std::optional<std::filesystem::path> findInFolder(const std::string& folder, const std::string& fileName)
{
    auto found = os::findFileNoCase(os::hostPath(folder) / fileName);
    std::error_code ec;
    if (!found || !std::filesystem::is_regular_file(*found, ec))
        return std::nullopt;
    return found;
}

std::filesystem::path hostPathOf(const std::string& path)
{
    return os::hostPath(path);
}

} // namespace sclutil::detail
