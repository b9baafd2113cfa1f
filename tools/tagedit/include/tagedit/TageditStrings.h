// TageditStrings.h -- Tagedit's numbered texts in the string table.
#pragma once

#include <ui/Types.h>

namespace tagedit {

/// "All files in this folder will be modified.  Is this OK ?" (Yes/No/Cancel before a folder save).
inline constexpr UINT IDS_APPLY_TO_FOLDER = 61207;
/// "Some files in this folder were read-only and were not modified."
inline constexpr UINT IDS_FOLDER_READ_ONLY = 61208;

/// "Changes to all samples in folder have not been applied.\nDo you  want to save changes to all
/// samples in folder ?" (Yes/No/Cancel before folder mode is left).
inline constexpr UINT IDS_FOLDER_NOT_APPLIED = 61209;
/// "This field will be deleted.  Is this OK ?"
inline constexpr UINT IDS_FIELD_WILL_BE_DELETED = 61210;

/// The folder-mode pane of the status bar: "Normal", and "Edit All Samples in Folder" (followed
/// by the folder).
inline constexpr UINT IDS_PANE_NORMAL = 61211;
inline constexpr UINT IDS_PANE_FOLDER = 61212;

/// Enters the texts above in the process-wide table (once; later calls do nothing).
void RegisterTageditStrings();

} // namespace tagedit
