// GraphSeriesKinds.cpp -- region histograms as a kind of series of the graph library.
#include "graphs/GraphSeriesKinds.h"

#include "graphs/CHistogramGraph.h"
#include "graphs/CImageHistogramData.h"

#include <plotkit/SeriesKinds.h>

#include <mutex>

namespace blotara {

// Teaches the graph library to recognise, load and draw region histograms. The single kind handed
// to plotkit carries a file test, a factory for the series, a class test and a factory for its
// graph, so a stored histogram can go from file to series to graph through these callbacks.
void registerGraphSeriesKinds()
{
    // Repeated or simultaneous calls register the kind a single time.
    static std::once_flag once;
    std::call_once(once, [] {
        plotkit::registerSeriesKind({
            .name = "region histogram",
            .recognise = [](int file,
                            int index) { return CImageHistogramData::bIsFileType(file, index) != 0; },
            .create = [](int file, int index) -> std::unique_ptr<C2DData> {
                return std::make_unique<CImageHistogramData>(file, index);
            },
            .holds =
                [](const C2DData& series) {
                    // Classes derived from CImageHistogramData match too.
                    return series.IsKindOf(RUNTIME_CLASS(CImageHistogramData)) != 0;
                },
            .makeGraph = [](C2DData& series) -> std::unique_ptr<C2DGraph> {
                return std::make_unique<CHistogramGraph>(&series);
            },
            .clipboardFormat = kHistogramProfileFormat,
        });
    });
}

} // namespace blotara
