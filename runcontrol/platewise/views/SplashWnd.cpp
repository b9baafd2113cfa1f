// SplashWnd.cpp -- the start-up picture window, its clock-driven timer and the application-wide
// key and mouse watch that hides it.
#include <platewise/SplashHook.h>
#include <platewise/SplashWnd.h>

#include "SplashPictures.h"

#include <os/Clock.h>

#include <memory>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/mstream.h>

BOOL CSplashWnd::c_bShowSplashWnd = FALSE;
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;
std::int64_t CSplashWnd::m_nTimerStartCount = 0;
std::int64_t CSplashWnd::m_nTimerCountLeft = 0;

namespace {

// The timer's deadline is checked this often in real time; the clock it counts on may be manual.
constexpr int kPollMs = 10;

std::int64_t tickCount()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(os::clock().now().time_since_epoch())
        .count();
}

wxBitmap loadPicture(std::span<const unsigned char> png)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler); // the toolkit owns its handlers
    wxMemoryInputStream in(png.data(), png.size());
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_PNG))
        return {};
    return wxBitmap(image);
}

// The application object routes every event through the splash window first; only while a
// window exists is the watch installed, and it never consumes an event.
class SplashEventFilter final : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        CSplashWnd::PreTranslateAppMessage(event);
        return Event_Skip;
    }
};
SplashEventFilter g_filter;

} // namespace

CSplashWnd::~CSplashWnd()
{
    m_poll.Stop();
    if (c_pSplashWnd == this) {
        c_pSplashWnd = nullptr;
        wxEvtHandler::RemoveFilter(&g_filter);
        platewise::setSplashHider(nullptr);
    }
}

BOOL CSplashWnd::Create(wxWindow* parent)
{
    m_bitmap = loadPicture(platewise::splashPicture802());
    m_bitmap2 = loadPicture(platewise::splashPicture145());
    if (!m_bitmap.IsOk() || !m_bitmap2.IsOk())
        return FALSE;
    // Maximized: the whole work area of the screen, black around the picture.
    const wxRect area = wxDisplay(parent ? wxDisplay::GetFromWindow(parent) : 0).GetClientArea();
    if (!wxFrame::Create(parent, wxID_ANY, wxString(), area.GetPosition(), area.GetSize(),
                         wxBORDER_NONE | wxFRAME_NO_TASKBAR | (parent ? wxFRAME_FLOAT_ON_PARENT : 0)))
        return FALSE;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCursor(wxCursor(wxCURSOR_ARROW));
    Bind(wxEVT_PAINT, &CSplashWnd::OnPaint, this);
    m_poll.SetOwner(this);
    Bind(wxEVT_TIMER, &CSplashWnd::OnPoll, this);
    CentreOnScreen();
    startTimer(kDurationMs);
    m_nTimerCountLeft = kDurationMs;
    m_nTimerStartCount = tickCount();
    Show();
    return TRUE;
}

void CSplashWnd::ShowSplashScreen(wxWindow* parent)
{
    if (!c_bShowSplashWnd || c_pSplashWnd)
        return;
    std::unique_ptr<CSplashWnd> wnd(new CSplashWnd);
    c_pSplashWnd = wnd.get();
    if (!wnd->Create(parent)) {
        c_pSplashWnd = nullptr;
        return;
    }
    // From here the toolkit owns the window; it is deleted after Destroy.
    wnd.release()->Update();
    wxEvtHandler::AddFilter(&g_filter);
    platewise::setSplashHider(&CSplashWnd::HideSplashScreen);
}

bool CSplashWnd::isWindow()
{
    return c_pSplashWnd && !c_pSplashWnd->IsBeingDeleted();
}

void CSplashWnd::HideSplashScreen()
{
    if (!isWindow())
        return;
    CSplashWnd* wnd = c_pSplashWnd;
    wxWindow* parent = wnd->GetParent();
    wnd->m_poll.Stop();
    wnd->Destroy();
    if (parent) {
        parent->Refresh();
        parent->Update();
    }
}

void CSplashWnd::PreTranslateAppMessage(const wxEvent& event)
{
    if (!c_pSplashWnd)
        return;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN ||
        type == wxEVT_MIDDLE_DOWN)
        HideSplashScreen();
}

void CSplashWnd::KillTheTimer()
{
    m_nTimerCountLeft = kDurationMs - (tickCount() - m_nTimerStartCount);
    if (isWindow()) {
        c_pSplashWnd->m_poll.Stop();
        c_pSplashWnd->m_nDeadline = -1;
    }
}

void CSplashWnd::ResetTheTimer()
{
    if (isWindow())
        c_pSplashWnd->startTimer(m_nTimerCountLeft < 1 ? 0 : m_nTimerCountLeft);
}

void CSplashWnd::startTimer(std::int64_t ms)
{
    m_nDeadline = tickCount() + ms;
    m_poll.Start(kPollMs);
}

void CSplashWnd::OnPoll(wxTimerEvent&)
{
    if (m_nDeadline >= 0 && tickCount() >= m_nDeadline)
        OnTimer();
}

void CSplashWnd::OnTimer()
{
    HideSplashScreen();
}

void CSplashWnd::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(wxPoint(0, 0), client);

    // The picture is revealed from its centre outwards: each copy a centred rectangle two pixels
    // larger, the height stopping at the picture's.
    wxMemoryDC mem(m_bitmap);
    const int bw = m_bitmap.GetWidth() / 2, bh = m_bitmap.GetHeight() / 2;
    const int cw = client.GetWidth() / 2, ch = client.GetHeight() / 2;
    int y = 1, width = 3, height = 3;
    for (int x = 1; x <= bw; ++x) {
        dc.Blit(cw - x, ch - y, width, height, &mem, bw - x, bh - y);
        if (y + 1 <= bh) {
            ++y;
            height += 2;
        }
        width += 2;
    }
}
