// AreaReportOutputWx.h -- the area report of integrated line profiles, on screen and on paper: the
// output the area report and slope integration panes share.
#pragma once

#include <plotkit/DataVect.h>
#include <plotkit/ImageLineData.h>

#include <span>
#include <string>

namespace blotara {
class CReportPrinterDC;
}

namespace reports {

/// The series' peak tables as a spreadsheet report when `display` is on (areaReportToSpreadsheet),
/// then, when `print` is on, the printed report after the report print dialog: per series that a
/// graph pane of `doc` holds, the area header, the graph (print format 0) and the peak table, under
/// the print job `jobName` (the calling pane's window text). False only when the spreadsheet's
/// text file could not be written: nothing is printed then.
bool areaReportOutput(const C2DDataVect& doc, std::span<const CImageLineData* const> series,
                      const std::string& jobName, bool display, bool print);

/// The printed half on a report printer context whose job is not yet started; `splitLayout` is
/// whether the graph and the table share a page (portrait paper longer than wide, print format 0).
void printAreaReport(blotara::CReportPrinterDC& dc, const C2DDataVect& doc,
                     std::span<const CImageLineData* const> series, const std::string& jobName,
                     bool splitLayout);

} // namespace reports
