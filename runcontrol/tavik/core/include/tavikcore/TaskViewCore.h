// TaskViewCore.h -- how the workflow console starts a task: the checks before the injection, the
// plate's laser mode, the number of injections, the base callers, and the index position kept
// safe when a start is refused.
//
// The task view window derives from it and supplies the dialogs, the parameter pages and the
// command log; the start itself holds no window.
#pragma once

#include <string>
#include <vector>

#include <tavikcore/Events.h>

#include <ui/MessageBoxTypes.h>
#include <ui/Types.h>

struct CAttributes;
class CPlateCatalogBoxTavik;
class CTaskList;

/// Keeps the 4x96 index position and the last-run plate and run over a start attempt; restores
/// them when the attempt ends without being disarmed.
class CRunPositionGuard {
public:
    /// `refresh` runs after a restore (the run image's titles and the document title).
    explicit CRunPositionGuard(void (*refresh)(void*) = nullptr, void* context = nullptr);
    ~CRunPositionGuard();
    CRunPositionGuard(const CRunPositionGuard&) = delete;
    CRunPositionGuard& operator=(const CRunPositionGuard&) = delete;
    void Disarm();

private:
    int m_nRecordPosition = -2, m_nIndexPosition = -2;
    std::string m_csPlate, m_csRun;
    void (*m_refresh)(void*);
    void* m_context;
};

/// What the plate selection dialog returned.
struct CPlateChoice {
    std::string plateID, runID, sheetName;
    BOOL overwriteAgreed = FALSE;
};

class CTaskViewCore {
public:
    virtual ~CTaskViewCore() = default;

    /// Starts a task row at `step`; mode 0 may show the step menu, -1 is a step picked from it, 1
    /// has the plate chosen already. FALSE when the start was refused.
    BOOL StartTask(int task, int step, int mode, BOOL sleepAfterRun);
    /// "Override..." and then a step of `task`: the password, the plate for the injection, the
    /// step's command lines to deselect, then the start with the plate chosen. FALSE when nothing
    /// started.
    BOOL OverrideStep(int task, int step);
    /// The command log shows the step's lines and keeps its abort commands; protocol -1 lists the
    /// last listed protocol and step again. FALSE (with "Error in the 'Macro.ini'") when the
    /// protocol cannot be expanded.
    virtual BOOL ListProtocolCommands(int protocol, int step);
    /// The plate selection and its checks for the injection; FALSE when abandoned.
    BOOL SelectPlate(std::string* plate, std::string* run, BOOL* overwriteAgreed);
    /// The per-well base callers of the box's plate; FALSE when the operator abandons (mode 0) or,
    /// at the end of a run (mode 1), when no well has one.
    static BOOL CheckBaseCallers(CPlateCatalogBoxTavik& box, int mode, std::vector<std::string>* names,
                                 int* emptyCount);
    /// The number of injections the plate may ask for; FALSE when the operator cancels.
    BOOL LimitInjections(CAttributes& plate);
    /// The laser check of the injection: the text that refuses it, empty when it may run.
    static std::string CheckLaserMode(const CAttributes& plate, int applicationType);
    /// The folder a run of `plate` and `run` writes to.
    static std::string RunFolder(const std::string& plate, const std::string& run);

    void SetIdle(BOOL idle);
    BOOL IsIdle() const { return m_bIdle; }
    /// Records the wanted state of Start (0) or Stop (1); changes the window outside automation.
    void EnableButton(int button, BOOL enable);
    /// TRUE: both buttons take their recorded states; FALSE: both disabled (automation).
    void EnableButtons(BOOL enable);
    void EnableStart(BOOL enable);
    BOOL GetStartState() const { return m_bStartState; }
    BOOL GetStopState() const { return m_bStopState; }
    BOOL IsRunIDChosen() const { return m_bRunIDChosen; }
    const std::string& GetNewRunID() const { return m_csNewRunID; }

protected:
    virtual CTaskList& TaskList() = 0;
    /// The step menu of a task with more than one step; TRUE when it was shown.
    virtual BOOL ShowStepMenu(int row) = 0;
    virtual BOOL UpdateAllData(BOOL save) = 0;
    virtual void SaveParameters() { }
    virtual void ReloadParameters() { }
    virtual void EnableParameterEditing(BOOL enable, BOOL sleepPageToo)
    {
        (void)enable;
        (void)sleepPageToo;
    }
    /// The plate selection dialog over the catalog box: IDOK with the choice, or IDCANCEL.
    virtual int RunSelectPlateDialog(CPlateCatalogBoxTavik& box, CPlateChoice& choice) = 0;
    /// The marker dialog of a plate-set application, given the plate's marker name and plate ID;
    /// it asks for the empty ones. IDOK with them filled.
    virtual int RunMarkerDialog(std::string& markerName, std::string& plateID)
    {
        (void)markerName;
        (void)plateID;
        return IDOK;
    }
    /// The command log takes a listing: `lines` shown (emptied first on a refill), `abortCommands`
    /// kept for an abort; a new protocol switches the log tab to "Command Log".
    virtual void ShowCommandListing(const CEventOut::CCommandArray& lines,
                                    const CEventOut::CCommandArray& abortCommands, BOOL refill,
                                    BOOL newProtocol)
    {
        (void)lines;
        (void)abortCommands;
        (void)refill;
        (void)newProtocol;
    }
    /// The run-control password prompt; TRUE when the right one was entered.
    virtual BOOL AskPassword();
    /// "Override Commands" for the protocol's lines; IDOK when the selection was confirmed.
    virtual int RunOverrideDialog(int protocol, const std::vector<std::string>& lines,
                                  const std::string& taskName, const std::string& plateText,
                                  const std::string& stepName)
    {
        (void)protocol;
        (void)lines;
        (void)taskName;
        (void)plateText;
        (void)stepName;
        return IDCANCEL;
    }
    /// Every step of every protocol selected again in the override dialog.
    virtual void SelectAllSteps();
    /// The run document lets a step start (scan controller ready); for the injection it builds
    /// the run's file set too.
    virtual BOOL CanStart(BOOL injection);
    /// Creates and starts the step's first event; FALSE when it refused.
    virtual BOOL StartProtocolEvent(int step, int commandMode);
    /// Whether the run event still exists (a step that ends at once leaves none).
    virtual BOOL RunEventExists();
    virtual BOOL IsRunEventLogged();
    virtual void SetRunEventLogged();
    virtual BOOL LogProtocolSent(int protocol) = 0;
    /// The windows after the buttons' state changed (focus, layout).
    virtual void ShowButtons(BOOL startEnabled, BOOL stopEnabled, BOOL idle)
    {
        (void)startEnabled;
        (void)stopEnabled;
        (void)idle;
    }
    /// The sample-data view, the run displays and the bricks for a newly chosen plate.
    virtual void PreparePlateDisplays() { }
    virtual BOOL IsAutomationMode() { return FALSE; }
    /// The main frame's message function.
    virtual int ShowMessage(const std::string& text, unsigned type);
    /// The started injection's plate record, run title and last-run record take plate and run.
    virtual void RecordInjectionStart(const std::string& runFolder);
    /// The files the run would overwrite in `folder`.
    virtual int CountFilesToOverwrite(const std::string& folder);
    /// The catalog box (200), null when the program has none.
    virtual CPlateCatalogBoxTavik* GetCatalogBox();

    BOOL m_bIdle = TRUE;
    BOOL m_bStartState = TRUE, m_bStopState = FALSE;
    BOOL m_bRunIDChosen = FALSE;
    std::string m_csNewRunID;
    std::string m_csPlateID, m_csRunID;
    BOOL m_bMarkerStepDone = FALSE;
};
