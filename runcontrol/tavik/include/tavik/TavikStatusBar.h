// TavikStatusBar.h -- the main frame's status bar with the run-time panes: the elapsed run time,
// and the full run time, which during a run stands out and takes a click to change the run length.
#pragma once

#include <ui/Types.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/statusbr.h>

class CTavikStatusBar : public wxStatusBar {
public:
    enum { ID_INDICATOR_ELAPSED = 300, ID_INDICATOR_FULL_RUN = 303 };
    /// The fields: the message line, then panes 300 and 303.
    enum { kMessageField = 0, kElapsedField = 1, kFullRunField = 2 };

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

    /// A click at `point` (client pixels): inside pane 303 during a run, changes the run length.
    void OnLButtonDown(const wxPoint& point);

    // What the main frame, the plate catalog and the scan-controller link supply.
    /// The plate catalog box's run time of the current plate, and its change; -1: no run document.
    std::function<int()> getPlateRunTime;
    std::function<void(int minutes)> setPlateRunTime;
    std::function<int()> getMaxRunTime;
    /// The run-length dialog: IDOK with the minutes to add, or IDCANCEL. Unset: the "Run Length"
    /// dialog itself, without a disk-space check.
    std::function<int(int& added)> runRunLengthDialog;
    /// Sends one command line to the scan controller; unset when there is no link.
    std::function<BOOL(const std::string& line)> sendCommand;
    /// Writes the lines to the run's SCL command file.
    std::function<void(const std::vector<std::string>& lines)> writeSclFile;
    /// The workflow task view lists its steps again; the main frame refreshes its tab page.
    std::function<void()> refreshTaskSteps;
    std::function<void()> refreshTabPage;

private:
    long long elapsedMs() const;
    void setPopOut(BOOL on);
    void changeRunLength();

    BOOL m_bRunning = FALSE;
    BOOL m_bPopOut = FALSE;
    long long m_nStartTick = 0;
};
