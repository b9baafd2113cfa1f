// FrameTimersView.h -- the main frame's timers and the messages it posts itself: the start-up
// picture's timer around a box, the timers that resume an instruction or flash the window, and
// the end of a program a script started.
#pragma once

#include <ui/Types.h>

/// The main frame's timers.
class CFrameTimersView {
public:
    virtual ~CFrameTimersView() = default;
    /// The start-up picture's timer stops before a message and starts again after one.
    virtual void KillSplashTimer() = 0;
    virtual void ResetSplashTimer() = 0;
    /// The main window is the active one (the operator is at it).
    virtual BOOL IsMainWindowActive() = 0;
    /// Starts the main frame's timer `timer` (1 resumes an instruction, 2 flashes the window).
    virtual void StartMainTimer(int timer, int milliseconds) = 0;
    /// Posts message 0x842 to the main window. Called on a program watcher's thread, so it only
    /// queues the message.
    virtual void PostScriptEnded() = 0;
};

/// A program without a main frame: no picture, no timer, and the operator always at the screen.
class CNoFrameTimers : public CFrameTimersView {
public:
    void KillSplashTimer() override { }
    void ResetSplashTimer() override { }
    BOOL IsMainWindowActive() override { return TRUE; }
    void StartMainTimer(int, int) override { }
    void PostScriptEnded() override { }
};
