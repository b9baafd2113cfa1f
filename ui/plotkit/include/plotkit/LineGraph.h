// plotkit/LineGraph.h -- the graphs that draw: line graphs with point markers and selected peaks,
// line profiles with peak numbers and an editable baseline, and the instrument's line graph.
#pragma once

#include "plotkit/Graph.h"
#include "plotkit/LineData.h"

#include <vector>

/// A point-marker outline, scaled to twips at construction. Copies own their own arrays.
class CPtType {
public:
    CPtType(const POINT* shape, int count, int size, int filled);
    CPtType(const CPtType&) = default;
    CPtType& operator=(const CPtType&) = default;

    /// Converts the outline to the logical units of `dc`, never mirrored by a flipped axis.
    void vMapPts(CDC& dc);
    /// The outline in display pixels.
    void vMapPts();
    /// Draws the mapped outline at `position` with the current pen and brush.
    void vDraw(CDC& dc, const POINT& position);
    /// Maps, then draws in `colour` (filled when the type is).
    void vDraw(CDC& dc, const POINT& position, unsigned long colour);
    int bIsFilled() const { return m_filled; }
    const std::vector<CPoint>& mapped() const { return m_mapped; }

private:
    std::vector<CPoint> m_base;
    std::vector<CPoint> m_mapped;
    std::vector<CPoint> m_work;
    int m_filled = 0;
};

/// The shared attribute answers of the drawing graphs: three draw modes, five pen styles, twelve
/// markers.
namespace plotkit::graph {
int numDrawModes();
std::string drawModeName(int index);
int lineStyle(int index);
CPtType* pointType(int index);
} // namespace plotkit::graph

class CLineGraph : public C2DGraph {
    DECLARE_DYNCREATE(CLineGraph)
public:
    explicit CLineGraph(C2DData* data) : C2DGraph(data) { }

    int iGetNumDrawModes() const override { return 3; }
    int iSetDrawModeIndex(int index) override;
    std::string GetDrawModeName(int index) override { return plotkit::graph::drawModeName(index); }
    int iGetNumLineStyles() const override { return 5; }
    int iSetLineStyleIndex(int index) override;
    int iGetLineStyle(int index) const override { return plotkit::graph::lineStyle(index); }
    int iGetNumPointTypes() const override { return 12; }
    int iSetPointTypeIndex(int index) override;
    CPtType* pGetPointType(int index) const override { return plotkit::graph::pointType(index); }

    void vDraw(CDC& dc, double xScale, double yScale, int bMulti) override;
    virtual void vDrawPeak(CDC& dc, double xScale, double yScale, int peak, int bSelected);

protected:
    CLineGraph() = default;
    /// Printing takes the fixed table; the screen the document's palette.
    COLORREF lineColor(const CDC& dc) const;
    static CPoint mapPoint(const CDblPt& p, double xScale, double yScale);
    void vDrawCurve(CDC& dc, double xScale, double yScale);
};

class CNLineGraph : public CLineGraph {
    DECLARE_DYNCREATE(CNLineGraph)
public:
    explicit CNLineGraph(C2DData* data) : CLineGraph(data) { }
    /// The curve only: the instrument's traces never show a selected peak.
    void vDraw(CDC& dc, double xScale, double yScale, int bMulti) override;

protected:
    CNLineGraph() = default;
};

class CLineProfile : public CLineGraph {
    DECLARE_DYNCREATE(CLineProfile)
public:
    explicit CLineProfile(CLineData* data) : CLineGraph(data) { }
    CLineProfile& operator=(const CLineProfile& other);

    void vDraw(CDC& dc, double xScale, double yScale, int bMulti) override;
    /// `click` in device pixels; TRUE when a node was hit (then prev, node and next are filled).
    int bHitTestBaseline(CDC& dc, double xScale, double yScale, CPoint& click, CDblPt& prev, CDblPt& node,
                         CDblPt& next) override;
    int bIsBaselineSelected() override { return m_baselineSelected; }
    void vSelectBaseline(CDC& dc, double xScale, double yScale) override;
    int iGetSelectedBaselineNode() override { return m_selectedNode; }

    void vDrawBaseline(CDC& dc, POINT* points, int count);
    void vUndrawBaseline(CDC& dc, POINT* points, int count, CPoint& halfSize);

protected:
    CLineProfile() = default;
    std::vector<CPoint> baselinePoints(double xScale, double yScale) const;

    int m_baselineSelected = 0;
    int m_selectedNode = -1;
};
