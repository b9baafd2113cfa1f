// corewx/WxUiHost.h -- the window host of progress reporting over wx, and the status bar the core
// library writes its texts into.
#pragma once

#include <core/MemoryStatus.h>
#include <core/Progress.h>

#include <memory>

class wxStatusBar;
class wxTimer;

/// The wait cursor as the busy cursor, the main window as the application's top window, a pump
/// step as one dispatched event, Escape as its key state, the pump timer as a 10 ms wxTimer.
class WxUiHost : public CoreUiHost {
public:
    WxUiHost();
    ~WxUiHost() override;
    void WaitCursor(int operation) override;
    bool HasMainWindow() const override;
    bool IsMainWindowEnabled() const override;
    void EnableMainWindow(bool enable) override;
    bool MessagePending() override;
    void PumpMessage() override;
    bool IsEscapeDown() override;
    void SetPumpTimer(bool on) override;

private:
    int m_busy = 0;
    std::unique_ptr<wxTimer> m_timer;
};

/// A wx status bar as the core library's status sink; it stays the caller's.
class WxStatusBarSink : public CoreStatusSink {
public:
    explicit WxStatusBarSink(wxStatusBar* bar) : m_bar(bar) { }
    void SetPaneText(int pane, std::string_view text) override;
    void Invalidate() override;

private:
    wxStatusBar* m_bar;
};
