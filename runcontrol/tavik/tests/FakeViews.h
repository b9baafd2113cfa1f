// FakeViews.h -- the windows as the run document sees them, with values a test sets.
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
#include <tavikcore/TavikViews.h>

#include <platewise/Attributes.h>

#include <string>
#include <vector>

// What a test sets; kept apart so that a fake copied or assigned keeps answering for itself.
struct FakeViewsState {
    CRunParameters run;
    CSleepParameters sleep;
    CAttributes plate;
    std::string newRunID;
    int injectionTask = 0;
    int focus = 0;
    int runTimeFromProtocol = 0;
    std::vector<std::string> log;
    BOOL statusRunning = FALSE;
};

// The fake answers for each page and each of the main frame's duties it stands in for, so a test
// overrides what it watches; what it does not set answers as a program without that window does.
class FakeViews : public CTavikViews,
                  public CActivityLogView,
                  public CNoCommandLog,
                  public CNoBrickDisplay,
                  public CCommandOverrideView,
                  public CSampleDataView,
                  public CNoStatusBar,
                  public CNoTaskViewPage,
                  public CNoRemoteControl,
                  public CNoFrameMessages,
                  public CNoFrameTimers,
                  public CNoCapillaryWindows,
                  public CNoMarkerDialog,
                  public CNoFrameDialogs,
                  public CNoPlateEditing,
                  public CNoFrameWindow,
                  public FakeViewsState {
public:
    FakeViews() { connect(); }
    FakeViews(const FakeViews& other)
        : CTavikViews(), CActivityLogView(), CNoCommandLog(), CNoBrickDisplay(), CCommandOverrideView(),
          CSampleDataView(), CNoStatusBar(), CNoTaskViewPage(), CNoRemoteControl(), CNoFrameMessages(),
          CNoFrameTimers(), CNoCapillaryWindows(), CNoMarkerDialog(), CNoFrameDialogs(), CNoPlateEditing(),
          CNoFrameWindow(), FakeViewsState(other)
    {
        connect();
    }
    FakeViews& operator=(const FakeViews& other)
    {
        FakeViewsState::operator=(other);
        return *this;
    }

    const CRunParameters& GetRunParameters() override { return run; }
    const CSleepParameters& GetSleepParameters() override { return sleep; }
    int GetInjectionTask() override { return injectionTask; }
    void SetRunTimeFromProtocol() override { ++runTimeFromProtocol; }
    std::string GetNewRunID() override { return newRunID; }
    int GetFocusPosition() override { return focus; }
    const CAttributes* GetCurrentPlate() override { return &plate; }
    int GetActivityLogCount() override { return int(log.size()); }
    std::string GetActivityLogRow(int row) override { return log.at(std::size_t(row)); }
    BOOL IsStatusRunning() override { return statusRunning; }
    void SetStatusRunning(BOOL running) override { statusRunning = running; }
    void SetCurrentPlateRunTime(int minutes) override { plate.nRunTime = minutes; }

private:
    void connect()
    {
        SetActivityLog(this);
        SetCommandLog(this);
        SetBrickDisplay(this);
        SetCommandOverride(this);
        SetSampleDataView(this);
        SetStatusBarView(this);
        SetTaskView(this);
        SetFrame(this);
    }
};
