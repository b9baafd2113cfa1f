// TavikViews.h -- how the run document reaches the windows: each page through its own interface
// (the task view, the activity log, the command log, the brick display, the sample-data view, the
// status bar, the command override), and the main frame through the members that are its own: its boxes, timers
// and dialogs, the focus settings, the plate catalog's current plate, the windows it makes again
// when the application or the installed arrays change, and remote control.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <tavikcore/ActivityLogView.h>
#include <tavikcore/BrickDisplayView.h>
#include <tavikcore/CommandLogView.h>
#include <tavikcore/CommandOverrideView.h>
#include <tavikcore/SampleDataView.h>
#include <tavikcore/StatusBarView.h>
#include <tavikcore/TaskViewPage.h>
#include <tavikcore/ViewSlot.h>

#include <ui/MessageBox.h>
#include <ui/Types.h>

struct CAttributes;

/// What the marker dialog of a later injection asks and what the operator answered.
struct CMarkerDialogRequest {
    BOOL askMarker = FALSE, askPlateID = FALSE, askCopy = FALSE;
    std::string markerName; ///< starts as the carried marker name
    std::string plateID; ///< the plate ID entered
};

/// The marker dialog's choices remembered for the rest of the run.
struct CMarkerDialogChoices {
    BOOL askMarkerAgain = TRUE, askPlateIDAgain = TRUE, copySampleNames = TRUE;
};

/// The windows as the document reaches them; a program without a task view passes none. Each
/// page answers through its own interface, set by whoever makes the page; a page that does not
/// exist answers with that interface's stand-in, which does nothing. The virtual members are the
/// main frame's own; those that only the frame can answer are pure.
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

    virtual int GetFocusPosition() = 0;
    /// The plate catalog box's current plate, or null.
    virtual const CAttributes* GetCurrentPlate() = 0;

    // What the windows do for the run document; a program without them does nothing.
    /// Runs the script dialog of `keyword` (a string id) with `text` modally and returns its
    /// answer: 1 go on, 2 repeat the loop, 3 stop, 100 injection time expired.
    virtual int RunScriptDialog(int keyword, const std::string& text, int pass)
    {
        (void)keyword;
        (void)text;
        (void)pass;
        return 1;
    }
    /// The step override dialog is replaced by one for `protocols` protocols.
    virtual void RecreateOverrideDialog(int protocols) { (void)protocols; }
    /// The plate parameter view shows its instrument-parameter page again.
    virtual void RefreshInstrumentParameterPage() = 0;
    /// The start-up picture's timer stops before a message and starts again after one.
    virtual void KillSplashTimer() { }
    virtual void ResetSplashTimer() { }
    /// The plate parameter view drops its sample form before the usable capillaries change.
    virtual void DropSampleForm() = 0;
    /// After the usable capillaries changed: the monitor, the sample form, the splitter and the run
    /// panes are made again for the new count.
    virtual void RecreateCapillaryWindows() { }

    // What the protocol engine asks of the main frame, the task view and the command log.
    /// The main frame's message box with its severity; returns the button chosen.
    virtual int ShowMessage(const std::string& text, unsigned flags, int severity) = 0;
    virtual void SelectTab(int tab) { (void)tab; }
    virtual BOOL IsMainWindowActive() { return TRUE; }
    /// Starts the main frame's timer `timer` (1 resumes an instruction, 2 flashes the window).
    virtual void StartMainTimer(int timer, int milliseconds)
    {
        (void)timer;
        (void)milliseconds;
    }
    /// Posts the injection time-out box (`type` its flags) to the main frame.
    virtual void PostInjectionTimeExpired(const std::string& text, unsigned type)
    {
        (void)text;
        (void)type;
    }
    /// The password prompt that guards Ignore and "Override...": IDOK with the text entered, or
    /// IDCANCEL.
    virtual int RunPasswordDialog(std::string& password) = 0;
    /// The arrays question of the "Replace Capillaries" task: IDOK with the chosen count (preset
    /// to the installed one), or IDCANCEL.
    virtual int RunArraysDialog(int& count)
    {
        (void)count;
        return IDOK;
    }
    /// Remote control is enabled and a client is connected.
    virtual BOOL IsRemoteControl() { return FALSE; }
    /// The current remote command succeeded.
    virtual void RemoteCommandSucceeded() { }
    /// A user command was sent under remote control: the client is told its command succeeded and
    /// the remote status waits for the command's end and the client's next request.
    virtual void BeginRemoteUserWait() { }
    /// The plate catalog box's current plate takes the run time changed during its run.
    virtual void SetCurrentPlateRunTime(int minutes) { (void)minutes; }
    /// Posts message 0x842 to the main window. Called on a program watcher's thread, so it only
    /// queues the message.
    virtual void PostScriptEnded() = 0;
    /// The run image view's window exists.
    virtual bool HasRunImageView() { return false; }
    /// Platewise's message box that does not wait for an answer (it copies `text`).
    virtual void ShowAsyncMessage(const std::string& text) = 0;
    virtual CMarkerDialogChoices GetMarkerDialogChoices() = 0;
    /// Runs the marker dialog modally; `dialogOut`, when given, points to it while it runs so that
    /// the end of the injection time can close it. IDOK (the choices remembered) or IDCANCEL.
    virtual int RunMarkerDialog(CMarkerDialogRequest& request, void** dialogOut) = 0;

    // The run's scan data on its way to the current monitor, and the current plate's callers and
    // sample names for the end of a run.
    virtual void SetCurrentMonitor(const std::byte* data, int serial)
    {
        (void)data;
        (void)serial;
    }
    virtual void EmptyCurrentMonitor() { }
    /// The task view fills one base-caller list text per capillary from the plate catalog;
    /// FALSE when no capillary has a base caller (the view has said so).
    virtual BOOL CheckBaseCallers(std::vector<std::string>& callers)
    {
        (void)callers;
        return FALSE;
    }
    /// The current plate record's sample name of well `well`.
    virtual std::string GetSampleName(int well)
    {
        (void)well;
        return {};
    }

    // The end of a step on the run.
    /// The remote status drops its pending remote command and ends any wait.
    virtual void ReleaseRemoteWait() { }

    // The script dialogs.
    /// The main frame's tool-tip setting.
    virtual BOOL AreToolTipsEnabled() = 0;
    /// Runs the focus dialog, in protocol mode with Set and Stop; IDOK or IDCANCEL.
    virtual int RunFocusDialog(BOOL protocolMode)
    {
        (void)protocolMode;
        return IDOK;
    }

    // What the run and sleep parameter pages ask of the frame.
    /// The task view's value-range pane shows an integer or a decimal range, or nothing.
    virtual void ShowValueRangeInt(int min, int max)
    {
        (void)min;
        (void)max;
    }
    virtual void ShowValueRangeFloat(float min, float max)
    {
        (void)min;
        (void)max;
    }
    virtual void ClearValueRange() { }

    // The plate set-up page, for the plate selection.
    /// The plate whose edit is open in the plate set-up page; empty when none.
    virtual std::string GetPlateUnderEdit() { return {}; }
    /// The plate set-up page imports a typed plate or sheet name as a new plate.
    virtual BOOL ImportPlateSheet(const std::string& name)
    {
        (void)name;
        return FALSE;
    }

private:
    CViewSlot<CActivityLogView> m_activityLog;
    CViewSlot<CCommandLogView, CNoCommandLog> m_commandLog;
    CViewSlot<CBrickDisplayView, CNoBrickDisplay> m_brickDisplay;
    CViewSlot<CCommandOverrideView> m_commandOverride;
    CViewSlot<CSampleDataView> m_sampleDataView;
    CViewSlot<CStatusBarView, CNoStatusBar> m_statusBar;
    CViewSlot<CTaskViewPage, CNoTaskViewPage> m_taskView;
};
