// TavikViews.h -- what the run document asks of the windows: the run and sleep parameter pages,
// the task list, the activity log, the focus settings, the plate catalog's current plate, and the
// windows it has re-made when the application or the installed arrays change.
#pragma once

#include <string>

struct CAttributes;

/// The run parameters of the workflow task view (times in the units its pages show).
struct CRunParameters {
    int nHighPressureTime = 0; // s
    int nFlushTime1 = 0, nFlushTime2 = 0, nFlushTime = 0; // s
    int nLowPressureTime = 0, nLowPressureTime1 = 0, nLowPressureTime2 = 0; // s
    int nPMTVoltage[4] = {0, 0, 0, 0};
    float fRunTemperature = 0; // degrees C
    int nUserInputTime = 0; // s
    float fPrerunTime = 0; // min
    float fPrerunVoltage = 0; // kV
    float fRelaxationTime = 0; // min
    int nPreinjectionTime = 0; // s
    float fPreinjectionVoltage = 0; // kV
};

/// The sleep parameters of the workflow task view.
struct CSleepParameters {
    float fSleepTime = 0; // h
    float fSleepTemperature = 0; // degrees C
};

/// The windows as the document reaches them; a program without a task view passes none.
class CTavikViews {
public:
    virtual ~CTavikViews() = default;
    virtual const CRunParameters& GetRunParameters() = 0;
    virtual const CSleepParameters& GetSleepParameters() = 0;
    /// The protocol index of the task list's injection task.
    virtual int GetInjectionTask() = 0;
    /// The status bar shows that the run time comes from the protocol.
    virtual void SetRunTimeFromProtocol() = 0;
    virtual int GetFocusPosition() = 0;
    /// The plate catalog box's current plate, or null.
    virtual const CAttributes* GetCurrentPlate() = 0;
    /// The activity log's rows as its list shows them.
    virtual int GetActivityLogCount() = 0;
    virtual std::string GetActivityLogRow(int row) = 0;

    // What the windows do for the run document; a program without them does nothing.
    /// The run ID the task view gives the coming run.
    virtual std::string GetNewRunID() { return {}; }
    /// A line of the activity log, with the time and blanks for protocol, run and plate.
    virtual void AddActivity(const std::string& text) { (void)text; }
    /// A step stopped without its abort script: the task view goes on with Sleep After Run.
    virtual void PostStepStopped() { }
    /// Runs the script dialog of `keyword` (a string id) with `text` modally and returns its
    /// answer: 1 go on, 2 repeat the loop, 3 stop, 100 injection time expired.
    virtual int RunScriptDialog(int keyword, const std::string& text, int pass)
    {
        (void)keyword;
        (void)text;
        (void)pass;
        return 1;
    }
    /// The protocol index of the task list's "Replace Capillaries" task.
    virtual int GetReplaceCapillariesTask() { return -1; }
    /// The task view's running protocol step, -1 when none runs.
    virtual int GetRunningStep() { return -1; }
    /// The task view's "Materials and Instructions" caption shows the instruction text again.
    virtual void RefreshInstructionCaption() { }
    /// The step override dialog is replaced by one for `protocols` protocols.
    virtual void RecreateOverrideDialog(int protocols) { (void)protocols; }
    /// The plate parameter view shows its instrument-parameter page again.
    virtual void RefreshInstrumentParameterPage() { }
    /// The start-up picture's timer stops before a message and starts again after one.
    virtual void KillSplashTimer() { }
    virtual void ResetSplashTimer() { }
    /// The plate parameter view drops its sample form before the usable capillaries change.
    virtual void DropSampleForm() { }
    /// After the usable capillaries changed: the monitor, the sample form, the splitter and the run
    /// panes are made again for the new count.
    virtual void RecreateCapillaryWindows() { }
    /// Posts message 0x842 to the main window. Called on a program watcher's thread, so it only
    /// queues the message.
    virtual void PostScriptEnded() { }
    /// The minutes the status bar's run-time pane has counted for the running injection.
    virtual int GetElapsedRunMinutes() { return 0; }
    /// The task view goes on with a started run at another index position.
    virtual bool IsContinuingAtAnotherIndex() { return false; }
    /// The run image view's window exists.
    virtual bool HasRunImageView() { return false; }
};
