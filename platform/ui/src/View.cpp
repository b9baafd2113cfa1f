// View.cpp -- painting and printing views through CDC, their messages and scroll bars, and building
// form views.
#include <ui/View.h>

#include <ui/DrawWatch.h>
#include <ui/WxDC.h>

#include <algorithm>
#include <map>
#include <optional>

#include <wx/dcbuffer.h>

// Lets views written against CDC and Windows-style messages run in toolkit windows. CView::Create
// makes the window, binds painting, and lets bindMessages translate mouse, key and size events
// into the On... methods. A paint either draws straight to the window or, for a buffered view,
// copies a kept picture that renderBuffer redraws only when it is stale or has another size.
// Scroll bars are child controls whose range and position are kept in the view, and CFormView
// fills its window with controls from a dialog template instead of drawing.
IMPLEMENT_DYNAMIC(CView, CObject)
IMPLEMENT_DYNAMIC(CFormView, CView)

CView::CView() = default;
CView::~CView() = default;

namespace {

// Puts a context back to its starting state. The buffer's context outlives a single drawing, so
// without this a pen, origin or colour left by one drawing would show up in the next. Selecting
// the stock objects also replaces any the view selected itself.
void resetContext(CDC& dc)
{
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
    dc.SelectStockObject(SYSTEM_FONT);
    dc.SetROP2(R2_COPYPEN);
    dc.SetBkMode(OPAQUE);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkColor(RGB(255, 255, 255));
    dc.SetTextAlign(TA_LEFT | TA_TOP);
}

} // namespace

void CView::SetBuffered(bool buffered)
{
    m_buffered = buffered;
    // Drawing starts afresh after a switch, even if a buffer was there already.
    m_stale = true;
    if (!buffered)
        m_buffer.reset();
}

// Brings the kept picture up to date: a new one when the client size has changed, then background
// and contents if it is stale. An empty client is compared as 1 by 1. The context is reset before
// the background and again after it, so OnDraw does not start with what the erasing left behind.
void CView::renderBuffer()
{
    const wxSize size = GetClientSize();
    if (!m_buffer || m_buffer->bitmap().GetWidth() != std::max(size.x, 1) ||
        m_buffer->bitmap().GetHeight() != std::max(size.y, 1)) {
        m_buffer = std::make_unique<CBufferDC>(CSize(size.x, size.y));
        m_stale = true;
    }
    if (!m_stale)
        return;
    // Cleared before the drawing, so an Invalidate called from within OnDraw marks the picture
    // stale again and is not lost.
    m_stale = false;
    // The picture is shown at the client origin: what watches the drawing sees it drawn here.
    const ui::DrawingFor drawing(static_cast<const wxWindow*>(this));
    resetContext(*m_buffer);
    OnEraseBkgnd(m_buffer.get());
    resetContext(*m_buffer);
    OnPrepareDC(m_buffer.get(), nullptr);
    OnDraw(m_buffer.get());
}

// Gives the context of the kept picture for drawing outside a paint, or null for an unbuffered
// view. The drawing stays until the picture is next redrawn through OnDraw, and needs ShowBuffer
// to reach the window. The view owns the context and replaces it when the client size changes, so
// it must not be kept.
CBufferDC* CView::GetClientDC()
{
    if (!m_buffered)
        return nullptr;
    renderBuffer();
    resetContext(*m_buffer);
    return m_buffer.get();
}

void CView::ShowBuffer()
{
    // Leaves m_stale alone: the paint that follows copies the picture with whatever was drawn into
    // it, where Invalidate would have OnDraw make it anew.
    Refresh(false);
}

void CView::Invalidate(BOOL)
{
    m_stale = true;
    Refresh(false);
}

BOOL CView::Create(wxWindow* parent, int id, const CRect& rect)
{
    m_ctrlId = id;
    // The view remembers the id it was given, but the window gets one only from 1 to
    // kLastTemplateId; otherwise the toolkit picks its own.
    const int windowId = id > 0 && id <= ui::kLastTemplateId ? ui::wxIdOf(id) : wxID_ANY;
    if (!wxScrolledWindow::Create(parent, windowId, wxPoint(rect.left, rect.top),
                                  wxSize(rect.Width(), rect.Height()), wxWANTS_CHARS))
        return 0;
    // A rate of 0 turns the toolkit's own scrolling off; the view's bars and its OnHScroll and
    // OnVScroll take its place.
    SetScrollRate(0, 0);
    // wxAutoBufferedPaintDC requires this style, and it has to be set before the first paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC paint(this);
        if (m_buffered) {
            renderBuffer();
            m_buffer->blitTo(paint);
            return;
        }
        DoPrepareDC(paint);
        CWxDC dc(paint);
        OnEraseBkgnd(&dc);
        CWxDC drawing(paint);
        OnPrepareDC(&drawing, nullptr);
        OnDraw(&drawing);
    });
    bindMessages();
    return 1;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(ui::DocumentView*, LPARAM, CObject*)
{
    Refresh();
}

void CView::OnPrepareDC(CDC*, CPrintInfo* info)
{
    // Painting passes no info. In printing, a last page of 0xFFFF stands for an open range: page 1
    // goes on and page 2 stops, so such a view prints one page. With any other last page each page
    // goes on. A view with more pages sets the last page or decides here itself.
    if (info)
        info->m_bContinuePrinting = info->GetMaxPage() != 0xFFFF || info->m_nCurPage == 1;
}

void CView::OnPrint(CDC* dc, CPrintInfo*)
{
    OnDraw(dc);
}

// Prints from the first to the last page and returns how many were printed. OnPrepareDC comes
// before StartPage, so a view that ends the printing there leaves no blank page behind. The last
// page is read again on each turn, so OnPrepareDC may still change it. Starting and ending the
// document is left to the caller.
int CView::PrintPages(CDC& dc, CPrintInfo& info)
{
    dc.SetPrinting(true);
    int printed = 0;
    for (info.m_nCurPage = info.GetMinPage(); info.m_nCurPage <= info.GetMaxPage(); ++info.m_nCurPage) {
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting)
            break;
        dc.StartPage();
        OnPrint(&dc, &info);
        dc.EndPage();
        ++printed;
    }
    return printed;
}

void CView::OnDraw(CDC*) { }

BOOL CView::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    const wxColour bg = GetBackgroundColour();
    dc->FillSolidRect(&client, RGB(bg.Red(), bg.Green(), bg.Blue()));
    return 1;
}

// The client area without the strips taken by the view's bars: 200 by 100 with a horizontal bar 15
// high gives 200 by 85. A bar asked for but hidden because it does not fit still counts. The
// result is kept from going below zero in a view smaller than its bars.
void CView::GetClientRect(RECT* rect) const
{
    const wxSize size = GetClientSize();
    CRect r(0, 0, size.x, size.y);
    if (bar(SB_HORZ).shown && bar(SB_HORZ).control)
        r.bottom -= bar(SB_HORZ).control->GetSize().y;
    if (bar(SB_VERT).shown && bar(SB_VERT).control)
        r.right -= bar(SB_VERT).control->GetSize().x;
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    *rect = r;
}

// The bars are child controls of ours rather than the toolkit's window scroll bars: the scrolled
// window would adjust those for its own scrolling on every size change, and the toolkit's overlay
// bars come and go with the pointer.
void CView::SetScrollRange(int which, int min, int max, BOOL redraw)
{
    Bar& b = bar(which);
    b.min = min;
    // A maximum below the minimum leaves a range of one value: 5 to 2 becomes 5 to 5.
    b.max = std::max(min, max);
    // Pulls the position into the new range: 80 in a range cut to 0 to 50 becomes 50.
    b.pos = std::clamp(b.pos, b.min, b.max);
    if (redraw)
        syncScrollBar(which);
}

void CView::GetScrollRange(int which, int* min, int* max) const
{
    if (min)
        *min = bar(which).min;
    if (max)
        *max = bar(which).max;
}

// Returns the position before the call. The new one is held within the range, and without redraw
// the control keeps its old thumb until the next sync.
int CView::SetScrollPos(int which, int pos, BOOL redraw)
{
    Bar& b = bar(which);
    const int previous = b.pos;
    b.pos = std::clamp(pos, b.min, b.max);
    if (redraw)
        syncScrollBar(which);
    return previous;
}

int CView::GetScrollPos(int which) const
{
    // The toolkit asks its own bars by orientation (wxHORIZONTAL, wxVERTICAL), never 0 or 1.
    if (which != SB_HORZ && which != SB_VERT)
        return wxScrolledWindow::GetScrollPos(which);
    return bar(which).pos;
}

// Shows or hides one bar, or both with SB_BOTH. The control is made the first time its bar is
// shown and from then on only hidden, so its handlers are bound once.
void CView::ShowScrollBar(UINT which, BOOL show)
{
    for (int b : {SB_HORZ, SB_VERT}) {
        if (which != UINT(b) && which != UINT(SB_BOTH))
            continue;
        Bar& entry = bar(b);
        if (show && !entry.control) {
            entry.control = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            b == SB_HORZ ? wxSB_HORIZONTAL : wxSB_VERTICAL);
            entry.control->Bind(wxEVT_SCROLL_LINEUP, [this, b](wxScrollEvent& e) { onScroll(e, b); });
            entry.control->Bind(wxEVT_SCROLL_LINEDOWN, [this, b](wxScrollEvent& e) { onScroll(e, b); });
            entry.control->Bind(wxEVT_SCROLL_PAGEUP, [this, b](wxScrollEvent& e) { onScroll(e, b); });
            entry.control->Bind(wxEVT_SCROLL_PAGEDOWN, [this, b](wxScrollEvent& e) { onScroll(e, b); });
            entry.control->Bind(wxEVT_SCROLL_THUMBTRACK, [this, b](wxScrollEvent& e) { onScroll(e, b); });
            entry.control->Bind(wxEVT_SCROLL_THUMBRELEASE, [this, b](wxScrollEvent& e) { onScroll(e, b); });
            entry.control->Bind(wxEVT_SCROLL_TOP, [this, b](wxScrollEvent& e) { onScroll(e, b); });
            entry.control->Bind(wxEVT_SCROLL_BOTTOM, [this, b](wxScrollEvent& e) { onScroll(e, b); });
        }
        if (entry.shown == (show != 0))
            continue;
        entry.shown = show != 0;
        if (entry.control)
            entry.control->Show(entry.shown);
        // Needs the new shown state: syncScrollBar passes over hidden bars, so changes made while
        // this one was hidden reach the control only now.
        syncScrollBar(b);
    }
    // Comes after the loop because each bar's length depends on whether the other is shown; it
    // also hides a bar that has no room.
    placeScrollBars();
    Refresh();
}

BOOL CView::IsScrollBarShown(int which) const
{
    return bar(which).shown;
}

void CView::syncScrollBar(int which)
{
    Bar& b = bar(which);
    // The control counts from 0 with a thumb of 1. A range of 10 to 50 at position 20 becomes
    // position 10 of 41, whose last position, 40, stands for 50.
    if (b.control && b.shown)
        b.control->SetScrollbar(b.pos - b.min, 1, b.max - b.min + 1, 1);
}

// Puts the bars along the bottom and right edges, each stopping short of the corner where they
// would meet. In a client of 200 by 100 with bars 15 thick, the horizontal one is 185 long and the
// vertical one 85. A bar that is not shown has a best size of 0 and takes no room.
void CView::placeScrollBars()
{
    const wxSize size = GetClientSize();
    Bar& h = bar(SB_HORZ);
    Bar& v = bar(SB_VERT);
    const wxSize hBest = h.control && h.shown ? h.control->GetBestSize() : wxSize();
    const wxSize vBest = v.control && v.shown ? v.control->GetBestSize() : wxSize();
    const int hh = hBest.y;
    const int vw = vBest.x;
    // A bar shorter than its least length (a view squeezed to no width, as a pane of a column
    // given none) would be laid out below zero by the toolkit: it stays hidden until it fits.
    if (hh) {
        const bool fits = size.x - vw >= hBest.x;
        if (fits)
            h.control->SetSize(0, size.y - hh, size.x - vw, hh);
        h.control->Show(fits);
    }
    if (vw) {
        const bool fits = size.y - hh >= vBest.y;
        if (fits)
            v.control->SetSize(size.x - vw, 0, vw, size.y - hh);
        v.control->Show(fits);
    }
}

// Turns the control's event into the matching scroll code and passes it to OnHScroll or OnVScroll.
// Windows gives the left and up codes the same values, as it does right and down, so one set
// serves both directions.
void CView::onScroll(wxScrollEvent& event, int which)
{
    Bar& b = bar(which);
    const wxEventType type = event.GetEventType();
    UINT code = SB_ENDSCROLL;
    if (type == wxEVT_SCROLL_LINEUP)
        code = SB_LINELEFT;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        code = SB_LINERIGHT;
    else if (type == wxEVT_SCROLL_PAGEUP)
        code = SB_PAGELEFT;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        code = SB_PAGERIGHT;
    else if (type == wxEVT_SCROLL_THUMBTRACK)
        code = SB_THUMBTRACK;
    else if (type == wxEVT_SCROLL_THUMBRELEASE)
        code = SB_THUMBPOSITION;
    else if (type == wxEVT_SCROLL_TOP)
        code = SB_LEFT;
    else if (type == wxEVT_SCROLL_BOTTOM)
        code = SB_RIGHT;
    // Back from the control's count to the view's range, the reverse of syncScrollBar. With a
    // negative minimum the handler has to read the value as a signed number.
    const UINT pos = UINT(event.GetPosition() + b.min);
    // The control has moved its thumb already; the view decides where it stands.
    syncScrollBar(which);
    if (which == SB_HORZ)
        OnHScroll(code, pos, b.control);
    else
        OnVScroll(code, pos, b.control);
}

// The toolkit expects each capture to be matched by one release, so a repeated call is ignored and
// a single ReleaseCapture is enough.
void CView::SetCapture()
{
    if (!HasCapture())
        CaptureMouse();
}

void CView::ReleaseCapture()
{
    if (HasCapture())
        ReleaseMouse();
}

UINT mouseKeyFlags(const wxMouseState& state)
{
    UINT flags = 0;
    if (state.LeftIsDown())
        flags |= MK_LBUTTON;
    if (state.RightIsDown())
        flags |= MK_RBUTTON;
    if (state.MiddleIsDown())
        flags |= MK_MBUTTON;
    if (state.ShiftDown())
        flags |= MK_SHIFT;
    if (state.ControlDown())
        flags |= MK_CONTROL;
    return flags;
}

// Translates a toolkit key code into a Windows virtual key. Letters have the code of their
// capital, so 'a' (97) gives 65, and digits keep their own code. A key without an entry gives 0,
// and OnKeyDown and OnKeyUp are still called with it.
UINT virtualKey(int code)
{
    if (code >= 'a' && code <= 'z')
        return UINT(code - 'a' + 'A');
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return UINT(code);
    switch (code) {
    case WXK_BACK:
        return VK_BACK;
    case WXK_TAB:
        return VK_TAB;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        return VK_RETURN;
    case WXK_SHIFT:
        return VK_SHIFT;
    case WXK_CONTROL:
        return VK_CONTROL;
    case WXK_ESCAPE:
        return VK_ESCAPE;
    case WXK_SPACE:
        return VK_SPACE;
    case WXK_PAGEUP:
        return VK_PRIOR;
    case WXK_PAGEDOWN:
        return VK_NEXT;
    case WXK_END:
        return VK_END;
    case WXK_HOME:
        return VK_HOME;
    case WXK_LEFT:
        return VK_LEFT;
    case WXK_UP:
        return VK_UP;
    case WXK_RIGHT:
        return VK_RIGHT;
    case WXK_DOWN:
        return VK_DOWN;
    case WXK_INSERT:
    case WXK_NUMPAD_INSERT:
        return VK_INSERT;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        return VK_DELETE;
    case WXK_NUMPAD_ADD:
        return VK_ADD;
    case WXK_NUMPAD_SUBTRACT:
        return VK_SUBTRACT;
    default:
        return 0;
    }
}

namespace ui {

namespace {

// One rectangle for the whole process, in screen coordinates; without a value the cursor is free.
std::optional<CRect>& clipRect()
{
    static std::optional<CRect> rect;
    return rect;
}

std::map<int, wxCursor>& cursorTable()
{
    static std::map<int, wxCursor> table;
    return table;
}

} // namespace

// Keeps a copy of the rectangle, or frees the cursor when given null. The pointer itself is not
// held: views only clamp the points they report in mouse messages.
void ClipCursor(const RECT* screenRect)
{
    if (screenRect)
        clipRect() = CRect(*screenRect);
    else
        clipRect().reset();
}

// Points into the stored rectangle, so the result should be used at once and not kept past the
// next ClipCursor.
const RECT* clippedCursor()
{
    return clipRect() ? &*clipRect() : nullptr;
}

void setCursorResource(int id, const wxCursor& cursor)
{
    cursorTable()[id] = cursor;
}

wxCursor loadCursor(int id)
{
    const auto it = cursorTable().find(id);
    // An id without a cursor, or with one that failed to load, gives the arrow.
    return it != cursorTable().end() && it->second.IsOk() ? it->second : wxCursor(wxCURSOR_ARROW);
}

} // namespace ui

void CView::bindMessages()
{
    // A mouse message's point, kept inside the clipped cursor's rectangle as the window system
    // keeps the pointer itself.
    auto point = [this](const wxMouseEvent& e) {
        wxPoint p = e.GetPosition();
        if (const RECT* clip = ui::clippedCursor()) {
            wxPoint s = ClientToScreen(p);
            // The right and bottom edges lie outside the rectangle: with 100 to 200, a pointer at
            // 250 is reported at 199. The inner max keeps the limits in order for an empty
            // rectangle, as std::clamp requires.
            s.x = std::clamp<int>(s.x, clip->left, std::max<int>(clip->left, clip->right - 1));
            s.y = std::clamp<int>(s.y, clip->top, std::max<int>(clip->top, clip->bottom - 1));
            p = ScreenToClient(s);
        }
        return CPoint(p.x, p.y);
    };
    Bind(wxEVT_LEFT_DOWN, [this, point](wxMouseEvent& e) {
        // Clicking a view activates it in its frame and gives it the keyboard.
        SetFocus();
        ActivateInParentFrame();
        OnLButtonDown(mouseKeyFlags(e), point(e));
    });
    Bind(wxEVT_LEFT_UP, [this, point](wxMouseEvent& e) {
        OnLButtonUp(mouseKeyFlags(e), point(e));
        e.Skip();
    });
    Bind(wxEVT_LEFT_DCLICK, [this, point](wxMouseEvent& e) {
        OnLButtonDblClk(mouseKeyFlags(e), point(e));
        e.Skip();
    });
    Bind(wxEVT_RIGHT_DOWN, [this, point](wxMouseEvent& e) {
        OnRButtonDown(mouseKeyFlags(e), point(e));
        e.Skip();
    });
    Bind(wxEVT_RIGHT_UP, [this, point](wxMouseEvent& e) {
        OnRButtonUp(mouseKeyFlags(e), point(e));
        e.Skip();
    });
    Bind(wxEVT_RIGHT_DCLICK, [this, point](wxMouseEvent& e) {
        OnRButtonDblClk(mouseKeyFlags(e), point(e));
        e.Skip();
    });
    Bind(wxEVT_MOTION, [this, point](wxMouseEvent& e) {
        OnMouseMove(mouseKeyFlags(e), point(e));
        e.Skip();
    });
    // Skipping matters here: without it the toolkit would not go on to make the character event
    // for the key.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        OnKeyDown(virtualKey(e.GetKeyCode()), 1, 0);
        e.Skip();
    });
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
        OnKeyUp(virtualKey(e.GetKeyCode()), 1, 0);
        e.Skip();
    });
    // The toolkit can take the capture away (another window grabs the pointer); the cursor is
    // freed with it, or the program would keep clamping a pointer it no longer holds.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) { ui::ClipCursor(nullptr); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        // The bars are placed first, then OnSize gets the area left beside them, not the whole
        // client.
        placeScrollBars();
        CRect client;
        GetClientRect(&client);
        OnSize(0, client.Width(), client.Height());
        e.Skip();
    });
}

CFormView::CFormView(const ui::DialogTemplate& tpl) : m_template(tpl) { }

// Stands in for CView::Create without calling it, so neither CView's paint handler nor
// bindMessages is set up: the toolkit paints the form, and its controls take the input.
BOOL CFormView::Create(wxWindow* parent, int id, const CRect& rect)
{
    // Pane identifiers (0xE900 and on) are beyond the toolkit's window IDs, as in CView::Create.
    const int windowId = id >= ui::kFirstHighTemplateId && id <= ui::kLastTemplateId ? ui::wxIdOf(id) : id;
    if (!wxScrolledWindow::Create(parent, windowId, wxPoint(rect.left, rect.top),
                                  wxSize(rect.Width(), rect.Height()), wxHSCROLL | wxVSCROLL))
        return 0;
    setDlgCtrlID(id);
    ui::buildControls(this, m_template);
    // Dialog units depend on the window's font, so the conversion has to wait until the window
    // exists.
    const wxSize form = ConvertDialogToPixels(wxSize(m_template.cx, m_template.cy));
    m_formSize = {form.x, form.y};
    SetScrollRate(0, 0);
    return 1;
}

wxWindow* CFormView::GetDlgItem(int id) const
{
    return FindWindow(ui::wxIdOf(id));
}

// Scrolls by moving the child controls by the given distance; the rectangle is ignored. Top-level
// children, such as a dialog opened from the form, stay where they are on the screen.
void CFormView::ScrollWindow(int dx, int dy, const wxRect* /*rect*/)
{
    if (dx == 0 && dy == 0)
        return;
    for (wxWindow* child : GetChildren())
        if (!child->IsTopLevel())
            child->Move(child->GetPosition() + wxPoint(dx, dy));
    Refresh();
}
