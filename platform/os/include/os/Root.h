// Root.h -- where the suite keeps its files on this machine, and how Windows-style paths map there.
#pragma once

#include <filesystem>
#include <string_view>

namespace os {

/// The root folder: $CORVEX_ROOT when set and not empty, else ~/.local/share/corvex (or
/// /tmp/corvex-<uid> when there is no home). Created on demand; throws std::filesystem::filesystem_error
/// when it cannot be created.
std::filesystem::path rootDir();
/// root/install, created on demand.
std::filesystem::path installDir();
/// root/run, created on demand with mode 0700 (named objects of this user only).
std::filesystem::path runtimeDir();
/// root/registry, created on demand.
std::filesystem::path registryDir();

/// Maps a Windows-style path onto this machine: backslashes become separators; a drive-letter path
/// "C:\X\Y" becomes root/drive_c/X/Y (the letter in lower case); a relative path stays relative; a
/// path that already starts with '/' is taken as a host path and kept.
std::filesystem::path hostPath(std::string_view windowsPath);

} // namespace os
