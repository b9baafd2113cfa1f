// plotkit/CoordView.h -- the plot area of a graph pane: maps data to the window, zooms, reduces and
// scrolls through the axes' range stacks, paints the grid, prints, and hands mouse and keys to its
// interaction mode and cursor.
#pragma once

#include "plotkit/CoordMode.h"
#include "plotkit/GraphVect.h"
#include "plotkit/Trace.h"

#include <ui/View.h>

#include <functional>
#include <string>

/// The parts of a graph pane that answer a left double click.
enum class PanePart { Plot, Axis };

namespace plotkit {
/// What a plot area tells the graph pane it lies in (C2DGraphView answers).
class PlotAreaPane {
public:
    /// A press in the plot with these MK_ flags: selects the pane, alone without Shift or Ctrl.
    virtual void vMouseSelect(UINT flags) = 0;
    /// A left double click in the plot or on an axis.
    virtual void OnPartDblClk(PanePart part) = 0;
    /// A double click in the plot at `data` (data units) and `device` (client pixels); `button` is
    /// 'R' for the right button.
    virtual void OnSubVwButtonDblClk(const CDblPt& data, CPoint device, char button) = 0;

protected:
    ~PlotAreaPane() = default;
};
} // namespace plotkit

class C2DCoordView : public CView, public plotkit::PlotArea {
    DECLARE_DYNCREATE(C2DCoordView)
public:
    /// The name the plot areas' windows carry.
    static std::string ClassName;

    C2DCoordView();
    ~C2DCoordView() override;

    C2DGraphVect* GetDocument() const override;
    /// Creates the window (buffered, so cursors draw between paints) with its scroll bar hidden.
    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;
    /// Full and current x range: the scroll bar spans the full one.
    void vSetFullXRange(const CDblRange& r) { m_fullX = r; }
    void vSetCurrentXRange(const CDblRange& r) { m_currentX = r; }
    CDblRange GetFullXRange() const { return m_fullX; }
    CDblRange GetCurrentXRange() const { return m_currentX; }

    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    /// Zooms to the rectangle between two corners in data units; degenerate ones are ignored.
    void vZoom(const CDblPt& p1, const CDblPt& p2) override;
    void vReduce() override;
    virtual void vReduceToStartPoint(int level);
    virtual void ShowScrollBar(UINT bar, BOOL show);

    void vSetNullMode() override;
    void vSetZoomMode() override;
    void vSetZoomDragMode(const CDblPt& start) override;
    void vSetBaselinePtDragMode(const CDblPt& previous, const CDblPt& node, const CDblPt& next) override;
    void vSetReduceMode();
    void vSetSplitPeaksMode();
    void vSetDrawPeaksMode() override;
    void vSetDrawPeaksDragMode(const CDblPt& start) override;
    BOOL IsInNullMode() const { return m_mode == &m_nullMode; }
    BOOL IsInZoomMode() const { return m_mode == &m_zoomMode; }
    BOOL IsInReduceMode() const { return m_mode == &m_reduceMode; }
    CCoordMode* pGetMode() const { return m_mode; }

    CCoordCursor* pGetCursor() const override { return m_cursor; }
    int iGetClientHeight() const override;
    void vRepaint() override { Invalidate(); }
    C2DTrace* pGetTrace() { return &m_trace; }
    /// Shows or hides the bar cursor, whichever cursor is current.
    void vShowCursor(BOOL show);
    /// Resets the current cursor's values and the readout; what the cursor's reset said.
    BOOL bResetCursor();
    void vRemoveCursor();

    void vMoveBaselinePt(const CDblPt& point) override;
    void vDeleteBaselinePt() override;
    void vInsertBaselinePt(const CDblPt& point) override;

    /// The peak the plot highlights on its first graph, -1 for none.
    int iGetCurPeak() const { return m_iCurPeak; }
    /// Makes `peak` the current peak and highlights it on the plot's first graph (the one whose
    /// series answers clicks), the previous one drawn normal again; -1 removes the highlight.
    /// `graph` is the caller's graph pane index (the review pane passes its chosen graph); the
    /// highlight always goes on this plot's first graph.
    void vSelectPeak(int peak, int graph);

    void vViewXGrid(BOOL on) { m_xGrid = on ? 1 : 0; }
    void vViewYGrid(BOOL on) { m_yGrid = on ? 1 : 0; }
    BOOL IS_ViewXGrid() const { return m_xGrid; }
    BOOL IS_ViewYGrid() const { return m_yGrid; }

    /// A client point in data units through the prepared context (fractions kept); the modes and
    /// cursors convert with it.
    CDblPt toData(CDC& dc, CPoint device) const override;
    /// A data point in client pixels through the prepared context.
    CPoint toDevice(CDC& dc, const CDblPt& data) const override;
    /// The client context prepared for the plot (null before the window exists).
    CDC* pPreparedDC();
    /// Shows what the modes and cursors drew.
    void vShowDrawn() { ShowBuffer(); }

    void OnHScroll(UINT code, UINT pos, wxScrollBar* bar) override;

protected:
    /// The x range the plot shows: the document's (a panel of a wrapped view shows its slice).
    virtual CDblRange shownXRange() const;
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;

    /// Device point to whole data units, in place.
    void DPtoLP(CPoint& point, CDC& dc) const;
    /// The left-button-down step: mode cursor, the mode's button down, the cursor step.
    void duringZoomIn(UINT flags, CPoint point);
    /// A button released: the mode's button up, the cursor step, the mouse freed.
    void vButtonUp(UINT flags, CPoint point, bool right);
    /// The cursor follows the mouse and the readout takes its points.
    void vCursorStep(CDC& dc, UINT flags, CPoint point);
    /// A press on a peak of the first graph's series makes it the current peak; a press beside
    /// every peak changes nothing.
    void vSelectPeakAt(CPoint point);
    CDblRange m_fullX;
    CDblRange m_currentX;
    C2DTrace m_trace;
    CCoordMode* m_mode = nullptr;
    CCoordCursor* m_cursor = nullptr;
    int m_xGrid = 0;
    int m_yGrid = 0;
    int m_iCurPeak = -1;

    CNullMode m_nullMode;
    CZoomMode m_zoomMode;
    CZoomDragMode m_zoomDragMode;
    CBaselinePtDragMode m_baselineDragMode;
    CReduceMode m_reduceMode;
    CSplitPeaksMode m_splitPeaksMode;
    CDrawPeaksMode m_drawPeaksMode;
    CDrawPeaksDragMode m_drawPeaksDragMode;

    CBarCursor m_barCursor;
    CRectCursor m_rectCursor;
    CPtDragCursor m_ptDragCursor;
    CRangeCursor m_rangeCursor;
    CNullCursor m_nullCursor;

private:
    void vSetMode(CCoordMode* mode, CCoordCursor* cursor);
    void vRefreshScroll();
};

namespace plotkit {
/// Nearest whole number, halves away from zero.
int nearest(double v);

/// Where each kind of scroll request puts the thumb of a plot's scroll bar.
struct ScrollTargets {
    int lineLeft;
    int lineRight;
    int pageLeft;
    int pageRight;
};
/// The new thumb position for request `code`: the targets for lines and pages, the thumb's value
/// for thumb requests, `low` for the far left, `position` for anything else; never below `low`.
int scrollTarget(UINT code, UINT thumb, int position, int low, const ScrollTargets& targets);
/// Moves `shown` (keeping its span) to thumb position `next` of a bar of `high` units over `full`;
/// past `last` the range stays and the thumb stops at `stop`. Returns the thumb position.
int scrollRange(int next, int last, int stop, int high, const CDblRange& full, CDblRange& shown);

/// A horizontal scroll bar as a request finds it, and the share of the full x range shown.
struct ScrollBarState {
    int low;
    int high;
    int position;
    double shownShare;
};
/// Where a view lets a request go: the targets of lines and pages, and scrollRange's last and stop.
struct ScrollPlan {
    ScrollTargets targets;
    int last;
    int stop;
};
/// A horizontal scroll request on `view` over `doc`: `plan` places it on the bar; the document's
/// shown axes are replaced by the moved x range (the y range kept), `current` takes it and the
/// thumb moves. Nothing happens while the full range is empty or the bar has no range.
void scrollHorizontally(CView& view, C2DGraphVect& doc, const CDblRange& full, CDblRange& current, UINT code,
                        UINT pos, const std::function<ScrollPlan(const ScrollBarState&)>& plan);
} // namespace plotkit
