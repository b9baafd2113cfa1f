// MainFrame.cpp -- creation, the instrument, the tab strip and its pages, closing.
#include <tavikshell/MainFrame.h>

#include <tavikui/CommandLog.h>
#include <tavikui/AutomationSamplesDlg.h>
#include <tavikcore/BaseCallSpooler.h>
#include <tavikcore/BaseColorDlg.h>
#include <tavikui/BaseColorMoreDlg.h>
#include <tavikui/BrickListCtrl.h>
#include <tavikui/CapMinCurrent.h>
#include <tavikui/ElectrophrgrmDlg.h>
#include <tavikui/ExtraParDlg.h>
#include <tavikui/FocusDlg.h>
#include <tavikcore/FrameLayout.h>
#include <tavikui/HistoryList.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikui/OverrideDlg.h>
#include <tavikcore/PelixLinkState.h>
#include <tavikui/ParameterViews.h>
#include <tavikcore/RunImageParameters.h>
#include <tavikui/RunImageView.h>
#include <tavikcore/RunTimePanes.h>
#include <tavikshell/SftTabs.h>
#include <tavikui/ShellStrings.h>
#include <tavikui/SleepParDlg.h>
#include <tavikui/TaskListBox.h>
#include <tavikui/TaskView.h>
#include <tavikcore/TavikDoc.h>
#include <tavikui/TavikStatusBar.h>
#include <tavikui/ZQESDView.h>

#include <cellform/CurrentMonitorDlg.h>
#include <platewise/ChemistryBox.h>
#include <platewise/Messages.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/SplashWnd.h>
#include <sampleio/CapNaming.h>
#include <scanlink/Zqipc.h>
#include <ui/HelpBook.h>
#include <ui/MessageBox.h>
#include <ui/Splitter.h>

#include <wx/html/helpctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>

namespace {

constexpr int kPaneId = 0xE900; // the first pane's child identifier

} // namespace

CMainFrame::CMainFrame(CTavikDoc* document)
    : CFrameWnd(nullptr, wxID_ANY, tavik::kStr57344, wxDefaultPosition, wxSize(1024, 740)),
      CTavikLinkHooks(document), m_pDoc(document)
{
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        onSize();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) { onClose(event); });
    SetFrame(this);
    bindFrameMessages();
    bindEditModeMessages();
}

CMainFrame::~CMainFrame()
{
    m_pStatus.reset();
    // The link's thread ends before the windows its posts reach.
    stopLink();
    ShowAutomationMessage(FALSE, nullptr);
    if (CTavikDoc::GetTaskView() == this)
        CTavikDoc::SetViews(nullptr);
    // The pages go while the frame is whole: a page losing the focus on its way out still calls
    // the frame (the value-range pane), which must not reach a frame already taken apart; nor may
    // the plate page's messages reach it afterwards.
    platewise::setMainWindowSender({});
    m_bDestroying = TRUE;
    const std::array<wxWindow*, 4> all = pages();
    for (auto page = all.rbegin(); page != all.rend(); ++page) // the sample-data view first
        if (*page)
            (*page)->Destroy();
    m_pPlatePage = nullptr;
    m_pPlateSplitter = nullptr;
    m_pCatalogView = nullptr;
    m_pParamView = nullptr;
    m_pButtonBar = nullptr;
    m_pTaskView = nullptr;
    m_pRunImageView = nullptr;
    m_pSampleView = nullptr;
    m_pRunSplitter = nullptr;
    connectPages();
}

BOOL CMainFrame::IdentifyInstrument()
{
    std::string identifier;
    if (!Tavik_ReadInstrumentID(&identifier)) {
        ShowMessage(identifier, MB_OK | MB_ICONSTOP, 1);
        return FALSE;
    }
    m_instrument = tavik::identifyInstrument(identifier, m_preferences);
    if (!m_instrument.error.empty()) {
        ShowMessage(m_instrument.error, MB_OK | MB_ICONSTOP, 1);
        return FALSE;
    }
    // The chemistries offered are those the instrument's lasers can run.
    if (!CChemistryBox::SetLaserModeFilter(m_instrument.laserMode.c_str())) {
        ShowMessage(tavik::kInstrumentMessage, MB_OK | MB_ICONSTOP, 1);
        return FALSE;
    }
    CSampleioNaming::SetInstrumentType(static_cast<CInstrumentType>(m_instrument.type));
    return CTavikDoc::ReadInstalledArrays(m_instrument.type, CTavikDoc::GetDataSystemPath() + "Corvex.ini") !=
           0;
}

int CMainFrame::OnCreate()
{
    CSplashWnd::ShowSplashScreen(this);
    m_preferences = CTavikDoc::GetDataSystemPath() + "Preferences.ini";
    m_startSettings = tavik::readFrameStartSettings(m_preferences);
    if (!IdentifyInstrument())
        return -1;
    // Base calling at the end of a run goes to the spooler server.
    tavik::SetSpoolerFactory(tavik::CreateZvmSpooler);

    // The settings dialogs the run document and the task list use, made once.
    m_pExtraParDlg = std::make_unique<CExtraParDlg>(nullptr, this);
    m_pSleepParDlg = std::make_unique<CSleepParDlg>(nullptr);
    m_pFocusDlg = std::make_unique<CFocusDlg>(m_instrument.type, this);
    // The current thresholds class each capillary's current; the run document reads them.
    m_pCapMinCurrent = std::make_unique<CCapMinCurrent>(nullptr, this);
    if (m_pDoc)
        m_pDoc->m_currentThresholds = {std::uint32_t(m_pCapMinCurrent->m_nUpperLimit),
                                       std::uint32_t(m_pCapMinCurrent->m_nUpperMarginal),
                                       std::uint32_t(m_pCapMinCurrent->m_nLowerMarginal),
                                       std::uint32_t(m_pCapMinCurrent->m_nLowerLimit)};
    m_pElectrophrgrmDlg = std::make_unique<CElectrophrgrmDlg>(m_preferences);
    // The plate set-up page's catalog and chemistry boxes exist before the run document restores
    // its application into them.
    if (!createPlatePage())
        return -1;
    if (!m_pDoc || !m_pDoc->Initialize())
        return -1;
    initialUpdatePlatePage();
    // The start-up dry run of every protocol runs before any page exists, as without windows.
    CTavikDoc::SetViews(this);
    createLink();

    m_pOverrideDlg = std::make_unique<COverrideDlg>(CMacrosAndApps::GetProtocolCount());
    m_pOverrideDlg->AllocateSelections();
    connectPages();
    createStatusBar();
    CreateMainMenu();
    CreateTabControl(TRUE);
    SetTitle(wxString::FromUTF8(GetFrameTitle()));
    return 0;
}

BOOL CMainFrame::CompleteStartup()
{
    completePlatePage();
    CreateTabPage(kTabRunImage);
    CreateTabPage(kTabInstrumentControl);
    // Under remote control the client drives the workflow from the injection on: the tasks
    // enabled are those that follow it.
    if (IsRemoteControl() && m_pTaskView) {
        CTaskListBox* list = m_pTaskView->GetTaskList();
        list->SetLastFinishedRow(list->GetInjectRow());
        list->UpdateTaskStates();
    }
    if (CMacrosAndApps::IsSnp())
        CreateTabControl(FALSE);
    ShowTabPage();
    // The server answers task names from the task view, which exists from here on.
    return startRemoteControl();
}

std::string CMainFrame::GetFrameTitle() const
{
    std::string title = tavik::kStr57344;
    if (m_pDoc && !m_pDoc->GetShownTitle().empty())
        title += " - " + m_pDoc->GetShownTitle();
    return title;
}

void CMainFrame::createStatusBar()
{
    auto* bar = new CTavikStatusBar(this);
    bar->getPlateRunTime = [] {
        const CPlateCatalogBoxTavik* box = CPlateCatalogBoxTavik::Existing();
        return box && box->GetAttributes() ? box->GetAttributes()->nRunTime : -1;
    };
    bar->refreshTabPage = [this] { ShowTabPage(); };
    SetStatusBar(bar);
    m_pStatusBar = bar;
    connectPages();
}

// The tab strip and its pages.

std::array<wxWindow*, 4> CMainFrame::pages() const
{
    return {m_pPlatePage, m_pTaskView,
            m_pRunSplitter ? m_pRunSplitter : static_cast<wxWindow*>(m_pRunImageView), m_pSampleView};
}

void CMainFrame::connectPages()
{
    SetActivityLog(m_pTaskView ? m_pTaskView->GetHistoryList() : nullptr);
    SetCommandLog(m_pTaskView ? m_pTaskView->GetCommandLog() : nullptr);
    SetBrickDisplay(m_pRunImageView);
    SetCommandOverride(m_pOverrideDlg.get());
    SetSampleDataView(m_pSampleView);
    SetStatusBarView(m_pStatusBar);
    SetTaskView(m_pTaskView);
}

void CMainFrame::CreateTabControl(BOOL firstTime)
{
    int current = kTabPlateSetup;
    if (!firstTime && m_pTabCtrl) {
        current = m_pTabCtrl->GetCurSel();
        m_pTabCtrl->Destroy();
        m_pTabCtrl = nullptr;
    }
    const wxSize client = GetClientSize();
    m_pTabCtrl = new CSftTabs;
    m_pTabCtrl->Create(this, kTabStripId, CRect(0, client.y - kReservedHeight, client.x, client.y));
    m_pTabCtrl->AppendTab(!firstTime && CMacrosAndApps::IsSnp() ? tavik::kStr51431 : tavik::kStr51427);
    m_pTabCtrl->AppendTab(tavik::kStr51428);
    m_pTabCtrl->AppendTab(tavik::kStr51430);
    m_pTabCtrl->m_onSelChanging = [this] {
        // Every page hides while the selection moves; the plate page may keep the operator.
        m_nLeftPlateTab = GetCurrentTab() == kTabPlateSetup;
        for (wxWindow* page : pages())
            if (page)
                page->Hide();
    };
    m_pTabCtrl->m_onSelChange = [this] { onTabSwitched(); };
    m_pTabCtrl->Show();
    if (!firstTime && current != kTabPlateSetup)
        m_pTabCtrl->SelectTab(current);
    LayoutTabPages();
}

void CMainFrame::CreateTabPage(int tab)
{
    const wxSize client = GetClientSize();
    const CRect rect(0, 0, client.x, std::max(client.y - kReservedHeight, 0));
    if (tab == kTabInstrumentControl && !m_pTaskView) {
        // The page answers the run document while it builds itself, as it will afterwards.
        m_pTaskView = new ZQ_CTaskView1(this);
        connectPages();
        if (!m_pTaskView->Create(this, kPaneId + 1, rect)) {
            m_pTaskView->Destroy();
            m_pTaskView = nullptr;
            connectPages();
            return;
        }
        m_pTaskView->GetTaskList()->SetPostPrerunMinutes(
            [this] { return m_pExtraParDlg ? m_pExtraParDlg->m_nPostPrerunTime : 0; });
        m_pTaskView->SelectParameterTab(m_startSettings.instrumentParamPage);
    } else if (tab == kTabRunImage && !m_pRunImageView) {
        // The run image view above the sample-data view, in a splitter whose bar the operator
        // drags; hidden until the page is shown.
        auto* splitter = new CSplitterWnd;
        if (!splitter->CreateStatic(this, 2, 1, false) ||
            !splitter->CreateView(0, 0, RUNTIME_CLASS(CRunImageView), CSize(130, 50), nullptr)) {
            if (splitter->GetHandle())
                splitter->Destroy();
            else
                delete splitter; // never made, so not the toolkit's
            return;
        }
        m_pRunSplitter = splitter;
        m_pRunSplitter->SetSize(rect.left, rect.top, rect.Width(), rect.Height());
        m_pRunImageView = dynamic_cast<CRunImageView*>(splitter->GetPane(0, 0));
        // The label above the bricks names the selected capillary's sample from the catalog's
        // record.
        if (const CPlateCatalogBoxTavik* box = CPlateCatalogBoxTavik::Existing())
            m_pRunImageView->m_pSampleNames = &box->GetAttributes()->csaSampleNames;
        auto* sample = splitter->CreateView(1, 0, RUNTIME_CLASS(CZQESDView), CSize(130, 50), nullptr)
                           ? dynamic_cast<CZQESDView*>(splitter->GetPane(1, 0))
                           : nullptr;
        if (sample && !sample->CreateGraphView(m_pDoc)) {
            sample->Destroy();
        } else if (sample) {
            sample->SetDisplayState(IDS_NO_RUNNING_SAMPLES, -1);
            sample->m_pRunImageView = m_pRunImageView;
            sample->allowBrickSelection = [this](BOOL allow) {
                if (m_pRunImageView->GetBrickCtrl())
                    m_pRunImageView->GetBrickCtrl()->EnableSelection(allow);
            };
            m_pSampleView = sample;
            m_pRunImageView->onShowCapillary = [sample](int number) { sample->SetDisplayState(number, 0); };
            m_pRunImageView->onLoadElectropherogram = [this] {
                return m_pDoc && m_pDoc->LoadElectropherogram();
            };
        }
        // The dialogs below reach the new pages through the run document's views at once.
        connectPages();
        m_pBaseColorDlg = std::make_unique<CBaseColorDlg>(CMacrosAndApps::GetApplicationType());
        ApplyBaseColors();
        // The run image attributes reach the bricks as they load, and set the refresh interval.
        m_pBaseColorMoreDlg = std::make_unique<CBaseColorMoreDlg>(nullptr, this);
        if (m_pRunImageView)
            m_pRunImageView->m_pImageParameters = m_pBaseColorMoreDlg.get();
        if (CBrickListCtrl* bricks = m_pRunImageView ? m_pRunImageView->GetBrickCtrl() : nullptr)
            bricks->State().onRunStart = [this] { return GetBrickRunStart(); };
        if (m_pSampleView)
            connectSampleView(m_pSampleView);
    }
    connectPages();
    if (tab >= 0 && tab < kTabCount)
        m_bTabCreated[tab] = TRUE;
}

void CMainFrame::ApplyBaseColors()
{
    if (!m_pBaseColorDlg || !m_pRunImageView || !m_pRunImageView->GetBrickCtrl())
        return;
    CBrickColors colors;
    m_pBaseColorDlg->ApplyColors(
        colors, nullptr, [this](int channel) { return m_pDoc ? m_pDoc->GetChannelLabel(channel) : ""; });
    m_pRunImageView->GetBrickCtrl()->SetColors(colors);
}

void CMainFrame::ShowTabPage()
{
    if (!m_pTabCtrl)
        return;
    LayoutTabPages();
    switch (GetCurrentTab()) {
    case kTabPlateSetup:
        m_pPlatePage->Show();
        break;
    case kTabInstrumentControl:
        if (m_pTaskView) {
            m_pTaskView->Show();
            m_pTaskView->RecalcLayout();
            m_pTaskView->FocusTaskList();
        }
        break;
    case kTabRunImage:
        if (m_pRunSplitter)
            m_pRunSplitter->Show();
        if (m_pRunImageView) {
            m_pRunImageView->Show();
            m_pRunImageView->OnActivate();
        }
        if (m_pSampleView)
            m_pSampleView->Show();
        break;
    default:
        break;
    }
    Refresh();
}

void CMainFrame::LayoutTabPages()
{
    if (!m_pTabCtrl)
        return;
    const wxSize client = GetClientSize();
    const int pageHeight = std::max(client.y - kReservedHeight, 0);
    m_pTabCtrl->SetSize(0, pageHeight, client.x, kReservedHeight);
    m_pTabCtrl->Raise();
    for (wxWindow* page : std::initializer_list<wxWindow*>{m_pPlatePage, m_pTaskView})
        if (page)
            page->SetSize(0, 0, client.x, pageHeight);
    // The run image tab: the brick display above the sample-data view, half and half at every
    // layout; a split the operator dragged lasts until then.
    if (m_pRunSplitter) {
        m_bLayingOutRunPage = TRUE;
        m_pRunSplitter->SetSize(0, 0, client.x, pageHeight);
        const int height = m_pRunSplitter->GetClientSize().y;
        if (height != 0) {
            m_pRunSplitter->SetRowInfo(0, m_pSampleView ? tavik::runImageHeight(height) : height, 0);
            m_pRunSplitter->RecalcLayout();
        }
        m_bLayingOutRunPage = FALSE;
    }
    if (m_pTaskView && GetCurrentTab() == kTabInstrumentControl)
        m_pTaskView->RecalcLayout();
}

void CMainFrame::onSize()
{
    const wxSize client = GetClientSize();
    if (client.x == 0 || client.y == 0)
        return;
    LayoutTabPages();
}

int CMainFrame::GetCurrentTab() const
{
    return m_pTabCtrl ? m_pTabCtrl->GetCurSel() : kTabPlateSetup;
}

int CMainFrame::SelectTab(int tab, BOOL force)
{
    if (tab >= kTabCount)
        return GetCurrentTab();
    const int current = GetCurrentTab();
    const BOOL remote = IsRemoteControl();
    BOOL allowed = force;
    if (tab == kTabPlateSetup)
        allowed = allowed || remote;
    else if (tab == kTabInstrumentControl)
        allowed = allowed || current == kTabRunImage || remote;
    else if (tab == kTabRunImage)
        allowed = allowed || current == kTabInstrumentControl;
    else
        allowed = FALSE;
    if (!allowed || !m_pTabCtrl)
        return 0;
    return m_pTabCtrl->SelectTab(tab);
}

// Closing.

void CMainFrame::SaveStartSettings()
{
    if (m_pTaskView && m_pTaskView->GetParameterTabs())
        m_startSettings.instrumentParamPage = std::max(m_pTaskView->GetParameterTabs()->GetSelection(), 0);
    tavik::writeFrameStartSettings(m_startSettings, m_preferences);
}

void CMainFrame::onClose(wxCloseEvent& event)
{
    if (IsRemoteControl() && event.CanVeto()) {
        event.Veto();
        return;
    }
    // An unsaved plate edit or unstored plates can keep the program open.
    if (event.CanVeto() && !IsOkToLeavePlates(TRUE)) {
        event.Veto();
        return;
    }
    // The activity log and the start settings are kept before the document asks: a close the
    // operator then cancels has still saved them.
    if (m_pDoc)
        m_pDoc->SaveHistoryList();
    SaveStartSettings();
    if (m_pDoc && event.CanVeto() && !m_pDoc->SaveModified()) {
        event.Veto();
        return;
    }
    CTavikDoc::SetViews(nullptr);
    Destroy();
}

// The windows' side of the run document.

const CAttributes* CMainFrame::GetCurrentPlate()
{
    // The run copy: what the plate selection prepared for the run, its final file names included.
    const CPlateCatalogBoxTavik* box = CPlateCatalogBoxTavik::Existing();
    return box ? box->GetAttributeCopy() : nullptr;
}

void CMainFrame::SetCurrentPlateRunTime(int minutes)
{
    if (CPlateCatalogBoxTavik* box = CPlateCatalogBoxTavik::Existing()) {
        box->GetAttributesForUpdate()->nRunTime = minutes;
        box->GetAttributeCopyForUpdate()->nRunTime = minutes;
    }
}

// The end of a run asks these for its base-calling jobs: one base-caller text per capillary and the
// sample names, both of the run copy the plate selection prepared.
BOOL CMainFrame::CheckBaseCallers(std::vector<std::string>& callers)
{
    CPlateCatalogBoxTavik* box = CPlateCatalogBoxTavik::Existing();
    return box && CTaskViewCore::CheckBaseCallers(*box, 1, &callers, nullptr) ? TRUE : FALSE;
}

std::string CMainFrame::GetSampleName(int well)
{
    const CPlateCatalogBoxTavik* box = CPlateCatalogBoxTavik::Existing();
    const std::vector<std::string>* names = box ? &box->GetAttributeCopy()->csaSampleNames : nullptr;
    return names && well >= 0 && std::size_t(well) < names->size() ? (*names)[std::size_t(well)]
                                                                   : std::string();
}

CBrickScanState::RunStart CMainFrame::GetBrickRunStart()
{
    CBrickScanState::RunStart start;
    if (m_pBaseColorMoreDlg)
        start.noiseRows = m_pBaseColorMoreDlg->m_nNoiseRows;
    // The matrix of the catalog's current plate's laser mode; one it has none for separates to
    // nothing, as the electropherogram does.
    const CPlateCatalogBoxTavik* box = CPlateCatalogBoxTavik::Existing();
    if (box && m_pDoc) {
        const int index = box->GetAttributes()->nLaserModeIndex;
        const bool known = index >= 0 && index < std::min(m_pDoc->m_nSpectralMatrices, 10);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                start.matrix[std::size_t(4 * row + col)] =
                    known ? m_pDoc->m_fSpectralMatrix[index][row][col] : 0.0f;
    }
    return start;
}

// The command override.

void CMainFrame::RecreateOverrideDialog(int protocols)
{
    m_pOverrideDlg = std::make_unique<COverrideDlg>(protocols);
    m_pOverrideDlg->AllocateSelections();
    connectPages();
}
