// Root.h -- where the suite keeps its files on this machine, and how Windows-style paths map there.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace os {

/// The root folder: $CORVEX_ROOT when set and not empty, else ~/.local/share/corvex (or
/// /tmp/corvex-<uid> when there is no home). Created on demand. None of these folder functions
/// throws: when the folder cannot be made its path is still returned and *error (when given) says
/// why, so the caller's own next file operation fails with the caller's own failure result.
std::filesystem::path rootDir(std::error_code* error = nullptr) noexcept;
/// root/install, created on demand.
std::filesystem::path installDir(std::error_code* error = nullptr) noexcept;
/// root/run, created on demand with mode 0700 (named objects of this user only).
std::filesystem::path runtimeDir(std::error_code* error = nullptr) noexcept;
/// root/registry, created on demand.
std::filesystem::path registryDir(std::error_code* error = nullptr) noexcept;

/// Maps a Windows-style path onto this machine: backslashes become separators; a drive-letter path
/// "C:\X\Y" becomes root/drive_c/X/Y (the letter in lower case); a relative path stays relative; a
/// path that already starts with '/' is taken as a host path and kept. Pure mapping: it creates
/// nothing and never throws; a path under a root that cannot be made fails where it is opened.
std::filesystem::path hostPath(std::string_view windowsPath) noexcept;

} // namespace os
