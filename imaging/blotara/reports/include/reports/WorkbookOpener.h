// WorkbookOpener.h -- a report's cells shown in the spreadsheet program: each report's own .xlsx
// file under the user's cache folder, handed to the desktop's opener.
#pragma once

#include <sheet/Workbook.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace reports {

/// What opens a written workbook; true when it was handed over. The default runs `xdg-open`.
using WorkbookOpener = std::function<bool(const std::filesystem::path& xlsx)>;

/// Installs `opener` (an empty one restores the default) and returns the one before.
WorkbookOpener setWorkbookOpener(WorkbookOpener opener);

/// The folder report workbooks are written to: $XDG_CACHE_HOME, else ~/.cache, then
/// "blotara/reports".
std::filesystem::path reportWorkbookFolder();

/// A new, empty file in reportWorkbookFolder() that belongs to one report from now on: `title`.xlsx,
/// or `title` (2).xlsx and onwards when that name is taken (characters a file name cannot hold
/// become '_'). The name is claimed by creating the file, so no two reports, in this program or
/// another, ever share one. Empty, with the reason in *error, when the folder or file cannot be
/// made.
std::filesystem::path claimWorkbookFile(std::string_view title, std::string* error = nullptr);

/// Hands the workbook file `xlsx` to the opener. False, with the reason in *error, when no program
/// took it.
bool showWorkbook(const std::filesystem::path& xlsx, std::string* error = nullptr);

} // namespace reports
