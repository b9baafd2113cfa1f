// MainFramePlate.cpp -- the plate set-up page: the catalog list beside the plate parameter view with
// the record buttons below, the check that keeps an open plate edit from being left behind, and a
// remote client's plate made or rerun through the page.
#include <tavikshell/MainFrame.h>

#include <tavikcore/FrameLayout.h>
#include <tavikui/SelectPlateDlg.h>
#include <tavikshell/SftTabs.h>
#include <tavikcore/TavikDoc.h>

#include <ledgrid/CatalogViews.h>
#include <platewise/Messages.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateCatalogView.h>
#include <platewise/PlateParamView.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>
#include <ui/Splitter.h>

#include <wx/panel.h>

namespace {

constexpr UINT kShowPlatePageMessage = 0x83F;
/// The catalog list's width when the page is made; the parameter view takes the rest.
constexpr int kCatalogWidth = 130;
constexpr const char* kSampleNamesIgnored = "Sample Names ignored when rerunning an existing plate";

} // namespace

BOOL CMainFrame::createPlatePage()
{
    // The plate library's messages reach this window while they are being sent.
    platewise::setMainWindowSender([this](UINT message, WPARAM wParam, LPARAM lParam) {
        return ui::sendMessage(this, message, wParam, lParam);
    });
    bindPlateMessages();

    m_pPlatePage = new wxPanel(this, wxID_ANY);
    m_pPlatePage->Hide();
    const wxSize client = GetClientSize();
    m_pButtonBar = new CButtonViewBase;
    m_pButtonBar->Create(CRect(0, 0, client.x, 40), m_pPlatePage);
    m_pButtonBar->SetHasEditButton(FALSE);
    m_nButtonBarHeight = m_pButtonBar->GetHeight();
    m_pPlateSplitter = new CSplitterWnd;
    if (!m_pPlateSplitter->CreateStatic(m_pPlatePage, 1, 2))
        return FALSE;
    CItemListBaseView::SetButtonView(m_pButtonBar);
    // The catalog view makes the catalog box, which the parameter view binds its values to.
    if (!m_pPlateSplitter->CreateView(0, 0, RUNTIME_CLASS(CPlateCatalogViewTavik), CSize(kCatalogWidth, 50),
                                      nullptr) ||
        !m_pPlateSplitter->CreateView(0, 1, RUNTIME_CLASS(CPlateParamView), CSize(0, 0), nullptr))
        return FALSE;
    m_pCatalogView = dynamic_cast<CPlateCatalogViewTavik*>(m_pPlateSplitter->GetPane(0, 0));
    m_pParamView = dynamic_cast<CPlateParamView*>(m_pPlateSplitter->GetPane(0, 1));
    if (!m_pCatalogView || !m_pParamView)
        return FALSE;
    m_pCatalogView->SetUserView(m_pParamView);
    m_pButtonBar->SetUserView(m_pParamView);
    m_pParamView->SetFrameWnd(this);
    m_pParamView->SetItemListView(m_pCatalogView);
    m_pParamView->SetButtonView(m_pButtonBar);
    m_pParamView->SetMessage(CPlateParamView::UPDATE_VALUE_RANGE_PANE, kValueRange);
    m_pParamView->SetMessage(CPlateParamView::SHOW_PLATE_SETUP_PAGE, kShowPlatePageMessage);
    m_pPlatePage->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        layoutPlatePage();
    });

    std::string error;
    if (!m_pParamView->CreatePSDFile(&error)) {
        ShowMessage(error, MB_OK | MB_ICONSTOP, 1);
        return FALSE;
    }
    if (CPlateCatalogBoxTavik* box = GetCatalogBox())
        box->SetHasEditButton(FALSE);
    return TRUE;
}

void CMainFrame::initialUpdatePlatePage()
{
    if (!m_pCatalogView || !m_pParamView)
        return;
    m_pParamView->OnInitialUpdate();
    m_pCatalogView->OnInitialUpdate();
    layoutPlatePage();
}

void CMainFrame::completePlatePage()
{
    // A plate set-up that may not edit shows its plates read-only from the start.
    if (!CPlateParamSettings::EditEnabled() && m_pParamView) {
        CPlateParamSettings::SetEditMode(TRUE);
        m_pParamView->SetEditMode(FALSE);
    }
    if (CPlateCatalogBoxTavik* box = GetCatalogBox())
        box->SetRunningPlate("", "");
}

void CMainFrame::layoutPlatePage()
{
    if (!m_pPlatePage || !m_pPlateSplitter || !m_pButtonBar)
        return;
    // The record buttons take the height they ask for below the splitter, which takes what the
    // tab row, the status bar and the buttons leave of the frame.
    const wxSize page = m_pPlatePage->GetClientSize();
    const int bar = std::min(m_nButtonBarHeight, page.y);
    const int statusBar = GetStatusBarHeight();
    const int splitter = tavik::plateSplitterHeight(GetClientSize().y + statusBar, statusBar, bar);
    m_pPlateSplitter->SetSize(0, 0, page.x, splitter);
    m_pPlateSplitter->RecalcLayout();
    m_pButtonBar->SetSize(0, splitter, page.x, bar);
    m_pButtonBar->Layout();
    m_pButtonBar->Refresh();
}

CPlateCatalogBoxTavik* CMainFrame::GetCatalogBox() const
{
    return m_pCatalogView ? m_pCatalogView->GetPlateCatalogBox() : nullptr;
}

void CMainFrame::bindPlateMessages()
{
    // The plate library's messages in automation (0x433) are served with the frame's other
    // messages: the remote client's notices.
    ui::onMessage(this, kShowPlatePageMessage, [this](WPARAM, LPARAM) {
        // A value the parameter view refused is shown on its page; a plate selection that led
        // there (an imported sheet) ends first.
        if (!m_pTabCtrl || GetCurrentTab() == kTabPlateSetup)
            return LRESULT(0);
        if (GetCurrentTab() == kTabInstrumentControl)
            if (CSelectPlateDlg* selection = CSelectPlateDlg::GetOpenDialog())
                selection->Cancel();
        m_pTabCtrl->SelectTab(kTabPlateSetup);
        return LRESULT(0);
    });
}

// Leaving the page.

BOOL CMainFrame::IsOkToLeavePlates(BOOL askCommit)
{
    CPlateCatalogBoxTavik* box = GetCatalogBox();
    if (!box)
        return TRUE;
    if (askCommit)
        return box->IsOKToExit(TRUE, TRUE);
    int state = 0, ok = TRUE;
    // An edit is open: Yes saves it, No drops it, Cancel keeps the operator with it.
    if (!box->IsOkToLeaveThePlateView(&state, ok) && !box->IsOKToExit(FALSE, FALSE))
        return FALSE;
    // The other pages take the selected plate whole; when values of it are missing the operator
    // may stay to set them (the page shows the first), or go on without the plate.
    const int record = box->GetCurRecordIndex();
    if (record < 0)
        return TRUE;
    const std::string name = box->GetStrValue(box->GetItemNameID(), record);
    const std::string run = box->GetStrValue(1, record);
    if (name.empty() || box->IsRecordComplete(name.c_str(), run.c_str()))
        return TRUE;
    state = 2;
    return box->IsOkToLeaveThePlateView(&state, ok);
}

void CMainFrame::onTabSwitched()
{
    const int tab = GetCurrentTab();
    if (!m_bReselecting && m_nLeftPlateTab && tab != kTabPlateSetup && !IsOkToLeavePlates(FALSE)) {
        m_nLeftPlateTab = 0;
        m_bReselecting = TRUE;
        m_pTabCtrl->SelectTab(kTabPlateSetup);
        m_bReselecting = FALSE;
        return;
    }
    if (!m_bTabCreated[tab])
        CreateTabPage(tab);
    ShowTabPage();
}

// The plate selection's questions to the page.

std::string CMainFrame::GetPlateUnderEdit()
{
    const CPlateCatalogBoxTavik* box = GetCatalogBox();
    return box && box->IsModified() ? box->GetEditedPlateName() : std::string();
}

BOOL CMainFrame::ImportPlateSheet(const std::string& name)
{
    return m_pParamView ? m_pParamView->ImportParameters(name.c_str(), TRUE, FALSE) : FALSE;
}

// A remote client's plate.

void CMainFrame::onRemotePlateCommand()
{
    if (!m_pStatus)
        return;
    const std::string text = m_pStatus->GetRemoteCommand();
    BOOL defined = TRUE;
    if (text.empty()) {
        if (m_pDoc)
            m_pDoc->SetRunTitle("", "");
    } else {
        defined = DefineRemotePlate(text);
    }
    m_pStatus->ClearRemoteCommand();
    // The client hears of success only when the plate waits to be run; a refusal reached it as the
    // plate library's message.
    if (defined)
        m_pStatus->CommandSuccessful();
}

BOOL CMainFrame::DefineRemotePlate(const std::string& text)
{
    CPlateCatalogBoxTavik* box = GetCatalogBox();
    if (!box)
        return FALSE;
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\\', start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const std::string plate = parts.front();
    const std::vector<std::string> samples(parts.begin() + 1, parts.end());
    // An edit the operator left open would take the new record's place.
    if (box->IsModified())
        box->UndoModify(FALSE);

    SelectTab(kTabPlateSetup, FALSE);
    unsigned found = 0;
    if (box->FindItemByTwoStrings(&found, int(box->GetItemNameID()), -1, plate.c_str(), nullptr)) {
        // A plate the catalog holds keeps its own sample names, whether it has run or still waits
        // for its first run: the client's names are not taken, and the client is told so.
        if (!samples.empty()) {
            if (m_pStatus)
                m_pStatus->Warning(kSampleNamesIgnored);
            else
                ShowMessage(kSampleNamesIgnored, MB_OK | MB_ICONEXCLAMATION, -1);
        }
        box->SelectRecord(int(found) - 1);
        box->Copy();
        box->StoreNewItems(TRUE, FALSE);
        // The stored rerun is left open for editing, as the operator's Rerun leaves it: no one
        // edits it here, so the edit ends kept (a cancel would take the rerun away again).
        if (box->IsModified())
            box->Save(TRUE, nullptr);
    } else {
        box->SetPlateNameForSave(plate.c_str(), samples);
        box->New();
        // The checks before the save want the Plate ID an operator would have typed.
        if (m_pParamView)
            m_pParamView->SetPlateName(plate);
        box->Save(TRUE, nullptr);
        box->StoreNewItems(TRUE, FALSE);
    }
    // A plate the checks refused leaves no edit open behind the page, and what was handed over
    // for this plate is not taken by a later save.
    if (box->IsModified())
        box->UndoModify(FALSE);
    box->SetPlateNameForSave("", {});
    SelectTab(kTabInstrumentControl, FALSE);

    // Defined: a stored record of the plate without a run ID waits to be run.
    if (box->HasNewItemsRecursive())
        return FALSE;
    for (int occurrence = 0;; ++occurrence) {
        const int record = box->FindRecord(plate.c_str(), occurrence, nullptr, nullptr);
        if (record < 0)
            return FALSE;
        if (box->GetStrValue(1, record).empty())
            return TRUE;
    }
}
