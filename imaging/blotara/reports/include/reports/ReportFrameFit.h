// ReportFrameFit.h -- how a report frame fits the report it shows.
#pragma once

#include <ui/Types.h>

#include <algorithm>

namespace reports {

/// A report frame keeps its place and shrinks to its report: the width to at most the report's
/// width, the height to at most the report's height plus 70 (the frame's title and borders); a
/// report larger than the frame leaves the frame as it is, and the view scrolls.
constexpr CSize fitReportFrame(CSize report, CSize frame)
{
    return {std::min(report.cx, frame.cx), std::min(report.cy + 70, frame.cy)};
}

} // namespace reports
