// core/Progress.h -- progress reporting on the user-interface thread: the status-bar percentage with
// Escape abort, the report callbacks handed to the image library, and the window host they act on.
#pragma once

#include "core/MemoryStatus.h"

#include <ui/Object.h>

#include <cstdint>
#include <string>

/// What progress reporting needs of the windows: the wait cursor, the main window's enabled state,
/// one step of the message pump, the Escape key and the pump timer. The core and image libraries
/// know no window; the window half registers a host (wx: busy cursor, Enable, one Dispatch, the
/// Escape key's state), tests register a scripted one. Without a host every call does nothing and
/// reads as "no main window, nothing pending, no key down".
class CoreUiHost {
public:
    virtual ~CoreUiHost() = default;
    /// +1 shows the wait cursor, -1 removes it, 0 shows it again after a message changed it.
    virtual void WaitCursor(int operation) = 0;
    virtual bool HasMainWindow() const = 0;
    virtual bool IsMainWindowEnabled() const = 0;
    virtual void EnableMainWindow(bool enable) = 0;
    /// True when a message waits for the thread.
    virtual bool MessagePending() = 0;
    /// Handles one waiting message, if any.
    virtual void PumpMessage() = 0;
    /// True while the Escape key is held (its asynchronous state).
    virtual bool IsEscapeDown() = 0;
    /// Starts (true) or stops the 10 ms timer that keeps a pump step from waiting long.
    virtual void SetPumpTimer(bool on) = 0;
    /// Redraws the main window's menu bar.
    virtual void RedrawMenuBar() { }
};

void CORE_SetUiHost(CoreUiHost* host);
CoreUiHost* CORE_GetUiHost();

// ---- report callbacks of the image library's block copies
using CoreBeginReport = int (*)(std::int32_t, std::int32_t);
using CoreInReport = int (*)(std::int32_t, std::int32_t, std::int32_t);
using CoreEndReport = int (*)(std::int32_t, std::int32_t);

/// Registers the status bar the percentage and the memory figures go to (null: none).
void CORE_SetStatusBar(CoreStatusSink* statusBar);
/// Sets the report enabled flag; the previous flag.
int CORE_EnableReportCallBack(int flag);
/// Keeps up to 255 characters of `text` (null empties it); the kept text.
const char* CORE_SetReportMessage(const char* text);
const char* CORE_GetReportMessage();
void CORE_SetBeginReportCallBack(CoreBeginReport callback);
void CORE_SetInReportCallBack(CoreInReport callback);
void CORE_SetEndReportCallBack(CoreEndReport callback);
/// The stored callbacks while reporting is enabled, else null.
CoreBeginReport CORE_GetBeginReportCallBack();
CoreInReport CORE_GetInReportCallBack();
CoreEndReport CORE_GetEndReportCallBack();

/// The state of one status-bar percentage.
class ProgressBarStatus : public CObject {
    DECLARE_DYNCREATE(ProgressBarStatus)
public:
    ProgressBarStatus();
    ~ProgressBarStatus() override;
    ProgressBarStatus(const ProgressBarStatus&) = delete;
    ProgressBarStatus& operator=(const ProgressBarStatus&) = delete;

    std::string title;
    int abort = 0;
    std::uint32_t lastDone[2] = {0, 0};
};

/// Starts the status-bar percentage (a second start replaces the first); 1, or 0 when it fails.
int APP_BeginPercent();
/// Shows done/total in pane 0 when `update` is set and the whole percentage changed, pumps one
/// message and reads Escape; non-zero when the operation is to stop (also at exactly 100 %). 0 when
/// no percentage runs. A total of 0 shows nothing.
int APP_MonitorPercent(std::uint32_t done, std::uint32_t total, int update);
/// Ends the percentage: the main window enabled, "Ready" in pane 0, the wait cursor removed.
void APP_EndPercent();
