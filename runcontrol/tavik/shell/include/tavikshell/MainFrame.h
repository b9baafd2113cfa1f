// MainFrame.h -- the run-control program's one top-level window: the instrument it drives, the
// three pages behind the tab strip at its bottom (plate set-up, instrument control, run image),
// the settings dialogs the run document uses, and the windows' side of the run document.
#pragma once

#include <tavikcore/BrickScanState.h>
#include <tavikcore/CapillaryWindowsView.h>
#include <tavikcore/FrameCommands.h>
#include <tavikcore/FrameDialogsView.h>
#include <tavikcore/FrameMessagesView.h>
#include <tavikcore/FrameTimersView.h>
#include <tavikcore/FrameWindowView.h>
#include <tavikcore/InstrumentIdentity.h>
#include <tavikcore/MarkerDialogView.h>
#include <tavikcore/PlateEditingView.h>
#include <tavikcore/RemoteControlView.h>
#include <tavikcore/TavikCommandLine.h>
#include <tavikcore/TavikLinkHooks.h>
#include <tavikcore/TavikStatus.h>
#include <tavikcore/TavikViews.h>

#include <scanlink/ScanlinkPostQueue.h>
#include <scanlink/ScanlinkSession.h>
#include <ui/Frame.h>

#include <wx/timer.h>

#include <array>
#include <cstdint>
#include <span>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CAutomationMsgDlg;
class CAutomationSamplesDlg;
class CCurrentMonitorDlg;
class CBaseColorDlg;
class CBaseColorMoreDlg;
class CButtonViewBase;
class CCapMinCurrent;
class CElectrophrgrmDlg;
class CExtraParDlg;
class CFocusDlg;
class CPelixLinkState;
class CPktcodec;
class COverrideDlg;
class CPlateCatalogBoxTavik;
class CPlateCatalogViewTavik;
class CPlateParamView;
class CRunImageView;
class CSftTabs;
class CSleepParDlg;
class CSplitterWnd;
class CTavikDoc;
class CTavikStatusBar;
class CZQESDView;
class ZQ_CTaskView1;
class wxMenu;
class wxMenuBar;
class wxPanel;
class wxHtmlHelpController;
namespace ui {
class CHelpBook;
}

/// The frame is the run document's views: it takes on each of the main frame's duties itself and
/// hands the document its pages as they come and go.
class CMainFrame : public CFrameWnd,
                   public CTavikLinkHooks,
                   public CTavikViews,
                   public CTavikStatusHost,
                   public CRemoteControlView,
                   public CFrameMessagesView,
                   public CFrameTimersView,
                   public CCapillaryWindowsView,
                   public CMarkerDialogView,
                   public CFrameDialogsView,
                   public CPlateEditingView,
                   public CFrameWindowView {
public:
    enum { kTabPlateSetup = 0, kTabInstrumentControl = 1, kTabRunImage = 2, kTabCount = 3 };
    static constexpr int kTabStripId = 17665;
    /// The height kept for the tab strip below the pages.
    static constexpr int kReservedHeight = 27;
    /// Messages other parts of the program send the frame.
    static constexpr UINT kAutomationText = 0x433; ///< wParam the box's flags, lParam the text
    static constexpr UINT kPlateRemoved = 0x434; ///< wParam the plate ID, lParam the run ID
    static constexpr UINT kLeaveEditMode = 0x435; ///< plate editing ended
    static constexpr UINT kPlateFileError = 0x436; ///< wParam the text
    static constexpr UINT kInvalidDefault = 0x83D; ///< wParam the text naming the default
    static constexpr UINT kValueRange = 0x83E; ///< wParam the kind, lParam the two values
    static constexpr UINT kInjectionExpired = 0x840;
    static constexpr UINT kRaiseFrame = 0x841;
    /// Menu commands (the toolkit sees them through ui::wxIdOf).
    enum {
        kCmdExit = 57665,
        kCmdRefreshScreen = 32811,
        kCmdRunImageAttributes = 32810,
        kCmdElectropherogramAttributes = 32820,
        kCmdAutomaticBaseCalling = 32837,
        kCmdAbout = 57664,
        kCmdRemoteControl = 32802, // automation mode only
    };

    explicit CMainFrame(CTavikDoc* document);
    ~CMainFrame() override;

    /// Identifies the instrument, makes the dialogs, starts the run document and builds the tab
    /// strip; 0, or -1 after a message (the program then ends).
    int OnCreate();
    /// Once the frame is the program's window: the run image and instrument-control pages; under
    /// remote control the task list as after the injection task, and the remote-control server.
    /// FALSE when the server cannot serve (its text shown): the program then ends.
    BOOL CompleteStartup();

    // The tab strip and its pages.
    void CreateTabControl(BOOL firstTime);
    void CreateTabPage(int tab);
    void ShowTabPage();
    void LayoutTabPages();
    int GetCurrentTab() const;
    /// Selects `tab` when that move is allowed (or `force`); the tab selected, 0 when refused.
    int SelectTab(int tab, BOOL force);
    CSftTabs* GetTabStrip() const { return m_pTabCtrl; }
    // The plate set-up page: the catalog list beside the plate parameter view, the record buttons
    // below them.
    CPlateCatalogViewTavik* GetCatalogView() const { return m_pCatalogView; }
    CPlateParamView* GetParamView() const { return m_pParamView; }
    CButtonViewBase* GetButtonBar() const { return m_pButtonBar; }
    CSplitterWnd* GetPlateSplitter() const { return m_pPlateSplitter; }
    /// The run image page: the run image view above the sample-data view; null before the page.
    CSplitterWnd* GetRunSplitter() const { return m_pRunSplitter; }
    /// The catalog box of the plate set-up page; null before the page exists.
    CPlateCatalogBoxTavik* GetCatalogBox() const;
    /// A remote client's plate: the catalog's plate of that name is rerun, or a new plate is made
    /// with the sample names; TRUE when a plate of that name waits to be run afterwards.
    BOOL DefineRemotePlate(const std::string& text);
    ZQ_CTaskView1* GetTaskView() const { return m_pTaskView; }
    CRunImageView* GetRunImageView() const { return m_pRunImageView; }
    CZQESDView* GetSampleView() const { return m_pSampleView; }
    CTavikStatusBar* GetTavikStatusBar() const { return m_pStatusBar; }
    COverrideDlg* GetOverrideDlg() const { return m_pOverrideDlg.get(); }
    const tavik::InstrumentIdentity& GetInstrument() const { return m_instrument; }
    CExtraParDlg* GetExtraParDlg() const { return m_pExtraParDlg.get(); }
    CSleepParDlg* GetSleepParDlg() const { return m_pSleepParDlg.get(); }
    const tavik::FrameStartSettings& GetStartSettings() const { return m_startSettings; }
    /// The task view's parameter page and the tooltips switch go to Preferences.ini.
    void SaveStartSettings();
    /// The base colour settings reach the capillary bricks.
    void ApplyBaseColors();
    /// The program's name, then " - " and the document's title when it has one.
    std::string GetFrameTitle() const;

    // The windows' side of the run document.
    /// Step times offset of the focus dialog (its last Set), for the protocol lines that ask for it.
    int GetFocusPosition() override;
    const CAttributes* GetCurrentPlate() override;
    BOOL CheckBaseCallers(std::vector<std::string>& callers) override;
    std::string GetSampleName(int well) override;
    /// A box; under remote control nothing for information (-1), else a notice to the
    /// controlling program (1).
    int ShowMessage(const std::string& text, unsigned flags, int severity) override;
    void KillSplashTimer() override;
    void ResetSplashTimer() override;
    void StartMainTimer(int timer, int milliseconds) override { StartTimer(UINT(timer), milliseconds); }
    void PostInjectionTimeExpired(const std::string& text, unsigned type) override;
    /// The parameter pages' value range reaches status pane 305 as the plate set-up's does (0x83E).
    void ShowValueRangeInt(int min, int max) override;
    void ShowValueRangeFloat(float min, float max) override;
    void ClearValueRange() override;
    void SelectTab(int tab) override { SelectTab(tab, FALSE); }
    BOOL IsMainWindowActive() override { return IsActive(); }
    BOOL IsRemoteControl() override;
    bool HasRunImageView() override { return m_pRunImageView != nullptr; }
    void SetCurrentPlateRunTime(int minutes) override;
    /// What the bricks take at a run's first packet: the noise rows of the run image attributes
    /// and the spectral matrix of the current plate's laser mode.
    CBrickScanState::RunStart GetBrickRunStart();
    std::string GetPlateUnderEdit() override;
    BOOL ImportPlateSheet(const std::string& name) override;

    // The task view's side of a step: the engine reaches the task list, the buttons and the
    // parameter pages through these (shell/MainFrameTaskHooks.cpp).
    int RunScriptDialog(int keyword, const std::string& text, int pass) override;
    int RunArraysDialog(int& count) override;
    int RunFocusDialog(BOOL protocolMode) override;
    /// "Enter Password:" over the frame; it refuses a wrong password itself.
    int RunPasswordDialog(std::string& password) override;
    int RunMarkerDialog(CMarkerDialogRequest& request, void** dialogOut) override;
    CMarkerDialogChoices GetMarkerDialogChoices() override;
    BOOL AreToolTipsEnabled() override { return m_startSettings.toolTips ? TRUE : FALSE; }
    /// Queues 0x842 for the frame, which lets the run's event go on (any thread).
    void PostScriptEnded() override;
    void ShowAsyncMessage(const std::string& text) override;
    // The plate set-up page's side of the run document.
    void DropSampleForm() override;
    void RefreshInstrumentParameterPage() override;

    // The command override dialog, owned here and made again when the protocols change; the
    // engine asks it what is selected.
    void RecreateOverrideDialog(int protocols) override;

    // Remote control. The server's thread calls the host's methods: they read snapshots taken
    // under locks, or post to this window, never touch windows themselves.
    /// The remote-control server, in automation mode once start-up completed; null otherwise.
    CTavikStatus* GetRemoteStatus() const { return m_pStatus.get(); }
    std::vector<std::string> GetTaskNames() override;
    BOOL IsTaskRunning() override;
    BOOL IsWaitEndingTask(const std::string& task) override;
    void StopWaitTimer() override;
    BOOL IsTimeExpired() override;
    BOOL PlateNameSyntax(const std::string& plate) override;
    int GetMaxSampleNameLength(const std::string& plate) override;
    void PostToMainWindow(UINT message, WPARAM wParam) override;
    void ReleaseRemoteWait() override;
    void RemoteCommandSucceeded() override;
    void BeginRemoteUserWait() override;
    BOOL IsRemoteWaiting() override;
    void RemoteWaitFailed() override;
    void RemoteWaitDone() override;

    // The menu bar.
    void CreateMainMenu();
    /// The popup titled "&Tools" gets the profile's tools in place of those it had; a grayed
    /// "Tools List" when there are none. A menu bar without that popup stays as it is.
    static void RebuildToolsMenu(wxMenuBar* bar);
    void OnAppAbout();
    /// "Run Image Attributes": on OK the sample-data view's timer, the bricks and, when the
    /// traces' switches changed, the shown electropherogram follow.
    void OnRunImageAttributes();
    CBaseColorMoreDlg* GetBaseColorMoreDlg() const { return m_pBaseColorMoreDlg.get(); }
    /// "Electropherogram Attributes": on OK the shown electropherogram is loaded again in the range.
    void OnElectropherogramAttributes();
    CElectrophrgrmDlg* GetElectrophrgrmDlg() const { return m_pElectrophrgrmDlg.get(); }
    /// "Automatic Base Calling": the program's options and the plate set-up's default base caller
    /// take the dialog's on OK.
    void OnAutomaticBaseCalling();
    /// The Automation item: remote control off or on again. Off gives the operator the task
    /// view's buttons and the plate catalog's back and closes the waiting notice.
    void OnRemoteControlToggle();
    /// "Automation  ON" or "Automation  OFF" for the current state.
    static std::string RemoteControlItemText();

    // The menu's remaining commands (MainFrameCommands.cpp).
    /// What the items' enabled and check rules read, taken from the windows now.
    tavik::FrameCommandState GetCommandState();
    /// The folder chooser: `folder` gets the choice on OK (only folders on fixed disks).
    BOOL BrowseForFolder(const std::string& title, const std::string& initial, std::string* folder);
    void OnRawDataStorage();
    void OnAnalyzedDataStorage();
    /// A raw data folder chosen: the current application's, the plate catalog's, Preferences.ini's.
    void ApplyRawDataFolder(const std::string& chosen);
    /// An analysed data folder chosen: the base-calling key's, or "Access denied..." and no change.
    void ApplyAnalyzedDataFolder(const std::string& chosen);
    void OnTemplateCommand(int command);
    /// What the template commands do with the file chosen.
    void SelectPlateTemplate(const std::string& path);
    void SetDefaultPlateTemplate(const std::string& path);
    void ClearDefaultPlateTemplate();
    void OnEditMode();
    void OnSortPlates(int command);
    /// The run image view exists, it is shown and its bricks may be selected.
    BOOL CanStepCapillaries();
    void OnTooltips();
    void OnCurrentMonitor();
    CCurrentMonitorDlg* GetCurrentMonitor() const { return m_pCurrentMonitor.get(); }
    /// The monitor made again (its window too when the old one had one, shown as it was).
    void RecreateCurrentMonitor();
    /// The current monitor and the plate set-up's sample form for the new capillary count.
    void RecreateCapillaryWindows() override;
    void SetCurrentMonitor(const std::byte* data, int serial) override;
    void EmptyCurrentMonitor() override;
    /// The help book "tavik.htb" of the instrument-control folder at its contents.
    void OnHelpTopics();
    /// The help book's finder (its index to search in).
    void OnHelpFinder();
    /// Context help: the next click on a window opens the help page about it.
    void OnContextHelp();
    /// The page the context help opens for a window: the task view's, the plate set-up's, or the
    /// book's first page.
    std::string HelpTopicFor(wxWindow* window);
    wxHtmlHelpController* GetHelpController() const;
    /// Makes application `index` the current one (nothing when it is already).
    void OnApplication(int index);
    void OnAutomationSamples();
    CAutomationSamplesDlg* GetAutomationSamplesDlg() const { return m_pAutomationSamplesDlg.get(); }

    // The scan controller link: the frame is the window its session posts to.
    /// Registers the frame with the link (once, when it is first shown); the scan controller's
    /// announcement then starts the status inquiries.
    void ActivateLink();
    /// A post of the link's session, on the main thread: 0x464 to 0x467.
    void OnScanlinkPost(const ScanlinkPost& post);
    /// The window the session posts to (any thread): the posts wait for one turn of the frame.
    ScanlinkWindow& GetScanWindow() { return m_scanWindow; }
    CPelixLinkState* GetLink() const { return m_pLink.get(); }
    void StartInquiryTimer(int ms) override;

    // Messages under remote control.
    /// Abort, Retry and Ignore become a user intervention (its answer comes later) with the
    /// waiting notice; else severity -1 a warning, 1 a fatal error, any other nothing. Returns 1.
    static int ShowRemoteMessage(const std::string& text, unsigned flags, int severity);
    /// Shows the waiting notice (one at a time, keeping its first text) or closes it.
    static void ShowAutomationMessage(BOOL show, const char* text);
    static CAutomationMsgDlg* GetAutomationMessage();

    // The timers: 1 counts the injection time down, 2 flashes the window; the operator's return
    // to the window (activation) lets what waited go on.
    void StartTimer(UINT id, int milliseconds);
    void StopTimer(UINT id);
    void OnTimer(UINT id);
    void OnActivate(BOOL active);
    /// The plate set-up removed plate and run (0x434): the last run's title, bricks, sample-data
    /// view, task list marks and record are cleared; any other plate changes nothing.
    void OnPlateRemoved(const std::string& plate, const std::string& run);
    UINT GetTimerId() const { return m_nTimerId; }
    /// Edit mode switched on by the Edit Mode command ends with the plate edit (0x435).
    void SetEditModeByCommand(BOOL byCommand) { m_bEditModeByCommand = byCommand; }
    BOOL IsEditModeByCommand() const { return m_bEditModeByCommand; }
    /// Plate editing ended (0x435): edit mode the Edit Mode command started ends with it.
    void OnLeaveEditMode();
    /// A default that is not valid (0x83D): the text and the question whether to select a valid
    /// one; either answer only closes the box.
    void OnInvalidDefault(const std::string& text);
    /// After a scan packet: when the run's capillary check is armed and the instrument did not
    /// find the capillaries, the check ends with an activity row and a box that does not wait.
    void CheckCapillaries(const CPktcodec& packet);
    /// The run image split as last sized: the upper pane's share of the page's height.
    double GetRunImageSplit() const { return m_fRunImageSplit; }
    /// "No running samples." shows (1 a cleared run, 2 the end of a run): the run's title goes
    /// when nothing more is added to the run.
    void OnNoRunningSamples(int mode);
    /// The status bar's height while it shows, else 0.
    int GetStatusBarHeight() const;

private:
    /// Queues the session's posts for the frame's thread, with one call of the frame's queued at
    /// a time however many posts wait.
    class CScanWindow : public ScanlinkWindow {
    public:
        explicit CScanWindow(CMainFrame& frame) : m_frame(frame) { }
        void Post(ScanlinkPost post) override;
        /// The frame's turn: handles the posts queued when it began.
        void Turn();

    private:
        CMainFrame& m_frame;
        ScanlinkPostQueue m_posts;
    };

    /// The toolkit's events of the frame's timers.
    enum { kMainTimerEvent = 1, kInquiryTimerEvent = 3 };

    BOOL IdentifyInstrument();
    void createLink();
    void stopLink();
    void bindFrameMessages();
    void bindEditModeMessages();
    void connectSampleView(CZQESDView* sample);
    /// Every page window, absent ones null.
    std::array<wxWindow*, 4> pages() const;
    /// The run document reaches each page that exists now, and the stand-ins of the others.
    void connectPages();
    void createStatusBar();
    void onSize();
    void onClose(wxCloseEvent& event);
    void bindFrameCommands();
    void appendApplicationsMenu(wxMenu* configure);
    BOOL startRemoteControl();
    void bindRemoteMessages();
    void onRemotePlateCommand();
    void onRemoteRunCommand();
    BOOL createPlatePage();
    void initialUpdatePlatePage();
    void completePlatePage();
    void layoutPlatePage();
    void bindPlateMessages();
    /// After the strip changed its selection: the plate page may keep the operator (an open edit).
    void onTabSwitched();
    /// The open plate edit is saved or dropped as the operator answers; FALSE keeps it open.
    BOOL IsOkToLeavePlates(BOOL askCommit);

    CTavikDoc* m_pDoc;
    tavik::InstrumentIdentity m_instrument;
    tavik::FrameStartSettings m_startSettings;
    std::string m_preferences;

    // Child windows: the toolkit destroys them with the frame.
    CSftTabs* m_pTabCtrl = nullptr;
    wxPanel* m_pPlatePage = nullptr; // holds the plate splitter and the button bar
    CSplitterWnd* m_pPlateSplitter = nullptr;
    CPlateCatalogViewTavik* m_pCatalogView = nullptr;
    CPlateParamView* m_pParamView = nullptr;
    CButtonViewBase* m_pButtonBar = nullptr;
    int m_nButtonBarHeight = -1; // what the bar asks for, taken before any layout moves its buttons
    ZQ_CTaskView1* m_pTaskView = nullptr;
    CRunImageView* m_pRunImageView = nullptr;
    CZQESDView* m_pSampleView = nullptr; // below the run image view
    CTavikStatusBar* m_pStatusBar = nullptr;
    CSplitterWnd* m_pRunSplitter = nullptr; // holds the run image view and the sample-data view
    BOOL m_bLayingOutRunPage = FALSE; // the frame itself sizes the run image page's panes
    BOOL m_bTabCreated[kTabCount] = {TRUE, FALSE, FALSE};
    int m_nLeftPlateTab = 0;
    BOOL m_bReselecting = FALSE;

    std::unique_ptr<CExtraParDlg> m_pExtraParDlg;
    std::unique_ptr<CSleepParDlg> m_pSleepParDlg;
    std::unique_ptr<CFocusDlg> m_pFocusDlg;
    std::unique_ptr<CCapMinCurrent> m_pCapMinCurrent;
    std::unique_ptr<CBaseColorDlg> m_pBaseColorDlg;
    std::unique_ptr<CBaseColorMoreDlg> m_pBaseColorMoreDlg;
    std::unique_ptr<CElectrophrgrmDlg> m_pElectrophrgrmDlg;
    std::unique_ptr<COverrideDlg> m_pOverrideDlg;
    std::unique_ptr<CCurrentMonitorDlg> m_pCurrentMonitor;
    std::unique_ptr<CAutomationSamplesDlg> m_pAutomationSamplesDlg;
    std::unique_ptr<ui::CHelpBook> m_pHelp;
    /// Opens the help book once; FALSE after telling the operator it cannot be read.
    BOOL openHelpBook();
    int m_nEditFlagAtFirstUpdate = -1; // the plate set-up's edit flag at the Edit Mode item's first update

    BOOL m_bDestroying = FALSE; // the destructor takes the pages down
    BOOL m_bEditModeByCommand = FALSE;
    double m_fRunImageSplit = 0.5;
    BOOL m_bActive = FALSE;
    std::int64_t m_timerStart = 0; // clock seconds when the running timer started, 0 when none
    UINT m_nTimerId = 0;
    wxTimer m_timer;
    std::deque<std::pair<std::string, unsigned>> m_expiredTexts; // the injection time-out boxes to show

    std::unique_ptr<CPelixLinkState> m_pLink;
    CScanWindow m_scanWindow{*this};
    BOOL m_bLinkRegistered = FALSE;
    wxTimer m_inquiryTimer;
    // Last: it goes first, stopping the server's and the wait's threads before the windows go.
    std::unique_ptr<CTavikStatus> m_pStatus;
};
