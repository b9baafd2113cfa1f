// FileLookup.cpp -- case-insensitive look-up, one path component at a time.
#include "os/FileLookup.h"
#include "os/TextCase.h"

#include <string>
#include <system_error>

namespace os {

namespace fs = std::filesystem;

// Looks at the entry itself without following a link, so a dangling symbolic link counts as
// existing. An entry that can't be examined counts as missing.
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

    // Empty for a relative path, which keeps the result relative too; "." stands in only when the
    // folder has to be listed.
    fs::path current = path.root_path();
    for (const fs::path& part : path.relative_path()) {
        std::string name = part.string();
        if (name.empty() || name == "." || name == "..") {
            current /= part;
            continue;
        }
        fs::path exact = current / part;
        // An exact spelling wins over other cases and saves listing the folder.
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
            // Listing order isn't defined, so among several matches the smallest by byte value is
            // taken: README is chosen over Readme on every run.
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
