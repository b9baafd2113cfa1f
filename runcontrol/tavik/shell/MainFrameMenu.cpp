// MainFrameMenu.cpp -- the main frame's menu bar and the commands it carries out itself: exit,
// refresh, the run image attributes, the Tools list (read again whenever a menu opens) and the
// About box. The other commands are in MainFrameCommands.cpp.
#include <tavikshell/MainFrame.h>

#include <tavikshell/AboutDlg.h>
#include <tavikcore/AddTools.h>
#include <tavikui/BaseColorMoreDlg.h>
#include <tavikui/BaseCallingDlg.h>
#include <tavikui/BrickListCtrl.h>
#include <tavikui/ElectrophrgrmDlg.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikui/RunImageView.h>
#include <tavikui/ShellStrings.h>
#include <tavikui/TaskView.h>
#include <tavikshell/TavikApp.h>
#include <tavikui/ZQESDView.h>

#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateSettings.h>
#include <ui/DialogTemplate.h>

#include <wx/menu.h>

#include <mutex>

namespace {

// Serves as the menu's title and as the key by which RebuildToolsMenu finds it. Only the first
// nine bytes of a label are compared there, so a longer title would never be found.
constexpr const char* kToolsTitle = "&Tools";

} // namespace

// Builds the menu bar, attaches it to the frame, fills the Tools list and then binds the commands.
// The menus are made with plain new because each is owned by the menu or bar it is added to, and
// the bar by the frame. Call it once, after the document has its application tables.
void CMainFrame::CreateMainMenu()
{
    using namespace tavik;
    // Command numbers pass through wxIdOf, both here and where handlers are bound. An item
    // appended with the bare number could miss its handler.
    const auto id = [](int command) { return ui::wxIdOf(command); };
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(ui::wxIdOf(kCmdExit), "E&xit\tCtrl+X");
    bar->Append(file, "&File");
    auto* view = new wxMenu;
    view->AppendCheckItem(id(kCmdTooltips), "Tooltips");
    view->Append(ui::wxIdOf(kCmdRefreshScreen), "&Refresh Screen\tF5");
    // The arrow keys are the run image view's own: as the frame's shortcuts they would take the
    // arrows from every text field.
    view->Append(id(kCmdNextWell), "Display Ne&xt Well    (Right Arrow)");
    // The four step items use consecutive commands counted from kCmdNextWell. Their order must
    // match what the run image view does for each number, as bindFrameCommands passes the number
    // on unchanged.
    view->Append(id(kCmdNextWell + 1), "Display Pre&vious Well    (Left Arrow)");
    view->Append(id(kCmdNextWell + 2), "Step One Group to the Ri&ght    (Ctrl+Right Arrow)");
    view->Append(id(kCmdNextWell + 3), "Step One Group to the Le&ft    (Ctrl+Left Arrow)");
    auto* sort = new wxMenu;
    sort->AppendCheckItem(id(kCmdSortByPlateId), "By &Plate ID");
    sort->AppendCheckItem(id(kCmdSortByCreationTime), "By Creation &Time");
    view->AppendSubMenu(sort, "&Sort Plates");
    bar->Append(view, "&View");
    auto* options = new wxMenu;
    options->Append(id(kCmdCurrentMonitor), "Current &Monitor...");
    options->Append(ui::wxIdOf(kCmdRunImageAttributes), "Run &Image Attributes...\tF2");
    options->Append(ui::wxIdOf(kCmdElectropherogramAttributes), "&Electropherogram Attributes...\tF4");
    options->Append(id(kCmdRawDataStorage), "&Raw Data Storage...", kStr32825);
    options->Append(id(kCmdAnalyzedDataStorage), "&Analyzed Data Storage...");
    // The mode is read once, while the menu is built, so it must be settled before this method
    // runs. Changing it later adds or removes no items.
    if (CTavikApp::m_static_bAutomation) {
        options->Append(id(kCmdAutomationSamples), "Sample File Folders...");
        options->Append(id(kCmdDefaultInstrumentParameters), "Default Instrument Parameters...");
        options->Append(ui::wxIdOf(kCmdRemoteControl), wxString::FromUTF8(RemoteControlItemText()));
    }
    bar->Append(options, "&Options");
    auto* templates = new wxMenu;
    auto* plateTemplates = new wxMenu;
    plateTemplates->Append(id(kCmdSelectPlateTemplate), "Select &Template...\tCtrl+T");
    plateTemplates->Append(id(kCmdSetDefaultPlateTemplate), "Set &Default...");
    plateTemplates->Append(id(kCmdClearDefaultPlateTemplate), "&Clear Default");
    plateTemplates->Append(id(kCmdSavePlateTemplate), "&Save Template...");
    templates->AppendSubMenu(plateTemplates, "&Plate Setup Templates");
    auto* instrumentTemplates = new wxMenu;
    instrumentTemplates->Append(id(kCmdSelectInstrumentTemplate), "Select &Template...\tCtrl+I");
    instrumentTemplates->Append(id(kCmdSaveInstrumentTemplate), "&Save Template...");
    templates->AppendSubMenu(instrumentTemplates, "&Instrument Templates");
    bar->Append(templates, "&Templates");
    auto* configure = new wxMenu;
    configure->AppendCheckItem(id(kCmdEditMode), "&Edit Mode");
    configure->AppendCheckItem(ui::wxIdOf(kCmdAutomaticBaseCalling), "&Automatic Base Calling...\tF8");
    appendApplicationsMenu(configure);
    bar->Append(configure, "&Configure");
    // The menu starts out empty and RebuildToolsMenu fills it, first below and then at each menu
    // opening.
    bar->Append(new wxMenu, kToolsTitle);
    auto* help = new wxMenu;
    help->Append(id(kCmdHelpTopics), "Help &Topics...\tF1");
    help->AppendSeparator();
    help->Append(ui::wxIdOf(kCmdAbout),
                 wxString::FromUTF8(std::string("&About ") + tavik::kStr57344 + "..."));
    bar->Append(help, "&Help");
    SetMenuBar(bar);
    // The list is filled once now, so the Tools menu has its items before any menu has been
    // opened.
    RebuildToolsMenu(bar);

    // A menu about to open is brought up to date first, as the menu bar's initialisation does.
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
        // Skip lets other handlers of the same event run as well.
        event.Skip();
        RebuildToolsMenu(GetMenuBar());
    });
    // Close sends the frame's close event instead of destroying the window directly, so whatever
    // the frame does on closing applies to this command too.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, ui::wxIdOf(kCmdExit));
    // While remote control is on, the operator cannot leave the program from the menu.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!IsRemoteControl()); },
        ui::wxIdOf(kCmdExit));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowTabPage(); }, ui::wxIdOf(kCmdRefreshScreen));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnRunImageAttributes(); }, ui::wxIdOf(kCmdRunImageAttributes));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnAppAbout(); }, ui::wxIdOf(kCmdAbout));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnAutomaticBaseCalling(); },
        ui::wxIdOf(kCmdAutomaticBaseCalling));
    Bind(
        wxEVT_UPDATE_UI,
        [](wxUpdateUIEvent& event) {
            // Genotyping and plate-set applications call no bases.
            const bool sequencing = !CMacrosAndApps::IsGenotypingOrSnp();
            // The item is greyed and unchecked together. A stored automatic setting shows its
            // check mark again once a sequencing application is current.
            event.Enable(sequencing);
            event.Check(sequencing && CProtocolOptions::Get().m_BaseCallOptions.m_bAutomaticBaseCalling);
        },
        ui::wxIdOf(kCmdAutomaticBaseCalling));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnElectropherogramAttributes(); },
        ui::wxIdOf(kCmdElectropherogramAttributes));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnRemoteControlToggle(); }, ui::wxIdOf(kCmdRemoteControl));
    // The text is fetched at each update, so the item follows the switch without
    // OnRemoteControlToggle having to touch the menu.
    Bind(
        wxEVT_UPDATE_UI,
        [](wxUpdateUIEvent& event) { event.SetText(wxString::FromUTF8(RemoteControlItemText())); },
        ui::wxIdOf(kCmdRemoteControl));
    // The tool ids are used as they are, without wxIdOf, and so can be bound as one range. RunTool
    // gets the id itself, the same one RebuildToolsMenu gave the item.
    Bind(
        wxEVT_MENU, [](wxCommandEvent& event) { CAddTools().RunTool(event.GetId()); },
        CAddTools::kFirstToolId, CAddTools::kLastToolId);
    bindFrameCommands();
}

// Replaces the tool items with the names CAddTools gives now. A null bar, or one without the Tools
// menu, is left alone.
void CMainFrame::RebuildToolsMenu(wxMenuBar* bar)
{
    if (!bar)
        return;
    wxMenu* tools = nullptr;
    // The search runs from the last menu backwards. The index is a signed int so that it can drop
    // to -1 and end the loop; an unsigned one would wrap round. GetMenuLabel keeps the ampersand,
    // which the title includes.
    for (int i = int(bar->GetMenuCount()) - 1; i >= 0 && !tools; --i)
        if (bar->GetMenuLabel(std::size_t(i)).utf8_string().substr(0, 9) == kToolsTitle)
            tools = bar->GetMenu(std::size_t(i));
    if (!tools)
        return;
    // The tools of the last opening go, up to the separator that ends the fixed items.
    while (tools->GetMenuItemCount() > 0) {
        // Items are taken from the end, so the positions of those still there do not shift.
        // Without a separator the menu is emptied.
        wxMenuItem* last = tools->FindItemByPosition(tools->GetMenuItemCount() - 1);
        if (last->IsSeparator())
            break;
        // Destroy also deletes the item, where Remove would hand it back to the caller.
        tools->Destroy(last);
    }
    const std::vector<std::string> names = CAddTools().GetMenuNames();
    // The name at position i gets the id kFirstToolId + i, so the third name has kFirstToolId + 2.
    for (std::size_t i = 0; i < names.size(); ++i)
        tools->Append(CAddTools::kFirstToolId + int(i), wxString::FromUTF8(names[i]));
    if (names.empty()) {
        // An empty list shows one greyed line. It borrows the first tool's id, which is harmless
        // because a disabled item cannot be chosen, and the next rebuild removes it.
        tools->Append(CAddTools::kFirstToolId, "Tools List");
        tools->Enable(CAddTools::kFirstToolId, false);
    }
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg about(m_pDoc, this);
    about.DoModal();
}

std::string CMainFrame::RemoteControlItemText()
{
    // The toolkit would read a tab as the start of a shortcut; two blanks set the state apart.
    return std::string("Automation  ") + (CTavikApp::m_static_bRemoteControl ? "ON" : "OFF");
}

// Flips the remote control switch and brings the task buttons, the plate list and the automation
// message into line with it.
void CMainFrame::OnRemoteControlToggle()
{
    // The server's thread reads the switch while it takes a command; it waits for the change.
    std::unique_lock<std::recursive_mutex> lock;
    // Without a status object there is no lock to take, and the empty one does nothing. Otherwise
    // the lock is held to the end of the method, so the window changes below are also complete
    // before the server's thread goes on.
    if (m_pStatus)
        lock = std::unique_lock(m_pStatus->GetCommandLock());
    CTavikApp::m_static_bRemoteControl = !CTavikApp::m_static_bRemoteControl;
    const BOOL on = CTavikApp::m_static_bRemoteControl ? TRUE : FALSE;
    // The operator's buttons are off while remote control is on, and come back when it ends.
    if (m_pTaskView)
        m_pTaskView->EnableButtons(!on);
    if (CPlateCatalogBoxTavik* box = CPlateCatalogBoxTavik::Existing())
        box->SetAutomationMode(on);
    if (!on)
        ShowAutomationMessage(FALSE, nullptr);
}

// The dialog works on its own copy of the settings, and nothing is written back unless it ends
// with OK.
void CMainFrame::OnAutomaticBaseCalling()
{
    CProtocolOptions& options = CProtocolOptions::Get();
    CPlateParamSettings::CIniAttributes& shared = CPlateParamSettings::m_static_IniAttributes;
    CBaseCallingDlg dialog(options, this);
    dialog.SetBaseCallerList(shared.m_csBaseCallerNames);
    dialog.m_csBaseCaller = shared.m_csDefaultBaseCaller;
    if (dialog.DoModal() != IDOK)
        return;
    // The dialog is itself a CBaseCallOptions, so the cast copies just that part of it into the
    // options. The chosen base caller's name is kept with the shared plate settings and needs its
    // own line.
    options.m_BaseCallOptions = static_cast<const CBaseCallOptions&>(dialog);
    shared.m_csDefaultBaseCaller = dialog.m_csBaseCaller;
}

void CMainFrame::OnElectropherogramAttributes()
{
    if (!m_pElectrophrgrmDlg)
        return;
    // The sample is loaded again only after OK, so that it is drawn with the new attributes. The
    // page is shown again after a cancel too.
    if (m_pElectrophrgrmDlg->DoModal() == IDOK && m_pSampleView)
        m_pSampleView->ReloadCapillary();
    ShowTabPage();
}

void CMainFrame::OnRunImageAttributes()
{
    if (!m_pBaseColorMoreDlg)
        return;
    // Both values are noted before the dialog opens, because it changes its own members and they
    // are the only record of the earlier choice.
    const BOOL separation = m_pBaseColorMoreDlg->m_bSpectralSeparation;
    const BOOL normalise = m_pBaseColorMoreDlg->m_bNormalise;
    if (m_pBaseColorMoreDlg->DoModal() == IDOK) {
        CZQESDView* sample = m_pSampleView;
        if (sample)
            sample->SetRefreshTimer(1);
        // The new parameters reach the brick display before the sample is reloaded.
        BrickDisplay().SetBrickImageParameters(*m_pBaseColorMoreDlg, TRUE);
        // Reloading is kept for changes of these two settings. If separation goes from off to on,
        // the capillary is loaded again; if only some other attribute changed, it is not.
        if (sample && (separation != m_pBaseColorMoreDlg->m_bSpectralSeparation ||
                       normalise != m_pBaseColorMoreDlg->m_bNormalise))
            sample->ReloadCapillary();
    }
    ShowTabPage();
}
