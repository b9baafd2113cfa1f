// AreaReportOutput.h -- the area report of integrated line profiles as a spreadsheet report: what
// the area report and slope integration panes call.
#pragma once

#include <plotkit/ImageLineData.h>

#include <functional>
#include <span>

namespace reports {

/// The peak tables of `series` (CImageLineData::bReport, in order) as a new report document "Area
/// Report". `notMade` shows "Couldn't create Excel Document!" over the calling pane (caption
/// "Blotara"); without one the plain message box shows it. False only when the text file cannot
/// be written ("Could not open output file, No report will be generated!" was shown): the caller
/// then prints nothing either.
bool areaReportToSpreadsheet(std::span<const CImageLineData* const> series,
                             const std::function<void()>& notMade = {});

} // namespace reports
