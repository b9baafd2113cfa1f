// FileLookup.h -- finds a file the way Windows would, without regard to the case of its name.
#pragma once

#include <filesystem>
#include <optional>

namespace os {

/// The exact path when it exists; else the path whose folder components and last component match
/// case-insensitively (ASCII) an existing entry, taking an exact match of a component first and the
/// smallest name among several that differ only in case; else nullopt.
std::optional<std::filesystem::path> findFileNoCase(const std::filesystem::path& path);

} // namespace os
