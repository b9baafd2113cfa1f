// AreaReportOutput.cpp -- the area report's temporary files start with "~GR".
#include <reports/AreaReportOutput.h>

#include <reports/SpreadsheetReport.h>

namespace reports {

// Writes the peak table of each profile into one text file through makeSpreadsheetReport, skipping
// null entries.
bool areaReportToSpreadsheet(std::span<const CImageLineData* const> series,
                             const std::function<void()>& notMade)
{
    const SheetReport result = makeSpreadsheetReport(
        "~GR",
        [series](std::FILE* file) {
            for (const CImageLineData* profile : series)
                if (profile)
                    profile->bReport(file);
        },
        [](int) { return std::string("Area Report"); }, notMade);
    // NotMade also gives true: the text was written and only the document failed, which the user
    // has been told.
    return result != SheetReport::NoFile;
}

} // namespace reports
