// CMainFrame.cpp -- creation, settings, placement and the window commands of the main frame.
#include <shellwx/CMainFrame.h>

#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CChannelComboBox.h>
#include <shellwx/InspImageHistory.h>
#include <shellwx/InspImageInfoPanes.h>
#include <shellwx/ProgramWiring.h>
#include <shellwx/CToolbarConfigDlg.h>
#include <shellwx/CZQToolBar.h>
#include <shellwx/ShellHost.h>
#include <shellwx/TemplateChoosers.h>

#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <os/NamedObjects.h>
#include <os/Numbers.h>
#include <reportswx/ExcelReportTemplate.h>
#include <quantwx/CAutoTracerDlg.h>
#include <settings/VolumeReportSetup.h>
#include <reports/AreaReportSetup.h>
#include <quantwx/CBackgroundCorrectionDlg.h>
#include <inspector/InspectorPaneInfo.h>
#include <drawobj/MDrawObjectMgr.h>
#include <shell/CBlotaraImageDoc.h>
#include <chrome/MenuPictures.h>
#include <chrome/MainFrameActions.h>
#include <quantwx/CObjectAttributesDlg.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>
#include <ui/Document.h>
#include <ui/FontDialog.h>
#include <ui/HelpBook.h>
#include <ui/Message.h>
#include <ui/StatusBar.h>
#include <ui/WaitCursor.h>

#include <wx/aui/auibook.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

// Runs the main window from creation to shutdown. OnCreate loads the settings first, because they
// choose the toolbar pictures and tips, then builds the inspector windows, the bars and the menu,
// restores the stored bar layout and binds the commands last. From there menu and update events
// drive the handlers, which work on the bars through one wxAUI manager and reach the documents
// through the host. Closing passes through onClose, which may refuse, and Destroy, which writes
// layout, settings and placement while the windows still exist. The host pointer may be null, so
// each use of it is tested.
IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kSettings = "Settings";
constexpr const char* kBarStateKey = "BarState";
constexpr UINT kSwShowNormal = 1;
constexpr UINT kSwShowMinimized = 2;
constexpr UINT kSwShowMaximized = 3;
// Flag bit of the stored placement, tested on its own in SetWindowPlacement, so a record can ask
// for a maximised window whatever its show command says.
constexpr UINT kWpfRestoreToMaximized = 2;

// The toolkit's id of a command: ids above its range have stand-ins, the same ones everywhere.
int cmd(int command)
{
    return ui::wxIdOf(command);
}

// The name is the key that ties a pane to its entry in the saved layout text: a toolbar with bar
// id 7 is "bar7". Changing the scheme, or a bar's id, means stored layouts no longer match that
// bar. Anything that is not a CZQToolBar falls back on its window id.
std::string paneName(const wxWindow* bar)
{
    const auto* toolbar = dynamic_cast<const CZQToolBar*>(bar);
    return "bar" + std::to_string(toolbar ? toolbar->barId() : bar->GetId());
}

void writeProfileInt(const char* key, int value)
{
    blotara::writeProfileInt(kGeneral, key, value);
}

/// Three quarters of the screen's work area, as the window system sizes a new main window. Given at
/// creation, so the window and its tabs are built at that size: resizing the frame before it is
/// first shown left the tabbed client behind the next resize.
wxSize firstFrameSize()
{
    // A default wxDisplay is the primary screen, and its client area leaves out the task bar and
    // the like. Without a usable area the toolkit picks the size.
    const wxRect area = wxDisplay().GetClientArea();
    if (area.width <= 0 || area.height <= 0)
        return wxDefaultSize;
    // Multiplied before dividing, so little is lost to integer division: a width of 1366 gives
    // 1024, where dividing first would give 1023. A work area of 1920 by 1040 gives 1440 by 780.
    return wxSize(area.width * 3 / 4, area.height * 3 / 4);
}

} // namespace

// Creates no bars or child windows; that is left to OnCreate, which can report failure. The host
// is kept as a plain pointer and is not deleted here.
CMainFrame::CMainFrame(ShellHost* host)
    : CMDIFrameWnd(nullptr, wxID_ANY, "Blotara", wxDefaultPosition, firstFrameSize()),
      m_pPreferences(std::make_unique<CPreferences>()), m_host(host)
{ }

CMainFrame::~CMainFrame()
{
    // The hooks reach this frame and its dialogs: they go first.
    m_wiring.reset();
    // The dock manager must let go of the frame before the frame's window is gone, since it hooks
    // into the window it manages.
    m_aui.UnInit();
    if (CAutoTracerDlg* dialog = CAutoTracerDlg::instance())
        dialog->Destroy();
    m_pReportDocuments.reset();
}

// Takes ownership. Wiring adopted earlier is destroyed by the assignment, and the one held last is
// released at the start of the destructor, ahead of the things it reaches.
void CMainFrame::AdoptWiring(std::unique_ptr<blotara::ProgramWiring> wiring)
{
    m_wiring = std::move(wiring);
}

// Returns 0 on success and -1 when the inspector, the image properties window or a bar cannot be
// made. The steps depend on their order: settings before bars, bars before their stored layout,
// and both inspector windows before the panes that go into them.
int CMainFrame::OnCreate()
{
    SetName("Blotara");
    WindowPlacement placement;
    // A missing or malformed record leaves the frame at the size given to the constructor.
    if (ReadWindowPlacement(placement, "MainWindowPos"))
        SetWindowPlacement(this, placement);
    loadSettings();

    auto inspector = std::make_unique<CInspectorWnd>();
    if (!inspector->Create(CRect(50, 50, 300, 400), "Inspector"))
        return -1;
    // Once created, the window is handed over from the unique_ptr and ends through its own
    // Destroy, called in CMainFrame::Destroy. Until this line a failed Create lets the unique_ptr
    // delete it. The properties window below follows the same pattern.
    m_pInspector = inspector.release();
    if (ReadWindowPlacement(placement, "InspectorWindowPos"))
        SetWindowPlacement(m_pInspector, placement);
    const std::span<const blotara::PaneRow> inspectorPanes(blotara::kInspectorPanes);
    // The inspector's pane table is added in two runs, with the properties window created and
    // filled between them. The split constant divides the table, so each row is added once and the
    // order of creation is kept.
    AddPanes(*m_pInspector, inspectorPanes.first(blotara::kInspectorPanesBeforeProperties));
    auto properties = std::make_unique<CImagePropertiesWnd>();
    if (!properties->Create(CRect(50, 50, 600, 400), "ImageProperties"))
        return -1;
    m_pImageProperties = properties.release();
    AddPanes(*m_pImageProperties, blotara::kImagePropertiesPanes);
    AddPanes(*m_pInspector, inspectorPanes.subspan(blotara::kInspectorPanesBeforeProperties));
    if (m_host)
        m_host->SetInspector(m_pInspector);

    if (!createBars())
        return -1;
    // The toolkit's own Window menu closes documents without asking about their changes.
    SetWindowMenu(CreateWindowMenu().release());
    // The stored layout is matched by name to panes the manager already knows, so this has to
    // follow createBars. The result is not needed: without a stored layout the arrangement made by
    // dockBars stands.
    LoadBarState();
    m_menuManager.AttachToFrame(this);
    for (UINT toolbar : blotara::picture::kMenuStrips)
        m_menuManager.AddToolbarImages(toolbar);
    m_menuManager.SetAccelerators(Accelerators());
    // The keys written after the items are those of the active image's table, then the main
    // window's for the commands the image's table leaves to it.
    m_menuManager.SetAcceleratorSource([this] {
        return dynamic_cast<CBlotaraImageMDI*>(MDIGetActive())
                   ? MenuAccelerators(CBlotaraImageMDI::Accelerators())
                   : std::vector<ACCEL>{};
    });
    // Bound after the bars exist, because the toggle and update handlers look at them.
    bindCommands();
    CreateVolumeReportRecords();
    CreateAreaReportRecords();
    StartNotifications();
    return 0;
}

// Flags are reduced to true or false, so a stored 5 counts as 1 and is written back as 1 by
// saveSettings. Each key has a default that serves a first run.
void CMainFrame::loadSettings()
{
    m_bColorButtons = blotara::profileInt(kGeneral, "Color", 1) != 0;
    m_bToolTips = blotara::profileInt(kGeneral, "ToolTips", 1) != 0;
    m_bFullSizeAtStartup = 1;
    m_nImageMagnification = blotara::profileInt(kGeneral, "ImageMagnification", 0) != 0;
    std::string factor = blotara::profileString(kGeneral, "ImageMagnificationDF", "1.0");
    if (factor.empty())
        factor = "1.0";
    // The factor is stored as text. Both an empty text and one that parses to zero end as 1.0, so
    // the start-up magnification is not zero.
    m_dStartupMagnification = os::atof(factor.c_str());
    if (m_dStartupMagnification == 0.0)
        m_dStartupMagnification = 1.0;
}

void CMainFrame::saveSettings()
{
    writeProfileInt("Color", m_bColorButtons ? 1 : 0);
    writeProfileInt("ToolTips", m_bToolTips ? 1 : 0);
    blotara::writeProfileDouble(kGeneral, "ImageMagnificationDF", m_dStartupMagnification);
    writeProfileInt("ImageMagnification", m_nImageMagnification ? 1 : 0);
    writeProfileInt("ImageMagnificationFullSize", m_bFullSizeAtStartup ? 1 : 0);
    writeProfileInt("ImageLoadToMemory", 1);
}

// Builds every row of the toolbar table, then the channel box and the status bar, and docks the
// lot. FALSE, which makes OnCreate fail, comes back when a bar cannot load its pictures or
// buttons, or when the channel box cannot be placed.
BOOL CMainFrame::createBars()
{
    m_aui.SetManagedWindow(this);
    for (const blotara::ToolbarRow& spec : blotara::MainToolbars()) {
        CZQToolBar* bar = spec.windowId == ID_CHANNEL_BAR_WINDOW
                              ? new CChannelToolBar(this, spec.windowId, spec.title)
                              : new CZQToolBar(this, spec.windowId, spec.title,
                                               spec.vertical ? wxTB_VERTICAL : wxTB_HORIZONTAL);
        // Each row has a coloured and a monochrome picture strip; ConfigureToolbars makes the same
        // choice again when the setting changes.
        const int bitmap = m_bColorButtons ? spec.colourPictures : spec.monoPictures;
        const std::vector<UINT> buttons(spec.buttons.begin(), spec.buttons.end());
        if (!bar->LoadBitmap(bitmap) || !bar->SetButtons(buttons))
            return FALSE;
        // The channel bar keeps its tips whatever the setting.
        bar->SetTips(spec.windowId == ID_CHANNEL_BAR_WINDOW || m_bToolTips);
        watchRightClicks(bar);
        switch (spec.windowId) {
        case ID_TOGGLE_MAIN_BAR:
            m_wndMainBar = bar;
            break;
        case ID_TOGGLE_IMAGE_BAR:
            m_wndImageBar = bar;
            break;
        case ID_TOGGLE_OBJECT_BAR:
            m_wndObjectBar = bar;
            break;
        case ID_TOGGLE_GRAPH_BAR:
            m_wndGraphBar = bar;
            break;
        case ID_TOGGLE_QUANT_BAR:
            m_wndQuantBar = bar;
            break;
        // Takes whatever the cases above do not name, and the cast holds just for the row created
        // as a CChannelToolBar. A new row in the toolbar table therefore needs a case of its own.
        default:
            m_wndChannelBar = static_cast<CChannelToolBar*>(bar);
            break;
        }
    }
    // The channel box follows the bar's last separator, wide enough for a channel number.
    auto* box = new CChannelComboBox(m_wndChannelBar, wxDefaultPosition, wxSize(60, -1));
    // Realize comes after the control is added, since it is the step that lays out the toolbar's
    // contents.
    if (!m_wndChannelBar->AddControl(box) || !m_wndChannelBar->Realize())
        return FALSE;
    m_wndChannelBar->m_wndChannelBox = box;
    // Stays disabled until onUpdateChannelBox finds an active image with at least two channels.
    box->Disable();

    m_wndStatusBar = new ui::StatusBar(this, ui::wxIdOf(ID_VIEW_STATUS_BAR));
    // Pane 1 holds the memory figures: 300 pixels, or what they need in this system's font.
    const int memoryWidth = std::max(
        300, m_wndStatusBar->GetTextExtent("Memory (Total = 999,999,999K, Available = 999,999,999K)").x + 16);
    // The -1 lets pane 0 take whatever the fixed panes leave. If the sample text measures 250
    // pixels, 266 is below the minimum and pane 1 gets 300; at 310 it gets 326.
    const int widths[] = {-1, memoryWidth, 40};
    m_wndStatusBar->SetFieldsCount(3, widths);
    SetStatusBar(m_wndStatusBar);
    watchRightClicks(m_wndStatusBar);
    watchRightClicks(this);
    if (wxWindow* client = GetClientWindow())
        watchRightClicks(client);
    dockBars();
    return TRUE;
}

// Sets the default arrangement, which LoadBarState may replace afterwards. All panes are added
// before the one Update that lays them out.
void CMainFrame::dockBars()
{
    const auto pane = [](wxWindow* bar) {
        return wxAuiPaneInfo()
            .Name(paneName(bar))
            .Caption(bar->GetName())
            .ToolbarPane()
            .Floatable()
            .Dockable();
    };
    // Standard at the top with Image and the channel bar beside it; Draw Objects at the left;
    // Graph at the bottom with Quantitation beside it.
    m_aui.AddPane(m_wndMainBar, pane(m_wndMainBar).Top().Row(0).Position(0));
    m_aui.AddPane(m_wndImageBar, pane(m_wndImageBar).Top().Row(0).Position(1));
    m_aui.AddPane(m_wndChannelBar, pane(m_wndChannelBar).Top().Row(0).Position(2));
    m_aui.AddPane(m_wndObjectBar, pane(m_wndObjectBar).Left().Row(0).Position(0));
    m_aui.AddPane(m_wndGraphBar, pane(m_wndGraphBar).Bottom().Row(0).Position(0));
    m_aui.AddPane(m_wndQuantBar, pane(m_wndQuantBar).Bottom().Row(0).Position(1));
    // The tabbed client is the centre pane and fills what the docked bars leave free.
    if (wxWindow* client = GetClientWindow())
        m_aui.AddPane(client, wxAuiPaneInfo().Name("documents").CenterPane().PaneBorder(false));
    m_aui.Update();
    fitToolbarRows();
    // The frame's own size handling comes after the dock manager's layout.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        fitToolbarRows();
        // Skipping passes the size event on, so the remaining handlers still lay out the frame.
        event.Skip();
    });
}

// Refits the toolbars to the present client width. The set of wrapped bars carries over from one
// call to the next, and the layout is redone just when the fit reports a change, which spares
// needless updates while the frame is being resized.
void CMainFrame::fitToolbarRows()
{
    if (blotara::FitToolbarRows(m_aui, GetClientSize().x, m_wrappedBars))
        m_aui.Update();
}

// Stores the dock manager's text form of the layout, in UTF-8 to match the way LoadBarState reads
// it. It needs the panes still in place, so Destroy calls it before it takes any window down.
void CMainFrame::SaveBarState()
{
    blotara::writeProfileString(kGeneral, kBarStateKey, m_aui.SavePerspective().utf8_string());
}

BOOL CMainFrame::LoadBarState()
{
    const std::string state = blotara::profileString(kGeneral, kBarStateKey, "");
    if (state.empty() || !m_aui.LoadPerspective(wxString::FromUTF8(state), true))
        return FALSE;
    // The wrap record describes the arrangement just replaced. It is emptied so that the fit below
    // starts from the loaded layout at the current width.
    m_wrappedBars.clear();
    fitToolbarRows();
    return TRUE;
}

// Saves and tears down while the bars and windows are still there to be read; the C++ destructor
// would be too late. m_saved lets the saving part run once, so a repeated call cannot overwrite
// the stored state with that of a half-dismantled frame.
bool CMainFrame::Destroy()
{
    m_notificationTimer.reset();
    if (!m_saved) {
        m_saved = true;
        SaveBarState();
        saveSettings();
        WindowPlacement placement = GetWindowPlacement(this);
        // A maximised frame is recorded by the flag as well as by its show command. A minimised
        // one is stored as normal, so the main window's record does not hold the minimised state.
        placement.flags = IsMaximized() ? kWpfRestoreToMaximized : 0;
        if (placement.showCmd == kSwShowMinimized)
            placement.showCmd = kSwShowNormal;
        WriteWindowPlacement(placement, "MainWindowPos");
        if (m_pInspector)
            m_pInspector->Destroy();
        if (m_pImageProperties)
            m_pImageProperties->Destroy();
        // Both pointers are cleared and the host is told as well, so nobody keeps using windows
        // that are on their way out.
        m_pInspector = nullptr;
        m_pImageProperties = nullptr;
        if (m_host)
            m_host->SetInspector(nullptr);
    }
    return CMDIFrameWnd::Destroy();
}

// Parses the comma-separated record written by WriteWindowPlacement. For example
// "0,1,-1,-1,-1,-1,100,80,900,680" is a normal window at 100,80, 800 wide and 600 high. The values
// go into a local first, so on FALSE the caller's placement is unchanged.
BOOL CMainFrame::ReadWindowPlacement(WindowPlacement& placement, const char* key)
{
    const std::string text = blotara::profileString(kSettings, key, "");
    if (text.empty())
        return FALSE;
    WindowPlacement read;
    // Exactly the ten fields; anything less leaves the window where it is.
    if (std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &read.flags, &read.showCmd,
                    &read.ptMinPosition.x, &read.ptMinPosition.y, &read.ptMaxPosition.x,
                    &read.ptMaxPosition.y, &read.rcNormalPosition.left, &read.rcNormalPosition.top,
                    &read.rcNormalPosition.right, &read.rcNormalPosition.bottom) != 10)
        return FALSE;
    // The length is not part of the text and is filled in here.
    read.length = sizeof(WindowPlacement);
    placement = read;
    return TRUE;
}

// Field order and count must stay in step with the scan in ReadWindowPlacement, which rejects a
// record that does not yield ten numbers.
void CMainFrame::WriteWindowPlacement(const WindowPlacement& p, const char* key)
{
    const std::string text =
        os::format("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd, p.ptMinPosition.x, p.ptMinPosition.y,
                   p.ptMaxPosition.x, p.ptMaxPosition.y, p.rcNormalPosition.left, p.rcNormalPosition.top,
                   p.rcNormalPosition.right, p.rcNormalPosition.bottom);
    blotara::writeProfileString(kSettings, key, text);
}

WindowPlacement CMainFrame::GetWindowPlacement(const wxTopLevelWindow* window)
{
    WindowPlacement p;
    p.length = sizeof(WindowPlacement);
    // Minimised is tested first, so a window that reports both states counts as minimised.
    p.showCmd = window->IsIconized()    ? kSwShowMinimized
                : window->IsMaximized() ? kSwShowMaximized
                                        : kSwShowNormal;
    p.ptMinPosition = {-1, -1};
    p.ptMaxPosition = {-1, -1};
    const wxRect r = window->GetRect();
    // Position and size become edges: x 100 with width 800 gives left 100 and right 900.
    // SetWindowPlacement subtracts them again.
    p.rcNormalPosition = {r.x, r.y, r.x + r.width, r.y + r.height};
    return p;
}

// An empty or inverted rectangle is ignored and the window keeps its size. Sizing comes before
// maximising, so the window has that rectangle to return to. A minimised show command has no
// effect here.
void CMainFrame::SetWindowPlacement(wxTopLevelWindow* window, const WindowPlacement& p)
{
    const RECT& r = p.rcNormalPosition;
    if (r.right > r.left && r.bottom > r.top)
        window->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (p.showCmd == kSwShowMaximized || (p.flags & kWpfRestoreToMaximized))
        window->Maximize();
}

// Maps a toggle command to its bar, or to null for an unknown command. The channel bar is found by
// its toggle command, not by the window id its table row carries. The result is also null for a
// bar not yet created.
CZQToolBar* CMainFrame::Bar(int toggleCommand) const
{
    switch (toggleCommand) {
    case ID_TOGGLE_MAIN_BAR:
        return m_wndMainBar;
    case ID_TOGGLE_IMAGE_BAR:
        return m_wndImageBar;
    case ID_TOGGLE_OBJECT_BAR:
        return m_wndObjectBar;
    case ID_TOGGLE_GRAPH_BAR:
        return m_wndGraphBar;
    case ID_TOGGLE_QUANT_BAR:
        return m_wndQuantBar;
    case ID_TOGGLE_CHANNEL_BAR:
        return m_wndChannelBar;
    default:
        return nullptr;
    }
}

// The status bar belongs to the frame and not to the dock manager, so it is asked directly; the
// toolbars are judged by their pane. Null, or a window without a pane, counts as hidden.
bool CMainFrame::IsBarVisible(const wxWindow* bar)
{
    if (!bar)
        return false;
    if (bar == m_wndStatusBar)
        return bar->IsShown();
    wxAuiPaneInfo& pane = m_aui.GetPane(const_cast<wxWindow*>(bar));
    return pane.IsOk() && pane.IsShown();
}

// Counterpart of IsBarVisible with the same split between status bar and panes. Null is ignored,
// so a toggle for an unknown command does nothing.
void CMainFrame::ShowBar(wxWindow* bar, bool show)
{
    if (!bar)
        return;
    if (bar == m_wndStatusBar) {
        bar->Show(show);
        // Showing or hiding the status bar changes the room left for the rest; the size event
        // makes the frame lay itself out again.
        SendSizeEvent();
    } else if (wxAuiPaneInfo& pane = m_aui.GetPane(bar); pane.IsOk()) {
        pane.Show(show);
        m_aui.Update();
    }
    bar->Refresh(true);
}

// Commands wrapped in cmd() are bound under their toolkit id, and a handler shared by several of
// them must turn the id back with templateIdOf before comparing it with an ID_ constant.
void CMainFrame::bindCommands()
{
    for (int id : {ID_TOGGLE_MAIN_BAR, ID_TOGGLE_IMAGE_BAR, ID_TOGGLE_OBJECT_BAR, ID_TOGGLE_GRAPH_BAR,
                   ID_TOGGLE_QUANT_BAR, ID_TOGGLE_CHANNEL_BAR, ID_VIEW_STATUS_BAR}) {
        Bind(wxEVT_MENU, &CMainFrame::onToggleBar, this, cmd(id));
        Bind(wxEVT_UPDATE_UI, &CMainFrame::onUpdateToggleBar, this, cmd(id));
    }
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ConfigureToolbars(); }, ID_VIEW_TOOLBARS);
    Bind(wxEVT_MENU, &CMainFrame::onTile, this, ID_TILE_HORIZONTAL);
    Bind(wxEVT_MENU, &CMainFrame::onTile, this, ID_TILE_VERTICAL);
    Bind(wxEVT_MENU, &CMainFrame::onCloseAll, this, ID_CLOSE_ALL);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowAutoTracer(); }, cmd(ID_AUTO_TRACER_SETUP));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnHomePage(); }, ID_HOME_PAGE);
    bindHelpCommands();
    bindRecentFiles();
    Bind(wxEVT_UPDATE_UI, &CMainFrame::onUpdateFileOpen, this, cmd(ID_FILE_OPEN));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::onUpdateChannelBox, this, CChannelComboBox::kId);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::onClose, this);
    bindPreferenceCommands();
    Bind(wxEVT_ACTIVATE_APP, &CMainFrame::onActivateApp, this);
}

void CMainFrame::onToggleBar(wxCommandEvent& event)
{
    const int id = ui::templateIdOf(event.GetId());
    // Held by pointer because it is made conditionally yet has to last until the bar has been
    // shown or hidden. The channel bar toggles without it.
    std::unique_ptr<ui::CWaitCursor> wait;
    if (id != ID_TOGGLE_CHANNEL_BAR)
        wait = std::make_unique<ui::CWaitCursor>();
    wxWindow* bar = id == ID_VIEW_STATUS_BAR ? static_cast<wxWindow*>(m_wndStatusBar) : Bar(id);
    ShowBar(bar, !IsBarVisible(bar));
}

void CMainFrame::onUpdateToggleBar(wxUpdateUIEvent& event)
{
    const int id = ui::templateIdOf(event.GetId());
    wxWindow* bar = id == ID_VIEW_STATUS_BAR ? static_cast<wxWindow*>(m_wndStatusBar) : Bar(id);
    event.Check(IsBarVisible(bar));
}

// Fills the dialog from the present state, and on OK applies visibility, tips and pictures at
// once. Any other result leaves everything as it was.
void CMainFrame::ConfigureToolbars()
{
    ui::CWaitCursor wait;
    CToolbarConfigDlg dialog(this);
    dialog.m_showMain = IsBarVisible(m_wndMainBar);
    dialog.m_showImage = IsBarVisible(m_wndImageBar);
    dialog.m_showObject = IsBarVisible(m_wndObjectBar);
    dialog.m_showGraph = IsBarVisible(m_wndGraphBar);
    dialog.m_showQuantitation = IsBarVisible(m_wndQuantBar);
    dialog.m_showMultichannel = IsBarVisible(m_wndChannelBar);
    // The radio groups count from their first button, which is Show for the tips and Color for the
    // pictures. A setting that is on is therefore 0 and one that is off is 1, and the values are
    // turned back the same way after OK.
    dialog.m_toolTips = m_bToolTips ? 0 : 1;
    dialog.m_colourButtons = m_bColorButtons ? 0 : 1;
    if (RunToolbarConfig(dialog) != IDOK)
        return;
    const std::pair<CZQToolBar*, int> shown[] = {
        {m_wndMainBar, dialog.m_showMain},          {m_wndImageBar, dialog.m_showImage},
        {m_wndObjectBar, dialog.m_showObject},      {m_wndGraphBar, dialog.m_showGraph},
        {m_wndQuantBar, dialog.m_showQuantitation}, {m_wndChannelBar, dialog.m_showMultichannel},
    };
    // The panes are only marked here; the single Update afterwards lays them out together instead
    // of once for each bar.
    for (const auto& [bar, show] : shown)
        if (wxAuiPaneInfo& pane = m_aui.GetPane(bar); pane.IsOk())
            pane.Show(show != 0);
    m_aui.Update();
    m_bToolTips = dialog.m_toolTips == 0;
    m_bColorButtons = dialog.m_colourButtons == 0;
    for (const blotara::ToolbarRow& spec : blotara::MainToolbars()) {
        auto* bar = dynamic_cast<CZQToolBar*>(FindWindow(ui::wxIdOf(spec.windowId)));
        // The channel bar keeps its tips on and its pictures unchanged, as when it was created. A
        // row whose window cannot be found is passed over.
        if (!bar || spec.windowId == ID_CHANNEL_BAR_WINDOW) {
            if (bar)
                bar->SetTips(true);
            continue;
        }
        bar->SetTips(m_bToolTips);
        bar->LoadBitmap(m_bColorButtons ? spec.colourPictures : spec.monoPictures);
    }
    for (const auto& [bar, show] : shown)
        bar->Refresh(true);
}

int CMainFrame::RunToolbarConfig(CToolbarConfigDlg& dialog)
{
    return dialog.DoModal();
}

void CMainFrame::onTile(wxCommandEvent& event)
{
    ui::CWaitCursor wait;
    auto* notebook = GetClientWindow();
    if (!notebook)
        return;
    // Each tab after the first gets a strip of its own, below (horizontal) or beside (vertical).
    const int direction = event.GetId() == ID_TILE_HORIZONTAL ? wxBOTTOM : wxRIGHT;
    const std::size_t count = notebook->GetPageCount();
    // With four tabs, pages 1, 2 and 3 are split off and page 0 stays where it is. One tab or none
    // skips the loop.
    for (std::size_t page = 1; page < count; ++page)
        notebook->Split(page, direction);
}

void CMainFrame::onCloseAll(wxCommandEvent&)
{
    ui::CWaitCursor wait;
    // Documents are closed just when the host reports the saving done; a cancelled question leaves
    // them all open.
    if (m_host && m_host->SaveAllModified())
        m_host->CloseAllDocuments(FALSE);
    if (wxWindow* client = GetClientWindow())
        client->Show();
}

// Asks first, then closes the documents, then marks the program as closing. When the event cannot
// be vetoed the questions and the closing of documents are skipped. Skipping the event at the end
// passes it to the default handling, which destroys the frame and so leads to the saving in
// Destroy.
void CMainFrame::onClose(wxCloseEvent& event)
{
    if (m_host && event.CanVeto()) {
        // Exit asks about every unsaved document first; a cancel keeps the program running.
        if (!m_host->SaveAllModified()) {
            // A cancelled exit takes back the closing state, so the program goes on as before.
            m_host->SetClosing(false);
            m_bExit = 0;
            event.Veto();
            return;
        }
        m_host->CloseAllDocuments(FALSE);
    }
    if (m_host)
        m_host->SetClosing(true);
    event.Skip();
}

// The splash goes as soon as the user switches to another program, so it does not linger over that
// one.
void CMainFrame::onActivateApp(wxActivateEvent& event)
{
    if (!event.GetActive() && m_host)
        m_host->DestroySplash();
    event.Skip();
}

bool CMainFrame::IsImageFrame(CMDIChildWnd* frame) const
{
    return dynamic_cast<CBlotaraImageMDI*>(frame) != nullptr;
}

// Holds the runtime class of graph frames behind a reference, so that other code can set it
// without this file knowing the type. While it is null, IsGraphFrame answers false for every
// frame.
const CRuntimeClass*& CMainFrame::GraphFrameClass()
{
    static const CRuntimeClass* frameClass = nullptr;
    return frameClass;
}

bool CMainFrame::IsGraphFrame(CMDIChildWnd* frame) const
{
    const CRuntimeClass* graphFrame = GraphFrameClass();
    return frame != nullptr && graphFrame != nullptr && frame->IsKindOf(graphFrame);
}

// Follows the chain from active frame to view to image document; a break at any link gives 0
// channels. The optional output is set to 0 at the start, so the caller has a defined value on the
// early return too.
int CMainFrame::ActiveViewChannels(int* current) const
{
    if (current)
        *current = 0;
    auto* frame = dynamic_cast<CBlotaraImageMDI*>(MDIGetActive());
    CView* view = frame ? frame->GetActiveView() : nullptr;
    auto* doc = view ? dynamic_cast<CBlotaraImageDoc*>(view->GetDocument()) : nullptr;
    if (doc == nullptr)
        return 0;
    if (current)
        *current = doc->m_nCurrentChannel;
    return doc->GetSize();
}

void CMainFrame::onUpdateFileOpen(wxUpdateUIEvent& event)
{
    // Open itself stays as it is; the mode buttons of frames that are not active are cleared.
    event.Skip();
    CMDIChildWnd* active = MDIGetActive();
    const bool clearImage = !active || !IsImageFrame(active);
    const bool clearGraph = !active || !IsGraphFrame(active);
    for (const blotara::Action& action : blotara::MainFrameActions()) {
        // An action passes just when its mode belongs to a kind of frame that is not active. With
        // an image active the graph modes are cleared and the image modes left alone; with no
        // active frame both are cleared.
        if (!(action.mode == blotara::ButtonMode::kImageFrame && clearImage) &&
            !(action.mode == blotara::ButtonMode::kGraphFrame && clearGraph))
            continue;
        for (CZQToolBar* bar : {m_wndObjectBar, m_wndImageBar, m_wndQuantBar,
                                static_cast<CZQToolBar*>(m_wndChannelBar), m_wndGraphBar})
            if (bar && bar->FindById(cmd(action.id)))
                bar->ToggleTool(cmd(action.id), false);
    }
}

// Keeps the channel box in step with the active image. Fewer than two channels leave nothing to
// choose, so the box is emptied and disabled.
void CMainFrame::onUpdateChannelBox(wxUpdateUIEvent& event)
{
    CChannelComboBox* box = m_wndChannelBar ? m_wndChannelBar->m_wndChannelBox : nullptr;
    if (!box)
        return;
    int current = -1;
    const int n = ActiveViewChannels(&current);
    if (n < 2) {
        if (box->GetCount() > 0)
            box->Clear();
        event.Enable(false);
        return;
    }
    event.Enable(true);
    // Update events come often, so the list is rebuilt only when the number of channels differs.
    // Three channels give the entries 1, 2 and 3; the current channel counts from zero, so 1
    // selects the entry "2".
    if (static_cast<int>(box->GetCount()) != n) {
        box->Clear();
        for (int i = 1; i <= n; ++i)
            box->Append(os::format("%d", i));
        // A document with no current channel (a data set in overlay) leaves nothing selected.
        box->SetSelection(current >= 0 && current < n ? current : wxNOT_FOUND);
    }
}

// Mouse events do not travel up to the parent window as command events do, so each window that
// should offer the popup is bound separately.
void CMainFrame::watchRightClicks(wxWindow* window)
{
    window->Bind(wxEVT_RIGHT_DOWN, &CMainFrame::onRightDown, this);
}

void CMainFrame::onRightDown(wxMouseEvent& event)
{
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window) {
        event.Skip();
        return;
    }
    std::unique_ptr<wxMenu> popup = CreateToolbarPopup();
    // Shows the submenu under the popup's first item, so CreateToolbarPopup must keep one there.
    // The popup owns that submenu and has to live until the tracking call returns.
    wxMenu* bars = popup->FindItemByPosition(0)->GetSubMenu();
    // The click position is relative to the window that was hit, which may be a bar, the client or
    // the frame, hence the conversion through that window.
    ui::trackPopupMenu(this, *bars, window->ClientToScreen(event.GetPosition()));
}

void CMainFrame::ActivateDocumentFrame(CDocument* doc)
{
    if (!doc)
        return;
    // The first view stands for the document; one without views, or whose view has no parent
    // frame, is left alone.
    CView* view = doc->GetViews().empty() ? nullptr : dynamic_cast<CView*>(doc->GetViews().front());
    if (!view || !view->GetParentFrame())
        return;
    if (auto* frame = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()->GetFrameWindow())) {
        frame->ActivateFrame();
        if (frame != static_cast<wxWindow*>(this))
            Raise();
    }
}

// The image and graph views are remembered separately, while the inspected view is shared:
// whichever of the two setters ran last decides it. The other kind's pointer is not touched.
void CMainFrame::SetActiveImageView(CView* view)
{
    m_pActiveImageView = view;
    m_pInspectedView = view;
}

void CMainFrame::SetActiveGraphView(CView* view)
{
    m_pActiveGraphView = view;
    m_pInspectedView = view;
}

// Binds the preference commands, which act through m_pPreferences or open a dialog. The lambdas
// capture this frame, so they must not outlive it; being bound to the frame itself, they do not.
void CMainFrame::bindPreferenceCommands()
{
    // Background Correction runs its dialog; the result is of no further use.
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            CBackgroundCorrectionDlg dialog(this);
            dialog.DoModal();
        },
        cmd(blotara::action::kBackgroundCorrection));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            // Flips the stored value: 0 becomes 1 and anything else becomes 0. The menu check
            // reads the same value, so the two agree without a copy in the frame.
            m_pPreferences->SaveUseGridColumn(m_pPreferences->LoadUseGridColumn() == 0 ? 1 : 0);
        },
        cmd(blotara::action::kGridColumnMajor));
    // The check follows the profile, read at every update.
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) { event.Check(m_pPreferences->LoadUseGridColumn() != 0); },
        cmd(blotara::action::kGridColumnMajor));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            EditReportFont(this);
        },
        cmd(blotara::action::kReportFont));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            editFont(&CPreferences::LoadTextFont, &CPreferences::SaveTextFont, false);
        },
        cmd(blotara::action::kTextFont));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            editFont(&CPreferences::LoadObjectFont, &CPreferences::SaveObjectFont, true);
        },
        cmd(blotara::action::kObjectFont));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            CObjectAttributesDlg dialog(*m_pPreferences);
            dialog.DoModal();
        },
        cmd(blotara::action::kObjectAttributes));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            ChooseDefaultAreaTemplate(this);
        },
        cmd(blotara::action::kAreaDefaultTemplate));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            ChooseDefaultVolumeTemplate(this);
        },
        cmd(blotara::action::kVolumeDefaultTemplate));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { RunVolumeReportSetup(1); },
        cmd(blotara::action::kVolumeReportSetup));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { RunAreaReportSetup(1); },
        cmd(blotara::action::kAreaReportSetup));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_pPreferences->SaveAreaDefaultTemplateFile(""); },
        cmd(blotara::action::kResetAreaTemplate));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_pPreferences->SaveVolumeDefaultTemplateFile(""); },
        cmd(blotara::action::kResetVolumeTemplate));
}

// One routine for the text and object fonts: the caller passes the matching load and save members,
// which must belong to the same font. Cancelling the font dialog stores nothing.
void CMainFrame::editFont(void (CPreferences::*load)(CLogFont&), void (CPreferences::*save)(const CLogFont&),
                          bool objects)
{
    ui::CWaitCursor wait;
    CLogFont font;
    (m_pPreferences.get()->*load)(font);
    if (!font.bEdit(nullptr, CF_SCREENFONTS | CF_EFFECTS))
        return;
    (m_pPreferences.get()->*save)(font);
    // Object defaults are applied after the save, so the new font is already stored by then.
    if (objects)
        m_pPreferences->ApplyObjectDefaults();
}
