// HistogramFixture.h -- small region histograms and the image blocks they come from.
#pragma once

#include <graphs/CImageHistogramData.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace graphstest {

/// An image block with every text the graph file keeps, units "Counts", 300 pixels per inch.
inline ImgInfo gelInfo()
{
    ImgInfo info;
    std::snprintf(info.fileName, sizeof info.fileName, "/data/gel 7.tif");
    std::snprintf(info.dateTime, sizeof info.dateTime, "2026:03:01 10:11:12");
    std::snprintf(info.prepTime, sizeof info.prepTime, "09:30");
    std::snprintf(info.prepDate, sizeof info.prepDate, "2026-02-28");
    std::snprintf(info.sampleInfo, sizeof info.sampleInfo, "lane 3, second run");
    std::snprintf(info.fileUnits, sizeof info.fileUnits, "Counts");
    info.xResolution = {300, 1};
    info.yResolution = {150, 1};
    info.resolutionUnit = 2;
    return info;
}

/// A histogram of the (value, count) pairs over the rectangle (2, 3)-(12, 9).
inline std::unique_ptr<CImageHistogramData> histogram(const std::vector<std::pair<double, double>>& points,
                                                      const ImgInfo& info = gelInfo(),
                                                      const std::string& name = "RECT-R1")
{
    const int n = static_cast<int>(points.size());
    auto* x = new double[points.size()];
    auto* y = new double[points.size()];
    for (std::size_t i = 0; i < points.size(); ++i) {
        x[i] = points[i].first;
        y[i] = points[i].second;
    }
    return std::make_unique<CImageHistogramData>(n, x, y, info, name, 2, 3, 12, 9);
}

} // namespace graphstest
