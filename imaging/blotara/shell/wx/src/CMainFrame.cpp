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

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kSettings = "Settings";
constexpr const char* kBarStateKey = "BarState";
constexpr UINT kSwShowNormal = 1;
constexpr UINT kSwShowMinimized = 2;
constexpr UINT kSwShowMaximized = 3;
constexpr UINT kWpfRestoreToMaximized = 2;

struct BarSpec {
    int windowId;
    const char* title;
    int colourBitmap;
    int monoBitmap;
    std::vector<UINT> buttons;
};

const std::array<BarSpec, 6> kBars{{
    {CMainFrame::ID_TOGGLE_MAIN_BAR,
     "Standard",
     145,
     149,
     {57601, 57603, 0, 57607, 0, 57635, 57634, 57637, 0, 57667}},
    {CMainFrame::ID_TOGGLE_IMAGE_BAR,
     "Image",
     150,
     151,
     {5805, 0, 5802, 5803, 0, 5806, 5807, 5810, 5772, 0, 5776, 0, 5775, 0, 10073}},
    {CMainFrame::ID_TOGGLE_OBJECT_BAR,
     "Draw Objects",
     153,
     152,
     {5788, 5789, 5790, 12791, 12792, 5793, 5794, 5795, 5796, 5797, 5791}},
    {CMainFrame::ID_TOGGLE_GRAPH_BAR,
     "Graph",
     155,
     154,
     {5804, 0, 5824, 5825, 0, 22171, 22172, 32786, 32787, 0, 32780, 32781}},
    {CMainFrame::ID_TOGGLE_QUANT_BAR, "Quantitation", 156, 157, {10062, 10008, 5836}},
    {CMainFrame::ID_CHANNEL_BAR_WINDOW,
     "Merged Channel Display",
     190,
     190,
     {10074, 10075, 10076, 10077, 6000, 6001, 0}},
}};

// Mode buttons that only an image frame checks, and those only a graph frame checks.
constexpr UINT kImageModeButtons[] = {5788, 5789,  5790, 12791, 12792, 5793,  5794,  5795, 5796,
                                      5797, 5791,  5805, 5802,  5803,  5806,  5807,  5810, 5776,
                                      5775, 10073, 5836, 10074, 10075, 10076, 10077, 6000, 6001};
constexpr UINT kGraphModeButtons[] = {5804, 5824, 5825, 22171, 22172, 32786, 32787, 32780, 32781};

// The toolkit's id of a command: ids above its range have stand-ins, the same ones everywhere.
int cmd(int command)
{
    return ui::wxIdOf(command);
}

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
    const wxRect area = wxDisplay().GetClientArea();
    if (area.width <= 0 || area.height <= 0)
        return wxDefaultSize;
    return wxSize(area.width * 3 / 4, area.height * 3 / 4);
}

} // namespace

CMainFrame::CMainFrame(ShellHost* host)
    : CMDIFrameWnd(nullptr, wxID_ANY, "Blotara", wxDefaultPosition, firstFrameSize()),
      m_pPreferences(std::make_unique<CPreferences>()), m_host(host)
{ }

CMainFrame::~CMainFrame()
{
    // The hooks reach this frame and its dialogs: they go first.
    m_wiring.reset();
    m_aui.UnInit();
    if (CAutoTracerDlg* dialog = CAutoTracerDlg::instance())
        dialog->Destroy();
    m_pReportDocuments.reset();
}

void CMainFrame::AdoptWiring(std::unique_ptr<blotara::ProgramWiring> wiring)
{
    m_wiring = std::move(wiring);
}

int CMainFrame::OnCreate()
{
    SetName("Blotara");
    WindowPlacement placement;
    if (ReadWindowPlacement(placement, "MainWindowPos"))
        SetWindowPlacement(this, placement);
    loadSettings();

    auto inspector = std::make_unique<CInspectorWnd>();
    if (!inspector->Create(CRect(50, 50, 300, 400), "Inspector"))
        return -1;
    m_pInspector = inspector.release();
    if (ReadWindowPlacement(placement, "InspectorWindowPos"))
        SetWindowPlacement(m_pInspector, placement);
    const std::span<const blotara::PaneRow> inspectorPanes(blotara::kInspectorPanes);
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
    LoadBarState();
    m_menuManager.AttachToFrame(this);
    for (UINT toolbar : {188u, 210u, 211u, 212u, 213u, 214u})
        m_menuManager.AddToolbarImages(toolbar);
    m_menuManager.SetAccelerators(Accelerators());
    // The keys written after the items are those of the active image's table, then the main
    // window's for the commands the image's table leaves to it.
    m_menuManager.SetAcceleratorSource([this] {
        return dynamic_cast<CBlotaraImageMDI*>(MDIGetActive())
                   ? MenuAccelerators(CBlotaraImageMDI::Accelerators())
                   : std::vector<ACCEL>{};
    });
    bindCommands();
    CreateVolumeReportRecords();
    CreateAreaReportRecords();
    StartNotifications();
    return 0;
}

void CMainFrame::loadSettings()
{
    m_bColorButtons = blotara::profileInt(kGeneral, "Color", 1) != 0;
    m_bToolTips = blotara::profileInt(kGeneral, "ToolTips", 1) != 0;
    m_bFullSizeAtStartup = 1;
    m_nImageMagnification = blotara::profileInt(kGeneral, "ImageMagnification", 0) != 0;
    std::string factor = blotara::profileString(kGeneral, "ImageMagnificationDF", "1.0");
    if (factor.empty())
        factor = "1.0";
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

BOOL CMainFrame::createBars()
{
    m_aui.SetManagedWindow(this);
    for (const BarSpec& spec : kBars) {
        CZQToolBar* bar =
            spec.windowId == ID_CHANNEL_BAR_WINDOW
                ? new CChannelToolBar(this, spec.windowId, spec.title)
                : new CZQToolBar(this, spec.windowId, spec.title,
                                 spec.windowId == ID_TOGGLE_OBJECT_BAR ? wxTB_VERTICAL : wxTB_HORIZONTAL);
        const int bitmap = m_bColorButtons ? spec.colourBitmap : spec.monoBitmap;
        if (!bar->LoadBitmap(bitmap) || !bar->SetButtons(spec.buttons))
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
        default:
            m_wndChannelBar = static_cast<CChannelToolBar*>(bar);
            break;
        }
    }
    // The channel box follows the bar's last separator, wide enough for a channel number.
    auto* box = new CChannelComboBox(m_wndChannelBar, wxDefaultPosition, wxSize(60, -1));
    if (!m_wndChannelBar->AddControl(box) || !m_wndChannelBar->Realize())
        return FALSE;
    m_wndChannelBar->m_wndChannelBox = box;
    box->Disable();

    m_wndStatusBar = new ui::StatusBar(this, ui::wxIdOf(ID_VIEW_STATUS_BAR));
    // Pane 1 holds the memory figures: 300 pixels, or what they need in this system's font.
    const int memoryWidth = std::max(
        300, m_wndStatusBar->GetTextExtent("Memory (Total = 999,999,999K, Available = 999,999,999K)").x + 16);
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
    if (wxWindow* client = GetClientWindow())
        m_aui.AddPane(client, wxAuiPaneInfo().Name("documents").CenterPane().PaneBorder(false));
    m_aui.Update();
    fitToolbarRows();
    // The frame's own size handling comes after the dock manager's layout.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        fitToolbarRows();
        event.Skip();
    });
}

void CMainFrame::fitToolbarRows()
{
    if (blotara::FitToolbarRows(m_aui, GetClientSize().x, m_wrappedBars))
        m_aui.Update();
}

void CMainFrame::SaveBarState()
{
    blotara::writeProfileString(kGeneral, kBarStateKey, m_aui.SavePerspective().utf8_string());
}

BOOL CMainFrame::LoadBarState()
{
    const std::string state = blotara::profileString(kGeneral, kBarStateKey, "");
    if (state.empty() || !m_aui.LoadPerspective(wxString::FromUTF8(state), true))
        return FALSE;
    m_wrappedBars.clear();
    fitToolbarRows();
    return TRUE;
}

bool CMainFrame::Destroy()
{
    m_notificationTimer.reset();
    if (!m_saved) {
        m_saved = true;
        SaveBarState();
        saveSettings();
        WindowPlacement placement = GetWindowPlacement(this);
        placement.flags = IsMaximized() ? kWpfRestoreToMaximized : 0;
        if (placement.showCmd == kSwShowMinimized)
            placement.showCmd = kSwShowNormal;
        WriteWindowPlacement(placement, "MainWindowPos");
        if (m_pInspector)
            m_pInspector->Destroy();
        if (m_pImageProperties)
            m_pImageProperties->Destroy();
        m_pInspector = nullptr;
        m_pImageProperties = nullptr;
        if (m_host)
            m_host->SetInspector(nullptr);
    }
    return CMDIFrameWnd::Destroy();
}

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
    read.length = sizeof(WindowPlacement);
    placement = read;
    return TRUE;
}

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
    p.showCmd = window->IsIconized()    ? kSwShowMinimized
                : window->IsMaximized() ? kSwShowMaximized
                                        : kSwShowNormal;
    p.ptMinPosition = {-1, -1};
    p.ptMaxPosition = {-1, -1};
    const wxRect r = window->GetRect();
    p.rcNormalPosition = {r.x, r.y, r.x + r.width, r.y + r.height};
    return p;
}

void CMainFrame::SetWindowPlacement(wxTopLevelWindow* window, const WindowPlacement& p)
{
    const RECT& r = p.rcNormalPosition;
    if (r.right > r.left && r.bottom > r.top)
        window->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (p.showCmd == kSwShowMaximized || (p.flags & kWpfRestoreToMaximized))
        window->Maximize();
}

void CMainFrame::InstallAccelerators()
{
    ui::installAccelerators(this, {{wxMOD_CONTROL, 'C', cmd(57634)},
                                   {wxMOD_CONTROL, 'N', cmd(57600)},
                                   {wxMOD_CONTROL, 'O', cmd(57601)},
                                   {wxMOD_CONTROL, 'P', cmd(57607)},
                                   {wxMOD_CONTROL, 'S', cmd(57603)},
                                   {wxMOD_CONTROL, 'V', cmd(57637)},
                                   {wxMOD_CONTROL, 'X', cmd(57635)},
                                   {wxMOD_CONTROL, 'Z', cmd(57643)},
                                   {wxMOD_NONE, WXK_ESCAPE, cmd(10034)},
                                   {wxMOD_NONE, WXK_F1, cmd(57666)},
                                   {wxMOD_NONE, WXK_F6, cmd(57680)},
                                   {wxMOD_SHIFT, WXK_F6, cmd(57681)}});
}

std::vector<ACCEL> CMainFrame::Accelerators()
{
    constexpr BYTE ctrl = FVIRTKEY | FCONTROL;
    return {{ctrl, 'C', 57634},      {ctrl, 'N', 57600},      {ctrl, 'O', 57601},
            {ctrl, 'P', 57607},      {ctrl, 'S', 57603},      {ctrl, 'V', 57637},
            {ctrl, 'X', 57635},      {ctrl, 'Z', 57643},      {FVIRTKEY, 0x1B, 10034},
            {FVIRTKEY, 0x70, 57666}, {FVIRTKEY, 0x75, 57680}, {FVIRTKEY | FSHIFT, 0x75, 57681}};
}

void CMainFrame::SetMainMenu(std::unique_ptr<wxMenuBar> bar)
{
    if (!bar)
        return;
    m_menuManager.ApplyImages(*bar);
    m_fileMenu = nullptr;
    bar->FindItem(cmd(57616), &m_fileMenu);
    SetMenuBar(bar.release());
    showRecentFiles();
}

std::unique_ptr<wxMenuBar> CMainFrame::CreateMainMenu()
{
    // The status bar shows an item's prompt while the pointer is on it.
    constexpr const char* kResetTemplatePrompt = "Resets to the system default template";
    auto bar = std::make_unique<wxMenuBar>();
    auto* file = new wxMenu;
    file->Append(cmd(57601), "&Open...\tCtrl+O", "Open an existing document");
    file->Append(cmd(5811), "&Delete...");
    file->Append(cmd(57606), "Print Se&tup...");
    file->Append(cmd(57616), "Recent &File");
    file->Enable(cmd(57616), false);
    file->AppendSeparator();
    file->Append(cmd(57665), "E&xit");
    bar->Append(file, "&File");
    auto* view = new wxMenu;
    view->Append(cmd(ID_VIEW_TOOLBARS), "&Toolbars...", "Show or hide Toolbars");
    view->AppendCheckItem(cmd(ID_VIEW_STATUS_BAR), "&Status Bar");
    bar->Append(view, "&View");
    auto* prefs = new wxMenu;
    auto* fonts = new wxMenu;
    fonts->Append(cmd(10050), "&Objects...");
    fonts->Append(cmd(10051), "&Text Annotations...");
    fonts->Append(cmd(4822), "Printed &Reports...", "Print Font");
    prefs->AppendSubMenu(fonts, "&Fonts");
    prefs->Append(cmd(4823), "&Object Attributes...", "Object Attributes");
    prefs->AppendCheckItem(cmd(4824), "&Grid-Column Major", "Grid-Column Major");
    prefs->AppendSeparator();
    prefs->Append(cmd(4825), "&Area Report Setup...", "Area Report Setup...");
    prefs->Append(cmd(4826), "Area Default &Template...", "Area Default Template");
    prefs->Append(cmd(10031), "&Reset Area Default Template", kResetTemplatePrompt);
    prefs->AppendSeparator();
    prefs->Append(cmd(4827), "&Background Correction...", "Background Correction");
    prefs->Append(cmd(4828), "&Volume Report Setup...", "Volume Report Setup");
    prefs->Append(cmd(4829), "Volume &Default Template...", "Volume Default Template");
    prefs->Append(cmd(10032), "R&eset Volume Default Template", kResetTemplatePrompt);
    bar->Append(prefs, "&Preferences");
    auto* help = new wxMenu;
    help->Append(cmd(57667), "&Index");
    help->Append(cmd(57668), "&Using Help");
    help->AppendSeparator();
    help->Append(cmd(ID_HOME_PAGE), "&Vantorel Home Page");
    help->Append(cmd(57664), "&About Blotara...");
    bar->Append(help, "&Help");
    return bar;
}

std::unique_ptr<wxMenu> CMainFrame::CreateToolbarPopup()
{
    auto popup = std::make_unique<wxMenu>();
    auto* bars = new wxMenu;
    bars->AppendCheckItem(cmd(ID_TOGGLE_MAIN_BAR), "&Main", "Toggles Main toolbar");
    bars->AppendCheckItem(cmd(ID_TOGGLE_IMAGE_BAR), "&Image", "Toggles Image  toolbar");
    bars->AppendCheckItem(cmd(ID_TOGGLE_CHANNEL_BAR), "Multi&channel", "Select Single channel");
    bars->AppendCheckItem(cmd(ID_TOGGLE_OBJECT_BAR), "&Draw Objects", "Toggles Object toolbar");
    bars->AppendCheckItem(cmd(ID_TOGGLE_GRAPH_BAR), "&Graph", "Toggles Graph  toolbar");
    bars->AppendCheckItem(cmd(ID_TOGGLE_QUANT_BAR), "&Quant", "Toggles Qunatitationt toolbar");
    bars->AppendSeparator();
    bars->AppendCheckItem(cmd(ID_VIEW_STATUS_BAR), "&Status Bar");
    popup->AppendSubMenu(bars, "&ToolBars");
    return popup;
}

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

bool CMainFrame::IsBarVisible(const wxWindow* bar)
{
    if (!bar)
        return false;
    if (bar == m_wndStatusBar)
        return bar->IsShown();
    wxAuiPaneInfo& pane = m_aui.GetPane(const_cast<wxWindow*>(bar));
    return pane.IsOk() && pane.IsShown();
}

void CMainFrame::ShowBar(wxWindow* bar, bool show)
{
    if (!bar)
        return;
    if (bar == m_wndStatusBar) {
        bar->Show(show);
        SendSizeEvent();
    } else if (wxAuiPaneInfo& pane = m_aui.GetPane(bar); pane.IsOk()) {
        pane.Show(show);
        m_aui.Update();
    }
    bar->Refresh(true);
}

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
    // No address of the maker's page is known, so Home Page opens nothing.
    Bind(
        wxEVT_MENU, [](wxCommandEvent&) {}, ID_HOME_PAGE);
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
    dialog.m_toolTips = m_bToolTips ? 0 : 1;
    dialog.m_colourButtons = m_bColorButtons ? 0 : 1;
    if (RunToolbarConfig(dialog) != IDOK)
        return;
    const std::pair<CZQToolBar*, int> shown[] = {
        {m_wndMainBar, dialog.m_showMain},          {m_wndImageBar, dialog.m_showImage},
        {m_wndObjectBar, dialog.m_showObject},      {m_wndGraphBar, dialog.m_showGraph},
        {m_wndQuantBar, dialog.m_showQuantitation}, {m_wndChannelBar, dialog.m_showMultichannel},
    };
    for (const auto& [bar, show] : shown)
        if (wxAuiPaneInfo& pane = m_aui.GetPane(bar); pane.IsOk())
            pane.Show(show != 0);
    m_aui.Update();
    m_bToolTips = dialog.m_toolTips == 0;
    m_bColorButtons = dialog.m_colourButtons == 0;
    for (const BarSpec& spec : kBars) {
        auto* bar = dynamic_cast<CZQToolBar*>(FindWindow(ui::wxIdOf(spec.windowId)));
        if (!bar || spec.windowId == ID_CHANNEL_BAR_WINDOW) {
            if (bar)
                bar->SetTips(true);
            continue;
        }
        bar->SetTips(m_bToolTips);
        bar->LoadBitmap(m_bColorButtons ? spec.colourBitmap : spec.monoBitmap);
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
    for (std::size_t page = 1; page < count; ++page)
        notebook->Split(page, direction);
}

void CMainFrame::onCloseAll(wxCommandEvent&)
{
    ui::CWaitCursor wait;
    if (m_host && m_host->SaveAllModified())
        m_host->CloseAllDocuments(FALSE);
    if (wxWindow* client = GetClientWindow())
        client->Show();
}

void CMainFrame::onClose(wxCloseEvent& event)
{
    if (m_host && event.CanVeto()) {
        // Exit asks about every unsaved document first; a cancel keeps the program running.
        if (!m_host->SaveAllModified()) {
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
        *current = std::max(doc->m_nCurrentChannel, 0);
    return doc->GetSize();
}

void CMainFrame::onUpdateFileOpen(wxUpdateUIEvent& event)
{
    // Open itself stays as it is; the mode buttons of frames that are not active are cleared.
    event.Skip();
    CMDIChildWnd* active = MDIGetActive();
    const auto clear = [this](std::span<const UINT> commands) {
        for (CZQToolBar* bar : {m_wndObjectBar, m_wndImageBar, m_wndQuantBar,
                                static_cast<CZQToolBar*>(m_wndChannelBar), m_wndGraphBar})
            for (UINT command : commands)
                if (bar && bar->FindById(cmd(static_cast<int>(command))))
                    bar->ToggleTool(cmd(static_cast<int>(command)), false);
    };
    if (!active || !IsImageFrame(active))
        clear(kImageModeButtons);
    if (!active || !IsGraphFrame(active))
        clear(kGraphModeButtons);
}

void CMainFrame::onUpdateChannelBox(wxUpdateUIEvent& event)
{
    CChannelComboBox* box = m_wndChannelBar ? m_wndChannelBar->m_wndChannelBox : nullptr;
    if (!box)
        return;
    int current = 0;
    const int n = ActiveViewChannels(&current);
    if (n < 2) {
        if (box->GetCount() > 0)
            box->Clear();
        event.Enable(false);
        return;
    }
    event.Enable(true);
    if (static_cast<int>(box->GetCount()) != n) {
        box->Clear();
        for (int i = 1; i <= n; ++i)
            box->Append(os::format("%d", i));
        box->SetSelection(current < n ? current : 0);
    }
}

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
    wxMenu* bars = popup->FindItemByPosition(0)->GetSubMenu();
    ui::trackPopupMenu(this, *bars, window->ClientToScreen(event.GetPosition()));
}

void CMainFrame::ActivateDocumentFrame(CDocument* doc)
{
    if (!doc)
        return;
    CView* view = doc->GetViews().empty() ? nullptr : dynamic_cast<CView*>(doc->GetViews().front());
    if (!view || !view->GetParentFrame())
        return;
    if (auto* frame = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()->GetFrameWindow())) {
        frame->ActivateFrame();
        if (frame != static_cast<wxWindow*>(this))
            Raise();
    }
}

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

void CMainFrame::bindPreferenceCommands()
{
    // Background Correction runs its dialog; the result is of no further use.
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            CBackgroundCorrectionDlg dialog(this);
            dialog.DoModal();
        },
        cmd(4827));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            m_pPreferences->SaveUseGridColumn(m_pPreferences->LoadUseGridColumn() == 0 ? 1 : 0);
        },
        cmd(4824));
    // The check follows the profile, read at every update.
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) { event.Check(m_pPreferences->LoadUseGridColumn() != 0); }, cmd(4824));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            EditReportFont(this);
        },
        cmd(4822));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            editFont(&CPreferences::LoadTextFont, &CPreferences::SaveTextFont, false);
        },
        cmd(10051));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            editFont(&CPreferences::LoadObjectFont, &CPreferences::SaveObjectFont, true);
        },
        cmd(10050));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            CObjectAttributesDlg dialog(*m_pPreferences);
            dialog.DoModal();
        },
        cmd(4823));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            ChooseDefaultAreaTemplate(this);
        },
        cmd(4826));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            ChooseDefaultVolumeTemplate(this);
        },
        cmd(4829));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { RunVolumeReportSetup(1); }, cmd(4828));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { RunAreaReportSetup(1); }, cmd(4825));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_pPreferences->SaveAreaDefaultTemplateFile(""); }, cmd(10031));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_pPreferences->SaveVolumeDefaultTemplateFile(""); },
        cmd(10032));
}

void CMainFrame::editFont(void (CPreferences::*load)(CLogFont&), void (CPreferences::*save)(const CLogFont&),
                          bool objects)
{
    ui::CWaitCursor wait;
    CLogFont font;
    (m_pPreferences.get()->*load)(font);
    if (!font.bEdit(nullptr, CF_SCREENFONTS | CF_EFFECTS))
        return;
    (m_pPreferences.get()->*save)(font);
    if (objects)
        m_pPreferences->ApplyObjectDefaults();
}
