// Trash.h -- moving files and folders to the desktop trash, where the user can restore them.
#pragma once

#include <filesystem>

namespace imag {

/// Moves the file or folder (with all it holds) to the user's trash; false when it could not.
bool moveToTrash(const std::filesystem::path& path);

} // namespace imag
