// ReportTexts.cpp -- the message that names the workbook the user can still open by hand.
#include <reports/ReportTexts.h>

#include <system_error>

namespace reports {

std::string notShownMessage(const std::filesystem::path& workbook)
{
    std::error_code ec;
    if (workbook.empty() || !std::filesystem::is_regular_file(workbook, ec))
        return kNoSpreadsheet;
    return std::string(kNoSpreadsheet) + "\nThe report's workbook is " + workbook.string();
}

} // namespace reports
