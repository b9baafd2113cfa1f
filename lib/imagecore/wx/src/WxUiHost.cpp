// WxUiHost.cpp -- progress reporting's window host and status bar over wx.
#include "corewx/WxUiHost.h"

#include <wx/app.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <string>

// Gives progress reporting its access to the wx application: busy cursor, main window, event
// queue, Escape key, timer and status bar. Without an application or top window, the window and
// queue calls do nothing or return false.
WxUiHost::WxUiHost() = default;

WxUiHost::~WxUiHost()
{
    // Ends each busy cursor still open, since wx counts begin and end calls.
    while (m_busy > 0) {
        wxEndBusyCursor();
        --m_busy;
    }
}

void WxUiHost::WaitCursor(int operation)
{
    if (operation > 0) {
        wxBeginBusyCursor();
        ++m_busy;
    } else if (operation < 0 && m_busy > 0) {
        wxEndBusyCursor();
        --m_busy;
    }
}

bool WxUiHost::HasMainWindow() const
{
    return wxTheApp && wxTheApp->GetTopWindow();
}

bool WxUiHost::IsMainWindowEnabled() const
{
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return main && main->IsEnabled();
}

void WxUiHost::EnableMainWindow(bool enable)
{
    if (wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
        main->Enable(enable);
}

bool WxUiHost::MessagePending()
{
    return wxTheApp && wxTheApp->Pending();
}

void WxUiHost::PumpMessage()
{
    // Dispatch would wait on an empty queue, hence the Pending test; at most one event is handled
    // per call.
    if (wxTheApp && wxTheApp->Pending())
        wxTheApp->Dispatch();
}

bool WxUiHost::IsEscapeDown()
{
    return wxGetKeyState(WXK_ESCAPE);
}

void WxUiHost::SetPumpTimer(bool on)
{
    if (on) {
        if (!m_timer)
            m_timer = std::make_unique<wxTimer>();
        m_timer->Start(10);
    } else if (m_timer) {
        m_timer->Stop();
    }
}

void WxStatusBarSink::SetPaneText(int pane, std::string_view text)
{
    // The copy into std::string supplies the terminating null that a string_view need not have.
    if (m_bar && pane >= 0 && pane < m_bar->GetFieldsCount())
        m_bar->SetStatusText(wxString::FromUTF8(std::string(text).c_str()), pane);
}

void WxStatusBarSink::Invalidate()
{
    if (m_bar) {
        m_bar->Refresh();
        m_bar->Update();
    }
}
