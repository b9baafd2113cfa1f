// StatusBarView.h -- what the run document asks of the main window's status bar and its run-time
// panes.
#pragma once

#include <ui/Types.h>

/// The status bar; without one nothing runs and no time has passed.
class CStatusBarView {
public:
    virtual ~CStatusBarView() = default;
    /// The run's PAUSE_RUNTIME line was expanded for sending: the run reached its main pause, so
    /// its length may be changed from now on.
    virtual void SetRunTimeFromProtocol() = 0;
    /// The status bar's running state.
    virtual BOOL IsStatusRunning() { return FALSE; }
    virtual void SetStatusRunning(BOOL running) { (void)running; }
    /// The minutes the status bar's run-time pane has counted for the running injection.
    virtual int GetElapsedRunMinutes() { return 0; }
    /// The status bar forgets that the run reached its main pause.
    virtual void ClearMainPauseReached() { }
};

/// A program without a status bar: the main pause is not tracked.
class CNoStatusBar : public CStatusBarView {
public:
    void SetRunTimeFromProtocol() override { }
};
