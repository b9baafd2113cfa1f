// MainFrameCommands.cpp -- the menu commands of the main frame beyond exit, refresh, the run image
// settings and the Tools list: the storage folders, the templates, the plate set-up's edit mode,
// sorting, well stepping, tooltips, the current monitor, help, the application switch and the
// items of automation mode; and the rules that enable and check their items.
#include <tavikshell/MainFrame.h>

#include <tavikui/AutomationSamplesDlg.h>
#include <tavikcore/BaseColorDlg.h>
#include <tavikui/BrickListCtrl.h>
#include <tavikui/FolderBrowserDlg.h>
#include <tavikui/HistoryList.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikui/RunImageView.h>
#include <tavikcore/RunTimePanes.h>
#include <tavikshell/SftTabs.h>
#include <tavikui/TaskListBox.h>
#include <tavikui/TaskView.h>
#include <tavikshell/TavikApp.h>
#include <tavikcore/TavikDoc.h>
#include <tavikui/ZQESDView.h>

#include <cellform/CurrentMonitorDlg.h>
#include <cellform/TavikFileDialog.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateParamView.h>
#include <platewise/PlateSettings.h>
#include <os/Root.h>
#include <ui/DialogTemplate.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>

#include <wx/accel.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

using namespace tavik;

// Every command whose item follows the rules of FrameCommands.h.
constexpr int kRuledCommands[] = {
    kCmdTooltips,
    kCmdSortByPlateId,
    kCmdSortByCreationTime,
    kCmdRawDataStorage,
    kCmdAnalyzedDataStorage,
    kCmdSelectPlateTemplate,
    kCmdSetDefaultPlateTemplate,
    kCmdClearDefaultPlateTemplate,
    kCmdSavePlateTemplate,
    kCmdSelectInstrumentTemplate,
    kCmdSaveInstrumentTemplate,
    kCmdEditMode,
    kCmdNextWell,
    kCmdNextWell + 1,
    kCmdNextWell + 2,
    kCmdLastWellStep,
};

} // namespace

// Takes a fresh snapshot of everything the item rules look at. The update handler bound in
// bindFrameCommands calls it for each item update, so it must stay cheap. A missing box, view or
// task list is passed over, and the matching fields keep the defaults FrameCommandState gives
// them.
tavik::FrameCommandState CMainFrame::GetCommandState()
{
    FrameCommandState s;
    s.currentTab = GetCurrentTab();
    CPlateCatalogBoxTavik* box = GetCatalogBox();
    if (box) {
        s.catalogModified = box->IsModified();
        s.recordSelected = box->GetCurRecordIndex() >= 0;
        s.cursorOnLastNewPlate = box->CursorOnLastNewPlate();
        s.sortType = box->GetSortType();
    }
    // The run ID field is looked up by its control number and must be a text control. If the view
    // or the field is absent, selectedRunIdEmpty keeps its default.
    if (m_pParamView)
        if (auto* runId = dynamic_cast<wxTextCtrl*>(m_pParamView->GetDlgItem(50198)))
            s.selectedRunIdEmpty = runId->GetValue().empty();
    s.editFlag = CPlateParamSettings::EditEnabled();
    // A negative value means no snapshot has been taken yet. The first call stores the edit flag
    // as 1 or 0 and later calls leave it alone, so the rules can compare the present flag with the
    // one the frame started from.
    if (m_nEditFlagAtFirstUpdate < 0)
        m_nEditFlagAtFirstUpdate = s.editFlag ? 1 : 0;
    s.editFlagAtFirstUpdate = m_nEditFlagAtFirstUpdate == 1;
    s.editModeByCommand = m_bEditModeByCommand;
    const CProtocolOptions& options = CProtocolOptions::Get();
    s.allowGlobalEditOverride = options.m_bAllowGlobalEditOverride != 0;
    s.allowPlateEditOverride = options.m_bAllowPlateEditOverride != 0;
    if (m_pTaskView && m_pTaskView->GetTaskList()) {
        // Row -1 means no task is running. It is tested again for the injection, so that an idle
        // list cannot match a search that also came back with -1.
        const int running = m_pTaskView->GetTaskList()->GetRunningRow();
        s.taskRunning = running != -1;
        s.injectionRunning = running != -1 && running == CTaskList::FindInjectionTask();
    }
    s.genotypingOrSnp = CMacrosAndApps::IsGenotypingOrSnp() != FALSE;
    s.canStepCapillaries = CanStepCapillaries() != FALSE;
    s.toolTips = m_startSettings.toolTips;
    s.currentApplication = CMacrosAndApps::GetCurrentApplication();
    return s;
}

// Connects each command to its rule and its handler, and makes the windows some of them open.
// CreateMainMenu calls it last. It should run once per frame, because a second run would bind the
// handlers twice and replace the dialogs.
void CMainFrame::bindFrameCommands()
{
    // The event carries the toolkit's id, so it is turned back into the command number before the
    // rules are asked. Check is called only for items that can hold a check mark, since the
    // toolkit does not accept it for plain ones.
    const auto update = [this](wxUpdateUIEvent& event) {
        const int command = ui::templateIdOf(event.GetId());
        const FrameCommandState state = GetCommandState();
        event.Enable(IsFrameCommandEnabled(command, state));
        if (event.IsCheckable())
            event.Check(IsFrameCommandChecked(command, state));
    };
    for (int command : kRuledCommands)
        Bind(wxEVT_UPDATE_UI, update, ui::wxIdOf(command));
    // Ids above the toolkit's range are mapped one by one, so they cannot be bound as a range.
    for (int command = kCmdFirstApplication; command <= kCmdLastApplication; ++command) {
        Bind(wxEVT_UPDATE_UI, update, ui::wxIdOf(command));
        // The command is captured by value, so each binding keeps its own number. The handler gets
        // an index counted from 0: the first application command gives 0, the third gives 2,
        // matching the order in appendApplicationsMenu.
        Bind(
            wxEVT_MENU, [this, command](wxCommandEvent&) { OnApplication(command - kCmdFirstApplication); },
            ui::wxIdOf(command));
    }

    // The handler is copied into the binding, so the small lambdas passed below go on working
    // after this method has returned.
    const auto on = [this](int command, auto handler) {
        Bind(
            wxEVT_MENU, [handler](wxCommandEvent&) { handler(); }, ui::wxIdOf(command));
    };
    on(kCmdRawDataStorage, [this] { OnRawDataStorage(); });
    on(kCmdAnalyzedDataStorage, [this] { OnAnalyzedDataStorage(); });
    for (int command : {kCmdSelectPlateTemplate, kCmdSetDefaultPlateTemplate, kCmdClearDefaultPlateTemplate,
                        kCmdSavePlateTemplate, kCmdSelectInstrumentTemplate, kCmdSaveInstrumentTemplate})
        on(command, [this, command] { OnTemplateCommand(command); });
    on(kCmdEditMode, [this] { OnEditMode(); });
    on(kCmdSortByPlateId, [this] { OnSortPlates(kCmdSortByPlateId); });
    on(kCmdSortByCreationTime, [this] { OnSortPlates(kCmdSortByCreationTime); });
    on(kCmdTooltips, [this] { OnTooltips(); });
    on(kCmdCurrentMonitor, [this] { OnCurrentMonitor(); });
    on(kCmdHelpTopics, [this] { OnHelpTopics(); });
    on(kCmdHelp, [this] { OnHelpTopics(); });
    on(kCmdHelpFinder, [this] { OnHelpFinder(); });
    on(kCmdDefaultHelp, [this] { OnHelpFinder(); });
    on(kCmdContextHelp, [this] { OnContextHelp(); });
    // Context help's Shift+F1 has no menu item to carry it.
    wxAcceleratorEntry contextHelp(wxACCEL_SHIFT, WXK_F1, ui::wxIdOf(kCmdContextHelp));
    // The table holds this one entry. The shortcuts written after a tab in the menu texts belong
    // to the menu items and are not listed here.
    SetAcceleratorTable(wxAcceleratorTable(1, &contextHelp));
    on(kCmdAutomationSamples, [this] { OnAutomationSamples(); });
    on(kCmdDefaultInstrumentParameters, [] {});
    // The run image view steps through the capillaries; the menu's items reach it from here.
    for (int command = kCmdNextWell; command <= kCmdLastWellStep; ++command)
        on(command, [this, command] {
            // CanStepCapillaries is asked again when the command arrives. It also proves that
            // m_pRunImageView is not null before the step is sent on.
            if (CanStepCapillaries()) {
                // The step carries the plain command number, not the id from wxIdOf that the
                // frame's own binding uses. The view handles it before this call returns.
                wxCommandEvent step(wxEVT_MENU, command);
                m_pRunImageView->ProcessWindowEvent(step);
            }
        });

    // The current monitor lives with the frame; its window is made at its first showing.
    m_pCurrentMonitor = std::make_unique<CCurrentMonitorDlg>();
    // Outside automation mode the pointer stays null, and OnAutomationSamples then does nothing.
    if (CTavikApp::m_static_bAutomation)
        m_pAutomationSamplesDlg = std::make_unique<CAutomationSamplesDlg>(this);
    if (m_pParamView)
        m_pParamView->EnableToolTips(m_startSettings.toolTips ? TRUE : FALSE);
}

// Adds one check item per application known to the document. The tables must be loaded before the
// menu bar is built, because without a document or with an empty list no submenu appears at all.
// The position in the list is the index OnApplication receives.
void CMainFrame::appendApplicationsMenu(wxMenu* configure)
{
    const CMacrosAndApps* tables = m_pDoc ? m_pDoc->GetTables() : nullptr;
    if (!tables || tables->GetApplicationCount() == 0)
        return;
    auto* applications = new wxMenu;
    // Both ends of the command range count, hence the + 1: a range from n to n + 4 has room for 5
    // items. Applications beyond the range get no item, since no handler is bound for them.
    const int count = std::min(tables->GetApplicationCount(), kCmdLastApplication - kCmdFirstApplication + 1);
    for (int i = 0; i < count; ++i)
        applications->AppendCheckItem(ui::wxIdOf(kCmdFirstApplication + i),
                                      wxString::FromUTF8(tables->GetApplication(i)->m_csApplication));
    configure->AppendSubMenu(applications, "Applications ...");
}

// Returns TRUE only if the operator confirms. On cancel the caller's string is left untouched. A
// caller that needs only the answer may pass a null folder.
BOOL CMainFrame::BrowseForFolder(const std::string& title, const std::string& initial, std::string* folder)
{
    CFolderBrowserDlg browser(title, initial, TRUE, this);
    if (browser.DoModal() != IDOK)
        return FALSE;
    if (folder)
        *folder = browser.GetFolder();
    return TRUE;
}

void CMainFrame::OnRawDataStorage()
{
    std::string chosen;
    // The document is tested first, because its storage path is where the browser starts. The path
    // is converted for the browser here and converted back in ApplyRawDataFolder, so the two
    // conversions must stay a pair.
    if (m_pDoc &&
        BrowseForFolder("Raw Data Storage", StorageFolderForBrowser(m_pDoc->GetStoragePath()), &chosen))
        ApplyRawDataFolder(chosen);
    // The current page is shown again whether a folder was chosen or not.
    ShowTabPage();
}

void CMainFrame::ApplyRawDataFolder(const std::string& chosen)
{
    if (m_pDoc)
        m_pDoc->ChangeStoragePath(StorageFolderFromBrowser(chosen));
}

// Works like the raw data command, but the path is read through a static method of the document
// class, so no open document is needed and no conversion is made.
void CMainFrame::OnAnalyzedDataStorage()
{
    std::string chosen;
    if (BrowseForFolder("Analyzed Data Storage", CTavikDoc::GetAnalyzedDataPath(), &chosen))
        ApplyAnalyzedDataFolder(chosen);
    ShowTabPage();
}

void CMainFrame::ApplyAnalyzedDataFolder(const std::string& chosen)
{
    // A FALSE result is the only sign that the folder was not stored, and the operator is told so
    // here.
    if (!StoreAnalyzedDataPath(chosen))
        ShowMessage(kAccessDenied, MB_OK | MB_ICONSTOP, 1);
}

// Serves all six template commands with one file dialog. It derives the file type, title and start
// folder from the command, shows the dialog, and then hands the chosen path to the method that
// does the work. Cancel changes nothing.
void CMainFrame::OnTemplateCommand(int command)
{
    // Clearing needs no file, so it is finished before a dialog is prepared.
    if (command == kCmdClearDefaultPlateTemplate) {
        ClearDefaultPlateTemplate();
        return;
    }
    // This relies on the numbering of the commands: the plate template commands must not lie above
    // kCmdSavePlateTemplate, and the instrument template commands must lie above it.
    const bool plate = command <= kCmdSavePlateTemplate;
    const std::string extension = plate ? kPlateTemplateExtension : kInstrumentTemplateExtension;
    const bool save = command == kCmdSavePlateTemplate || command == kCmdSaveInstrumentTemplate;
    const char* title = save                                     ? "Save Template"
                        : command == kCmdSetDefaultPlateTemplate ? "Set Default Template"
                                                                 : "Select Template";
    const TemplateDialogSpec spec =
        MakeTemplateDialog(save ? FALSE : TRUE, title, extension, command != kCmdSetDefaultPlateTemplate);
    std::string folder = CTavikDoc::GetTemplatesPath();
    if (command == kCmdSetDefaultPlateTemplate) {
        // The type picks the default's slot and is forced into 0 to 2, so -1 uses slot 0 and 5
        // uses slot 2. SetDefaultPlateTemplate and ClearDefaultPlateTemplate use the same clamp,
        // and all three must agree to reach the same slot.
        const int type = std::clamp(CMacrosAndApps::GetApplicationType(), 0, 2);
        folder = DefaultTemplateStartFolder(
            CPlateParamSettings::m_static_IniAttributes.m_csDefaultPlateTemplates[type], folder);
    }
    // The dialog's own extension handling wants it without the dot.
    const std::string defaultExtension = spec.defaultExtension.empty() ? "" : spec.defaultExtension.substr(1);
    CTavikFileDialog dialog(spec.open, spec.title.c_str(),
                            defaultExtension.empty() ? nullptr : defaultExtension.c_str(),
                            spec.fileName.c_str(), spec.filter.c_str(), this);
    dialog.SetInitialDir(os::hostPath(folder).string());
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path = dialog.GetPathName();
    switch (command) {
    case kCmdSelectPlateTemplate:
        SelectPlateTemplate(path);
        break;
    case kCmdSetDefaultPlateTemplate:
        SetDefaultPlateTemplate(path);
        break;
    case kCmdSavePlateTemplate:
        if (m_pParamView)
            m_pParamView->SaveTemplate(path.c_str());
        break;
    case kCmdSelectInstrumentTemplate:
        if (m_pTaskView)
            m_pTaskView->LoadInstrumentTemplate(path);
        break;
    case kCmdSaveInstrumentTemplate:
        if (m_pTaskView)
            m_pTaskView->SaveInstrumentTemplate(path);
        break;
    default:
        break;
    }
}

void CMainFrame::SelectPlateTemplate(const std::string& path)
{
    if (!m_pParamView)
        return;
    CPlateCatalogBoxTavik* box = GetCatalogBox();
    // The selected record is put into editing before the template changes its fields. A record
    // already modified is not started again, and with no record selected (index below 0) there is
    // nothing to edit.
    if (box && !box->IsModified() && box->GetCurRecordIndex() >= 0)
        box->Edit(0);
    // The template brings its own values but leaves the Plate ID field as the record had it.
    const BOOL plateIdEnabled = m_pParamView->PlateIDEnabled();
    m_pParamView->LoadTemplate(path.c_str());
    m_pParamView->EnablePlateID(plateIdEnabled);
}

void CMainFrame::SetDefaultPlateTemplate(const std::string& path)
{
    // A file that fails the check leaves the earlier default in place.
    if (!m_pParamView || !m_pParamView->CheckTemplate(path.c_str()))
        return;
    const int type = std::clamp(CMacrosAndApps::GetApplicationType(), 0, 2);
    CPlateParamSettings::m_static_IniAttributes.m_csDefaultPlateTemplates[type] = path;
}

void CMainFrame::ClearDefaultPlateTemplate()
{
    const int type = std::clamp(CMacrosAndApps::GetApplicationType(), 0, 2);
    CPlateParamSettings::m_static_IniAttributes.m_csDefaultPlateTemplates[type].clear();
}

// Turns edit mode to the opposite of its present state. The change goes through the parameter view
// if there is one, and otherwise straight to the shared setting, so the command works without the
// view too.
void CMainFrame::OnEditMode()
{
    // TRUE ties edit mode to the plate edit, and OnLeaveEditMode will then switch it off. Where
    // the options allow the global override the flag is FALSE, and the mode outlasts the plate
    // edit.
    m_bEditModeByCommand = CProtocolOptions::Get().m_bAllowGlobalEditOverride ? FALSE : TRUE;
    if (m_pParamView)
        m_pParamView->SetEditMode(CPlateParamSettings::EditEnabled() ? FALSE : TRUE);
    else
        CPlateParamSettings::SetEditMode(CPlateParamSettings::EditEnabled() ? FALSE : TRUE);
    if (!m_bEditModeByCommand && m_pTaskView)
        m_pTaskView->EnableParameterEditing(TRUE, TRUE);
}

void CMainFrame::OnSortPlates(int command)
{
    CPlateCatalogBoxTavik* box = GetCatalogBox();
    if (!box)
        return;
    // Sort type 1 is the order by plate ID and 0 the order by creation. Choosing the order already
    // in force does nothing, so the list is not rebuilt for it.
    if (command == kCmdSortByPlateId && box->GetSortType() != 1)
        box->Sort(1);
    else if (command == kCmdSortByCreationTime && box->GetSortType() != 0)
        box->UnSort();
}

// Used both for enabling the step items and for guarding the step itself. The tests run from left
// to right, so the view and its brick control are known to exist before they are used.
BOOL CMainFrame::CanStepCapillaries()
{
    return m_pRunImageView && GetCurrentTab() == kTabRunImage && m_pRunImageView->GetBrickCtrl() &&
                   m_pRunImageView->GetBrickCtrl()->IsSelectionEnabled()
               ? TRUE
               : FALSE;
}

void CMainFrame::OnTooltips()
{
    // The setting is changed first and then passed to the view. The item's check mark follows by
    // itself, because GetCommandState reads the same setting.
    m_startSettings.toolTips = !m_startSettings.toolTips;
    if (m_pParamView)
        m_pParamView->EnableToolTips(m_startSettings.toolTips ? TRUE : FALSE);
}

void CMainFrame::OnCurrentMonitor()
{
    if (!m_pCurrentMonitor)
        return;
    // The object exists from bindFrameCommands on, but its window is made only here. Later calls
    // find the handle and just show the same window again.
    if (!m_pCurrentMonitor->GetHandle())
        m_pCurrentMonitor->Create();
    m_pCurrentMonitor->Show();
}

void CMainFrame::RecreateCurrentMonitor()
{
    // Both states are read before the old monitor is replaced, as the assignment below destroys
    // it. If no window was ever made, the new object is left without one until OnCurrentMonitor
    // runs.
    const bool hadWindow = m_pCurrentMonitor && m_pCurrentMonitor->GetHandle();
    const bool shown = hadWindow && m_pCurrentMonitor->IsShown();
    m_pCurrentMonitor = std::make_unique<CCurrentMonitorDlg>();
    if (!hadWindow)
        return;
    m_pCurrentMonitor->Create();
    // A monitor that was not on screen must not appear just because it was replaced.
    if (!shown)
        m_pCurrentMonitor->Hide();
}

// Expects at least 192 bytes at data, two for each of the 96 counts. A null pointer or a missing
// monitor is ignored.
void CMainFrame::SetCurrentMonitor(const std::byte* data, int serial)
{
    if (!m_pCurrentMonitor || !data)
        return;
    // The packet carries 96 little-endian counts; a larger instrument's other cells read 0.
    constexpr int kPacketCurrents = 96;
    std::vector<WORD> counts(384, 0);
    // The low byte comes first: bytes 0x34 and 0x12 at positions 0 and 1 give 0x1234, or 4660, in
    // cell 0. Cell 95 uses bytes 190 and 191.
    for (int i = 0; i < kPacketCurrents; ++i)
        counts[std::size_t(i)] =
            WORD(std::to_integer<unsigned>(data[2 * i]) | (std::to_integer<unsigned>(data[2 * i + 1]) << 8));
    m_pCurrentMonitor->SetCurrValues(counts.data(), WORD(serial));
}

void CMainFrame::EmptyCurrentMonitor()
{
    if (m_pCurrentMonitor)
        m_pCurrentMonitor->EmptyControls();
}

// Switches the whole frame to another application. An index outside the table, or the application
// already in use, is ignored, so choosing the checked item does not reset the run state.
void CMainFrame::OnApplication(int index)
{
    CMacrosAndApps* tables = m_pDoc ? m_pDoc->GetTables() : nullptr;
    if (!tables || index < 0 || index >= tables->GetApplicationCount() ||
        index == CMacrosAndApps::GetCurrentApplication())
        return;
    // This is read before the switch because IsSnp answers for the current application. Afterwards
    // the old answer could no longer be had.
    const BOOL wasPlateSet = CMacrosAndApps::IsSnp();
    tables->SetCurrentApplication(index);
    // The tabs are made anew only if the two applications differ in this respect. The views are
    // reached after this point through the members, not through pointers kept from before.
    if (CMacrosAndApps::IsSnp() != wasPlateSet)
        CreateTabControl(FALSE);
    m_pDoc->RestoreRunState(FALSE);
    if (m_pTaskView && m_pTaskView->GetTaskList()) {
        // The task list is filled after the new application is set and the run state restored, and
        // is then reset.
        m_pTaskView->GetTaskList()->FillTasks();
        m_pTaskView->GetTaskList()->Reset();
    }
    if (m_pBaseColorDlg)
        m_pBaseColorDlg->SetDefaultColors(CMacrosAndApps::GetApplicationType());
    if (m_pRunImageView && m_pRunImageView->GetBrickCtrl())
        m_pRunImageView->GetBrickCtrl()->ResetData(TRUE, TRUE);
    if (m_pSampleView)
        m_pSampleView->SetDisplayState(IDS_NO_RUNNING_SAMPLES, -1);
    if (m_pTaskView) {
        m_pTaskView->ReloadHistory();
        m_pTaskView->LoadDefaultInstrumentTemplate();
    }
}

void CMainFrame::OnAutomationSamples()
{
    if (!m_pAutomationSamplesDlg)
        return;
    // A dialog window is made once per object; each opening gets a new one holding the folders
    // the last OK accepted.
    std::vector<std::string> folders = m_pAutomationSamplesDlg->GetFolders();
    m_pAutomationSamplesDlg = std::make_unique<CAutomationSamplesDlg>(this);
    m_pAutomationSamplesDlg->SetFolders(std::move(folders));
    m_pAutomationSamplesDlg->DoModal();
}
