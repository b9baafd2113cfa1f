// SplashWnd.h -- the run-control program's start-up picture: a borderless black window with the
// picture in its centre that goes away after 3000 ms or at the first key or mouse press.
#pragma once

#include <ui/Types.h>

#include <cstdint>

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>

class CSplashWnd : public wxFrame {
public:
    static constexpr int kTimerId = 11;
    static constexpr std::int64_t kDurationMs = 3000;

    ~CSplashWnd() override;

    static void EnableSplashScreen(BOOL enable) { c_bShowSplashWnd = enable; }
    /// When enabled and none is showing: creates the window for `parent` and paints it at once.
    static void ShowSplashScreen(wxWindow* parent);
    static void HideSplashScreen();
    /// Hides the window at a key or mouse-button press; the event always goes on to its target.
    static void PreTranslateAppMessage(const wxEvent& event);
    /// Pauses the window's timer, keeping the time left counted from the window's creation.
    static void KillTheTimer();
    /// Starts the timer again for the time left (at once when none is left).
    static void ResetTheTimer();

    static BOOL c_bShowSplashWnd;
    static CSplashWnd* c_pSplashWnd;
    /// Clock milliseconds (os::clock) when the window was created, and left when the timer stopped.
    static std::int64_t m_nTimerStartCount;
    static std::int64_t m_nTimerCountLeft;

protected:
    CSplashWnd() = default;
    BOOL Create(wxWindow* parent);

private:
    static bool isWindow();
    void startTimer(std::int64_t ms);
    void OnPaint(wxPaintEvent& event);
    void OnPoll(wxTimerEvent& event);
    void OnTimer();

    wxBitmap m_bitmap;
    wxBitmap m_bitmap2;
    // Timer 11 runs on os::clock (scaled or manual): a short real-time poll compares its deadline.
    wxTimer m_poll;
    std::int64_t m_nDeadline = -1;
};
