// graphs/CHistogramGraph.h -- the graph that draws a region histogram: each point a vertical line,
// or a bar two pixels wide, from the base line to its count.
#pragma once

#include <plotkit/Graph.h>

class CHistogramGraph : public C2DGraph {
    DECLARE_DYNCREATE(CHistogramGraph)
public:
    enum DrawMode { kLines = 0, kBars = 1, kFilledBars = 2 };

    /// Draws `data` (not owned).
    explicit CHistogramGraph(C2DData* data) : C2DGraph(data) { }

    int iGetNumDrawModes() const override { return 3; }
    /// Stores 0, 1 or 2; another index changes nothing. Returns the previous index.
    int iSetDrawModeIndex(int index) override;
    /// "Lines", "Bars", "Filled Bars"; empty for another index.
    std::string GetDrawModeName(int index) override;
    // Histograms have no line styles and no point types: the pen is always solid.
    int iGetNumLineStyles() const override { return 0; }
    int iSetLineStyleIndex(int) override { return 0; }
    int iGetLineStyle(int) const override { return PS_SOLID; }
    int iGetNumPointTypes() const override { return 0; }
    int iSetPointTypeIndex(int) override { return 0; }
    CPtType* pGetPointType(int) const override { return nullptr; }

    /// Each point (x, y) at (x × xScale, y × yScale) rounded half away from zero, drawn from the
    /// base line (logical y 0) in the colour of the graph's index. Points whose scaled values are
    /// not numbers are left out. Selects nothing when the series has no points.
    void vDraw(CDC& dc, double xScale, double yScale, int bMulti) override;
    /// 1 % of the x span, at least one pixel value, on each side: the first and last values' bars
    /// stand clear of the axes.
    double dGetXRoom(const CDblRange& x) const override;

protected:
    CHistogramGraph() = default;
};
