// XlsxRead.h -- the first worksheet of an .xlsx workbook file read back into cells, so that what a
// user saved in the spreadsheet program can be shown again.
#pragma once

#include <sheet/Workbook.h>

#include <filesystem>
#include <string>

namespace sheet {

/// The most bytes one part of a workbook file may unpack to; a larger part is refused rather than
/// read into memory.
inline constexpr std::size_t kMaxPartBytes = 64u << 20;

/// Reads the first worksheet of the .xlsx file at `path` into a new worksheet of `book`: texts
/// (shared or inline), numbers and Booleans; formulas give their last computed value, error
/// values their text. False, with the reason in *error (when given) and `book` as it was, when the
/// file cannot be read, is not a workbook or is damaged.
[[nodiscard]] bool readXlsxFile(const std::filesystem::path& path, Workbook& book,
                                std::string* error = nullptr);
/// The same for the bytes of such a file.
[[nodiscard]] bool readXlsxBytes(std::string bytes, Workbook& book, std::string* error = nullptr);

} // namespace sheet
