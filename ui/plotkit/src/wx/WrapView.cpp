// WrapView.cpp -- the wrapped multi-panel trace view and its panels.
#include "plotkit/WrapView.h"

#include "plotkit/Clipboard.h"
#include "plotkit/DataView.h"

#include <ui/Frame.h>
#include <ui/Print.h>
#include <ui/WxDC.h>

#include <algorithm>

// Shows one graph wrapped over m_count stacked panels, each drawing its own slice of the x range
// below a shared trace strip. OnInitialUpdate builds a plot, x axis, y axis and label per panel
// and stores them in four vectors that share one index. The screen layout and printing both take
// their plot rectangles from assignCoordRects. Panels reach the wrapped view through their parent
// window, to ask for slices and pixel spans and to report zooming, which drives the one horizontal
// scroll bar. The wrapped view owns the graph document and deletes it.
IMPLEMENT_DYNCREATE(ZQWrapPannelCoordView, C2DCoordView)
IMPLEMENT_DYNCREATE(ZQWrapPannelXAxisView, C2DXAxisView)
IMPLEMENT_DYNCREATE(ZQWrapPannelYAxisView, C2DYAxisView)
IMPLEMENT_DYNCREATE(ZQWrapPannelLabelView, CGraphTitleView)
IMPLEMENT_DYNCREATE(ZQWrapView, CView)

using plotkit::nearest;

namespace {

// A one-pixel buffer is enough here: updateLayout needs a device context to measure text, not to
// draw.
struct MeasureDC : CBufferDC {
    MeasureDC() : CBufferDC(CSize(1, 1)) { }
};

int truncated(double v)
{
    return static_cast<int>(v);
}

CRect clientOf(const CView* view)
{
    CRect r;
    view->GetClientRect(&r);
    return r;
}

// A panel's axes take the graph's background; without a graph they stay as they are.
void fillBackground(CDC& dc, const CRect& r, const C2DGraphVect* doc)
{
    if (doc && r.Width() > 0 && r.Height() > 0)
        dc.FillSolidRect(&r, doc->getBackgroundColor());
}

// Scroll units each panel's slice covers.
constexpr int kVisibleUnits = 50;

// Gives null for a missing parent as well as for one of another type, so callers test a single
// result.
ZQWrapView* wrapOf(wxWindow* window)
{
    return dynamic_cast<ZQWrapView*>(window);
}

// Clicks in a panel's parts make the wrapped view the active view of its frame.
void activateWrap(wxWindow* part)
{
    ZQWrapView* wrap = wrapOf(part->GetParent());
    if (ui::ViewFrame* frame = wrap ? wrap->GetParentFrame() : nullptr)
        frame->SetActiveView(wrap);
}

} // namespace

// ---- panels -------------------------------------------------------------------------------------

ZQWrapView* ZQWrapPannelCoordView::wrapView() const
{
    return wrapOf(GetParent());
}

CDblRange ZQWrapPannelCoordView::shownXRange() const
{
    const C2DGraphVect* doc = GetDocument();
    if (!doc)
        return {};
    return plotkit::wrapSlice(doc->GetXRange(), m_index, m_count);
}

void ZQWrapPannelCoordView::vZoom(const CDblPt& p1, const CDblPt& p2)
{
    // wrapZoom turns the x ends picked in this panel into the range given to both the base zoom
    // and the scroll bar; the y values pass through unchanged.
    const CDblRange wrapped = plotkit::wrapZoom(p1.dGetX(), p2.dGetX(), m_index, m_count);
    C2DCoordView::vZoom(CDblPt(wrapped.dGetMin(), p1.dGetY()), CDblPt(wrapped.dGetMax(), p2.dGetY()));
    if (ZQWrapView* wrap = wrapView())
        wrap->zoomInScrollBar(wrapped.dGetMin(), wrapped.dGetMax());
}

void ZQWrapPannelCoordView::vReduce()
{
    // The base class goes first because zoomOutScrollBar decides from the document's x range as it
    // stands after the step back.
    C2DCoordView::vReduce();
    if (ZQWrapView* wrap = wrapView())
        wrap->zoomOutScrollBar();
}

// The requested state is ignored and the bar is hidden even for TRUE, since scrolling belongs to
// the wrapped view around the panels.
void ZQWrapPannelCoordView::ShowScrollBar(UINT bar, BOOL)
{
    CView::ShowScrollBar(bar, FALSE);
}

void ZQWrapPannelCoordView::OnLButtonDown(UINT flags, CPoint point)
{
    C2DCoordView::OnLButtonDown(flags, point);
    activateWrap(this);
}

void ZQWrapPannelCoordView::OnRButtonDown(UINT, CPoint)
{
    // The base handler is not called, so in a panel a right click does nothing beyond activating
    // the wrapped view. The double clicks below work the same way.
    activateWrap(this);
}

void ZQWrapPannelCoordView::OnLButtonDblClk(UINT, CPoint)
{
    activateWrap(this);
}

void ZQWrapPannelCoordView::OnRButtonDblClk(UINT, CPoint)
{
    activateWrap(this);
}

void ZQWrapPannelXAxisView::OnLButtonDown(UINT, CPoint)
{
    activateWrap(this);
}

void ZQWrapPannelXAxisView::OnRButtonDown(UINT, CPoint)
{
    activateWrap(this);
}

void ZQWrapPannelYAxisView::OnLButtonDown(UINT, CPoint)
{
    activateWrap(this);
}

void ZQWrapPannelYAxisView::OnRButtonDown(UINT, CPoint)
{
    activateWrap(this);
}

void ZQWrapPannelYAxisView::OnLButtonDblClk(UINT, CPoint)
{
    activateWrap(this);
}

void ZQWrapPannelLabelView::OnLButtonDown(UINT, CPoint)
{
    activateWrap(this);
}

void ZQWrapPannelLabelView::OnRButtonDown(UINT, CPoint)
{
    activateWrap(this);
}

void ZQWrapPannelLabelView::OnLButtonDblClk(UINT, CPoint)
{
    activateWrap(this);
}

void ZQWrapPannelCoordView::OnLButtonUp(UINT flags, CPoint point)
{
    C2DCoordView::OnLButtonUp(flags, point);
    // Hides the panel's own bar again once the base class has dealt with the end of the drag.
    ShowScrollBar(SB_HORZ, FALSE);
}

void ZQWrapPannelXAxisView::OnDraw(CDC* dc)
{
    ZQWrapView* wrap = wrapOf(GetParent());
    C2DXAxis* axis = GetDocument();
    if (!wrap || !axis)
        return;
    // The span is in the wrapped view's coordinates, but drawing uses this window's own, so the
    // window's position is subtracted. A plot from 60 to 560 with the axis window at 60 gives 0 to
    // 500.
    const CRange span = wrap->getXPixRange(m_index);
    const int offset = GetPosition().x;
    axis->draw(*dc, clientOf(this), CRange(span.iGetMin() - offset, span.iGetMax() - offset),
               wrap->sliceOf(m_index, axis->GetRange()));
}

void ZQWrapPannelXAxisView::OnPrint(CDC* dc, CPrintInfo* info)
{
    ZQWrapView* wrap = wrapOf(GetParent());
    C2DXAxis* axis = GetDocument();
    // When printing, the plot's pixel span arrives through m_lpUserData, set by
    // ZQWrapView::OnPrint just for this call. Without it the axis cannot be lined up with its
    // plot, so nothing is drawn.
    if (!wrap || !axis || !info->m_lpUserData)
        return;
    axis->draw(*dc, info->m_rectDraw, *static_cast<CRange*>(info->m_lpUserData),
               wrap->sliceOf(m_index, axis->GetRange()));
}

BOOL ZQWrapPannelXAxisView::OnEraseBkgnd(CDC* dc)
{
    // Returning 1 reports the background as erased, even if there was no graph to take a colour
    // from.
    fillBackground(*dc, clientOf(this), graphDoc());
    return 1;
}

void ZQWrapPannelYAxisView::OnDraw(CDC* dc)
{
    ZQWrapView* wrap = wrapOf(GetParent());
    C2DYAxis* axis = GetDocument();
    if (!wrap || !axis)
        return;
    // This window starts one label height above the plot. With the plot at 40 and the window at
    // 25, the axis begins at 15, level with the plot's top edge.
    const CRange span = wrap->getYPixRange(m_index);
    const int offset = GetPosition().y;
    axis->draw(*dc, clientOf(this), CRange(span.iGetMin() - offset, span.iGetMax() - offset));
}

BOOL ZQWrapPannelYAxisView::OnEraseBkgnd(CDC* dc)
{
    fillBackground(*dc, clientOf(this), graphDoc());
    return 1;
}

void ZQWrapPannelLabelView::OnDraw(CDC* dc)
{
    ZQWrapView* wrap = wrapOf(GetParent());
    CGraphTitle* title = GetDocument();
    // The slice comes from the graph's x range, so the label needs the wrapped view's document as
    // well as its own title.
    C2DGraphVect* doc = wrap ? wrap->GetDocument() : nullptr;
    if (title && doc)
        title->draw(*dc, clientOf(this), wrap->sliceOf(m_index, doc->GetXRange()));
}

void ZQWrapPannelLabelView::OnPrint(CDC* dc, CPrintInfo* info)
{
    ZQWrapView* wrap = wrapOf(GetParent());
    CGraphTitle* title = GetDocument();
    C2DGraphVect* doc = wrap ? wrap->GetDocument() : nullptr;
    if (title && doc)
        title->draw(*dc, info->m_rectDraw, wrap->sliceOf(m_index, doc->GetXRange()));
}

// ---- the wrapped view ---------------------------------------------------------------------------

ZQWrapView::ZQWrapView()
{
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnViewZoomin(); }, ID_VIEW_ZOOMIN);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnViewZoomout(); }, ID_VIEW_ZOOMOUT);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnViewSelect(); }, ID_VIEW_SELECT);
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& e) {
            // One panel in zoom mode is enough to check the item; the two handlers below apply the
            // same test to their modes.
            e.Check(
                std::any_of(m_plots.begin(), m_plots.end(), [](auto* p) { return p->IsInZoomMode() != 0; }));
        },
        ID_VIEW_ZOOMIN);
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& e) {
            e.Check(std::any_of(m_plots.begin(), m_plots.end(),
                                [](auto* p) { return p->IsInReduceMode() != 0; }));
        },
        ID_VIEW_ZOOMOUT);
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& e) {
            e.Check(
                std::any_of(m_plots.begin(), m_plots.end(), [](auto* p) { return p->IsInNullMode() != 0; }));
        },
        ID_VIEW_SELECT);
}

ZQWrapView::~ZQWrapView()
{
    // cleanUp sets m_traceView to null after detaching it, so the view is not removed from m_trace
    // a second time.
    if (m_traceView)
        m_trace.RemoveView(m_traceView);
    // The wrapped view owns its document. If none is attached, GetDocument gives null and the
    // delete does nothing.
    delete GetDocument();
}

C2DGraphVect* ZQWrapView::GetDocument() const
{
    return dynamic_cast<C2DGraphVect*>(ui::DocumentView::GetDocument());
}

CDblRange ZQWrapView::sliceOf(int index, const CDblRange& range) const
{
    return plotkit::wrapSlice(range, index, m_count);
}

void ZQWrapView::OnInitialUpdate()
{
    C2DGraphVect* doc = GetDocument();
    // A non-null m_traceView also marks the panels as built, so a repeated call does not create a
    // second set.
    if (!doc || m_traceView)
        return;
    // Holds the range from before any zooming. The scroll bar is scaled against it, and
    // zoomOutScrollBar compares with it to decide when to hide the bar.
    m_fullX = doc->GetXRange();
    m_currentX = m_fullX;
    CView::OnInitialUpdate();
    const CRect client = clientOf(this);
    m_traceView = new C2DTraceView;
    m_trace.AddView(m_traceView);
    m_traceView->Create(this, kPanePlot, client);
    if (C2DDataVect* data = doc->pGetDataVect())
        m_traceView->setText(data->getCaption(), TRUE);
    m_trace.vSetFont(doc->GetFont());
    for (short i = 0; i < m_count; ++i) {
        auto* plot = new ZQWrapPannelCoordView;
        doc->AddView(plot);
        // Each panel takes four consecutive ids: panel 0 has 59649 to 59652, panel 1 starts at
        // 59653. A fifth window per panel would need a wider step here and in the three calls
        // below.
        plot->Create(this, 59649 + 4 * i, client);
        plot->vSetFullXRange(doc->GetXRange());
        plot->vSetCurrentXRange(doc->GetXRange());
        plot->ShowScrollBar(SB_HORZ, FALSE);
        plot->setSiblingInfo(m_count, i);
        plot->vSetNullMode();
        m_plots.push_back(plot);
        auto* xAxis = new ZQWrapPannelXAxisView;
        doc->pGetXAxis()->AddView(xAxis);
        xAxis->Create(this, 59650 + 4 * i, client);
        xAxis->setSiblingInfo(m_count, i);
        m_xAxes.push_back(xAxis);
        auto* yAxis = new ZQWrapPannelYAxisView;
        doc->pGetYAxis()->AddView(yAxis);
        yAxis->Create(this, 59651 + 4 * i, client);
        yAxis->setSiblingInfo(m_count, i);
        m_yAxes.push_back(yAxis);
        auto* label = new ZQWrapPannelLabelView;
        label->Create(this, 59652 + 4 * i, client);
        doc->getPntrLabels()->AddView(label);
        label->setSiblingInfo(m_count, i);
        m_labels.push_back(label);
    }
    // Layout waits until the loop is done, because it indexes all four vectors by the plot's
    // index.
    updateLayout();
    m_traceView->vUpdateLayout();
}

CRect ZQWrapView::assignCoordRects(CDC& dc, const CRect& rect, int index)
{
    // The trace strip is taken off the height first and the rest is split evenly. With height 420,
    // strip 20 and four panels, a band is 100. For panel 1, a label height of 15 and an x axis of
    // 25 put the plot at 100 + 15 + 20 = 135 to 100 + 100 + 20 - 25 = 195. Its label fills 120 to
    // 135 and its x axis 195 to 220, where the next band begins.
    const int t = m_traceView ? m_traceView->iGetWndHeight(dc) : 0;
    const int band = (rect.Height() - t) / std::max<int>(m_count, 1);
    const int xh = m_xAxes.empty() ? 0 : m_xAxes[0]->iGetWndHeight(dc);
    const int lh = m_labels.empty() ? 0 : m_labels[0]->iGetWndHeight(dc);
    const int top = rect.top + index * band;
    const int plotTop = top + lh + t;
    const int plotBottom = top + band + t - xh;
    // The y axis width is measured for the plot's vertical span, so top and bottom have to be
    // known before the left edge.
    const int w = m_yAxes.empty() ? 0 : m_yAxes[0]->iGetWndWidth(dc, CRange(plotTop, plotBottom));
    // Room right of each panel's slice for its last x label and the units.
    const C2DGraphVect* doc = GetDocument();
    const int room = doc ? doc->pGetXAxis()->iGetEndRoom(dc, sliceOf(index, doc->GetXRange())) : 0;
    return CRect(rect.left + w, plotTop, rect.right - room, plotBottom);
}

void ZQWrapView::updateLayout()
{
    // There is nothing to place before OnInitialUpdate has built the parts, or after cleanUp.
    if (!m_traceView)
        return;
    const CRect r = clientOf(this);
    MeasureDC dc;
    const int t = m_traceView->iGetWndHeight(dc);
    m_traceView->SetSize(r.left, r.top, r.Width(), t);
    m_traceView->vUpdateLayout();
    m_traceView->Show();
    const int xh = m_xAxes.empty() ? 0 : m_xAxes[0]->iGetWndHeight(dc);
    const int lh = m_labels.empty() ? 0 : m_labels[0]->iGetWndHeight(dc);
    // In a small window a band can be lower than its label and x axis together, which makes the
    // plot height negative. Sizes are clamped to zero, as wxWidgets gives -1 a special meaning in
    // SetSize.
    auto place = [](wxWindow* w, int x, int y, int cx, int cy) {
        w->SetSize(x, y, std::max(cx, 0), std::max(cy, 0));
    };
    for (std::size_t i = 0; i < m_plots.size(); ++i) {
        const CRect p = assignCoordRects(dc, r, int(i));
        place(m_plots[i], p.left, p.top, p.Width(), p.Height());
        // The y axis keeps the corner, so its lowest label stays whole; the x axis starts at the
        // plot and moves its first label inward.
        place(m_xAxes[i], p.left, p.bottom, r.right - p.left, xh);
        place(m_yAxes[i], r.left, p.top - lh, p.left - r.left, p.bottom + xh + lh - p.top);
        place(m_labels[i], p.left, p.top - lh, p.Width(), lh);
        m_plots[i]->Show();
        m_xAxes[i]->Show();
        m_yAxes[i]->Show();
        // A label row without height is hidden rather than shown as an empty window.
        m_labels[i]->Show(lh > 0);
    }
    Refresh();
}

CRange ZQWrapView::getXPixRange(short index) const
{
    if (index < 0 || std::size_t(index) >= m_plots.size())
        return {};
    const wxRect r = m_plots[std::size_t(index)]->GetRect();
    // The end is left plus width, one past the last pixel, to match the CRect edges that OnPrint
    // passes. An index without a panel gets a default range above.
    return {r.GetLeft(), r.GetLeft() + r.GetWidth()};
}

CRange ZQWrapView::getYPixRange(short index) const
{
    if (index < 0 || std::size_t(index) >= m_plots.size())
        return {};
    const wxRect r = m_plots[std::size_t(index)]->GetRect();
    return {r.GetTop(), r.GetTop() + r.GetHeight()};
}

void ZQWrapView::vResetTraceLayout()
{
    if (m_traceView)
        m_traceView->vUpdateLayout();
}

void ZQWrapView::zoomInScrollBar(double x0, double x1)
{
    // One scroll unit is 0.02 of a panel's slice, which makes 50 units per slice and has to agree
    // with kVisibleUnits. With a full range of 0 to 1000, a zoom to 200 to 400 and four panels, a
    // slice is 50 and the step 1, so the bar runs to 1000 and stands at 200.
    const double step = (x1 - x0) / m_count * 0.02;
    // An empty range would lead to a division by zero below; the bar is left as it was.
    if (step == 0.0)
        return;
    ShowScrollBar(SB_HORZ, TRUE);
    SetScrollRange(SB_HORZ, 0, truncated((m_fullX.dGetMax() - m_fullX.dGetMin()) / step), TRUE);
    SetScrollPos(SB_HORZ, truncated(nearest(x0 - m_fullX.dGetMin()) / step), TRUE);
    // Showing the bar can change the client height, so the panels are placed again.
    updateLayout();
}

void ZQWrapView::zoomOutScrollBar()
{
    const C2DGraphVect* doc = GetDocument();
    if (!doc)
        return;
    const CDblRange x = doc->GetXRange();
    // The bar goes away once the document shows at least the whole original range; after a partial
    // step back it stays.
    if (x.dGetMin() <= m_fullX.dGetMin() && x.dGetMax() >= m_fullX.dGetMax()) {
        ShowScrollBar(SB_HORZ, FALSE);
        updateLayout();
    }
}

void ZQWrapView::OnHScroll(UINT code, UINT pos, wxScrollBar*)
{
    C2DGraphVect* doc = GetDocument();
    if (!doc)
        return;
    plotkit::scrollHorizontally(
        *this, *doc, m_fullX, m_currentX, code, pos, [this](const plotkit::ScrollBarState& bar) {
            // A page is a fifth of one panel's slice; the last valid position leaves room for every
            // panel's slice.
            const int page = nearest((bar.high - bar.low) * (bar.shownShare / m_count * 0.2));
            // For a bar from 0 to 1000 and four panels, this is 1000 - 50 * 4 = 800. With a
            // shownShare of 0.2, the page above is 1000 * (0.2 / 4 * 0.2) = 10 units.
            const int last = bar.high - kVisibleUnits * m_count;
            const int p = bar.position;
            // The four targets are one unit back, one unit on, one page back and one page on, in
            // that order.
            return plotkit::ScrollPlan{{p - 1, p + 1, p - page, p + page}, last, last};
        });
}

void ZQWrapView::OnUpdate(ui::DocumentView*, LPARAM hint, CObject* object)
{
    C2DGraphVect* doc = GetDocument();
    switch (hint) {
    // After resetting axes, trace strip and cursors, this case falls into the font case, because
    // the sizes of the parts may have changed too.
    case kHintModes:
        if (doc)
            doc->vResetAxes();
        vResetTraceLayout();
        for (C2DCoordView* plot : m_plots)
            plot->bResetCursor();
        [[fallthrough]];
    case kHintFonts:
        // Heights and widths are measured from the parts themselves, so a font change has to go
        // through the layout before repainting.
        updateLayout();
        Refresh();
        break;
    // These four hints go to the plots alone; the axes, labels and trace strip are not told.
    case 12:
    case 13:
    case 14:
    case 15:
        for (C2DCoordView* plot : m_plots)
            plot->OnUpdate(this, hint, object);
        break;
    default:
        if (m_traceView)
            m_traceView->OnUpdate(this, hint, object);
        // The plot's index is used for the axes and labels too, so the four vectors must keep
        // equal length.
        for (std::size_t i = 0; i < m_plots.size(); ++i) {
            m_plots[i]->OnUpdate(this, hint, object);
            m_xAxes[i]->OnUpdate(this, hint, object);
            m_yAxes[i]->OnUpdate(this, hint, object);
            m_labels[i]->OnUpdate(this, hint, object);
        }
        break;
    }
}

BOOL ZQWrapView::OnEraseBkgnd(CDC* dc)
{
    const C2DGraphVect* doc = GetDocument();
    // FALSE reports that nothing was erased, since there is no graph to give a background colour.
    if (!doc)
        return FALSE;
    const CRect r = clientOf(this);
    if (r.Width() > 0 && r.Height() > 0)
        dc->FillSolidRect(&r, doc->getBackgroundColor());
    return TRUE;
}

void ZQWrapView::OnPrint(CDC* dc, CPrintInfo* info)
{
    if (!m_traceView)
        return;
    // Each part prints into m_rectDraw, so the caller's rectangle is saved here, used as the base
    // for every panel and put back at the end.
    const CRect s = info->m_rectDraw;
    const int t = m_traceView->iGetWndHeight(*dc);
    info->m_rectDraw = CRect(s.left, s.top, s.right, s.top + t);
    m_traceView->OnPrint(dc, info);
    const int xh = m_xAxes.empty() ? 0 : m_xAxes[0]->iGetWndHeight(*dc);
    const int lh = m_labels.empty() ? 0 : m_labels[0]->iGetWndHeight(*dc);
    for (std::size_t i = 0; i < m_plots.size(); ++i) {
        const CRect p = assignCoordRects(*dc, s, int(i));
        info->m_rectDraw = p;
        m_plots[i]->OnPrint(dc, info);
        // The span lives on the stack of this loop pass, so m_lpUserData may be used during the
        // axis call but must not be kept.
        CRange xs(p.left, p.right);
        info->m_lpUserData = &xs;
        // The rectangle spans the full width, corner included, and the span is in page
        // coordinates, so the axis needs no offset as it does on screen.
        info->m_rectDraw = CRect(s.left, p.bottom, s.right, p.bottom + xh);
        m_xAxes[i]->OnPrint(dc, info);
        CRange ys(p.top, p.bottom);
        info->m_lpUserData = &ys;
        info->m_rectDraw = CRect(s.left, p.top - lh, p.left, p.bottom + xh);
        m_yAxes[i]->OnPrint(dc, info);
        // Cleared before the label prints, so that no pointer to a local span is left behind when
        // this pass ends.
        info->m_lpUserData = nullptr;
        info->m_rectDraw = CRect(p.left, p.top - lh, p.right, p.top);
        m_labels[i]->OnPrint(dc, info);
    }
    info->m_rectDraw = s;
    // A value the caller had in m_lpUserData is not restored; it comes back as null.
    info->m_lpUserData = nullptr;
}

void ZQWrapView::ReduceToStartPoint(int level)
{
    for (C2DCoordView* plot : m_plots) {
        plot->vReduceToStartPoint(level);
        plot->vSetNullMode();
    }
    // Comes after the loop, because it reads the x range the plots have left in the document.
    zoomOutScrollBar();
}

void ZQWrapView::OnSubVwButtonDblClk(const CDblPt& data, CPoint device, char button)
{
    // Double clicks are passed on to a surrounding CNDataVectorView; under any other parent they
    // are dropped.
    if (auto* parent = dynamic_cast<CNDataVectorView*>(GetParent()))
        parent->OnSubVwButtonDblClk(data, device, button);
}

// Forgets the pointers without destroying the windows, so cleanUp destroys them first.
void ZQWrapView::cleanUpViewHolders()
{
    m_plots.clear();
    m_xAxes.clear();
    m_yAxes.clear();
    m_labels.clear();
}

void ZQWrapView::cleanUp()
{
    // Detach, destroy, then null: the null pointer is what makes updateLayout, OnPrint and the
    // destructor skip the trace strip from here on.
    if (m_traceView) {
        m_trace.RemoveView(m_traceView);
        m_traceView->Destroy();
        m_traceView = nullptr;
    }
    // The panel windows go while the document they show still exists; the document is deleted
    // last.
    for (std::size_t i = 0; i < m_plots.size(); ++i) {
        m_plots[i]->Destroy();
        m_xAxes[i]->Destroy();
        m_yAxes[i]->Destroy();
        m_labels[i]->Destroy();
    }
    cleanUpViewHolders();
    C2DGraphVect* doc = GetDocument();
    if (doc) {
        // The view leaves the document's list before the delete, so the document does not go while
        // still listing it.
        doc->RemoveView(this);
        delete doc;
    }
}

void ZQWrapView::OnViewZoomin()
{
    // Each plot toggles from its own mode. If one is zooming and the others are not, they swap
    // instead of lining up.
    for (C2DCoordView* plot : m_plots) {
        if (plot->IsInZoomMode())
            plot->vSetNullMode();
        else
            plot->vSetZoomMode();
    }
}

void ZQWrapView::OnViewZoomout()
{
    for (C2DCoordView* plot : m_plots) {
        if (plot->IsInReduceMode())
            plot->vSetNullMode();
        else
            plot->vSetReduceMode();
    }
}

void ZQWrapView::OnViewSelect()
{
    // Unlike the two commands above this is no toggle: choosing it twice still leaves the plots in
    // null mode.
    for (C2DCoordView* plot : m_plots)
        if (!plot->IsInNullMode())
            plot->vSetNullMode();
}

CRect ZQWrapView::OnNcCalcSize(const CRect& window)
{
    // Keeps a strip of kFrame pixels free on each side, which OnNcPaint fills. The two must use
    // the same width, or the frame would leave a gap or be covered by the client area.
    CRect inner = window;
    inner.DeflateRect(C2DGraphView::kFrame, C2DGraphView::kFrame);
    return inner;
}

void ZQWrapView::OnNcPaint(CDC& dc, const CRect& w)
{
    const int f = C2DGraphView::kFrame;
    const COLORREF blue = RGB(0, 0, 255);
    // The four strips overlap in the corners, which does not show because they share one solid
    // colour.
    for (const CRect& edge :
         {CRect(w.left, w.top, w.right, w.top + f), CRect(w.left, w.bottom - f, w.right, w.bottom),
          CRect(w.left, w.top, w.left + f, w.bottom), CRect(w.right - f, w.top, w.right, w.bottom)})
        dc.FillSolidRect(&edge, blue);
}
