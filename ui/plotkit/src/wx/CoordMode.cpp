// CoordMode.cpp -- the interaction modes and the cursors of the plot area.
#include "plotkit/CoordMode.h"

#include "plotkit/GraphVect.h"
#include "plotkit/PointDragReport.h"

#include <ui/View.h>
#include <ui/WxDC.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// Turns mouse and key events on the plot into edits, zooms and mode changes, and draws the moving
// marks that go with them. A mode acts on a press, a release or a key, while a cursor's Move
// records positions in m_first and m_last and draws the mark. On release the mode reads those
// values back from the view's current cursor and hands them to the view or the series. Modes that
// end a drag then set the next mode, which resets the cursor, so the values must be read first.
// kNoValue marks a position not yet recorded, hence the hasValue tests.
plotkit::PointDragReporter& pointDragReporter()
{
    // Built on the first call and kept until the program ends; while it is empty,
    // CPtDragCursor::Move skips the report.
    static plotkit::PointDragReporter reporter;
    return reporter;
}

// Cursors draw in client pixels; the plot's mapping comes back when they are done.
class DeviceUnits {
public:
    // Convert data with toDevice before making one of these: once the mapping is MM_TEXT with zero
    // origins, toDevice would return scaled data values instead of pixels.
    explicit DeviceUnits(CDC& dc)
        : m_dc(dc), m_mode(dc.GetMapMode()), m_windowOrg(dc.GetWindowOrg()), m_windowExt(dc.GetWindowExt()),
          m_viewportOrg(dc.GetViewportOrg()), m_viewportExt(dc.GetViewportExt())
    {
        dc.SetMapMode(MM_TEXT);
        dc.SetWindowOrg(0, 0);
        dc.SetViewportOrg(0, 0);
    }
    ~DeviceUnits()
    {
        // The mode goes back first, because under MM_TEXT the extents are fixed and setting them
        // has no effect.
        m_dc.SetMapMode(m_mode);
        m_dc.SetWindowOrg(m_windowOrg);
        m_dc.SetWindowExt(m_windowExt);
        m_dc.SetViewportOrg(m_viewportOrg);
        m_dc.SetViewportExt(m_viewportExt);
    }
    // A copy would put the mapping back a second time when it is destroyed.
    DeviceUnits(const DeviceUnits&) = delete;
    DeviceUnits& operator=(const DeviceUnits&) = delete;

private:
    CDC& m_dc;
    int m_mode;
    CPoint m_windowOrg;
    CSize m_windowExt;
    CPoint m_viewportOrg;
    CSize m_viewportExt;
};

// The rubber bands' drawing: inverting, black, hollow; drawing a figure twice erases it.
class RubberBand {
public:
    // A black pen with R2_NOTXORPEN inverts the pixels below it, so a band can be taken away
    // without saving the picture, unlike the column kept by CBarCursor.
    explicit RubberBand(CDC& dc) : m_dc(dc), m_rop(dc.SetROP2(R2_NOTXORPEN))
    {
        m_pen = m_dc.SelectStockObject(BLACK_PEN);
        m_brush = m_dc.SelectStockObject(NULL_BRUSH);
    }
    ~RubberBand()
    {
        m_dc.SetROP2(m_rop);
        m_dc.SelectObject(static_cast<CPen*>(m_pen));
        m_dc.SelectObject(static_cast<CBrush*>(m_brush));
    }
    RubberBand(const RubberBand&) = delete;
    RubberBand& operator=(const RubberBand&) = delete;

private:
    CDC& m_dc;
    int m_rop;
    CGdiObject* m_pen = nullptr;
    CGdiObject* m_brush = nullptr;
};

int clientHeight(plotkit::PlotArea* view)
{
    return view->iGetClientHeight();
}

// Null stands for no document, no graphs or an empty first place, so callers need a single test.
C2DGraph* graph0(plotkit::PlotArea* view)
{
    C2DGraphVect* doc = view->GetDocument();
    return doc && doc->GetSize() > 0 ? doc->GetAt(0) : nullptr;
}

C2DData* series0(plotkit::PlotArea* view)
{
    C2DGraph* graph = graph0(view);
    return graph ? graph->pGetData() : nullptr;
}

CDblPtVect one(const CDblPt& p)
{
    return CDblPtVect(1, new CDblPt[1]{p});
}

// A drag may run left or up from its start: (50,10) and (20,40) give the rectangle 20,10,50,40.
void sortedRectangle(CDC& dc, CPoint a, CPoint b)
{
    dc.Rectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

} // namespace

// Modes ------------------------------------------------------------------------------------------

void CNullMode::vLButtonDown(CDC& dc, plotkit::PlotArea* view, UINT, CPoint point)
{
    C2DGraphVect* doc = view->GetDocument();
    // Baseline nodes can be dragged only while the plot holds exactly one graph.
    if (!doc || doc->GetSize() != 1 || !doc->GetAt(0))
        return;
    CDblPt previous;
    CDblPt node;
    CDblPt next;
    // The hit test fills in the node and both neighbours; the neighbours later limit how far the
    // node can be dragged sideways.
    if (doc->GetAt(0)->bHitTestBaseline(dc, doc->dGetXScale(), doc->dGetYScale(), point, previous, node,
                                        next))
        view->vSetBaselinePtDragMode(previous, node, next);
}

// Inserts a node at the position the cursor last recorded. Straight after a reset there is none,
// and the key does nothing.
void CNullMode::vKeyUp(plotkit::PlotArea* view, UINT key, UINT, UINT)
{
    CCoordCursor* cursor = view->pGetCursor();
    if (key == VK_INSERT && cursor && CCoordCursor::hasValue(cursor->GetLastVal()))
        view->vInsertBaselinePt(cursor->GetLastVal());
}

wxCursor CZoomMode::hGetCursor() const
{
    return ui::loadCursor(kCursorZoom);
}

// The pressed point becomes the fixed corner of the band, converted while dc still carries the
// plot's mapping.
void CZoomMode::vLButtonDown(CDC& dc, plotkit::PlotArea* view, UINT, CPoint point)
{
    view->vSetZoomDragMode(view->toData(dc, point));
}

wxCursor CZoomDragMode::hGetCursor() const
{
    return ui::loadCursor(kCursorZoomDrag);
}

void CZoomDragMode::vLButtonUp(CDC&, plotkit::PlotArea* view, UINT, CPoint)
{
    if (CCoordCursor* cursor = view->pGetCursor()) {
        // These are copies, taken before vSetZoomMode resets the cursor that holds them.
        const CDblPt first = cursor->GetFirstVal();
        const CDblPt last = cursor->GetLastVal();
        if (CCoordCursor::hasValue(first) && CCoordCursor::hasValue(last))
            view->vZoom(first, last);
    }
    view->vSetZoomMode();
    // The band is gone from the plot even when the zoom was refused.
    view->vRepaint();
}

wxCursor CReduceMode::hGetCursor() const
{
    return ui::loadCursor(kCursorReduce);
}

void CReduceMode::vLButtonDown(CDC&, plotkit::PlotArea* view, UINT, CPoint)
{
    view->vReduce();
}

void CBaselinePtDragMode::vLButtonUp(CDC&, plotkit::PlotArea* view, UINT, CPoint)
{
    // A node released where the mouse never moved has no new place and stays.
    CCoordCursor* cursor = view->pGetCursor();
    // The move comes before vSetNullMode, which resets the cursor and with it the new place.
    if (cursor && CCoordCursor::hasValue(cursor->GetLastVal()))
        view->vMoveBaselinePt(cursor->GetLastVal());
    view->vSetNullMode();
    view->vRepaint();
}

// Deletes the selected node in the middle of a drag. Leaving the drag mode at once keeps the
// button release that follows from moving a node as well.
void CBaselinePtDragMode::vKeyUp(plotkit::PlotArea* view, UINT key, UINT, UINT)
{
    if (key != VK_DELETE)
        return;
    view->vDeleteBaselinePt();
    view->vSetNullMode();
    view->vRepaint();
}

wxCursor CSplitPeaksMode::hGetCursor() const
{
    return ui::loadCursor(kCursorSplitPeaks);
}

// Splits at the x the cursor last recorded; y plays no part. The mode stays set, so further clicks
// can split further peaks.
void CSplitPeaksMode::vLButtonUp(CDC&, plotkit::PlotArea* view, UINT, CPoint)
{
    CCoordCursor* cursor = view->pGetCursor();
    C2DData* series = series0(view);
    if (!cursor || !series || !CCoordCursor::hasValue(cursor->GetLastVal()))
        return;
    if (series->bSplitPeak(cursor->GetLastVal().dGetX()))
        view->GetDocument()->vUpdateAll(kHintIntegrated);
}

wxCursor CDrawPeaksMode::hGetCursor() const
{
    return ui::loadCursor(kCursorDrawPeaks);
}

// The start is mapped by MapXExact just as CRangeCursor maps the moving end, so both ends of the
// new peak are found in the same way.
void CDrawPeaksMode::vLButtonDown(CDC& dc, plotkit::PlotArea* view, UINT, CPoint point)
{
    if (C2DGraph* graph = graph0(view))
        view->vSetDrawPeaksDragMode(graph->MapXExact(view->toData(dc, point).dGetX()));
}

wxCursor CDrawPeaksDragMode::hGetCursor() const
{
    return ui::loadCursor(kCursorDrawPeaks);
}

void CDrawPeaksDragMode::vLButtonUp(CDC&, plotkit::PlotArea* view, UINT, CPoint)
{
    CCoordCursor* cursor = view->pGetCursor();
    C2DData* series = series0(view);
    if (cursor && series && CCoordCursor::hasValue(cursor->GetFirstVal()) &&
        CCoordCursor::hasValue(cursor->GetLastVal())) {
        const double a = cursor->GetFirstVal().dGetX();
        const double b = cursor->GetLastVal().dGetX();
        // Dragging from 7.5 back to 3.0 still inserts a peak from 3.0 to 7.5. A refused peak sends
        // no update, so the repaint is what clears the band.
        if (series->bInsertPeak(std::min(a, b), std::max(a, b)))
            view->GetDocument()->vUpdateAll(kHintIntegrated);
        else
            view->vRepaint();
    }
    view->vSetDrawPeaksMode();
}

// Cursors ----------------------------------------------------------------------------------------

int CCoordCursor::bReset()
{
    // Asked before the values are cleared, so that the caller learns whether there was a position
    // to forget.
    const int had = hasValue(m_last) ? TRUE : FALSE;
    m_first = CDblPt(kNoValue, kNoValue);
    m_last = CDblPt(kNoValue, kNoValue);
    return had;
}

// Draws nothing, but the recorded position is what CSplitPeaksMode reads on release.
CDblPtVect CNullCursor::Move(CDC& dc, plotkit::PlotArea* view, UINT, CPoint point)
{
    m_last = view->toData(dc, point);
    return one(m_last);
}

// An empty image fails IsOk, so a column saved before the reset cannot be pasted into a later
// picture.
void CBarCursor::vReset()
{
    bReset();
    m_column = wxImage();
    m_columnHeight = 0;
}

// Keeps the column one pixel wide that the bar will cover. Only a CBufferDC can give pixels back;
// with another context the earlier copy stays as it is.
void CBarCursor::saveColumn(CDC& dc, int x, int height)
{
    if (auto* buffer = dynamic_cast<CBufferDC*>(&dc)) {
        m_column = buffer->save(CRect(x, 0, x + 1, height));
        m_columnHeight = height;
    }
}

void CBarCursor::restoreColumn(CDC& dc, int x)
{
    if (auto* buffer = dynamic_cast<CBufferDC*>(&dc); buffer && m_column.IsOk())
        buffer->restore(m_column, CPoint(x, 0));
}

// Returns one point for each graph, in document order, all at the mouse's x; the view passes them
// to the readout by index.
CDblPtVect CBarCursor::Move(CDC& dc, plotkit::PlotArea* view, UINT, CPoint point)
{
    C2DGraphVect* doc = view->GetDocument();
    const CDblPt mouse = view->toData(dc, point);
    const int count = doc ? doc->GetSize() : 0;
    CDblPtVect points(count, count > 0 ? new CDblPt[count] : nullptr);
    for (int i = 0; i < count; ++i)
        points[i] = doc->GetAt(i)->MapXExact(mouse.dGetX());
    // After a reset m_last holds kNoValue, which lets the first move through to draw the bar.
    if (mouse.dGetX() != m_last.dGetX()) {
        const int height = clientHeight(view);
        const int x = view->toDevice(dc, mouse).x;
        const bool hadLast = hasValue(m_last);
        const int lastX = hadLast ? view->toDevice(dc, m_last).x : 0;
        DeviceUnits units(dc);
        // The old column goes back before the new one is saved. If both fall on the same pixel
        // column, the other order would save the bar itself as background.
        if (hadLast)
            restoreColumn(dc, lastX);
        saveColumn(dc, x, height);
        CGdiObject* pen = dc.SelectStockObject(BLACK_PEN);
        dc.MoveTo(x, 0);
        dc.LineTo(x, height);
        dc.SelectObject(static_cast<CPen*>(pen));
        m_last = mouse;
    }
    return points;
}

// Runs after the graphs have been drawn anew, so the column is saved again from the fresh picture
// before the bar covers it.
void CBarCursor::vDraw(CDC& dc, plotkit::PlotArea* view)
{
    if (!hasValue(m_last))
        return;
    const int height = clientHeight(view);
    const int x = view->toDevice(dc, m_last).x;
    DeviceUnits units(dc);
    saveColumn(dc, x, height);
    dc.MoveTo(x, 0);
    dc.LineTo(x, height);
}

void CBarCursor::vUnDraw(CDC& dc, plotkit::PlotArea* view)
{
    // A column saved for another client height no longer fits; the next paint redraws the plot.
    if (!hasValue(m_last) || !m_column.IsOk() || m_columnHeight != clientHeight(view))
        return;
    const int x = view->toDevice(dc, m_last).x;
    DeviceUnits units(dc);
    restoreColumn(dc, x);
}

CDblPtVect CRectCursor::Move(CDC& dc, plotkit::PlotArea* view, UINT, CPoint point)
{
    // Without a fixed corner there is no band: nothing is drawn or recorded, and a zero point is
    // returned.
    if (!hasValue(m_first))
        return one(CDblPt(0.0, 0.0));
    const CPoint first = view->toDevice(dc, m_first);
    const bool hadLast = hasValue(m_last);
    const CPoint last = hadLast ? view->toDevice(dc, m_last) : CPoint();
    const CDblPt mouse = view->toData(dc, point);
    {
        DeviceUnits units(dc);
        RubberBand band(dc);
        // Drawing the former rectangle again takes it away; the first move after a reset has none
        // to erase.
        if (hadLast)
            sortedRectangle(dc, first, last);
        sortedRectangle(dc, first, point);
    }
    m_last = mouse;
    return one(m_last);
}

// bReset clears only the first and last values; the next neighbour and the reference belong to
// this cursor alone.
void CPtDragCursor::vReset()
{
    bReset();
    m_next = CDblPt(kNoValue, kNoValue);
    m_ref = CDblPt(kNoValue, kNoValue);
}

// Draws the lines to the neighbours that exist and a box around the node. Called twice with the
// same place it leaves the picture unchanged, which is how Move erases.
void CPtDragCursor::drawFigure(CDC& dc, const CDblPt& at, plotkit::PlotArea* view, CSize half)
{
    const CPoint p = view->toDevice(dc, at);
    const bool hasPrev = hasValue(m_first);
    const bool hasNext = hasValue(m_next);
    const CPoint prev = hasPrev ? view->toDevice(dc, m_first) : CPoint();
    const CPoint next = hasNext ? view->toDevice(dc, m_next) : CPoint();
    DeviceUnits units(dc);
    RubberBand band(dc);
    std::vector<POINT> line;
    if (hasPrev)
        line.push_back(prev);
    line.push_back(p);
    if (hasNext)
        line.push_back(next);
    if (line.size() > 1)
        dc.Polyline(line.data(), int(line.size()));
    dc.Rectangle(p.x - half.cx, p.y - half.cy, p.x + half.cx, p.y + half.cy);
}

CDblPtVect CPtDragCursor::Move(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point)
{
    const bool hasPrev = hasValue(m_first);
    const bool hasNext = hasValue(m_next);
    if (!hasPrev && !hasNext)
        return one(CDblPt(0.0, 0.0));
    const CPoint ref = view->toDevice(dc, m_ref);
    // End nodes move only up and down; inner ones stay between their neighbours.
    int x = point.x;
    // With neighbours at pixels 100 and 200, a mouse at 230 gives x = 200. If either neighbour is
    // missing, x ends at the node's own place or is held there by the other limit.
    x = hasPrev ? std::max(x, view->toDevice(dc, m_first).x) : ref.x;
    x = hasNext ? std::min(x, view->toDevice(dc, m_next).x) : ref.x;
    CDblPt p = view->toData(dc, CPoint(x, point.y));
    if (C2DGraph* graph = graph0(view)) {
        const CDblPt exact = graph->MapXExact(p.dGetX());
        // x follows the graph's mapping, while y stays with the mouse unless Ctrl is held, which
        // puts the node on the graph's value.
        p.vSetX(exact.dGetX());
        if (flags & MK_CONTROL)
            p.vSetY(exact.dGetY());
    }
    // Half the box is 40/1440 of an inch: at 96 pixels per inch that is 2.67, rounded to 3 pixels.
    const CSize half(MulDiv(40, dc.GetDeviceCaps(LOGPIXELSX), 1440),
                     MulDiv(40, dc.GetDeviceCaps(LOGPIXELSY), 1440));
    if (hasValue(m_last))
        drawFigure(dc, m_last, view, half);
    drawFigure(dc, p, view, half);
    m_last = p;
    if (const plotkit::PointDragReporter& reporter = pointDragReporter()) {
        // Whole numbers as a cast makes them, kept in range so that the cast is defined.
        const auto whole = [](double v) {
            // clamp passes a NaN through, so it is caught first. 3e9 becomes 2147483647 and -2.7
            // becomes -2.
            return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
        };
        char text[32];
        std::snprintf(text, sizeof text, "P(%d,%d)", whole(p.dGetX()), whole(p.dGetY()));
        reporter(text);
    }
    return one(p);
}

// The former reporter is handed back, so a caller can put it in place again later.
plotkit::PointDragReporter plotkit::setPointDragReporter(PointDragReporter reporter)
{
    return std::exchange(pointDragReporter(), std::move(reporter));
}

CDblPtVect CRangeCursor::Move(CDC& dc, plotkit::PlotArea* view, UINT, CPoint point)
{
    if (!hasValue(m_first))
        return one(CDblPt(0.0, 0.0));
    CDblPt p = view->toData(dc, point);
    if (C2DGraph* graph = graph0(view))
        p = graph->MapXExact(p.dGetX());
    // A move that maps to the same x leaves the figure as it stands.
    if (p.dGetX() != m_last.dGetX()) {
        const int height = clientHeight(view);
        const CPoint first = view->toDevice(dc, m_first);
        const CPoint now = view->toDevice(dc, p);
        const bool hadLast = hasValue(m_last);
        const CPoint last = hadLast ? view->toDevice(dc, m_last) : CPoint();
        DeviceUnits units(dc);
        RubberBand band(dc);
        // Two lines over the full height, joined by a level line at the start's y. The same figure
        // erases and draws, so both calls must see the same start and height.
        auto figure = [&](CPoint to) {
            dc.MoveTo(first.x, 0);
            dc.LineTo(first.x, height);
            dc.MoveTo(first.x, first.y);
            dc.LineTo(to.x, first.y);
            dc.MoveTo(to.x, 0);
            dc.LineTo(to.x, height);
        };
        if (hadLast)
            figure(last);
        figure(now);
        m_last = p;
    }
    return one(p);
}
