// shellwx/CMainFrame.h -- the one top-level window of the image program: document frames as tabs,
// six dockable toolbars, a three-pane status bar, the Inspector and Image Properties windows, and
// the settings kept in the profile.
#pragma once

#include <graphs/GraphHost.h>
#include <settings/BlotaraProfile.h>
#include <settings/CPreferences.h>
#include <shell/InspectorPaneTable.h>
#include <chromewx/CoolMenus.h>
#include <shellwx/ImageFrameHost.h>
#include <shellwx/ToolbarRows.h>
#include <ui/MDIFrame.h>
#include <ui/Types.h>

#include <wx/aui/framemanager.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CAutoTracerDlg;
class CBlotaraImageDoc;
class CBlotaraImageView;
class wxTimer;
namespace os {
class NamedEvent;
}
namespace ui {
class CHelpBook;
}
class CChannelComboBox;
class CChannelToolBar;
class CImagePropertiesWnd;
class CInspectorWnd;
class InspectorFrame;
class CToolbarConfigDlg;
class CZQToolBar;
class MDrawObjectMgr;
class ShellHost;
class VolumeReportSetupHost;
namespace blotara {
class ProgramWiring;
}
namespace reports {
class AreaReportSetupHost;
class ExcelReportTemplate;
struct VolumeReportSource;
} // namespace reports
class wxMenu;
class wxMenuBar;
class wxStatusBar;
class wxTopLevelWindow;

/// A window's placement as text: flags, show command, minimised and maximised positions, normal
/// rectangle.
struct WindowPlacement {
    UINT length = 0;
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition{};
    POINT ptMaxPosition{};
    RECT rcNormalPosition{};
};

class CMainFrame : public CMDIFrameWnd, public blotara::GraphFrameHost, public ImageFrameHost {
    DECLARE_DYNAMIC(CMainFrame)
public:
    // The command ids (ID_FILE_OPEN and its kin) come with ImageFrameHost.
    static constexpr const char* kProfile = blotara::kProfileFile;

    /// The frame object; its window and bars come with OnCreate. `host` (the application) must
    /// outlive the frame; null leaves the application's part out.
    explicit CMainFrame(ShellHost* host = nullptr);
    ~CMainFrame() override;

    /// Builds the frame: placement, settings, Inspector and Image Properties windows, bars and
    /// status bar, the saved bar layout. 0, or -1 when a step failed (the caller destroys the
    /// frame and ends the start-up).
    int OnCreate();
    /// The frame keeps the program's hooks, made by whoever made the frame once it was created,
    /// and removes them first when it goes.
    void AdoptWiring(std::unique_ptr<blotara::ProgramWiring> wiring);
    /// Keeps the bar layout, the settings and the placement, closes the floating windows, then
    /// the frame itself.
    bool Destroy() override;

    // The menu and popup menu the frame's commands come from.
    static std::unique_ptr<wxMenuBar> CreateMainMenu();
    static std::unique_ptr<wxMenu> CreateToolbarPopup();
    /// The frame's keys (Ctrl+O and its kin).
    void InstallAccelerators();
    /// The frame's keys as the menus write them after the item texts.
    static std::vector<ACCEL> Accelerators();
    /// Sets `bar` as the frame's menu bar with the toolbar images on its items.
    void SetMainMenu(std::unique_ptr<wxMenuBar> bar);

    void ActivateDocumentFrame(CDocument* doc);
    void SetActiveImageView(CView* view) override;
    /// The image view's activation: it becomes the active image view, and the Auto Tracer
    /// dialog, when there is one, is bound to its manager's coordinator and shows its values.
    void ImageViewActivated(CView* view) override;
    /// Auto Tracer Setup: makes the one Auto Tracer dialog (with `parent`, this frame when null)
    /// when there is none, shows it, brings an existing one to the front and binds it.
    void ShowAutoTracer(wxWindow* parent = nullptr) override;
    /// Binds the Auto Tracer dialog to the coordinator of the active image view's manager when
    /// that is the program's manager; otherwise the dialog keeps its binding.
    void UpdateAutoTracerDialog();
    /// The main frame's Auto Tracer dialog; null before the first use.
    CAutoTracerDlg* AutoTracerDialog() const;
    void SetActiveGraphView(CView* view) override;
    /// The file opened last goes first in File > Recent File (four at most, kept in the profile).
    void AddRecentFile(const std::string& path);
    const std::vector<std::string>& RecentFiles() const { return m_recentFiles; }
    /// The help book at `page` (a page file name of the book), its contents when `page` is empty;
    /// a message names the book when it cannot be read.
    void ShowHelp(const std::string& page) override;
    /// Help > Home Page: the desktop opens the maker's page; when it cannot, the browser the
    /// registry names for web pages is started with it; with neither, nothing happens.
    void OnHomePage();
    /// How the desktop opens an address (true when it did) and how a program is started from its
    /// words (true when it was); tests put stand-ins here. Each returns the one it replaced.
    using OpenAddress = std::function<bool(const std::string&)>;
    using StartProgram = std::function<bool(const std::vector<std::string>&)>;
    static OpenAddress SetAddressOpener(OpenAddress opener);
    static StartProgram SetProgramStarter(StartProgram starter);
    /// The toolkit's Window menu with the frame's own Tile and Close All commands.
    static std::unique_ptr<wxMenu> CreateWindowMenu();
    /// The book of Index and Using Help, beside the program unless a test names another.
    void SetHelpBookPath(std::filesystem::path book) { m_helpBookPath = std::move(book); }
    /// The open help book; null before the first help was shown.
    ui::CHelpBook* HelpBook() const { return m_help.get(); }
    /// The records the Volume Report Setup dialog works on and the spreadsheet report documents.
    void CreateVolumeReportRecords();
    /// The image view that shows `manager`'s objects: the active image frame's view when it does,
    /// else the first image frame's that does; null when none.
    CBlotaraImageView* ImageViewOf(const MDrawObjectMgr& manager) const;
    /// The image window the printed volume report of `manager` describes: the view that shows it
    /// (the active image frame's view when `manager` is null), that frame's preferences, and the
    /// view's File > Print for the image page. Empty when no image view shows it.
    reports::VolumeReportSource VolumeReportSourceOf(const MDrawObjectMgr* manager) const;
    /// The program's spreadsheet report documents (made with the frame).
    reports::ExcelReportTemplate* ReportDocuments() const { return m_pReportDocuments.get(); }
    /// "&Volume Report Setup...": 1 for the preferences, 0 for the active image window. The
    /// dialog's answer.
    int RunVolumeReportSetup(int usePreferences) override;
    /// The records the Area Report Setup dialog works on (the main window's, the active graph
    /// window's, the open image and graph windows').
    void CreateAreaReportRecords();
    /// "&Area Report Setup...": mode 1 for the program's defaults (from the preferences or an
    /// image window), 0 for the active graph window, parented by `parent` (this frame when null).
    /// Nothing while the application closes. The dialog's answer.
    int RunAreaReportSetup(int mode, wxWindow* parent = nullptr);
    /// Registers `rows` with `window` in their order; a row whose pane or document class the
    /// program does not link yet keeps its place with an inert slot. The number of rows added.
    static int AddPanes(InspectorFrame& window, std::span<const blotara::PaneRow> rows);
    /// Whether `cls` is the inert slot of a pane class the program does not link yet.
    static bool IsPaneSlot(const CRuntimeClass* cls);
    /// The active image's information panes: a visible Image Properties window shows its pane
    /// kind (File Info when none was chosen) for `doc`, and a visible Inspector showing one of the
    /// image panes shows that kind for `doc`.
    void ShowImagePanes(CBlotaraImageDoc* doc);
    /// Image Properties: shows the window with the File Info pane of the active image.
    void ShowImageProperties();
    /// Both windows hide and destroy the panes of `doc` and of its object managers.
    void ReleaseDocumentPanes(CBlotaraImageDoc& doc);
    /// View > Toolbars...; also called by the image and graph frames.
    void ConfigureToolbars() override;
    /// Shows the configuration dialog after it is filled; the dialog's answer. Tests replace it.
    virtual int RunToolbarConfig(CToolbarConfigDlg& dialog);
    /// Keeps the bar layout (the dock manager's perspective) under "General".
    void SaveBarState() override;
    BOOL LoadBarState();

    static BOOL ReadWindowPlacement(WindowPlacement& placement, const char* key);
    static void WriteWindowPlacement(const WindowPlacement& placement, const char* key);
    static WindowPlacement GetWindowPlacement(const wxTopLevelWindow* window);
    static void SetWindowPlacement(wxTopLevelWindow* window, const WindowPlacement& placement);

    /// The toolbar that `toggleCommand` (ID_TOGGLE_MAIN_BAR and its kin) shows and hides; null
    /// for another command or before the bars are made.
    CZQToolBar* Bar(int toggleCommand) const;
    bool IsBarVisible(const wxWindow* bar);
    void ShowBar(wxWindow* bar, bool show);
    wxAuiManager& DockManager() { return m_aui; }

    CPreferences* GetPreferences() const override { return m_pPreferences.get(); }

    // What the graph windows ask of the main window.
    CMDIFrameWnd& GraphHostWindow() override { return *this; }
    CView* ActiveGraphView() const override { return m_pActiveGraphView; }
    CView* ClosingGraphView() const override { return m_pClosingGraphView; }
    void SetClosingGraphView(CView* view) override { m_pClosingGraphView = view; }
    CInspectorWnd* FrameInspector() const override { return m_pInspector; }
    void HideImageProperties() override;
    std::array<std::optional<blotara::BarBox>, 6> ToolbarBoxes() override;
    void AreaReportSetupOver(CView& view) override;

    // What the image frames and views ask of the main window.
    CMDIFrameWnd& HostWindow() override { return *this; }
    CImagePropertiesWnd* ImageProperties() const override { return m_pImageProperties; }
    CChannelComboBox* ChannelBox() const override;
    std::array<wxWindow*, 6> Toolbars() const override;
    double StartupMagnification() const override { return m_dStartupMagnification; }
    bool FullSizeAtStartup() const override { return m_bFullSizeAtStartup == 1; }
    CView* ActiveImageView() const override { return m_pActiveImageView; }
    void SetImpulseFilterWeight(double weight) override { m_dImpulseFilterWeight = weight; }
    double ImpulseFilterWeight() const override { return m_dImpulseFilterWeight; }
    /// The frame class of the graph windows (histogram frames derive from it); the code that
    /// registers the graph windows sets it, null until then.
    static const CRuntimeClass*& GraphFrameClass();

    // Notifications from other programs: named events set by the sender, polled every 100 ms on
    // this thread, and the shared memory holding the scanned file's path.
    static constexpr const char* kScanNotify = "SCAN_ScanNotify";
    // The separation program sets the event by this name, spelling included.
    static constexpr const char* kSeparationDone = "FluorochromeSeperation";
    static constexpr const char* kSyncFluors = "SyncFluors";
    static constexpr const char* kLastScanFile = "SCAN_LastScanFile";
    static constexpr int kPollMilliseconds = 100;
    /// The message numbers of the three names, registered before the application starts.
    static UINT ScanNotifyMessage();
    static UINT SeparationDoneMessage();
    static UINT SyncFluorsMessage();
    /// A scan finished: the window comes up and opens the file the mapping names (the path ends
    /// at its first zero byte or the mapping's end). Always 0.
    LRESULT OnScanNotify(WPARAM, LPARAM);
    /// The separation program finished: offers to undo the active data set's separation, brings
    /// the data-set file and its copy into step and deletes temporary channel files. 1 when the
    /// steps ran to the end, 0 when nothing applied or a step failed by an exception.
    LRESULT OnSeparationDone(WPARAM, LPARAM);
    LRESULT OnSyncFluors(WPARAM, LPARAM) { return 0; }
    /// Creates the two named events (auto reset) and starts polling them.
    void StartNotifications();
    /// One poll: the handler of each event found set runs.
    void PollNotifications();
    /// The image document of the active child frame; null for none or another kind.
    CBlotaraImageDoc* ActiveImageDocument() const;

    /// Exit was chosen: the application is closing (cleared when a close was cancelled).
    bool Exiting() const { return m_bExit != 0; }
    void SetExiting(bool exiting) { m_bExit = exiting ? 1 : 0; }
    void SetStartupMagnification(double factor) { m_dStartupMagnification = factor; }
    void SetFullSizeAtStartup(bool fullSize) { m_bFullSizeAtStartup = fullSize ? 1 : 0; }
    /// Images and accelerator texts of the frame's menus.
    CCoolMenuWx& MenuManager() { return m_menuManager; }
    /// The records the Volume and Area Report Setup dialogs read and write through this frame.
    VolumeReportSetupHost* VolumeSetupHost() const { return m_pVolumeSetupHost.get(); }
    reports::AreaReportSetupHost* AreaSetupHost() const { return m_pAreaSetupHost.get(); }
    /// The manager whose volume report is being printed; null between reports.
    const MDrawObjectMgr* ReportedManager() const { return m_pReportedManager; }
    void SetReportedManager(const MDrawObjectMgr* manager) { m_pReportedManager = manager; }
    /// The last save-a-copy choice: 3 the image or its region copied to a file, 5 the file named
    /// only; 0 before the first.
    int ImageSaveChoice() const { return m_nImageSaveChoice; }
    void SetImageSaveChoice(int choice) { m_nImageSaveChoice = choice; }

protected:
    /// The document frame of the active tab is an image frame / a graph frame. The program's
    /// frames answer; with none of them known here both are false.
    virtual bool IsImageFrame(CMDIChildWnd* frame) const;
    virtual bool IsGraphFrame(CMDIChildWnd* frame) const;
    /// The channel count and current channel (-1: none) of the frame's own active view; 0 without one.
    virtual int ActiveViewChannels(int* current) const;
    /// The active object manager of the active image view; the program's image view answers,
    /// here there is none.
    virtual MDrawObjectMgr* ActiveObjectManager() const;

private:
    BOOL createBars();
    void dockBars();
    /// Keeps the bars docked at the top and bottom within the frame's width.
    void fitToolbarRows();
    void loadSettings();
    void saveSettings();
    void bindCommands();
    void onToggleBar(wxCommandEvent& event);
    void onUpdateToggleBar(wxUpdateUIEvent& event);
    void onTile(wxCommandEvent& event);
    void onCloseAll(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);
    void onActivateApp(wxActivateEvent& event);
    void onUpdateFileOpen(wxUpdateUIEvent& event);
    void onUpdateChannelBox(wxUpdateUIEvent& event);
    void onRightDown(wxMouseEvent& event);
    void bindPreferenceCommands();
    void bindHelpCommands();
    void bindRecentFiles();
    void showRecentFiles();
    void editFont(void (CPreferences::*load)(CLogFont&), void (CPreferences::*save)(const CLogFont&),
                  bool objects);
    void watchRightClicks(wxWindow* window);

    /// Loaded from the profile with the frame object; every document, view and pane reads it.
    std::unique_ptr<CPreferences> m_pPreferences;
    CInspectorWnd* m_pInspector = nullptr;
    CImagePropertiesWnd* m_pImageProperties = nullptr;
    BOOL m_bColorButtons = 1;
    BOOL m_bToolTips = 1;
    double m_dStartupMagnification = 1.0;
    int m_nImageMagnification = 0;
    /// What the Volume Report Setup dialog reads and writes through this frame.
    std::unique_ptr<VolumeReportSetupHost> m_pVolumeSetupHost;
    /// What the Area Report Setup dialog reads and writes through this frame.
    std::unique_ptr<reports::AreaReportSetupHost> m_pAreaSetupHost;
    // The spreadsheet report documents the volume report's Display opens.
    std::unique_ptr<reports::ExcelReportTemplate> m_pReportDocuments;
    /// The manager whose volume report is being printed.
    const MDrawObjectMgr* m_pReportedManager = nullptr;
    /// The last save-a-copy choice: 3 the image or its region copied to a file, 5 the file named
    /// only; 0 before the first.
    int m_nImageSaveChoice = 0;
    /// Images and accelerator texts of the frame's menus.
    CCoolMenuWx m_menuManager;
    CView* m_pInspectedView = nullptr;
    CView* m_pActiveImageView = nullptr;
    CView* m_pLastGraphView = nullptr;
    CView* m_pActiveGraphView = nullptr;
    /// The graph view whose frame is closing: its activation during the close is ignored.
    CView* m_pClosingGraphView = nullptr;
    BOOL m_bFullSizeAtStartup = 1;
    std::int32_t m_bExit = 0;
    double m_dImpulseFilterWeight = 0.55;
    // The bars reach others through Bar() and the frame's status bar.
    CChannelToolBar* m_wndChannelBar = nullptr;
    CZQToolBar* m_wndMainBar = nullptr;
    CZQToolBar* m_wndImageBar = nullptr;
    CZQToolBar* m_wndObjectBar = nullptr;
    CZQToolBar* m_wndGraphBar = nullptr;
    CZQToolBar* m_wndQuantBar = nullptr;
    wxStatusBar* m_wndStatusBar = nullptr;
    ShellHost* m_host;
    std::filesystem::path m_helpBookPath;
    std::vector<std::string> m_recentFiles;
    // The main menu's File popup, which lists them.
    wxMenu* m_fileMenu = nullptr;
    std::unique_ptr<ui::CHelpBook> m_help;
    wxAuiManager m_aui;
    blotara::WrappedToolbars m_wrappedBars;
    std::unique_ptr<os::NamedEvent> m_scanEvent;
    std::unique_ptr<os::NamedEvent> m_separationEvent;
    std::unique_ptr<wxTimer> m_notificationTimer;
    std::unique_ptr<blotara::ProgramWiring> m_wiring;
    bool m_saved = false;
};
