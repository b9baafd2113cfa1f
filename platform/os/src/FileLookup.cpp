// FileLookup.cpp -- case-insensitive look-up, one path component at a time.
#include "os/FileLookup.h"

#include <string>
#include <system_error>

namespace os {

namespace fs = std::filesystem;

static bool equalNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

static bool entryExists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

std::optional<fs::path> findFileNoCase(const fs::path& path)
{
    if (path.empty())
        return std::nullopt;
    if (entryExists(path))
        return path;

    fs::path current = path.root_path();
    for (const fs::path& part : path.relative_path()) {
        std::string name = part.string();
        if (name.empty() || name == "." || name == "..") {
            current /= part;
            continue;
        }
        fs::path exact = current / part;
        if (entryExists(exact)) {
            current = exact;
            continue;
        }
        std::error_code ec;
        fs::directory_iterator it(current.empty() ? fs::path(".") : current, ec);
        if (ec)
            return std::nullopt;
        std::string best;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec)
                return std::nullopt;
            std::string entry = it->path().filename().string();
            if (equalNoCase(entry, name) && (best.empty() || entry < best))
                best = entry;
        }
        if (best.empty())
            return std::nullopt;
        current /= best;
    }
    return current;
}

} // namespace os
