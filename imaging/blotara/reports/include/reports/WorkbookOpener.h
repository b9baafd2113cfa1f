// WorkbookOpener.h -- a report's cells shown in the spreadsheet program: written as an .xlsx file
// under the user's cache folder and handed to the desktop's opener.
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

/// Writes `book` as `title`.xlsx in reportWorkbookFolder() (characters a file name cannot hold
/// become '_') and hands it to the opener. False, with the reason in *error, when either fails.
bool openWorkbook(const sheet::Workbook& book, std::string_view title, std::string* error = nullptr);

} // namespace reports
