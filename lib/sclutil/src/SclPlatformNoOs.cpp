// SclPlatformNoOs.cpp -- stand-in used only while the platform's registry layer is absent from the build.
#include "SclPlatform.h"

#include <algorithm>

namespace sclutil::detail {

std::optional<std::string> suiteRegString(const char*, const char*, std::size_t) { return std::nullopt; }

std::filesystem::path hostPathOf(const std::string& path)
{
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

std::optional<std::filesystem::path> findInFolder(const std::string& folder, const std::string& fileName)
{
    std::filesystem::path p = hostPathOf(folder) / fileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec))
        return std::nullopt;
    return p;
}

} // namespace sclutil::detail
