// GraphView.cpp -- the graph pane and its axis, title and readout panes.
#include "plotkit/GraphView.h"

#include "plotkit/DataVect.h"

#include <ui/Frame.h>
#include <ui/WxDC.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

// Shows one graph document as a plot area surrounded by axes, a title and a readout of cursor
// values. C2DGraphView creates these sub-panes in OnInitialUpdate; vUpdateLayout then measures and
// places them, and leaves the plot alone in the pane when space is short. The axis panes ask their
// parent for the plot's pixel range, so they draw to the same scale. Presses on axes and title
// select the graph pane, which passes lone selections and double-clicks on to the enclosing pane
// stack. Printing shares the layout rule in GetCoordRect, with page rectangles in place of
// windows.
IMPLEMENT_DYNCREATE(C2DXAxisView, CView)
IMPLEMENT_DYNCREATE(C2DYAxisView, CView)
IMPLEMENT_DYNCREATE(C2DRYAxisView, C2DYAxisView)
IMPLEMENT_DYNCREATE(CGraphTitleView, CView)
IMPLEMENT_DYNCREATE(C2DTraceView, CView)
IMPLEMENT_DYNCREATE(C2DGraphView, CView)

namespace {

// A readout value is named by its series' units; a series without units leaves the value
// unnamed rather than behind a lone colon.
std::string unitsLabel(const std::string& units)
{
    return units.empty() ? std::string() : units + ":";
}

// Text is measured on a screen-like context of our own: the window's toolkit context exists
// only while it paints.
struct MeasureDC : CBufferDC {
    // One pixel is enough, as the context is used for measuring text and not for drawing.
    MeasureDC() : CBufferDC(CSize(1, 1)) { }
};

CRect clientOf(const CView* view)
{
    CRect r;
    view->GetClientRect(&r);
    return r;
}

// Decimals are held between 0 and 15. The buffer takes 63 characters, so a huge value such as
// 1e300 is cut off instead of running over. fixed(2.5, 2) gives "2.50".
std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 15), value);
    return text;
}

// The title and readout panes have documents of their own, so they reach the graph through the
// parent pane. The result is null when the parent is no view or shows something else.
C2DGraphVect* graphDocOf(wxWindow* window)
{
    auto* view = dynamic_cast<CView*>(window);
    return view ? dynamic_cast<C2DGraphVect*>(view->GetDocument()) : nullptr;
}

// Empty and inverted rectangles are skipped, which lets callers pass the strips of a pane that has
// shrunk to nothing.
void fill(CDC& dc, const CRect& r, COLORREF colour)
{
    if (r.right > r.left && r.bottom > r.top)
        dc.FillSolidRect(&r, colour);
}

// The axis and title panes take their graph's background; false where they have no graph yet.
bool fillWithGraph(CDC& dc, const CView* view, const C2DGraphVect* doc)
{
    if (!doc)
        return false;
    fill(dc, clientOf(view), doc->getBackgroundColor());
    return true;
}

// A press on an axis or title pane selects the graph pane it belongs to, as one on the plot does.
void selectPane(CView* part, UINT flags)
{
    // The capture brings the button-up back to this same pane even if the pointer has left it; its
    // OnLButtonUp releases the capture.
    part->SetCapture();
    if (auto* pane = dynamic_cast<C2DGraphView*>(part->GetParent()))
        pane->vMouseSelect(flags);
}

} // namespace

// ---- axis and title panes -----------------------------------------------------------------------

C2DGraphView* C2DXAxisView::pane() const
{
    return dynamic_cast<C2DGraphView*>(GetParent());
}

C2DGraphVect* C2DXAxisView::graphDoc() const
{
    return GetDocument() ? GetDocument()->pGetGraphVect() : nullptr;
}

int C2DXAxisView::iGetWndHeight(CDC& dc)
{
    return GetDocument() ? GetDocument()->iGetWndHeight(dc) : 0;
}

// The plot's range comes in the graph pane's coordinates, so this window's own left edge is taken
// off. A plot from 60 to 460 with the axis pane at 60 gives 0 to 400.
void C2DXAxisView::OnDraw(CDC* dc)
{
    C2DGraphView* parent = pane();
    C2DXAxis* axis = GetDocument();
    if (!parent || !axis)
        return;
    const CRange span = parent->GetXPixRange();
    const int offset = GetPosition().x;
    axis->draw(*dc, clientOf(this), CRange(span.iGetMin() - offset, span.iGetMax() - offset),
               axis->GetRange());
}

// On paper there is no window to ask, so C2DGraphView::OnPrint passes the plot's span through
// m_lpUserData. Without it nothing is drawn. The span is already in page coordinates and needs no
// offset.
void C2DXAxisView::OnPrint(CDC* dc, CPrintInfo* info)
{
    C2DXAxis* axis = GetDocument();
    if (!axis || !info->m_lpUserData)
        return;
    axis->draw(*dc, info->m_rectDraw, *static_cast<CRange*>(info->m_lpUserData), axis->GetRange());
}

BOOL C2DXAxisView::OnEraseBkgnd(CDC* dc)
{
    return fillWithGraph(*dc, this, graphDoc()) ? 1 : CView::OnEraseBkgnd(dc);
}

void C2DXAxisView::OnLButtonDown(UINT flags, CPoint)
{
    selectPane(this, flags);
}

void C2DXAxisView::OnLButtonUp(UINT, CPoint)
{
    ReleaseCapture();
}

void C2DXAxisView::OnLButtonDblClk(UINT, CPoint)
{
    if (C2DGraphView* graphPane = pane())
        graphPane->OnPartDblClk(PanePart::Axis);
}

C2DGraphView* C2DYAxisView::pane() const
{
    return dynamic_cast<C2DGraphView*>(GetParent());
}

C2DGraphVect* C2DYAxisView::graphDoc() const
{
    return GetDocument() ? GetDocument()->pGetGraphVect() : nullptr;
}

int C2DYAxisView::iGetWndWidth(CDC& dc, const CRange& pixels)
{
    return GetDocument() ? GetDocument()->iGetWndWidth(dc, pixels) : 0;
}

// The pane starts above the plot, so the offset matters even though both share a parent. With the
// pane's top at 4, a plot from 40 to 240 becomes 36 to 236 here.
void C2DYAxisView::OnDraw(CDC* dc)
{
    C2DGraphView* parent = pane();
    C2DYAxis* axis = GetDocument();
    if (!parent || !axis)
        return;
    const CRange span = parent->GetYPixRange();
    const int offset = GetPosition().y;
    axis->draw(*dc, clientOf(this), CRange(span.iGetMin() - offset, span.iGetMax() - offset));
}

// Needs the plot's vertical span in m_lpUserData, set by C2DGraphView::OnPrint just before the
// call.
void C2DYAxisView::OnPrint(CDC* dc, CPrintInfo* info)
{
    C2DYAxis* axis = GetDocument();
    if (!axis || !info->m_lpUserData)
        return;
    axis->draw(*dc, info->m_rectDraw, *static_cast<CRange*>(info->m_lpUserData));
}

BOOL C2DYAxisView::OnEraseBkgnd(CDC* dc)
{
    return fillWithGraph(*dc, this, graphDoc()) ? 1 : CView::OnEraseBkgnd(dc);
}

void C2DYAxisView::OnLButtonDown(UINT flags, CPoint)
{
    selectPane(this, flags);
}

void C2DYAxisView::OnLButtonUp(UINT, CPoint)
{
    ReleaseCapture();
}

void C2DYAxisView::OnLButtonDblClk(UINT, CPoint)
{
    if (C2DGraphView* graphPane = pane())
        graphPane->OnPartDblClk(PanePart::Axis);
}

// The right axis is cleared to white whatever background the graph has, unlike the other axis
// panes.
BOOL C2DRYAxisView::OnEraseBkgnd(CDC* dc)
{
    fill(*dc, clientOf(this), RGB(255, 255, 255));
    return 1;
}

C2DGraphVect* CGraphTitleView::graphDoc() const
{
    return graphDocOf(GetParent());
}

int CGraphTitleView::iGetWndHeight(CDC& dc)
{
    return GetDocument() ? GetDocument()->iGetWndHeight(dc) : 0;
}

// The title is drawn against the graph's x range, or a default range when the parent has no graph
// document.
void CGraphTitleView::OnDraw(CDC* dc)
{
    C2DGraphVect* doc = graphDoc();
    if (GetDocument())
        GetDocument()->draw(*dc, clientOf(this), doc ? doc->GetXRange() : CDblRange());
}

void CGraphTitleView::OnPrint(CDC* dc, CPrintInfo* info)
{
    C2DGraphVect* doc = graphDoc();
    if (GetDocument())
        GetDocument()->draw(*dc, info->m_rectDraw, doc ? doc->GetXRange() : CDblRange());
}

BOOL CGraphTitleView::OnEraseBkgnd(CDC* dc)
{
    return fillWithGraph(*dc, this, graphDoc()) ? 1 : CView::OnEraseBkgnd(dc);
}

void CGraphTitleView::OnLButtonDown(UINT flags, CPoint)
{
    selectPane(this, flags);
}

void CGraphTitleView::OnLButtonUp(UINT, CPoint)
{
    ReleaseCapture();
}

// ---- readout ------------------------------------------------------------------------------------

C2DTraceView::C2DTraceView()
{
    // A negative left edge marks a rectangle that has not been laid out; vSetYValue draws nothing
    // into such a one.
    m_values.fill(CRect(-1, -1, -1, -1));
}

BOOL C2DTraceView::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!CView::Create(parent, id, rect))
        return 0;
    // Values are drawn as the cursor moves, between paints.
    SetBuffered(true);
    return 1;
}

C2DGraphVect* C2DTraceView::graphDoc() const
{
    return graphDocOf(GetParent());
}

void C2DTraceView::OnInitialUpdate()
{
    vUpdateLayout();
}

int C2DTraceView::iGetWndHeight(CDC& dc)
{
    return GetDocument() ? GetDocument()->iGetWndHeight(dc) : 0;
}

// The text appears at the next paint, behind the values, in the rectangle that vUpdateLayout
// leaves for it.
void C2DTraceView::setText(const std::string& text, BOOL append)
{
    m_text = append ? m_text + text : text;
    Invalidate();
}

// The caller owns the font and has to keep it alive while the context uses it. Without a trace
// document a plain Arial is taken. vMap fits the font to the given context, so measuring and
// drawing each map it for their own.
void C2DTraceView::selectFont(CDC& dc, CFont& font)
{
    CLogFont logFont = GetDocument() ? GetDocument()->GetFont() : CLogFont(100, "Arial", 0);
    logFont.vMap(dc);
    font.CreateFontIndirect(&logFont);
    dc.SelectObject(&font);
}

// Lays out the readout from left to right: x label, x value, y label, one value per graph, then
// free text. It must run again whenever the number of graphs, the font, the units or the window
// size changes, since drawing uses the stored rectangles as they are.
void C2DTraceView::vUpdateLayout()
{
    C2DGraphVect* doc = graphDoc();
    m_values.fill(CRect(-1, -1, -1, -1));
    // The count is cleared before the early return, so a readout without a graph or trace draws no
    // values from an older layout.
    m_numValues = 0;
    const C2DGraph* graph = doc ? doc->pGetCurrentGraph() : nullptr;
    const C2DData* series = graph ? graph->pGetData() : nullptr;
    if (!series || !GetDocument())
        return;
    const CRect client = clientOf(this);
    MeasureDC dc;
    CFont font;
    selectFont(dc, font);
    // Gives the average character width, used as a gap. Lengths below 2 count as 1, so an empty
    // label gives 0 and not a division by zero. A label 40 wide with 4 characters gives 10.
    auto perChar = [](int width, std::size_t length) { return width / int(length < 2 ? 1 : length); };

    const std::string xLabel = unitsLabel(series->GetXUnits());
    const int wx = dc.GetTextExtent(xLabel).cx;
    const int gap = perChar(wx, xLabel.size()) / 2;
    m_xLabel = CRect(gap, client.top, gap + wx + 2, client.bottom);

    const CDblRange xr = series->GetXValRange();
    // Both ends of the range are measured, because the smaller number can be the longer text:
    // "-120.00" is wider than "5.00". One decimal more than is drawn leaves some slack for values
    // in between.
    const std::string x0 = fixed(xr.dGetMin(), series->iGetXPrec() + 1);
    const std::string x1 = fixed(xr.dGetMax(), series->iGetXPrec() + 1);
    const int g = std::max(dc.GetTextExtent(x0).cx, dc.GetTextExtent(x1).cx);
    const int m = perChar(g, std::max(x0.size(), x1.size()));
    m_xValue = CRect(m_xLabel.right + m, client.top, m_xLabel.right + m + g + 2, client.bottom);

    const std::string yLabel = unitsLabel(series->GetYUnits());
    const int wy = dc.GetTextExtent(yLabel).cx;
    const int ygap = perChar(wy, yLabel.size());
    m_yLabel = CRect(m_xValue.right + ygap, client.top, m_xValue.right + ygap + wy + 2, client.bottom);

    const CDblRange yr = series->GetYValRange();
    const std::string y0 = fixed(yr.dGetMin(), series->iGetYPrec() + 1);
    const std::string y1 = fixed(yr.dGetMax(), series->iGetYPrec() + 1);
    const int v = std::max(dc.GetTextExtent(y0).cx, dc.GetTextExtent(y1).cx);
    const int k = perChar(v, std::max(y0.size(), y1.size()));
    // One rectangle per graph, at most 19, then the free text.
    const int n = std::min(doc->GetSize(), kRects - 1);
    int left = m_yLabel.right;
    // Each value gets a gap of k and a width of v + 2. With the label ending at 200, k = 8 and v =
    // 40, the first two run from 208 to 250 and from 258 to 300, and the free text starts at 306.
    for (int i = 0; i < n; ++i) {
        left += k;
        m_values[std::size_t(i)] = CRect(left, client.top, left + v + 2, client.bottom);
        left += v + 2;
    }
    m_numValues = n;
    if (n > 0)
        m_values[std::size_t(n)] =
            CRect(m_values[std::size_t(n - 1)].right + 6, client.top, client.right, client.bottom);
}

// The old value is wiped first, because this also runs between paints without an erase. Values
// from kNoValue upwards leave the field blank.
void C2DTraceView::drawValue(CDC& dc, const CRect& rect, double value, int precision, COLORREF colour)
{
    C2DGraphVect* doc = graphDoc();
    fill(dc, rect, doc ? doc->getBackgroundColor() : RGB(255, 255, 255));
    if (value >= kNoValue)
        return;
    dc.SetTextColor(colour);
    CRect box = rect;
    dc.DrawText(fixed(value, precision), &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

BOOL C2DTraceView::OnEraseBkgnd(CDC* dc)
{
    C2DGraphVect* doc = graphDoc();
    fill(*dc, clientOf(this), doc ? doc->getBackgroundColor() : RGB(255, 255, 255));
    return 1;
}

// Labels and values are drawn on screen only; on a printing context just the free text is left.
void C2DTraceView::OnDraw(CDC* dc)
{
    C2DGraphVect* doc = graphDoc();
    C2DTrace* trace = GetDocument();
    if (!doc || !trace)
        return;
    CFont font;
    selectFont(*dc, font);
    dc->SetBkMode(TRANSPARENT);
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    const C2DGraph* current = doc->pGetCurrentGraph();
    const C2DData* series = current ? current->pGetData() : nullptr;
    if (!dc->IsPrinting() && series) {
        dc->SetTextColor(RGB(0, 0, 0));
        CRect box = m_xLabel;
        fill(*dc, box, doc->getBackgroundColor());
        dc->DrawText(unitsLabel(series->GetXUnits()), &box, format);
        drawValue(*dc, m_xValue, trace->dGetXValue(), series->iGetXPrec(),
                  doc->GetPaletteColor(current->iGetColorIndex()));
        dc->SetTextColor(RGB(0, 0, 0));
        box = m_yLabel;
        fill(*dc, box, doc->getBackgroundColor());
        dc->DrawText(unitsLabel(series->GetYUnits()), &box, format);
        // m_numValues comes from the last layout, and the graphs are fetched by that count. After
        // graphs are added or removed the layout therefore has to run before the next paint, which
        // is why vMerge and vSplit call vResetTraceLayout.
        for (int i = 0; i < m_numValues; ++i) {
            const C2DGraph* graph = doc->GetAt(i);
            const int precision = graph->pGetData() ? graph->pGetData()->iGetYPrec() : 0;
            drawValue(*dc, m_values[std::size_t(i)], trace->dGetYValue(i), precision,
                      doc->GetPaletteColor(graph->iGetColorIndex()));
        }
    }
    if (doc->GetSize() > 0 && m_numValues > 0) {
        dc->SetTextColor(RGB(0, 0, 0));
        CRect box = m_values[std::size_t(m_numValues)];
        dc->DrawText(m_text, &box, format);
    }
}

// Draws the new x value at once, without waiting for a paint. It takes precision and colour from
// the current graph and does nothing until that graph has data.
void C2DTraceView::vSetXValue(double x)
{
    C2DGraphVect* doc = graphDoc();
    const C2DGraph* current = doc ? doc->pGetCurrentGraph() : nullptr;
    CDC* dc = GetClientDC();
    if (!dc || !current || !current->pGetData() || m_xValue.left < 0)
        return;
    CFont font;
    selectFont(*dc, font);
    dc->SetBkMode(TRANSPARENT);
    drawValue(*dc, m_xValue, x, current->pGetData()->iGetXPrec(),
              doc->GetPaletteColor(current->iGetColorIndex()));
    // The client context outlives this call but the local font does not, so a stock font is
    // selected before the font is destroyed. ShowBuffer then brings the drawn value to the screen.
    dc->SelectStockObject(SYSTEM_FONT);
    ShowBuffer();
}

void C2DTraceView::vSetYValue(double y, int index)
{
    C2DGraphVect* doc = graphDoc();
    // The index has to fit both the last layout and the document as it is now, since either can be
    // the smaller one. Graphs beyond the laid-out rectangles get no value.
    if (index < 0 || index >= m_numValues || !doc || index >= doc->GetSize())
        return;
    const CRect rect = m_values[std::size_t(index)];
    CDC* dc = GetClientDC();
    if (!dc || rect.left < 0)
        return;
    const C2DGraph* graph = doc->GetAt(index);
    CFont font;
    selectFont(*dc, font);
    dc->SetBkMode(TRANSPARENT);
    drawValue(*dc, rect, y, graph->pGetData() ? graph->pGetData()->iGetYPrec() : 0,
              doc->GetPaletteColor(graph->iGetColorIndex()));
    dc->SelectStockObject(SYSTEM_FONT);
    ShowBuffer();
}

// Just these two hints can change the text widths here, so the others passed on by the graph pane
// are ignored.
void C2DTraceView::OnUpdate(ui::DocumentView*, LPARAM hint, CObject*)
{
    if (hint == 0 || hint == kHintFonts) {
        vUpdateLayout();
        Invalidate();
    }
}

// Paper gets only the free text, centred in the rectangle; cursor values are left out. The former
// font goes back before the local one is destroyed.
void C2DTraceView::OnPrint(CDC* dc, CPrintInfo* info)
{
    CLogFont logFont = GetDocument() ? GetDocument()->GetFont() : CLogFont(100, "Arial", 0);
    CFont font;
    font.CreateFontIndirect(&logFont);
    CFont* old = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    CRect box = info->m_rectDraw;
    dc->DrawText(m_text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(old);
}

void C2DTraceView::OnLButtonDown(UINT, CPoint)
{
    activateParent();
}

// Has an effect only where the graph pane sits directly in a view frame. Inside a pane stack the
// cast gives null and a press on the readout does nothing.
void C2DTraceView::activateParent()
{
    auto* parent = dynamic_cast<CView*>(GetParent());
    auto* frame = parent ? dynamic_cast<ui::ViewFrame*>(parent->GetParent()) : nullptr;
    if (frame)
        frame->SetActiveView(parent);
}

// ---- graph pane ---------------------------------------------------------------------------------

C2DGraphView::C2DGraphView() = default;

C2DGraphView::~C2DGraphView()
{
    // The sub-panes are windows of this one and go with it; the plot area's readout model goes
    // first, so the readout pane must leave it now.
    if (m_trace && m_trace->GetDocument())
        m_trace->GetDocument()->RemoveView(m_trace);
    // An owned document dies with its pane, so graphs that are to live on must have been moved out
    // before; vMerge does this with vDetachGraphs.
    if (m_ownsDocument)
        delete GetDocument();
}

C2DGraphVect* C2DGraphView::GetDocument() const
{
    return dynamic_cast<C2DGraphVect*>(ui::DocumentView::GetDocument());
}

BOOL C2DGraphView::Create(wxWindow* parent, int id, const CRect& rect)
{
    return CView::Create(parent, id, rect);
}

// Leaves the frame's width free on each side. A window smaller than the frame would give a
// negative size, so the right and bottom edges are held at the left and top, and the result is
// empty instead.
CRect C2DGraphView::innerRect() const
{
    CRect r = clientOf(this);
    r.DeflateRect(kFrame, kFrame);
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

void C2DGraphView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    C2DGraphVect* doc = GetDocument();
    // m_coord shows that the sub-panes exist, so a second call does not create them again.
    if (!doc || m_coord)
        return;
    const CRect r = innerRect();
    // The plot area comes first because it holds the trace that the readout pane uses as its
    // document. Each sub-pane joins its document before its window is created, and all start with
    // the same rectangle until vUpdateLayout places them.
    m_coord = new C2DCoordView;
    doc->AddView(m_coord);
    m_coord->Create(this, kPanePlot, r);
    m_coord->SetScrollRange(SB_HORZ, 0, 50, TRUE);
    m_coord->ShowScrollBar(SB_HORZ, FALSE);
    m_coord->vSetFullXRange(doc->GetXRange());
    m_coord->vSetCurrentXRange(doc->GetXRange());
    m_coord->vSetNullMode();

    m_xAxis = new C2DXAxisView;
    doc->pGetXAxis()->AddView(m_xAxis);
    m_xAxis->Create(this, kPaneXAxis, r);
    m_yAxis = new C2DYAxisView;
    doc->pGetYAxis()->AddView(m_yAxis);
    m_yAxis->Create(this, kPaneYAxis, r);
    m_title = new CGraphTitleView;
    doc->getPntrLabels()->AddView(m_title);
    m_title->Create(this, kPaneTitle, r);
    m_trace = new C2DTraceView;
    m_coord->pGetTrace()->AddView(m_trace);
    m_trace->Create(this, kPaneReadout, r);
    vUpdateLayout();
    // vUpdateLayout measures the readout only if it is shown, so it is measured here in either
    // case.
    m_trace->OnInitialUpdate();
}

// Works out the plot's rectangle inside rect, for window and page alike, and reports separately
// whether the parts above and below and those at the sides fit. A direction that does not fit
// takes no space from the plot.
CRect C2DGraphView::GetCoordRect(CDC& dc, const CRect& rect, BOOL& xFits, BOOL& yFits)
{
    CRect p = rect;
    const int a = m_xAxis ? m_xAxis->iGetWndHeight(dc) : 0;
    const int g = m_yAxis ? m_yAxis->iGetWndWidth(dc, CRange(rect.top + a, rect.bottom - a)) : 0;
    const int b = m_title ? m_title->iGetWndHeight(dc) : 0;
    const int t = m_trace ? m_trace->iGetWndHeight(dc) : 0;
    // The x axis, title and readout together may take up to 60 percent of the height. In 300 rows
    // the limit is 180, so 30 + 20 + 20 fits, and the plot runs from 40 rows below the top to 30
    // above the bottom.
    xFits = rect.Height() * 6 / 10 >= b + t + a && a > 0;
    if (xFits) {
        p.bottom -= a;
        p.top += t + b;
    }
    // The y axis may take up to a fifth of the width: 80 of 400. A g of 50 fits, and with a room
    // of 70 the plot runs from 50 to 330.
    yFits = rect.Width() * 2 / 10 >= g && g > 0;
    if (yFits) {
        p.left += g;
        // The right margin matches the y axis's width and holds the last x label and the units.
        C2DGraphVect* doc = GetDocument();
        const int room = m_xAxis && doc ? doc->pGetXAxis()->iGetEndRoom(dc, doc->GetXRange()) : 0;
        p.right -= std::max(g, room);
    }
    return p;
}

// Places the sub-panes in the window. The surrounding panes appear only if both directions fit;
// otherwise the plot gets the whole inner area. This is stricter than printing, which treats the
// directions one by one.
void C2DGraphView::vUpdateLayout()
{
    if (!m_coord)
        return;
    const CRect r = innerRect();
    MeasureDC dc;
    BOOL xFits = FALSE;
    BOOL yFits = FALSE;
    const CRect p = GetCoordRect(dc, r, xFits, yFits);
    m_xFits = xFits;
    m_yFits = yFits;
    // Sizes are held at zero or above, since wxWindow::SetSize reads -1 as a default and not as a
    // size.
    auto place = [](wxWindow* w, int x, int y, int cx, int cy) {
        w->SetSize(x, y, std::max(cx, 0), std::max(cy, 0));
    };
    if (xFits && yFits) {
        place(m_coord, p.left, p.top, p.Width(), p.Height());
        // The panes meet without overlapping: the y axis keeps the corner, so its lowest label
        // stays whole; the x axis starts at the plot and moves its first label inward.
        place(m_yAxis, r.left, r.top, p.left - r.left, r.Height());
        // Without a right axis the x axis pane runs on to the inner edge, which gives its last
        // label the margin that GetCoordRect kept free.
        const int xRight = m_ryAxis ? p.right : r.right;
        place(m_xAxis, p.left, p.bottom, xRight - p.left, r.bottom - p.bottom);
        // Readout and title share the space above the plot in equal halves, whatever their own
        // heights: 24 and 16 become 20 each.
        const int h = (p.top - r.top) / 2;
        place(m_trace, p.left, r.top, p.Width(), h);
        place(m_title, p.left, r.top + h, p.Width(), h);
        m_xAxis->Show();
        m_yAxis->Show();
        m_title->Show();
        if (m_traceShown) {
            // The readout measures from its client rectangle, so this has to follow its placing.
            m_trace->vUpdateLayout();
            m_trace->Show();
            m_coord->vShowCursor(TRUE);
        } else {
            m_trace->Hide();
        }
        if (m_ryAxis)
            place(m_ryAxis, p.right, r.top, p.left - r.left, r.Height());
    } else {
        place(m_coord, r.left, r.top, r.Width(), r.Height());
        m_xAxis->Hide();
        m_yAxis->Hide();
        m_title->Hide();
        m_trace->Hide();
        if (m_ryAxis)
            m_ryAxis->Hide();
        // The cursor goes off together with the readout, but m_traceShown keeps the wish, and both
        // return once there is room again.
        if (m_traceShown)
            m_coord->vShowCursor(FALSE);
    }
    Refresh();
}

void C2DGraphView::OnSize(UINT, int, int)
{
    vUpdateLayout();
}

// The range is in this pane's coordinates and ends one past the last pixel: left 60 and width 400
// give 460, where wxRect::GetRight would give 459. Before the plot exists the range is a default
// one.
CRange C2DGraphView::GetXPixRange() const
{
    if (!m_coord)
        return {};
    const wxRect r = m_coord->GetRect();
    return {r.GetLeft(), r.GetLeft() + r.GetWidth()};
}

CRange C2DGraphView::GetYPixRange() const
{
    if (!m_coord)
        return {};
    const wxRect r = m_coord->GetRect();
    return {r.GetTop(), r.GetTop() + r.GetHeight()};
}

BOOL C2DGraphView::OnEraseBkgnd(CDC* dc)
{
    C2DGraphVect* doc = GetDocument();
    fill(*dc, clientOf(this), doc ? doc->getBackgroundColor() : CWxDC::systemColour(wxSYS_COLOUR_WINDOW));
    return 1;
}

void C2DGraphView::OnDraw(CDC* dc)
{
    // The frame: drawn inside the client area, as wide as the inset the sub-panes leave.
    const CRect c = clientOf(this);
    // A selected pane has a frame in solid blue. Otherwise the frame has the window colour, with a
    // line one pixel wide along its outer edge drawn over it.
    const COLORREF colour = m_selected ? RGB(0, 0, 255) : CWxDC::systemColour(wxSYS_COLOUR_WINDOW);
    fill(*dc, CRect(c.left, c.top, c.right, c.top + kFrame), colour);
    fill(*dc, CRect(c.left, c.bottom - kFrame, c.right, c.bottom), colour);
    fill(*dc, CRect(c.left, c.top, c.left + kFrame, c.bottom), colour);
    fill(*dc, CRect(c.right - kFrame, c.top, c.right, c.bottom), colour);
    if (!m_selected) {
        const COLORREF line = CWxDC::systemColour(wxSYS_COLOUR_WINDOWTEXT);
        fill(*dc, CRect(c.left, c.top, c.right, c.top + 1), line);
        fill(*dc, CRect(c.left, c.bottom - 1, c.right, c.bottom), line);
        fill(*dc, CRect(c.left, c.top, c.left + 1, c.bottom), line);
        fill(*dc, CRect(c.right - 1, c.top, c.right, c.bottom), line);
    }
}

// Returns TRUE only for a real change, which lets vSelectOnly skip needless notices. Any nonzero
// BOOL is turned into 1 first, so that two different true values compare as equal.
BOOL C2DGraphView::bSetSelection(BOOL selected)
{
    const int now = selected ? 1 : 0;
    if (now == m_selected)
        return FALSE;
    m_selected = now;
    Refresh();
    return TRUE;
}

// Toggling flips this pane alone and tells the data views itself. Otherwise the choice goes to the
// pane stack, because deselecting the other panes needs the whole list; without a stack as parent
// nothing happens.
void C2DGraphView::vSelect(BOOL toggle)
{
    if (toggle) {
        bSetSelection(!m_selected);
        if (C2DGraphVect* doc = GetDocument())
            if (C2DDataVect* data = doc->pGetDataVect())
                data->UpdateAllViews(nullptr, kHintSelection);
    } else if (auto* stack = dynamic_cast<plotkit::PaneStack*>(GetParent())) {
        stack->vPaneChosenAlone(*this);
    }
}

// Shift or Ctrl adds the pane to the selection or takes it out; a plain press selects it alone.
void C2DGraphView::vMouseSelect(UINT flags)
{
    vSelect((flags & (MK_SHIFT | MK_CONTROL)) != 0);
}

void C2DGraphView::OnLButtonDown(UINT flags, CPoint)
{
    SetCapture();
    vMouseSelect(flags);
}

void C2DGraphView::OnLButtonUp(UINT, CPoint)
{
    ReleaseCapture();
}

// The wish is stored even when there is no room, so that vUpdateLayout can show the readout after
// the window has grown. Switching it off also resets the cursor and repaints the plot if that
// reports a change.
void C2DGraphView::vShowTrace(BOOL show)
{
    if (!m_trace || !m_coord)
        return;
    m_traceShown = show ? 1 : 0;
    if (show && m_xFits && m_yFits) {
        m_trace->Show();
        m_coord->vShowCursor(TRUE);
    } else {
        m_trace->Hide();
        m_coord->vShowCursor(FALSE);
        if (!show && m_coord->bResetCursor())
            m_coord->Invalidate();
    }
}

// To be called after graphs have joined or left this pane, because the readout keeps one rectangle
// per graph.
void C2DGraphView::vResetTraceLayout()
{
    if (m_trace)
        m_trace->vUpdateLayout();
}

void C2DGraphView::vSetNullMode()
{
    if (m_coord)
        m_coord->vSetNullMode();
}

void C2DGraphView::vSetZoomMode()
{
    if (m_coord)
        m_coord->vSetZoomMode();
}

void C2DGraphView::vSetReduceMode()
{
    if (m_coord)
        m_coord->vSetReduceMode();
}

// The mode needs a pane with exactly one graph; other panes silently keep the mode they have.
void C2DGraphView::vSetSplitPeaksMode()
{
    if (m_coord && GetDocument() && GetDocument()->GetSize() == 1)
        m_coord->vSetSplitPeaksMode();
}

void C2DGraphView::vSetDrawPeaksMode()
{
    if (m_coord && GetDocument() && GetDocument()->GetSize() == 1)
        m_coord->vSetDrawPeaksMode();
}

void C2DGraphView::vResetAxes()
{
    if (C2DGraphVect* doc = GetDocument())
        doc->vResetAxes();
}

bool C2DGraphView::bLoneBaseline() const
{
    const C2DGraphVect* doc = GetDocument();
    return doc && doc->GetSize() == 1 && doc->GetAt(0)->pGetData() &&
           doc->GetAt(0)->pGetData()->bHasBaseline();
}

// Draws straight onto the plot's prepared context, using the document's scales, and then has the
// plot show the result. Panes without a lone series that has a baseline are passed over, so the
// stack can call this on each of its panes.
void C2DGraphView::vSelectBaseline()
{
    if (!bLoneBaseline() || !m_coord)
        return;
    CDC* dc = m_coord->pPreparedDC();
    if (!dc)
        return;
    C2DGraphVect* doc = GetDocument();
    doc->GetAt(0)->vSelectBaseline(*dc, doc->dGetXScale(), doc->dGetYScale());
    m_coord->vShowDrawn();
}

void C2DGraphView::OnPartDblClk(PanePart part)
{
    if (auto* stack = dynamic_cast<plotkit::PaneStack*>(GetParent()))
        stack->OnPaneDblClk(part);
}

void C2DGraphView::OnSubVwButtonDblClk(const CDblPt& data, CPoint device, char button)
{
    if (auto* stack = dynamic_cast<plotkit::PaneStack*>(GetParent()))
        stack->vPaneSubDblClk(data, device, button);
}

// Sorts hints by who has to act: font and mode changes are handled here because they alter the
// layout, and the rest goes to the sub-panes.
void C2DGraphView::OnUpdate(ui::DocumentView*, LPARAM hint, CObject* object)
{
    C2DGraphVect* doc = GetDocument();
    switch (hint) {
    // Axis, title and readout sizes are measured from their text, so a new font moves the plot's
    // edges as well.
    case kHintFonts:
        vUpdateLayout();
        Refresh();
        break;
    case kHintModes:
        // The axes are reset before anything is measured, since the layout depends on the labels
        // of the new ranges.
        if (doc)
            doc->vResetAxes();
        if (m_coord)
            m_coord->bResetCursor();
        vResetTraceLayout();
        vUpdateLayout();
        Refresh();
        break;
    // These four hints concern the plot area alone; the axes, title and readout are not told.
    case 12:
    case 13:
    case 14:
    case 15:
        if (m_coord)
            m_coord->OnUpdate(this, hint, object);
        break;
    case kHintAxes:
        // New extents can have longer labels ("1000" after "900"): the y axis is measured again
        // before the panes draw, so its widest label is not cut at the pane's left edge.
        vUpdateLayout();
        [[fallthrough]];
    default:
        // The list can hold null pointers, as a hint may arrive before OnInitialUpdate has created
        // the sub-panes.
        for (ui::DocumentView* v :
             std::initializer_list<ui::DocumentView*>{m_coord, m_xAxis, m_yAxis, m_trace, m_title})
            if (v)
                v->OnUpdate(this, hint, object);
        break;
    }
}

// Prints the parts into the rectangle given in info, changing m_rectDraw for each one and
// restoring it at the end. The axes depend on the x and y fit separately, so a wide, low band can
// still have its y axis.
void C2DGraphView::OnPrint(CDC* dc, CPrintInfo* info)
{
    if (!m_coord)
        return;
    const CRect q = info->m_rectDraw;
    BOOL xFits = FALSE;
    BOOL yFits = FALSE;
    const CRect p = GetCoordRect(*dc, q, xFits, yFits);
    info->m_rectDraw = p;
    m_coord->OnPrint(dc, info);
    if (xFits) {
        CRange span(p.left, p.right);
        // The axis gets the full width to draw in but the plot's span as its scale, so end labels
        // can reach past the plot. The pointer refers to a local variable and is cleared before
        // the title and readout print.
        info->m_lpUserData = &span;
        info->m_rectDraw = CRect(q.left, p.bottom, q.right, q.bottom);
        m_xAxis->OnPrint(dc, info);
        info->m_lpUserData = nullptr;
        info->m_rectDraw = CRect(p.left, q.top, p.right, p.top);
        m_title->OnPrint(dc, info);
        m_trace->OnPrint(dc, info);
    }
    // The same hand-over for the vertical span, which the right axis shares if there is one. Its
    // rectangle runs from the plot's right edge to that of the page area.
    if (yFits) {
        CRange span(p.top, p.bottom);
        info->m_lpUserData = &span;
        info->m_rectDraw = CRect(q.left, q.top, p.left, p.bottom);
        m_yAxis->OnPrint(dc, info);
        if (m_ryAxis) {
            info->m_rectDraw = CRect(p.right, q.top, q.right, p.bottom);
            m_ryAxis->OnPrint(dc, info);
        }
    }
    info->m_rectDraw = q;
    // The last span has gone out of scope by now, so the pointer must not be left in info for the
    // next pane.
    info->m_lpUserData = nullptr;
}
