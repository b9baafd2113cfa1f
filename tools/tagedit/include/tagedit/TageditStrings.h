// TageditStrings.h -- Tagedit's numbered texts in the string table.
#pragma once

#include <ui/Types.h>

namespace tagedit {

/// "All files in this folder will be modified.  Is this OK ?" (Yes/No/Cancel before a folder save).
inline constexpr UINT IDS_APPLY_TO_FOLDER = 61207;
/// "Some files in this folder were read-only and were not modified."
inline constexpr UINT IDS_FOLDER_READ_ONLY = 61208;

/// Enters the texts above in the process-wide table (once; later calls do nothing).
void RegisterTageditStrings();

} // namespace tagedit
