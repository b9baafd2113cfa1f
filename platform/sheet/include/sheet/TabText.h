// TabText.h -- tab-separated text read into a worksheet, the way a spreadsheet opens such a file.
#pragma once

#include <sheet/Workbook.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace sheet {

/// The cell of one field: a number when the field, with its blanks trimmed, is wholly a finite
/// decimal number (read without regard to the locale); otherwise the field as text, blanks and
/// all. An empty field is an empty cell.
Cell fieldCell(std::string_view field);

/// Puts every line of `text` into `sheet` from row 1, one field per column, tab-separated. Lines end
/// at a line feed, with or without a carriage return before it. False, with the reason in *error
/// (when given) and the sheet as it was, when the text holds more rows or columns than a sheet.
[[nodiscard]] bool readTabText(std::string_view text, Worksheet& sheet, std::string* error = nullptr);

/// Reads the tab-separated file at `path` into a new worksheet of `book`. False, with the reason
/// in *error and no sheet added, when the file cannot be read or does not fit a sheet.
[[nodiscard]] bool readTabFile(const std::filesystem::path& path, Workbook& book,
                               std::string* error = nullptr);

} // namespace sheet
