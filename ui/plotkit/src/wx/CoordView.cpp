// CoordView.cpp -- the plot area: mapping, zoom history and scroll bar, grid, printing, and the
// mouse and keys handed to the current mode and cursor.
#include "plotkit/CoordView.h"

#include "plotkit/GraphVect.h"

#include <ui/Message.h>
#include <ui/WxDC.h>

#include <algorithm>
#include <cmath>

#include <wx/app.h>

// Shows a C2DGraphVect document and lets the user zoom, scroll and edit it. OnPrepareDC maps
// scaled data to pixels, and toData and toDevice rely on that mapping, so event code takes its
// context from pPreparedDC. Button events go to the current mode and then through vCursorStep to
// the current cursor, whose points feed the m_trace readout. Mode and cursor are changed together
// by vSetMode, which first removes the old cursor. Zooming pushes axis ranges onto the document
// and reducing pops them; m_currentX is read back afterwards. Baseline edits go to the first
// graph's series and reach the views through vUpdateAll.
IMPLEMENT_DYNCREATE(C2DCoordView, CView)

std::string C2DCoordView::ClassName;

namespace plotkit {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int nearest(double v)
{
    return static_cast<int>(std::lround(v));
}

// Picks the position a scroll code asks for; a code not listed keeps the present one. Only the
// lower limit is applied here, the upper one is left to scrollRange.
int scrollTarget(UINT code, UINT thumb, int position, int low, const ScrollTargets& targets)
{
    int next = position;
    switch (code) {
    case SB_LINELEFT:
        next = targets.lineLeft;
        break;
    case SB_LINERIGHT:
        next = targets.lineRight;
        break;
    case SB_PAGELEFT:
        next = targets.pageLeft;
        break;
    case SB_PAGERIGHT:
        next = targets.pageRight;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        next = int(thumb);
        break;
    case SB_LEFT:
        // To the far left: the start of the full range.
        next = low;
        break;
    default:
        break;
    }
    // A page of 25 to the left from position 10 asks for -15 and ends at low.
    return std::max(next, low);
}

// Moves shown along the full range without changing its width, and returns the thumb position.
// high must not be zero; scrollHorizontally returns early in that case.
int scrollRange(int next, int last, int stop, int high, const CDblRange& full, CDblRange& shown)
{
    // Beyond last the shown range is left alone and only the thumb goes to stop.
    if (next > last)
        return stop;
    const double span = shown.dGetMax() - shown.dGetMin();
    // With a full range of 0 to 200, high 500 and next 100, the start is 40; a span of 20 then
    // shows 40 to 60.
    const double start = full.dGetMin() + double(next) / high * (full.dGetMax() - full.dGetMin());
    shown = CDblRange(start, start + span);
    return next;
}

} // namespace plotkit

using plotkit::nearest;

namespace {

// Cuts towards zero, unlike nearest: 2.9 gives 2 and -2.9 gives -2.
int truncated(double v)
{
    return static_cast<int>(v);
}

// A scroll bar covers the current span with this many units.
constexpr int kVisibleUnits = 50;

} // namespace

C2DCoordView::C2DCoordView()
{
    if (ClassName.empty())
        ClassName = "C2DCoordView";
    // The event handlers call through m_mode, most of them without a test, so it has to point to a
    // mode from the start.
    m_mode = &m_nullMode;
}

C2DCoordView::~C2DCoordView()
{
    // The readout's panes are windows of the graph pane; they must not keep a model that goes now.
    while (!m_trace.GetViews().empty())
        m_trace.RemoveView(m_trace.GetViews().front());
}

// Null both without a document and for a document of another class, so callers test the result.
C2DGraphVect* C2DCoordView::GetDocument() const
{
    return dynamic_cast<C2DGraphVect*>(ui::DocumentView::GetDocument());
}

int C2DCoordView::iGetClientHeight() const
{
    CRect client;
    GetClientRect(&client);
    return client.Height();
}

BOOL C2DCoordView::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!CView::Create(parent, id, rect))
        return 0;
    SetName(ClassName);
    SetBuffered(true);
    SetScrollRange(SB_HORZ, 0, kVisibleUnits, FALSE);
    return 1;
}

void C2DCoordView::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    CView::OnPrepareDC(dc, info);
    const C2DGraphVect* doc = GetDocument();
    if (!doc)
        return;
    CRect r;
    // On paper the plot fills the rectangle given by the print job, on screen the client area.
    if (info)
        r = info->m_rectDraw;
    else
        GetClientRect(&r);
    const CDblRange x = shownXRange();
    const CDblRange y = doc->GetYRange();
    // Logical coordinates are whole numbers, so data are multiplied by the scales to keep their
    // fractions: at a scale of 100, 1.23 becomes 123.
    const double sx = doc->dGetXScale();
    const double sy = doc->dGetYScale();
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetViewportOrg(r.left, r.top);
    // The largest y lies at the top edge. For y from 0 to 10 at a scale of 100 the origin is 1000
    // and the extent -1000, so greater values are drawn higher.
    dc->SetWindowOrg(nearest(x.dGetMin() * sx), nearest(y.dGetMax() * sy));
    // The extent is the difference of two rounded ends, which agrees with toDevice, where each
    // point is rounded by itself.
    dc->SetWindowExt(nearest(x.dGetMax() * sx) - nearest(x.dGetMin() * sx),
                     nearest(y.dGetMin() * sy) - nearest(y.dGetMax() * sy));
    dc->SetViewportExt(r.Width(), r.Height());
}

CDblRange C2DCoordView::shownXRange() const
{
    const C2DGraphVect* doc = GetDocument();
    return doc ? doc->GetXRange() : CDblRange();
}

// The mapping is set from the ranges of the moment, so take a new context after anything that may
// change them. The result may be null.
CDC* C2DCoordView::pPreparedDC()
{
    CDC* dc = GetClientDC();
    if (dc)
        OnPrepareDC(dc);
    return dc;
}

CDblPt C2DCoordView::toData(CDC& dc, CPoint device) const
{
    const C2DGraphVect* doc = GetDocument();
    dc.DPtoLP(&device);
    // A zero scale cannot be divided by; the logical coordinates are then returned unscaled.
    if (!doc || doc->dGetXScale() == 0.0 || doc->dGetYScale() == 0.0)
        return {double(device.x), double(device.y)};
    return {device.x / doc->dGetXScale(), device.y / doc->dGetYScale()};
}

// The way back from toData, rounded to whole logical units before the conversion to pixels.
CPoint C2DCoordView::toDevice(CDC& dc, const CDblPt& data) const
{
    const C2DGraphVect* doc = GetDocument();
    const double sx = doc ? doc->dGetXScale() : 1.0;
    const double sy = doc ? doc->dGetYScale() : 1.0;
    CPoint p(nearest(data.dGetX() * sx), nearest(data.dGetY() * sy));
    dc.LPtoDP(&p);
    return p;
}

// Unlike toData this rounds to whole data units: logical 123 at a scale of 100 becomes 1.
void C2DCoordView::DPtoLP(CPoint& point, CDC& dc) const
{
    const C2DGraphVect* doc = GetDocument();
    dc.DPtoLP(&point);
    if (!doc || doc->dGetXScale() == 0.0 || doc->dGetYScale() == 0.0)
        return;
    point = CPoint(nearest(point.x / doc->dGetXScale()), nearest(point.y / doc->dGetYScale()));
}

void C2DCoordView::OnUpdate(ui::DocumentView*, LPARAM hint, CObject*)
{
    C2DGraphVect* doc = GetDocument();
    if ((hint == 0 || hint == kHintFonts) && doc) {
        // The readout has its own views, so it gets the document's font and is told to update
        // separately from this window.
        m_trace.vSetFont(doc->GetFont());
        m_trace.UpdateAllViews(nullptr, kHintFonts);
    }
    switch (hint) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 6:
    case 10:
    case 12:
    case 13:
    case 14:
    case 15:
        Invalidate();
        break;
    default:
        break;
    }
}

BOOL C2DCoordView::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    C2DGraphVect* doc = GetDocument();
    if (!doc)
        return CView::OnEraseBkgnd(dc);
    // The fill uses client pixels and so comes before OnPrepareDC, which switches to the plot's
    // mapping for the grid lines.
    dc->FillSolidRect(&client, doc->getBackgroundColor());
    if (!m_xGrid && !m_yGrid)
        return 1;
    CPen dotted(PS_DOT, 1, RGB(180, 180, 180));
    CPen* oldPen = dc->SelectObject(&dotted);
    OnPrepareDC(dc);
    const CRange pixels(client.top, client.bottom);
    const CDblRange x = shownXRange();
    const CDblRange y = doc->GetYRange();
    const double sx = doc->dGetXScale();
    const double sy = doc->dGetYScale();
    // Lines fall on half label steps from at or below the minimum; a bounded count keeps a
    // degenerate increment from drawing for ever.
    auto walk = [](const CDblRange& range, double increment, auto line) {
        // The negated test refuses NaN as well as zero and negative increments.
        if (!(increment > 0.0) || !std::isfinite(increment))
            return;
        // For a range of 3 to 10 and an increment of 2 the walk starts at 2 and goes on with 3, 4
        // and so forth up to 10.
        double v = truncated(std::floor(range.dGetMin() / increment)) * increment;
        for (int n = 0; v <= range.dGetMax() && n < 10000; ++n, v += increment * 0.5)
            line(v);
    };
    if (m_yGrid) {
        C2DYAxis* axis = doc->pGetYAxis();
        const double inc = axis->dCalcLabInc(y, axis->iCalcMaxLabs(pixels, 10));
        walk(y, inc, [&](double v) {
            dc->MoveTo(truncated(x.dGetMin() * sx), nearest(v * sy));
            dc->LineTo(truncated(x.dGetMax() * sx), nearest(v * sy));
        });
    }
    if (m_xGrid) {
        C2DXAxis* axis = doc->pGetXAxis();
        const double inc = axis->dCalcLabInc(x, axis->iCalcMaxLabs(pixels, 10));
        walk(x, inc, [&](double v) {
            dc->MoveTo(nearest(v * sx), truncated(y.dGetMin() * sy));
            dc->LineTo(nearest(v * sx), truncated(y.dGetMax() * sy));
        });
    }
    // The dotted pen is local, so it must leave the context before it is destroyed.
    dc->SelectObject(oldPen);
    return 1;
}

void C2DCoordView::OnDraw(CDC* dc)
{
    C2DGraphVect* doc = GetDocument();
    if (!doc)
        return;
    doc->vDraw(*dc);
    // The cursor is drawn after the graphs because the bar saves the pixels it covers. It is left
    // out on paper.
    if (!dc->IsPrinting() && m_cursor && m_cursor->bIsVisible())
        m_cursor->vDraw(*dc, this);
}

void C2DCoordView::OnPrint(CDC* dc, CPrintInfo* info)
{
    OnPrepareDC(dc, info);
    OnDraw(dc);
}

void C2DCoordView::ShowScrollBar(UINT bar, BOOL show)
{
    CView::ShowScrollBar(bar, show);
}

void C2DCoordView::vRefreshScroll()
{
    // One scroll unit is a fiftieth of the shown width. With 0 to 100 in full and 20 to 30 shown,
    // the step is 0.2, the bar runs to 500 and the thumb stands at 100.
    const double step = 0.02 * (m_currentX.dGetMax() - m_currentX.dGetMin());
    if (!(step > 0.0))
        return;
    SetScrollRange(SB_HORZ, 0, truncated((m_fullX.dGetMax() - m_fullX.dGetMin()) / step), TRUE);
    SetScrollPos(SB_HORZ, truncated(nearest(m_currentX.dGetMin() - m_fullX.dGetMin()) / step), TRUE);
}

// Any two opposite corners will do, as they are sorted before the push. A refused zoom returns
// without a word, leaving axes and scroll bar as they were.
void C2DCoordView::vZoom(const CDblPt& p1, const CDblPt& p2)
{
    C2DGraphVect* doc = GetDocument();
    if (!doc || p1 == p2)
        return;
    const CDblRange fx = doc->pGetXAxis()->getFullRange();
    const CDblRange fy = doc->pGetYAxis()->getFullRange();
    if (p1 == CDblPt(fx.dGetMin(), fy.dGetMin()) && p2 == CDblPt(fx.dGetMax(), fy.dGetMax()))
        return;
    const double sxFull = fx.dGetMax() - fx.dGetMin();
    const double syFull = fy.dGetMax() - fy.dGetMin();
    // Each side must cover at least a ten-thousandth of the full range: 0.01 on an axis 100 wide.
    // Written as a negation, the test also refuses NaN.
    if (!(sxFull > 0.0 && syFull > 0.0 && std::abs(p2.dGetX() - p1.dGetX()) >= 0.0001 * sxFull &&
          std::abs(p2.dGetY() - p1.dGetY()) >= 0.0001 * syFull))
        return;
    ShowScrollBar(SB_HORZ, TRUE);
    doc->vPushAxes(CDblRange(std::min(p1.dGetX(), p2.dGetX()), std::max(p1.dGetX(), p2.dGetX())),
                   CDblRange(std::min(p1.dGetY(), p2.dGetY()), std::max(p1.dGetY(), p2.dGetY())));
    m_currentX = doc->GetXRange();
    vRefreshScroll();
}

// Goes back by one pop of the axes; the scroll bar is hidden once the whole x range is shown
// again.
void C2DCoordView::vReduce()
{
    C2DGraphVect* doc = GetDocument();
    if (!doc)
        return;
    doc->vPopAxes();
    m_currentX = doc->GetXRange();
    if (m_currentX == m_fullX)
        ShowScrollBar(SB_HORZ, FALSE);
}

void C2DCoordView::vReduceToStartPoint(int level)
{
    C2DGraphVect* doc = GetDocument();
    if (!doc)
        return;
    doc->vPopStartAxes(level);
    m_currentX = doc->GetXRange();
    if (m_currentX == m_fullX)
        ShowScrollBar(SB_HORZ, FALSE);
}

void C2DCoordView::OnHScroll(UINT code, UINT pos, wxScrollBar*)
{
    if (C2DGraphVect* doc = GetDocument())
        plotkit::scrollHorizontally(
            *this, *doc, m_fullX, m_currentX, code, pos, [](const plotkit::ScrollBarState& bar) {
                const int p = bar.position;
                // A thumb that scrollRange has put at high steps left from the last real start:
                // with high 500, one line left from 500 gives 449.
                return plotkit::ScrollPlan{{std::min(p, bar.high - kVisibleUnits) - 1, p + 1,
                                            p - nearest(bar.high * bar.shownShare),
                                            p + nearest((bar.high - kVisibleUnits) * bar.shownShare)},
                                           bar.high - kVisibleUnits,
                                           bar.high};
            });
}

void plotkit::scrollHorizontally(CView& view, C2DGraphVect& doc, const CDblRange& full, CDblRange& current,
                                 UINT code, UINT pos,
                                 const std::function<ScrollPlan(const ScrollBarState&)>& plan)
{
    ScrollBarState bar{0, 0, view.GetScrollPos(SB_HORZ), 0.0};
    view.GetScrollRange(SB_HORZ, &bar.low, &bar.high);
    // Brought up to date even when the checks below end the call without scrolling.
    current = doc.GetXRange();
    const double fullSpan = full.dGetMax() - full.dGetMin();
    if (!(fullSpan > 0.0) || bar.high <= 0)
        return;
    bar.shownShare = (current.dGetMax() - current.dGetMin()) / fullSpan;
    // Read before the pop, because the same y range has to be pushed again with the new x range.
    const CDblRange y = doc.GetYRange();
    // Pop and push replace the present zoom level instead of adding one, so scrolling does not
    // lengthen the way back through vReduce.
    doc.vPopAxes();
    const ScrollPlan p = plan(bar);
    const int next = scrollTarget(code, pos, bar.position, bar.low, p.targets);
    CDblRange x = current;
    const int thumb = scrollRange(next, p.last, p.stop, bar.high, full, x);
    current = x;
    doc.vPushAxes(x, y);
    view.SetScrollPos(SB_HORZ, thumb, TRUE);
}

// A mode may call this from its own handler: the modes are members of the view and outlive the
// switch. The old cursor is removed while m_cursor still points to it.
void C2DCoordView::vSetMode(CCoordMode* mode, CCoordCursor* cursor)
{
    vRemoveCursor();
    m_trace.vReset();
    m_mode = mode;
    m_cursor = cursor;
}

void C2DCoordView::vRemoveCursor()
{
    if (m_cursor) {
        // Undrawing needs the last position, so it comes before bReset; the buffer is shown at the
        // end to bring the change to the screen.
        if (CDC* dc = pPreparedDC())
            m_cursor->vUnDraw(*dc, this);
        m_cursor->vShow(FALSE);
        m_cursor->bReset();
        m_cursor = nullptr;
        ShowBuffer();
    }
}

void C2DCoordView::vSetNullMode()
{
    vSetMode(&m_nullMode, &m_barCursor);
    // vRemoveCursor calls only bReset, so the bar's saved column is dropped here.
    m_barCursor.vReset();
    m_barCursor.vShow(TRUE);
}

void C2DCoordView::vSetZoomMode()
{
    vSetMode(&m_zoomMode, &m_nullCursor);
    m_nullCursor.bReset();
    m_nullCursor.vShow(TRUE);
}

void C2DCoordView::vSetZoomDragMode(const CDblPt& start)
{
    vSetMode(&m_zoomDragMode, &m_rectCursor);
    m_rectCursor.bReset();
    // The start is set after the reset, which would otherwise wipe it; without it the rectangle
    // cursor draws nothing.
    m_rectCursor.vSetFirstVal(start);
    m_rectCursor.vShow(TRUE);
}

void C2DCoordView::vSetBaselinePtDragMode(const CDblPt& previous, const CDblPt& node, const CDblPt& next)
{
    vSetMode(&m_baselineDragMode, &m_ptDragCursor);
    // Clears the neighbours of an earlier drag. One left over would limit an end node that has no
    // neighbour on that side.
    m_ptDragCursor.vReset();
    // A neighbour equal in x to the node marks a node at an end of the baseline.
    if (previous.dGetX() != node.dGetX())
        m_ptDragCursor.vSetFirstVal(previous);
    if (next.dGetX() != node.dGetX())
        m_ptDragCursor.vSetNextVal(next);
    m_ptDragCursor.vSetRefVal(node);
    m_ptDragCursor.vShow(TRUE);
}

void C2DCoordView::vSetReduceMode()
{
    // Without a cursor vCursorStep returns early, so moving the mouse in this mode leaves plot and
    // readout alone.
    vSetMode(&m_reduceMode, nullptr);
}

void C2DCoordView::vSetSplitPeaksMode()
{
    vSetMode(&m_splitPeaksMode, &m_nullCursor);
    m_nullCursor.bReset();
    m_nullCursor.vShow(TRUE);
}

void C2DCoordView::vSetDrawPeaksMode()
{
    vSetMode(&m_drawPeaksMode, &m_nullCursor);
    m_nullCursor.bReset();
    m_nullCursor.vShow(TRUE);
}

void C2DCoordView::vSetDrawPeaksDragMode(const CDblPt& start)
{
    vSetMode(&m_drawPeaksDragMode, &m_rangeCursor);
    m_rangeCursor.bReset();
    m_rangeCursor.vSetFirstVal(start);
    m_rangeCursor.vShow(TRUE);
}

void C2DCoordView::vShowCursor(BOOL show)
{
    // Acts on the bar cursor even when another cursor is the current one.
    m_barCursor.vShow(show);
}

BOOL C2DCoordView::bResetCursor()
{
    const BOOL had = m_cursor ? m_cursor->bReset() : FALSE;
    m_trace.vReset();
    return had;
}

// Moves the current cursor and copies its points to the readout: the x of the first point and one
// y for each, by index. Mode, cursor and visibility can each stop the step.
void C2DCoordView::vCursorStep(CDC& dc, UINT flags, CPoint point)
{
    if (!m_mode->bMoveCursor(flags) || !m_cursor || !m_cursor->bIsVisible())
        return;
    const CDblPtVect points = m_cursor->Move(dc, this, flags, point);
    if (points.iGetNumPts() > 0)
        m_trace.vSetXValue(points[0].dGetX());
    for (int i = 0; i < points.iGetNumPts(); ++i)
        m_trace.vSetYValue(points[i].dGetY(), i);
    ShowBuffer();
}

void C2DCoordView::duringZoomIn(UINT flags, CPoint point)
{
    SetCursor(m_mode->hGetCursor());
    // The press may set a new mode and cursor. The step below then already works with them, so a
    // drag can record its first position at the pressed point.
    if (CDC* dc = pPreparedDC())
        m_mode->vLButtonDown(*dc, this, flags, point);
    ShowBuffer();
    // The mode may have changed (and the picture with it): the cursor step takes a fresh context.
    if (CDC* dc = pPreparedDC())
        vCursorStep(*dc, flags, point);
}

void C2DCoordView::OnLButtonDown(UINT flags, CPoint point)
{
    SetCapture();
    CRect clip;
    GetClientRect(&clip);
    const wxPoint origin = ClientToScreen(wxPoint(0, 0));
    // ClipCursor takes screen coordinates, so the client rectangle is moved by the window's origin
    // on the screen. The mouse then stays within the plot during a drag.
    clip.OffsetRect(origin.x, origin.y);
    ui::ClipCursor(&clip);
    if (auto* pane = dynamic_cast<plotkit::PlotAreaPane*>(GetParent()))
        pane->vMouseSelect(flags);
    vSelectPeakAt(point);
    duringZoomIn(flags, point);
}

// Serves both buttons: the mode acts first, then the cursor, possibly a new one, takes a step with
// a newly prepared context.
void C2DCoordView::vButtonUp(UINT flags, CPoint point, bool right)
{
    if (m_mode) {
        SetCursor(m_mode->hGetCursor());
        if (CDC* dc = pPreparedDC()) {
            if (right)
                m_mode->OnRButtonUp(*dc, this, flags, point);
            else
                m_mode->vLButtonUp(*dc, this, flags, point);
        }
        ShowBuffer();
        if (CDC* dc = pPreparedDC())
            vCursorStep(*dc, flags, point);
    }
    // The clip is lifted only along with a capture this window holds, so a release without one
    // leaves the mouse's limits untouched.
    if (HasMouseCapture()) {
        ui::ClipCursor(nullptr);
        ReleaseCapture();
    }
}

void C2DCoordView::OnLButtonUp(UINT flags, CPoint point)
{
    vButtonUp(flags, point, false);
}

void C2DCoordView::OnRButtonUp(UINT flags, CPoint point)
{
    vButtonUp(flags, point, true);
}

void C2DCoordView::OnMouseMove(UINT flags, CPoint point)
{
    SetCursor(m_mode->hGetCursor());
    if (CDC* dc = pPreparedDC())
        vCursorStep(*dc, flags, point);
}

void C2DCoordView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // The mode hears the key before the program does. Backspace is passed on as VK_DELETE, so the
    // main window has one key to handle.
    m_mode->vKeyDown(this, key, repeat, flags);
    // The program deletes what is selected: it hears Delete and Backspace from every mode.
    if (key == VK_DELETE || key == VK_BACK)
        ui::sendMessage(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, WM_KEYDOWN, VK_DELETE, 0);
}

void C2DCoordView::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    m_mode->vKeyUp(this, key, repeat, flags);
}

void C2DCoordView::OnLButtonDblClk(UINT, CPoint)
{
    if (auto* pane = dynamic_cast<plotkit::PlotAreaPane*>(GetParent()))
        pane->OnPartDblClk(PanePart::Plot);
}

void C2DCoordView::OnRButtonDblClk(UINT, CPoint point)
{
    auto* pane = dynamic_cast<plotkit::PlotAreaPane*>(GetParent());
    CDC* dc = pPreparedDC();
    if (!pane || !dc)
        return;
    CPoint data = point;
    // Works on a copy, since the pane is given both the data position and the original client
    // point.
    DPtoLP(data, *dc);
    pane->OnSubVwButtonDblClk(CDblPt(data.x, data.y), point, 'R');
}

namespace {

// Graph 0 and its series, the target of every baseline edit.
C2DData* firstSeries(C2DGraphVect* doc, C2DGraph** graph)
{
    // *graph is written only when a series is returned, so callers may use it only after testing
    // the result.
    if (!doc || doc->GetSize() < 1 || !doc->GetAt(0) || !doc->GetAt(0)->pGetData())
        return nullptr;
    *graph = doc->GetAt(0);
    return (*graph)->pGetData();
}

} // namespace

void C2DCoordView::vSelectPeak(int peak, int)
{
    // Every negative index becomes -1, so two different negative values do not count as a change.
    peak = std::max(peak, -1);
    if (peak == m_iCurPeak)
        return;
    m_iCurPeak = peak;
    C2DGraph* graph = nullptr;
    if (firstSeries(GetDocument(), &graph))
        graph->vSetSelPeak(peak);
    // The picture is drawn whole from the graphs: the old peak goes back to normal with it.
    Invalidate();
}

void C2DCoordView::vSelectPeakAt(CPoint point)
{
    C2DGraph* graph = nullptr;
    C2DData* series = firstSeries(GetDocument(), &graph);
    CDC* dc = series ? pPreparedDC() : nullptr;
    if (!dc)
        return;
    const int peak = series->iGetPeakIndex(toData(*dc, point).dGetX());
    // A press outside the peaks gives a negative index and keeps the present selection.
    if (peak >= 0)
        vSelectPeak(peak, 0);
}

// The graph's selected node says what is moved and the point says where to. Views are told only if
// the series accepts the new place.
void C2DCoordView::vMoveBaselinePt(const CDblPt& point)
{
    C2DGraph* graph = nullptr;
    C2DData* series = firstSeries(GetDocument(), &graph);
    if (!series || graph->iGetSelectedBaselineNode() < 0)
        return;
    if (series->bSetBaselinePt(graph->iGetSelectedBaselineNode(), point))
        GetDocument()->vUpdateAll(kHintBaselineNode);
}

void C2DCoordView::vDeleteBaselinePt()
{
    C2DGraph* graph = nullptr;
    C2DData* series = firstSeries(GetDocument(), &graph);
    if (!series || graph->iGetSelectedBaselineNode() < 0)
        return;
    if (series->bDeleteBaselinePt(graph->iGetSelectedBaselineNode()))
        GetDocument()->vUpdateAll(kHintBaselineNode);
}

void C2DCoordView::vInsertBaselinePt(const CDblPt& point)
{
    C2DGraph* graph = nullptr;
    C2DData* series = firstSeries(GetDocument(), &graph);
    // A new node needs the baseline itself to be selected, not one of its nodes as for moving and
    // deleting.
    if (!series || !graph->bIsBaselineSelected())
        return;
    if (series->bInsertBaselinePt(point))
        GetDocument()->vUpdateAll(kHintBaselineNode);
}
