// ReportTexts.h -- the texts the report writers and the report document show.
#pragma once

#include <filesystem>
#include <string>

namespace reports {

inline constexpr const char* kNoOutputFile = "Could not open output file, No report will be generated!";
inline constexpr const char* kNoSpreadsheet = "Couldn't create Excel Document!";
inline constexpr const char* kProgramCaption = "Blotara";

/// What the user is told when no spreadsheet program took a report's workbook: kNoSpreadsheet,
/// and when the workbook was written, a second line naming the file, which is all the user has.
std::string notShownMessage(const std::filesystem::path& workbook);

} // namespace reports
