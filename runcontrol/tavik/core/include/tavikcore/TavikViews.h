// TavikViews.h -- how the run document reaches the windows: each page through its own interface
// (the task view, the activity log, the command log, the brick display, the sample-data view, the
// status bar, the command override), and the main frame through one interface per duty (remote
// control, messages, timers, capillary windows, the marker dialog, its other dialogs, plate
// editing, its own window).
#pragma once

#include <tavikcore/ActivityLogView.h>
#include <tavikcore/BrickDisplayView.h>
#include <tavikcore/CapillaryWindowsView.h>
#include <tavikcore/CommandLogView.h>
#include <tavikcore/CommandOverrideView.h>
#include <tavikcore/FrameDialogsView.h>
#include <tavikcore/FrameMessagesView.h>
#include <tavikcore/FrameTimersView.h>
#include <tavikcore/FrameWindowView.h>
#include <tavikcore/MarkerDialogView.h>
#include <tavikcore/PlateEditingView.h>
#include <tavikcore/RemoteControlView.h>
#include <tavikcore/SampleDataView.h>
#include <tavikcore/StatusBarView.h>
#include <tavikcore/TaskViewPage.h>
#include <tavikcore/ViewSlot.h>

/// The windows as the document reaches them; a program without a task view passes none. Each
/// page and each of the main frame's duties answers through its own interface, set by whoever
/// makes the window; one that does not exist answers with that interface's stand-in. An
/// interface's members are pure, so a window that takes on a duty answers all of it.
class CTavikViews {
public:
    virtual ~CTavikViews() = default;

    CActivityLogView& ActivityLog() const { return m_activityLog.Get(); }
    void SetActivityLog(CActivityLogView* log) { m_activityLog.Set(log); }
    CCommandLogView& CommandLog() const { return m_commandLog.Get(); }
    void SetCommandLog(CCommandLogView* log) { m_commandLog.Set(log); }
    CBrickDisplayView& BrickDisplay() const { return m_brickDisplay.Get(); }
    void SetBrickDisplay(CBrickDisplayView* display) { m_brickDisplay.Set(display); }
    CCommandOverrideView& CommandOverride() const { return m_commandOverride.Get(); }
    void SetCommandOverride(CCommandOverrideView* selection) { m_commandOverride.Set(selection); }
    CSampleDataView& SampleDataView() const { return m_sampleDataView.Get(); }
    void SetSampleDataView(CSampleDataView* view) { m_sampleDataView.Set(view); }
    CTaskViewPage& TaskView() const { return m_taskView.Get(); }
    void SetTaskView(CTaskViewPage* view) { m_taskView.Set(view); }
    CStatusBarView& StatusBar() const { return m_statusBar.Get(); }
    void SetStatusBarView(CStatusBarView* bar) { m_statusBar.Set(bar); }

    // The main frame's duties.
    CRemoteControlView& RemoteControl() const { return m_remoteControl.Get(); }
    CFrameMessagesView& FrameMessages() const { return m_frameMessages.Get(); }
    CFrameTimersView& FrameTimers() const { return m_frameTimers.Get(); }
    CCapillaryWindowsView& CapillaryWindows() const { return m_capillaryWindows.Get(); }
    CMarkerDialogView& MarkerDialog() const { return m_markerDialog.Get(); }
    CFrameDialogsView& FrameDialogs() const { return m_frameDialogs.Get(); }
    CPlateEditingView& PlateEditing() const { return m_plateEditing.Get(); }
    CFrameWindowView& FrameWindow() const { return m_frameWindow.Get(); }
    /// `frame` answers every duty of the main frame from now on (null: the stand-ins do); it
    /// must implement each duty's interface.
    template <class Frame>
    void SetFrame(Frame* frame)
    {
        m_remoteControl.Set(frame);
        m_frameMessages.Set(frame);
        m_frameTimers.Set(frame);
        m_capillaryWindows.Set(frame);
        m_markerDialog.Set(frame);
        m_frameDialogs.Set(frame);
        m_plateEditing.Set(frame);
        m_frameWindow.Set(frame);
    }

private:
    CViewSlot<CActivityLogView> m_activityLog;
    CViewSlot<CCommandLogView, CNoCommandLog> m_commandLog;
    CViewSlot<CBrickDisplayView, CNoBrickDisplay> m_brickDisplay;
    CViewSlot<CCommandOverrideView> m_commandOverride;
    CViewSlot<CSampleDataView> m_sampleDataView;
    CViewSlot<CStatusBarView, CNoStatusBar> m_statusBar;
    CViewSlot<CTaskViewPage, CNoTaskViewPage> m_taskView;
    CViewSlot<CRemoteControlView, CNoRemoteControl> m_remoteControl;
    CViewSlot<CFrameMessagesView, CNoFrameMessages> m_frameMessages;
    CViewSlot<CFrameTimersView, CNoFrameTimers> m_frameTimers;
    CViewSlot<CCapillaryWindowsView, CNoCapillaryWindows> m_capillaryWindows;
    CViewSlot<CMarkerDialogView, CNoMarkerDialog> m_markerDialog;
    CViewSlot<CFrameDialogsView, CNoFrameDialogs> m_frameDialogs;
    CViewSlot<CPlateEditingView, CNoPlateEditing> m_plateEditing;
    CViewSlot<CFrameWindowView, CNoFrameWindow> m_frameWindow;
};
