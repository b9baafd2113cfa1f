// TavikStatusBar.h -- the main frame's status bar with the run-time panes: the elapsed run time,
// and the full run time, which during a run stands out and takes a click to change the run length.
#pragma once

#include <tavikcore/StatusBarView.h>

#include <ui/Types.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <wx/statusbr.h>
#include <wx/timer.h>

class CTavikStatusBar : public wxStatusBar, public CStatusBarView {
public:
    enum { ID_INDICATOR_ELAPSED = 300, ID_INDICATOR_FULL_RUN = 303, ID_INDICATOR_VALUE_RANGE = 305 };
    /// The fields: the message line, panes 305, 300 and 303, the Caps Lock and Num Lock
    /// indicators, the date and the time.
    enum {
        kMessageField = 0,
        kValueRangeField = 1,
        kElapsedField = 2,
        kFullRunField = 3,
        kCapsField = 4,
        kNumField = 5,
        kDateField = 6,
        kTimeField = 7,
        kFieldCount = 8
    };

    explicit CTavikStatusBar(wxWindow* parent, int id = wxID_ANY);

    /// On: pane 303 stands out; the first time the start is taken and it shows the plate's run
    /// time. Off: both panes show their resource texts, pane 303 lies flat.
    void SetRunning(BOOL running);
    BOOL IsRunning() const { return m_bRunning; }
    void UpdateElapsedTime();
    /// Whole minutes since the start while running, else 0.
    int GetElapsedMinutes() const;
    /// Shows `minutes` (and `seconds`, pane 300 only) in a pane while running.
    void SetPaneTime(int pane, int minutes, int seconds);
    int GetFullRunTime() const;
    /// Whether pane 303 stands out (a run is shown).
    BOOL IsFullRunPanePopOut() const { return m_bPopOut; }
    /// The run reached its main pause (set when its pause line is sent, cleared at the run's start).
    BOOL m_bMainPauseReached = FALSE;

    // The run document's side.
    BOOL IsStatusRunning() override { return IsRunning(); }
    void SetStatusRunning(BOOL running) override { SetRunning(running); }
    int GetElapsedRunMinutes() override { return GetElapsedMinutes(); }
    void ClearMainPauseReached() override { m_bMainPauseReached = FALSE; }
    void SetRunTimeFromProtocol() override { m_bMainPauseReached = TRUE; }

    /// Pane 305: the plate parameter view's value range (FormatValueRange's kinds); FALSE for a kind
    /// it does not know.
    BOOL ShowValueRange(int kind, const void* values);
    /// The date and time panes for `now`, each as wide as its text.
    void UpdateClock(std::time_t now);
    /// The lock indicators: "CAP" while Caps Lock is on, "NUM" while Num Lock is on, else empty.
    void UpdateLockPanes();

    /// A click at `point` (client pixels): inside pane 303 during a run, changes the run length.
    void OnLButtonDown(const wxPoint& point);

    // What the main frame and the plate catalog supply.
    /// The plate catalog box's run time of the current plate; -1: no run document.
    std::function<int()> getPlateRunTime;
    std::function<int()> getMaxRunTime;
    /// The run-length dialog: IDOK with the minutes to add, or IDCANCEL. Unset: the "Run Length"
    /// dialog for the running plate, with the run document's disk-space check when there is one.
    std::function<int(int& added)> runRunLengthDialog;
    /// Applies a change of `added` minutes and returns the new run time, -1 when nothing changed.
    /// Unset: the run document's `ChangeRunLength` (the plate, the step listing, both command lines
    /// and Tavik.scl); nothing without a document.
    std::function<int(int added, int currentRunTime, long long elapsedSeconds, BOOL running,
                      BOOL mainPauseReached)>
        applyRunLengthChange;
    /// The main frame refreshes its tab page.
    std::function<void()> refreshTabPage;

private:
    long long elapsedMs() const;
    void setWidths(int dateWidth, int timeWidth);
    void setPopOut(BOOL on);
    void changeRunLength();

    BOOL m_bRunning = FALSE;
    BOOL m_bPopOut = FALSE;
    long long m_nStartTick = 0;
    wxTimer m_clock; // the date and time panes follow the wall clock
};
