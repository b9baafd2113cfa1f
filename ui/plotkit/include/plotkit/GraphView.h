// plotkit/GraphView.h -- a graph pane: the plot area with its axis, title and readout panes around
// it, a frame in the selection colour, selection by mouse, and printing into a rectangle.
#pragma once

#include "plotkit/CoordView.h"

#include <array>
#include <string>

/// Child identifiers inside a pane.
enum PaneChild : int {
    kPanePlot = 0xE900,
    kPaneXAxis = 59649,
    kPaneYAxis = 59650,
    kPaneTitle = 59652,
    kPaneReadout = 59653,
};

class C2DGraphView;

namespace plotkit {
/// The data view as the graph panes it stacks see it (C2DDataView answers).
class PaneStack {
public:
    /// A press without Shift or Ctrl chose `pane` alone: the other panes lose their selection and
    /// the pane selection observer (plotkit/PaneSelection.h) hears of it.
    virtual void vPaneChosenAlone(C2DGraphView& pane) = 0;
    /// A left double click in a pane's plot or on one of its axes.
    virtual void OnPaneDblClk(PanePart part) = 0;
    /// A double click in a pane's plot at `data` (data units) and `device` (client pixels).
    virtual void vPaneSubDblClk(const CDblPt& data, CPoint device, char button) = 0;

protected:
    ~PaneStack() = default;
};
} // namespace plotkit

/// An axis pane: the axis of the pane's graph document drawn along the plot's pixel span.
class C2DXAxisView : public CView {
    DECLARE_DYNCREATE(C2DXAxisView)
public:
    C2DXAxis* GetDocument() const { return dynamic_cast<C2DXAxis*>(ui::DocumentView::GetDocument()); }
    int iGetWndHeight(CDC& dc);
    void OnUpdate(ui::DocumentView*, LPARAM, CObject*) override { Refresh(); }
    /// Prints into info->m_rectDraw along the span info->m_lpUserData points at (a CRange).
    void OnPrint(CDC* dc, CPrintInfo* info) override;

protected:
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    /// The graph pane this pane draws for, or null.
    C2DGraphView* pane() const;
    C2DGraphVect* graphDoc() const;
};

class C2DYAxisView : public CView {
    DECLARE_DYNCREATE(C2DYAxisView)
public:
    C2DYAxis* GetDocument() const { return dynamic_cast<C2DYAxis*>(ui::DocumentView::GetDocument()); }
    int iGetWndWidth(CDC& dc, const CRange& pixels);
    void OnUpdate(ui::DocumentView*, LPARAM, CObject*) override { Refresh(); }
    void OnPrint(CDC* dc, CPrintInfo* info) override;

protected:
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    C2DGraphView* pane() const;
    C2DGraphVect* graphDoc() const;
};

/// The right-hand y axis: no pane creates one; it draws like the left one on white.
class C2DRYAxisView : public C2DYAxisView {
    DECLARE_DYNCREATE(C2DRYAxisView)

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
};

class CGraphTitleView : public CView {
    DECLARE_DYNCREATE(CGraphTitleView)
public:
    CGraphTitle* GetDocument() const { return dynamic_cast<CGraphTitle*>(ui::DocumentView::GetDocument()); }
    int iGetWndHeight(CDC& dc);
    void OnUpdate(ui::DocumentView*, LPARAM, CObject*) override { Refresh(); }
    void OnPrint(CDC* dc, CPrintInfo* info) override;

protected:
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    /// The graph document whose title this is (the title's owner).
    C2DGraphVect* graphDoc() const;
};

/// The value readout: units, the x value and one y value per graph in its colour, then free text.
class C2DTraceView : public CView, public C2DTraceSink {
    DECLARE_DYNCREATE(C2DTraceView)
public:
    /// Value rectangles; the free text takes the one after the last graph's, so at most 19 graphs
    /// show values beside it.
    static constexpr int kRects = 20;

    C2DTraceView();
    C2DTrace* GetDocument() const { return dynamic_cast<C2DTrace*>(ui::DocumentView::GetDocument()); }
    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;
    void OnInitialUpdate() override;
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    virtual void vUpdateLayout();

    void vSetXValue(double x) override;
    void vSetYValue(double y, int index) override;
    int iGetWndHeight(CDC& dc);
    void setText(const std::string& text, BOOL append);
    const std::string& getText() const { return m_text; }
    CRect GetValueRect(int i) const { return m_values[static_cast<std::size_t>(i)]; }
    CRect GetXValueRect() const { return m_xValue; }

protected:
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    /// Clicks make the view the readout sits in the active view of its frame.
    void OnLButtonDown(UINT, CPoint) override;
    void OnRButtonDown(UINT, CPoint) override { activateParent(); }
    void OnLButtonDblClk(UINT, CPoint) override { activateParent(); }
    void OnRButtonDblClk(UINT, CPoint) override { activateParent(); }
    void activateParent();
    /// The graph document of the view the readout sits in.
    C2DGraphVect* graphDoc() const;
    /// Draws one value in its rectangle (erased first) in `colour`.
    void drawValue(CDC& dc, const CRect& rect, double value, int precision, COLORREF colour);
    void selectFont(CDC& dc, CFont& font);

    CRect m_xLabel{-1, -1, -1, -1};
    CRect m_yLabel{-1, -1, -1, -1};
    CRect m_xValue{-1, -1, -1, -1};
    std::array<CRect, kRects> m_values;
    int m_numValues = 0;
    std::string m_text;
};

class C2DGraphView : public CView, public plotkit::PlotAreaPane {
    DECLARE_DYNCREATE(C2DGraphView)
public:
    /// Width of the frame drawn inside the pane's client area.
    static constexpr int kFrame = 4;

    C2DGraphView();
    ~C2DGraphView() override;
    C2DGraphVect* GetDocument() const;
    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;
    void OnInitialUpdate() override;
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;

    BOOL bSetSelection(BOOL selected);
    BOOL bIsSelected() const { return m_selected; }
    void vSelect(BOOL toggle);
    void vMouseSelect(UINT flags) override;
    void vShowTrace(BOOL show);
    BOOL bIsTraceVisible() const { return m_traceShown; }
    void vResetTraceLayout();
    CRange GetXPixRange() const;
    CRange GetYPixRange() const;
    C2DCoordView* pGetCoordView() const { return m_coord; }
    C2DXAxisView* pGetXAxisView() const { return m_xAxis; }
    C2DYAxisView* pGetYAxisView() const { return m_yAxis; }
    CGraphTitleView* pGetTitleView() const { return m_title; }
    C2DTraceView* pGetTraceView() const { return m_trace; }
    BOOL bXAxisFits() const { return m_xFits; }
    BOOL bYAxisFits() const { return m_yFits; }

    void vSetNullMode();
    void vSetZoomMode();
    void vSetReduceMode();
    void vSetSplitPeaksMode();
    void vSetDrawPeaksMode();
    BOOL IsInZoomMode() const { return m_coord && m_coord->IsInZoomMode(); }
    BOOL IsInReduceMode() const { return m_coord && m_coord->IsInReduceMode(); }
    BOOL IsInNullMode() const { return m_coord && m_coord->IsInNullMode(); }
    void vResetAxes();
    void vSetMode(int mode) { m_modeNumber = mode; }
    int iGetMode() const { return m_modeNumber; }

    virtual void vSelectBaseline();
    void OnSubVwButtonDblClk(const CDblPt& data, CPoint device, char button) override;
    /// A left double click in the plot or on an axis, handed to the data view the pane lies in.
    void OnPartDblClk(PanePart part) override;
    virtual void vUpdateLayout();
    /// The plot rectangle inside `rect` and whether the axes had room.
    CRect GetCoordRect(CDC& dc, const CRect& rect, BOOL& xFits, BOOL& yFits);
    /// The client area inside the frame.
    CRect innerRect() const;
    /// The pane deletes its graph document when it goes (data views give each pane its own).
    void vAdoptDocument() { m_ownsDocument = true; }

protected:
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnSize(UINT type, int cx, int cy) override;
    /// One graph whose series has a baseline.
    bool bLoneBaseline() const;

    C2DCoordView* m_coord = nullptr;
    C2DXAxisView* m_xAxis = nullptr;
    C2DYAxisView* m_yAxis = nullptr;
    C2DRYAxisView* m_ryAxis = nullptr;
    C2DTraceView* m_trace = nullptr;
    CGraphTitleView* m_title = nullptr;
    int m_selected = 1;
    int m_xFits = 0;
    int m_yFits = 0;
    int m_traceShown = 1;
    int m_modeNumber = 0;
    bool m_ownsDocument = false;
};
