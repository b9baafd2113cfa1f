// TaskViewPage.h -- what the run document and the protocol engine ask of the instrument-control
// page: its task list, Start and Stop, and its run and sleep parameter pages.
#pragma once

#include <tavikcore/TaskList.h>

#include <ui/Types.h>

#include <string>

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

/// The task view; without one the parameters are all zero, no task is running or selected and
/// the injection task is the protocol table's.
class CTaskViewPage {
public:
    virtual ~CTaskViewPage() = default;
    virtual const CRunParameters& GetRunParameters()
    {
        static const CRunParameters none;
        return none;
    }
    virtual const CSleepParameters& GetSleepParameters()
    {
        static const CSleepParameters none;
        return none;
    }
    /// The protocol index of the task list's injection task.
    virtual int GetInjectionTask() { return CTaskList::FindInjectionTask(); }
    /// The run ID the task view gives the coming run.
    virtual std::string GetNewRunID() { return {}; }
    /// A step stopped without its abort script: the task view goes on with Sleep After Run.
    virtual void PostStepStopped() { }
    /// The protocol index of the task list's "Replace Capillaries" task.
    virtual int GetReplaceCapillariesTask() { return -1; }
    /// The task view's running protocol step, -1 when none runs.
    virtual int GetRunningStep() { return -1; }
    /// The task view's "Materials and Instructions" caption shows the instruction text again.
    virtual void RefreshInstructionCaption() = 0;
    /// The sleep page's "sleep after this run" choice.
    virtual BOOL IsSleepOnTimeoutChecked() { return FALSE; }
    /// The task list's selected task, for a step started without a protocol.
    virtual int GetSelectedTask() { return -1; }
    /// The task view, the task list and the activity log record a step as sent.
    virtual void SetIdle(BOOL idle) { (void)idle; }
    virtual void SetActiveTask(int protocol) { (void)protocol; }
    virtual void LogProtocolSent() { }
    virtual void EnableButton(int button, BOOL enable)
    {
        (void)button;
        (void)enable;
    }
    virtual void EnableParameterEditing(BOOL enable, BOOL storeCapillaries)
    {
        (void)enable;
        (void)storeCapillaries;
    }
    /// The protocol indexes of the task list's "Focus Capillaries" and "Store Capillaries" tasks.
    virtual int GetFocusTask() { return -1; }
    virtual int GetStoreCapillariesTask() { return -1; }
    /// The task view lists the running step's commands again.
    virtual void RefreshStepListing() { }
    /// The task view goes on with a started run at another index position.
    virtual bool IsContinuingAtAnotherIndex() = 0;
    /// The task list's text of protocol `protocol`'s row.
    virtual std::string GetTaskName(int protocol)
    {
        (void)protocol;
        return {};
    }
    /// The task view returns to idle after a finished step; the task list moves on.
    virtual void OnProtocolFinished() { }
    /// The task view returns to idle with task `protocol` selected and no task marked running.
    virtual void ResetToTask(int protocol) { (void)protocol; }
    /// The protocol index of the task list's recommended next task, -1 when none.
    virtual int GetNextTask() { return -1; }
    /// Posts WM_USER+1 to the task view, which starts Sleep After Run when it handles it.
    virtual void PostSleepAfterRun() { }
    /// The run and sleep parameter pages restore their backups.
    virtual void ReloadParameters() { }

    // What the run and sleep parameter pages ask of the task view holding them.
    /// The task view brings its parameter tab forward (0 the sleep page, 1 the run page).
    virtual void SelectParameterTab(int tab) { (void)tab; }
    /// The focus goes to the task view's task list, when that window exists.
    virtual void FocusTaskList() { }
    /// Editing is allowed and the task list's running task is not "Store Capillaries".
    virtual BOOL CanEditSleepParameters() = 0;
    /// The run parameter page's allowed range, the band around the set temperature and the set
    /// temperature, degrees C.
    virtual void GetTemperatureSettings(float& lowest, float& highest, float& bandLow, float& bandHigh,
                                        float& set) = 0;
};

/// A program without a task view: no caption, no run going on, the sleep page editable and any
/// temperature accepted.
class CNoTaskViewPage : public CTaskViewPage {
public:
    void RefreshInstructionCaption() override { }
    bool IsContinuingAtAnotherIndex() override { return false; }
    BOOL CanEditSleepParameters() override { return TRUE; }
    void GetTemperatureSettings(float& lowest, float& highest, float& bandLow, float& bandHigh,
                                float& set) override
    {
        lowest = -1000;
        highest = 1000;
        bandLow = -1000;
        bandHigh = 1000;
        set = 0;
    }
};
