// TaskView.h -- the instrument-control page: the task list, Start and Stop, the selected task's
// instructions, the sleep and run parameter pages and the two logs (activity and commands).
//
// The start itself is CTaskViewCore's; this window supplies the pieces it asks for and keeps the
// buttons, tabs and pages in step with it.
#pragma once

#include <tavikcore/TaskViewCore.h>
#include <tavikcore/TaskViewPage.h>

#include <ui/Gdi.h>
#include <ui/View.h>

#include <string>

class CCommandLog;
class CGeneralParView;
class CSleepParView;
class CTaskListBox;
class CTavikViews;
class CZQ_HistoryList;
class wxButton;
class wxNotebook;
class wxStaticText;

class ZQ_CTaskView1 : public CFormView, public CTaskViewCore, public CTaskViewPage {
    DECLARE_DYNCREATE(ZQ_CTaskView1)
public:
    enum {
        IDD = 151,
        IDC_ACTIVITY_LOG_384 = 1040,
        IDC_ACTIVITY_LOG = 1041,
        IDC_TASK_LIST = 1042,
        IDC_START = 1043,
        IDC_STOP = 1044,
        IDC_INSTRUCTIONS = 1054,
        IDC_INSTRUCTIONS_LABEL = 1068,
        IDC_PROTOCOLS_LABEL = 1371,
        IDC_LOG_TABS = 1394,
        IDC_COMMAND_LOG = 1395,
        IDC_LOG_TABS_384 = 1396,
        IDC_PARAMETER_TABS_384 = 1449,
        IDC_PARAMETER_TABS = 1452,
    };
    /// The child identifier of the parameter pages.
    static constexpr int kPaneId = 0xE900;
    /// The message the stop event posts to start "Sleep After Run".
    static constexpr int kStartSleepMessage = 0x0400 + 1;

    /// The windows the page reports to: the registered ones of the run document.
    ZQ_CTaskView1();
    explicit ZQ_CTaskView1(CTavikViews* views);
    ~ZQ_CTaskView1() override;

    /// Builds the page for the current instrument type and application; hidden until the main
    /// frame shows it with its tab.
    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;

    void OnStart();
    void OnStop();
    void OnStartSleep();
    void OnTaskSelChange();
    /// Puts the reason a selected disabled task cannot start in the frame's message pane, or
    /// takes it away again.
    void ShowWhyStartIsOff(BOOL show);
    void UpdateProtocolCaption();
    /// The command log lists the step it listed last again (its lines may have changed).
    void RefreshStepListing() override { ListProtocolCommands(-1, 0); }

    BOOL LogProtocolSent(int protocol) override;
    void ResetToTask(int task) override;
    void OnProtocolFinished() override;
    BOOL UpdateAllData(BOOL save) override;
    void SaveParameters() override;
    void ReloadParameters() override;
    void ApplyPlateParameters(const CAttributes& plate);
    void EnableParameterEditing(BOOL enable, BOOL sleepPageToo) override;
    void GetTemperatureSettings(float& lowest, float& highest, float& bandLow, float& bandHigh,
                                float& set) override;
    BOOL IsSleepOnTimeoutChecked() override;

    /// A negative tab keeps the selected one.
    void SelectLogTab(int tab);
    void ShowLogPage();
    void SelectParameterTab(int tab) override;
    void ShowParameterPage(int tab);
    /// Sizes the tabs with their pages and logs to the page, the instructions to its bottom.
    void RecalcLayout();
    /// Start, Stop and the instructions below the task list, whose height the list chose.
    void LayoutButtons();

    CTaskListBox* GetTaskList() const { return m_pTaskList; }
    CZQ_HistoryList* GetHistoryList() const { return m_pHistoryList; }
    CCommandLog* GetCommandLog() const { return m_pCommandLog; }
    CGeneralParView* GetRunPage() const { return m_pRunPage; }
    CSleepParView* GetSleepPage() const { return m_pSleepPage; }
    wxNotebook* GetLogTabs() const { return m_pLogTabs; }
    wxNotebook* GetParameterTabs() const { return m_pParameterTabs; }
    std::string GetInstructionText() const;
    /// Every template-bound field reads "0", then the current application's default instrument
    /// template (Corvex.ini) is applied, when one is named.
    void LoadDefaultInstrumentTemplate();
    /// The activity log is loaded again and the task list takes the state it ends in.
    void ReloadHistory() { restoreHistory(); }
    /// Applies the instrument template at `path` to both pages' fields; FALSE when it was not read.
    BOOL LoadInstrumentTemplate(const std::string& path);
    /// Writes both pages' fields as an instrument template; FALSE when it could not be written.
    BOOL SaveInstrumentTemplate(const std::string& path);
    /// The main frame toggled automation mode: both buttons off, or back to their wanted states.
    void SetAutomationMode(BOOL on);

    // The run document's side: the parameter pages' values and the task list's rows, named by
    // their protocol index.
    const CRunParameters& GetRunParameters() override;
    const CSleepParameters& GetSleepParameters() override;
    int GetInjectionTask() override;
    std::string GetNewRunID() override { return CTaskViewCore::GetNewRunID(); }
    int GetReplaceCapillariesTask() override;
    int GetRunningStep() override;
    int GetSelectedTask() override;
    int GetFocusTask() override;
    int GetStoreCapillariesTask() override;
    int GetNextTask() override;
    std::string GetTaskName(int protocol) override;
    void SetIdle(BOOL idle) override { CTaskViewCore::SetIdle(idle); }
    void SetActiveTask(int protocol) override;
    /// A stop before the step marked itself running logs the task the operator started.
    void LogProtocolSent() override;
    void EnableButton(int button, BOOL enable) override { CTaskViewCore::EnableButton(button, enable); }
    /// The step ended without its abort script because sleep follows: the view starts it.
    void PostStepStopped() override;
    void PostSleepAfterRun() override;
    void FocusTaskList() override;
    void RefreshInstructionCaption() override { UpdateProtocolCaption(); }
    /// The plate selection chose a run the plate already has: the run goes on at another index.
    bool IsContinuingAtAnotherIndex() override { return IsRunIDChosen() != 0; }
    BOOL CanEditSleepParameters() override;

protected:
    CTaskList& TaskList() override;
    BOOL ShowStepMenu(int row) override;
    /// "Select a Plate" over the catalog box, with the parameter pages going back to their backup
    /// when it asks.
    int RunSelectPlateDialog(CPlateCatalogBoxTavik& box, CPlateChoice& choice) override;
    /// The marker dialog asks for what the plate lacks.
    int RunMarkerDialog(std::string& markerName, std::string& plateID) override;
    /// The command log lists the step and keeps the abort commands; a new protocol brings it forward.
    void ShowCommandListing(const CEventOut::CCommandArray& lines,
                            const CEventOut::CCommandArray& abortCommands, BOOL refill,
                            BOOL newProtocol) override;
    /// "Override Commands" is the main frame's: it owns the selection the engine asks about.
    int RunOverrideDialog(int protocol, const std::vector<std::string>& lines, const std::string& taskName,
                          const std::string& plateText, const std::string& stepName) override;
    void ShowButtons(BOOL startEnabled, BOOL stopEnabled, BOOL idle) override;
    BOOL IsAutomationMode() override { return m_bAutomation; }
    int ShowMessage(const std::string& text, unsigned type) override;
    /// Whether the main frame shows this page (Start does nothing on the other tabs).
    virtual BOOL IsPageShown() const;

private:
    void createTabs(int instrumentType);
    void restoreHistory();

    CTavikViews* m_pViews;
    CTaskListBox* m_pTaskList = nullptr;
    CZQ_HistoryList* m_pHistoryList = nullptr;
    CCommandLog* m_pCommandLog = nullptr;
    CGeneralParView* m_pRunPage = nullptr;
    CSleepParView* m_pSleepPage = nullptr;
    wxNotebook* m_pLogTabs = nullptr;
    wxNotebook* m_pParameterTabs = nullptr;
    wxStaticText* m_pInstructions = nullptr;
    CFont m_captionFont;
    std::string m_csInstructions; // the caption's text before wrapping
    BOOL m_bAutomation = FALSE;
    BOOL m_bHistoryScroll = FALSE;
    int m_nParameterTabsHeight = 0; // the form's height for them
};
