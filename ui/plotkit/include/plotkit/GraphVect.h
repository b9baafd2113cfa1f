// plotkit/GraphVect.h -- the graph document: graphs sharing two axes, a title, zoom stacks and a
// palette.
#pragma once

#include "plotkit/Axis.h"
#include "plotkit/Graph.h"
#include "plotkit/GraphHint.h"
#include "plotkit/GraphTitle.h"

#include <array>
#include <memory>

class C2DGraphVect : public CDocument, public plotkit::GraphOwner {
    DECLARE_DYNCREATE(C2DGraphVect)
public:
    C2DGraphVect();
    /// Deletes every graph, then the axes and the title.
    ~C2DGraphVect() override;
    /// Shares the other's graphs (detach them from one of the two before both go); the axes and
    /// title are fresh copies.
    C2DGraphVect& operator=(const C2DGraphVect& other);

    /// Adds a graph (owned from now on): the axes widen to take its series in.
    int Add(C2DGraph* graph);
    C2DGraph* GetAt(int i) const override { return m_graphs.GetAt(i); }
    C2DGraph* operator[](int i) const { return m_graphs.GetAt(i); }
    int GetSize() const override { return m_graphs.GetSize(); }
    int GetUpperBound() const { return m_graphs.GetUpperBound(); }
    void RemoveAt(int i) { m_graphs.RemoveAt(i); }
    C2DGraph* pGetCurrentGraph() const;
    int iGetCurrentGraph() const { return m_current; }
    void vSetCurrentGraph(int i) { m_current = i; }

    C2DXAxis* pGetXAxis() const { return m_xAxis.get(); }
    C2DYAxis* pGetYAxis() const { return m_yAxis.get(); }
    CGraphTitle* pGetTitle() const { return m_title.get(); }
    CGraphTitle* getPntrLabels() const { return m_title.get(); }
    std::string GetTitleString() const { return m_title->GetTitleString(); }
    CDblRange GetXRange() const { return m_xAxis->GetRange(); }
    CDblRange GetYRange() const { return m_yAxis->GetRange(); }
    double dGetXScale() const { return m_xAxis->dGetScale(); }
    double dGetYScale() const { return m_yAxis->dGetScale(); }

    COLORREF GetPaletteColor(int i) const override { return m_palette[static_cast<std::size_t>(i & 15)]; }
    int GetBackgroundColor() const { return m_background; }
    COLORREF getBackgroundColor() const override { return GetPaletteColor(m_background); }
    void SetBackgroundColor(int i) { m_background = i; }
    CLogFont GetFont() const;
    /// The data document of the first graph's series; null without graphs.
    C2DDataVect* pGetDataVect() const;

    void vSetXMode(int mode);
    void vSetYMode(int mode);
    /// Gives the graphs up without deleting them.
    void vDetachGraphs();
    int bIntegrate(CSlopeInteg& params);

    virtual void vSetFont(CLogFont font);
    virtual void SetAxes(const CDblRange& x, const CDblRange& y);
    virtual void vPushAxes(const CDblRange& x, const CDblRange& y);
    virtual void vPushXAxes(const CDblRange& x);
    virtual void vPopAxes();
    virtual void vPopStartAxes(int position);
    virtual void vResetAxes();
    virtual void resetYAxis();
    virtual void vDraw(CDC& dc);

    /// Tells this document's views, then those of the first graph's data document.
    void vUpdateAll(int hint);

protected:
    void initAxesProperties(const C2DData* data, double xRoom = 0);

    C2DGraphList m_graphs;
    std::unique_ptr<C2DXAxis> m_xAxis;
    std::unique_ptr<C2DYAxis> m_yAxis;
    std::unique_ptr<CGraphTitle> m_title;
    int m_current = -1;
    std::array<COLORREF, 16> m_palette;
    int m_background = 15;
};

namespace plotkit {
/// The graph of `series` in `graphs`, or null.
C2DGraph* findGraph(const C2DGraphVect* graphs, const C2DData* series);
} // namespace plotkit
