// TaskView.cpp -- the instrument-control page: its form, tabs, buttons and the pieces the start
// of a task asks for.
#include <tavikui/TaskView.h>

#include <tavikui/CommandLog.h>
#include <tavikcore/Events.h>
#include <tavikui/HistoryList.h>
#include <tavikcore/InstrParTemplate.h>
#include <tavikcore/LastRunRecord.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikui/ParameterViews.h>
#include <tavikui/MarkerDialog.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikui/SelectPlateDlg.h>
#include <tavikcore/Strings.h>
#include <tavikui/TaskListBox.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>
#include <tavikcore/TextUtil.h>
#include <tavikcore/WorkflowStrings.h>

#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateSettings.h>
#include <sampleio/CapNaming.h>
#include <ui/DataExchange.h>
#include <ui/Message.h>
#include <ui/WxDC.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

// Runs the instrument-control page. Create swaps the form's placeholders for the task list, the
// instruction label and two tab controls, then connects them through hooks and bound events, so it
// has to succeed before nearly all of the other methods can be used. A change of selection goes
// through OnTaskSelChange, which decides whether Start is enabled and what the label shows; a
// press of Start goes on to StartTask. Sleep requests arrive as a posted message and start the
// store row's task. The remaining methods let the run document and the dialogs reach the task
// list, the parameter pages and the logs.
IMPLEMENT_DYNCREATE(ZQ_CTaskView1, CFormView)

namespace {

using ui::ControlKind;
using V = ZQ_CTaskView1;

// The form carries both arrangements of tabs and logs; Create keeps the one of the instrument.
// The right-hand column starts wherever the task list ends (the list takes the width its rows
// need), so only the heights and the order below are taken from here.
const ui::DialogTemplate kForm{
    V::IDD,
    "",
    482,
    264,
    {
        {ControlKind::Static, V::IDC_PROTOCOLS_LABEL, "List of Protocols", 7, 7, 150, 9},
        {ControlKind::Placeholder, V::IDC_TASK_LIST, "", 7, 18, 150, 120},
        {ControlKind::DefaultButton, V::IDC_START, "&Start", 7, 144, 50, 14},
        {ControlKind::Button, V::IDC_STOP, "Sto&p", 62, 144, 50, 14, true},
        {ControlKind::Static, V::IDC_INSTRUCTIONS_LABEL, "Materials and Instructions", 7, 164, 150, 9},
        {ControlKind::Placeholder, V::IDC_INSTRUCTIONS, "", 7, 175, 150, 82},
        // Instrument types 0 and 1.
        {ControlKind::Placeholder, V::IDC_PARAMETER_TABS, "", 165, 7, 310, 146},
        {ControlKind::Placeholder, V::IDC_LOG_TABS, "", 165, 157, 310, 100},
        {ControlKind::Placeholder, V::IDC_ACTIVITY_LOG, "", 169, 173, 302, 80},
        // Instrument type 2: a taller run page.
        {ControlKind::Placeholder, V::IDC_PARAMETER_TABS_384, "", 165, 7, 310, 164},
        {ControlKind::Placeholder, V::IDC_LOG_TABS_384, "", 165, 175, 310, 82},
        {ControlKind::Placeholder, V::IDC_ACTIVITY_LOG_384, "", 169, 191, 302, 62},
        {ControlKind::Placeholder, V::IDC_COMMAND_LOG, "", 169, 173, 302, 80},
    }};

constexpr int kCaptionHeight = 20;
// Gaps and smallest sizes are in pixels, unlike the form above, whose numbers are dialog units.
constexpr int kMargin = 8;
constexpr int kMinimumPage = 80;

// The child's rectangle, and the child gone (the window that plays its part takes its place).
wxRect take(CFormView& form, int id)
{
    wxWindow* child = form.GetDlgItem(id);
    if (!child)
        return {};
    // The rectangle is read before Destroy, and the placeholder goes at once so that its id is
    // free for the window that replaces it. An id the form lacks gives an empty rectangle.
    const wxRect rect = child->GetRect();
    child->Destroy();
    return rect;
}

// The height that shows every visible control of `page` with a margin below the last.
int contentHeight(const wxWindow& page)
{
    int bottom = 0;
    for (const wxWindow* child : page.GetChildren())
        if (child->IsShown())
            bottom = std::max(bottom, child->GetRect().GetBottom() + 1);
    // GetBottom names the last row inside a rectangle, hence the added 1 above: a control at y 10
    // with height 20 has its bottom at 29 and needs 30 pixels. The margin is 7 dialog units turned
    // into pixels, so it grows with the page's font.
    return bottom + page.ConvertDialogToPixels(wxSize(0, 7)).y;
}

// A parameter page's fields as the instrument template reaches them; a field the page's form does
// not have takes nothing and reads empty.
class PageFields : public CTemplateWindow {
public:
    // Only a reference is kept, so the page has to outlive this object; the callers below create
    // both for the length of one method.
    explicit PageFields(const CFormView& page) : m_page(page) { }
    void SetDlgItemText(UINT id, const std::string& text) override
    {
        if (wxWindow* field = m_page.GetDlgItem(int(id)))
            ui::setWindowText(field, text);
    }
    std::string GetDlgItemText(UINT id) const override
    {
        const wxWindow* field = m_page.GetDlgItem(int(id));
        return field ? ui::windowText(field) : std::string();
    }

private:
    const CFormView& m_page;
};

void hide(CFormView& form, int id)
{
    if (wxWindow* child = form.GetDlgItem(id))
        child->Hide();
}

} // namespace

// Dynamic creation passes no arguments, so this constructor fetches the views from the document.
// They may be null, and the methods below test m_pViews before using it.
ZQ_CTaskView1::ZQ_CTaskView1() : ZQ_CTaskView1(CTavikDoc::GetTaskView()) { }

ZQ_CTaskView1::ZQ_CTaskView1(CTavikViews* views) : CFormView(kForm), m_pViews(views)
{
    m_captionFont.CreateFont(kCaptionHeight, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "");
}

ZQ_CTaskView1::~ZQ_CTaskView1() = default;

BOOL ZQ_CTaskView1::Create(wxWindow* parent, int id, const CRect& rect)
{
    m_bStartState = TRUE;
    m_bStopState = FALSE;
    if (!CFormView::Create(parent, id, rect))
        return FALSE;
    const int type = CSampleioNaming::GetInstrumentType();

    wxRect r = take(*this, IDC_TASK_LIST);
    m_pTaskList = new CTaskListBox(this, IDC_TASK_LIST, r.GetPosition(), r.GetSize());
    // A new window joins the end of the tab order. Moved behind its label, the list comes before
    // Start when the operator tabs through the form.
    m_pTaskList->MoveAfterInTabOrder(GetDlgItem(IDC_PROTOCOLS_LABEL));
    CTaskListBox::Hooks hooks;
    hooks.selectionChanged = [this] { OnTaskSelChange(); };
    // The same handler serves both hooks, because it works out the state of Start afresh from the
    // selected row.
    hooks.startStateChanged = [this] { OnTaskSelChange(); };
    hooks.automationMode = [this] { return m_bAutomation; };
    hooks.logActivity = [this](const std::string& status, const std::string& protocol, std::time_t when) {
        // The history list does not exist yet at this point; createTabs makes it before FillTasks
        // runs, so this hook must not be called earlier.
        return m_pHistoryList->AddActivity(status, TRUE, protocol, "", "", &when);
    };
    hooks.startStep = [this](int row, int step) {
        // A start that returns FALSE ends in SelectAllSteps, just as it does in OnStart.
        if (!StartTask(row, step, -1, FALSE) && m_pViews)
            m_pViews->CommandOverride().SelectAllSteps();
    };
    hooks.overrideStep = [this](int row, int step) { OverrideStep(row, step); };
    // The rectangle is asked for on each call and in screen coordinates, so it stays right after
    // LayoutButtons has moved the button.
    hooks.startButton = [this] { return GetDlgItem(IDC_START)->GetScreenRect(); };
    m_pTaskList->SetHooks(std::move(hooks));

    r = take(*this, IDC_INSTRUCTIONS);
    // Without wxST_NO_AUTORESIZE the label would shrink to its text at each SetLabel, and the size
    // RecalcLayout gives it would be lost.
    m_pInstructions = new wxStaticText(this, ui::wxIdOf(IDC_INSTRUCTIONS), "", r.GetPosition(), r.GetSize(),
                                       wxBORDER_SUNKEN | wxST_NO_AUTORESIZE);
    m_pInstructions->SetFont(CWxDC::toWxFont(m_captionFont.logFont(), kCaptionHeight, 96));

    // The order matters: createTabs makes the history list and the parameter pages, FillTasks
    // fills the task list, and only then can restoreHistory read the one and restore the other.
    createTabs(type);
    m_pTaskList->FillTasks();
    restoreHistory();

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnStart(); }, ui::wxIdOf(IDC_START));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnStop(); }, ui::wxIdOf(IDC_STOP));
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skip lets the form's own size handling run as well.
        event.Skip();
        RecalcLayout();
    });
    ui::onMessage(this, kStartSleepMessage, [this](WPARAM, LPARAM) {
        OnStartSleep();
        return LRESULT(0);
    });

    EnableParameterEditing(TRUE, TRUE);
    // The buttons and the instruction label are placed under the list first, because RecalcLayout
    // takes the label's height from the position set here.
    LayoutButtons();
    RecalcLayout();
    if (CPlateCatalogBoxTavik::IsAutomation())
        SetAutomationMode(TRUE); // started under a remote client: neither button until it lets go
    UpdateAllData(FALSE);
    OnTaskSelChange();
    Hide(); // the main frame shows the page with its tab
    // Both parameter pages must exist by now, since the template writes into their fields. Its
    // outcome does not affect the result of Create.
    LoadDefaultInstrumentTemplate();
    return TRUE;
}

void ZQ_CTaskView1::LoadDefaultInstrumentTemplate()
{
    PageFields run(*m_pRunPage), sleep(*m_pSleepPage);
    // Clearing comes before the checks, so it happens even when no default template is named for
    // this application.
    CInstrParTemplate(&run, &sleep).ClearViewFields();
    const std::vector<std::string>& names = CProtocolOptions::Get().m_csaDefaultInstrumentTemplate;
    const int application = CMacrosAndApps::GetApplicationType();
    // The application type serves as an index into the list of names; a negative type or one past
    // the end simply has no default.
    if (application < 0 || application >= int(names.size()))
        return;
    std::string name = tavik::trim(names[std::size_t(application)]);
    if (name.empty())
        return;
    // An entry "fast" becomes "fast.ICP" and then GetTemplatesPath() + "fast.ICP". A name that
    // holds a dot keeps its own ending.
    if (name.find('.') == std::string::npos)
        name += ".ICP";
    // A slash of either kind marks a name that already carries its folder. The two parts are
    // joined as they are, so the templates path has to bring its own trailing separator.
    if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos)
        name = CTavikDoc::GetTemplatesPath() + name;
    LoadInstrumentTemplate(name);
}

BOOL ZQ_CTaskView1::LoadInstrumentTemplate(const std::string& path)
{
    PageFields run(*m_pRunPage), sleep(*m_pSleepPage);
    CInstrParTemplate tpl(&run, &sleep);
    // SetScreenStrings is reached only after a successful load; a failed one is reported to the
    // caller as FALSE, without a message from here.
    if (!tpl.Load(path.c_str()))
        return FALSE;
    tpl.SetScreenStrings(nullptr, nullptr);
    return TRUE;
}

BOOL ZQ_CTaskView1::SaveInstrumentTemplate(const std::string& path)
{
    PageFields run(*m_pRunPage), sleep(*m_pSleepPage);
    CInstrParTemplate tpl(&run, &sleep);
    // The template object starts out new, so what the pages show has to be read into it before
    // Save writes the file.
    tpl.GetScreenStrings(nullptr);
    return tpl.Save(path.c_str());
}

void ZQ_CTaskView1::createTabs(int instrumentType)
{
    const bool type2 = instrumentType == kInstrument384;
    const int parameterTabs = type2 ? IDC_PARAMETER_TABS_384 : IDC_PARAMETER_TABS;
    const int logTabs = type2 ? IDC_LOG_TABS_384 : IDC_LOG_TABS;
    const int activityLog = type2 ? IDC_ACTIVITY_LOG_384 : IDC_ACTIVITY_LOG;
    // Named arrays: the lists of a conditional would end with it, before the loop reads them.
    const int standard[] = {IDC_PARAMETER_TABS, IDC_LOG_TABS, IDC_ACTIVITY_LOG};
    const int large[] = {IDC_PARAMETER_TABS_384, IDC_LOG_TABS_384, IDC_ACTIVITY_LOG_384};
    // The arrangement not in use is only hidden, while the one in use is taken apart below. The
    // command log has a single placeholder that serves both.
    for (int other : type2 ? standard : large)
        hide(*this, other);

    // The logs and pages are the tabs' own pages: a native control cannot lie above a sibling
    // under every window system, so the tab control holds them and shows the selected one.
    wxRect r = take(*this, logTabs);
    m_pLogTabs = new wxNotebook(this, ui::wxIdOf(logTabs), r.GetPosition(), r.GetSize());
    // The rectangles of the two logs are dropped: the tab control sizes its pages itself, and only
    // the placeholders have to go.
    take(*this, activityLog);
    take(*this, IDC_COMMAND_LOG);
    m_pHistoryList = new CZQ_HistoryList(m_pLogTabs, activityLog, wxDefaultPosition, wxSize(1, 1));
    // A new row only raises a flag; ShowLogPage does the scrolling, and clears the flag, when the
    // activity log is in front.
    m_pHistoryList->m_rowAdded = [this] { m_bHistoryScroll = TRUE; };
    // The tab control sizes the log; its columns share the new width once the size has settled.
    m_pHistoryList->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // The call is queued on the list itself, so it is dropped if the list is destroyed first.
        // The pointer is copied into the lambda because the member is not needed by then.
        m_pHistoryList->CallAfter([list = m_pHistoryList] {
            const wxRect rect = list->GetRect();
            list->SetWindowPos(rect.x, rect.y, rect.width, rect.height);
        });
    });
    m_pCommandLog = new CCommandLog(m_pLogTabs, IDC_COMMAND_LOG, wxDefaultPosition, wxSize(1, 1));
    // The order of the pages is fixed: ShowLogPage takes index 0 for the activity log, and
    // ShowCommandListing selects index 1 for the command log.
    m_pLogTabs->AddPage(m_pHistoryList, tavik::kStrActivityLogTab, true);
    m_pLogTabs->AddPage(m_pCommandLog, tavik::kStrCommandLogTab, false);
    m_pLogTabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        event.Skip();
        ShowLogPage();
    });
    // Neither log keeps the keyboard focus; it is handed to the task list as soon as a log
    // receives it.
    m_pHistoryList->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { m_pTaskList->SetFocus(); });
    m_pCommandLog->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { m_pTaskList->SetFocus(); });

    r = take(*this, parameterTabs);
    m_pParameterTabs = new wxNotebook(this, ui::wxIdOf(parameterTabs), r.GetPosition(), r.GetSize());
    // The height the form asked for is remembered, because RecalcLayout may enlarge the control
    // and needs the original value as its lower limit. Measured from the current height instead,
    // the tabs could grow but never shrink back.
    m_nParameterTabsHeight = r.height;
    m_pSleepPage = new CSleepParView(instrumentType, m_pViews);
    m_pRunPage = new CGeneralParView(instrumentType, m_pViews);
    // The tab control sizes its pages to its display area; made small, they ask for no more.
    for (CParameterPage* page :
         {static_cast<CParameterPage*>(m_pSleepPage), static_cast<CParameterPage*>(m_pRunPage)})
        page->Create(m_pParameterTabs, kPaneId, CRect(0, 0, 1, 1));
    // UpdateAllData counts on this order as well: the sleep page is index 0 and the run page index
    // 1.
    m_pParameterTabs->AddPage(m_pSleepPage, tavik::kStrSleepParametersTab, true);
    m_pParameterTabs->AddPage(m_pRunPage, tavik::kStrRunParametersTab, false);
    m_pParameterTabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        event.Skip();
        ShowParameterPage(m_pParameterTabs->GetSelection());
    });
}

void ZQ_CTaskView1::restoreHistory()
{
    CTavikDoc* doc = CTavikDoc::GetDocument();
    CHistoryState state;
    // Without a document the history is loaded with a null row store. If loading fails, the task
    // list stays as FillTasks left it.
    if (!m_pHistoryList->LoadHistory(tavik::kStr51400, doc ? &doc->m_csaHistoryRows : nullptr, state))
        return;
    // With no last completed task there is no workflow state to restore. The end time is optional
    // and passed as a pointer into the local state, which is valid only during this call.
    if (!state.lastCompleted.empty())
        m_pTaskList->RestoreState(state.lastCompleted, state.waiting, state.expired, state.waitedFor,
                                  state.endTime ? &*state.endTime : nullptr);
}

void ZQ_CTaskView1::LayoutButtons()
{
    if (!m_pTaskList)
        return;
    const wxRect list = m_pTaskList->GetRect();
    wxWindow* title = GetDlgItem(IDC_PROTOCOLS_LABEL);
    // The title keeps its own top and height and takes over the list's left edge and width, since
    // the list is as wide as its rows need.
    title->SetSize(list.x, title->GetPosition().y, list.width, title->GetSize().y);
    wxWindow* start = GetDlgItem(IDC_START);
    wxWindow* stop = GetDlgItem(IDC_STOP);
    // One pixel past the list plus the margin: a list at y 30 with height 200 has its bottom at
    // 229, which puts the buttons at 238.
    const int y = list.GetBottom() + 1 + kMargin;
    start->Move(list.x, y);
    stop->Move(start->GetRect().GetRight() + 1 + kMargin, y);
    wxWindow* label = GetDlgItem(IDC_INSTRUCTIONS_LABEL);
    label->SetSize(list.x, start->GetRect().GetBottom() + 1 + 2 * kMargin, list.width, label->GetSize().y);
    // Only the position is set here; RecalcLayout gives the label its size.
    m_pInstructions->Move(list.x, label->GetRect().GetBottom() + 1 + kMargin / 2);
}

void ZQ_CTaskView1::RecalcLayout()
{
    if (!m_pTaskList || !m_pLogTabs)
        return;
    const wxSize client = GetClientSize();
    const wxRect list = m_pTaskList->GetRect();
    // With the list's right edge at 199 the tabs start at 199 + 1 + 16 = 216. A client 1000 wide
    // leaves 1000 - 216 - 8 = 776 for them; one 250 wide would leave 26, so the minimum of 80
    // applies.
    const int left = list.GetRight() + 1 + 2 * kMargin;
    // A page smaller than this scrolls; the tab controls are never made smaller than their tabs.
    const int width = std::max(client.x - left - kMargin, kMinimumPage);
    // The parameter tabs are as tall as the form asks, or as the taller page needs.
    int pageHeight = 0;
    for (const wxWindow* page : {static_cast<wxWindow*>(m_pSleepPage), static_cast<wxWindow*>(m_pRunPage)})
        pageHeight = std::max(pageHeight, contentHeight(*page));
    const wxRect tabs = m_pParameterTabs->GetRect();
    // CalcSizeFromPage adds the tab strip and borders to the page's height. The window's height
    // plays no part here, so in a low window it is the logs below that give way, down to their
    // minimum.
    const int tabsHeight =
        std::max(m_nParameterTabsHeight, m_pParameterTabs->CalcSizeFromPage(wxSize(width, pageHeight)).y);
    m_pParameterTabs->SetSize(left, tabs.y, width, tabsHeight);
    const int logTop = m_pParameterTabs->GetRect().GetBottom() + 1 + kMargin;
    m_pLogTabs->SetSize(left, logTop, width, std::max(client.y - logTop - kMargin, kMinimumPage));

    const wxPoint text = m_pInstructions->GetPosition();
    const wxSize caption(list.width, std::max(client.y - text.y - kMargin, kMinimumPage));
    // The text is wrapped to the label's width, so a new size needs a new wrap; an unchanged size
    // saves that work.
    if (caption != m_pInstructions->GetSize()) {
        m_pInstructions->SetSize(caption);
        UpdateProtocolCaption();
    }
}

void ZQ_CTaskView1::SelectLogTab(int tab)
{
    // ChangeSelection sends no page-changed event, which is why ShowLogPage is called by hand
    // below. An index out of range leaves the selection alone.
    if (tab >= 0 && tab < int(m_pLogTabs->GetPageCount()))
        m_pLogTabs->ChangeSelection(size_t(tab));
    ShowLogPage();
}

void ZQ_CTaskView1::ShowLogPage()
{
    // Rows added while the command log is in front leave the flag set, so the scroll to the last
    // row is made up for when the activity log comes back.
    if (m_pLogTabs->GetSelection() == 0 && m_bHistoryScroll) {
        m_bHistoryScroll = FALSE;
        m_pHistoryList->EnsureLastVisible();
    }
}

void ZQ_CTaskView1::SelectParameterTab(int tab)
{
    if (tab >= 0 && tab < int(m_pParameterTabs->GetPageCount()))
        m_pParameterTabs->ChangeSelection(size_t(tab));
    ShowParameterPage(m_pParameterTabs->GetSelection());
}

void ZQ_CTaskView1::ShowParameterPage(int tab)
{
    // The tab control shows its selected page; a page asked for by a refused value comes forward.
    if (tab >= 0 && tab != m_pParameterTabs->GetSelection())
        m_pParameterTabs->ChangeSelection(size_t(tab));
}

std::string ZQ_CTaskView1::GetInstructionText() const
{
    // This is the text as it was fetched, without the line breaks that Wrap puts into the label.
    return m_csInstructions;
}

void ZQ_CTaskView1::UpdateProtocolCaption()
{
    if (!m_pInstructions)
        return;
    // The qualified call takes the base class's selection and passes by any version CTaskListBox
    // has of its own. With no row selected the label is emptied.
    const int row = m_pTaskList->CTaskList::GetCurSel();
    std::string text;
    if (row >= 0) {
        const CTavikDoc* doc = CTavikDoc::GetDocument();
        // Without a document the instructions come straight from the macros and applications.
        text = doc ? doc->GetInstructionText(row) : CMacrosAndApps::GetInstructions(row);
    }
    // Wrapping breaks the lines in the label itself, so the text is set again before each wrap.
    m_csInstructions = text;
    m_pInstructions->SetLabel(wxString::FromUTF8(text));
    // Four pixels are kept free at the edge. The lower limit of 1 matters because Wrap does no
    // wrapping at all for a negative width: a client width of 3 would otherwise give -1.
    m_pInstructions->Wrap(std::max(m_pInstructions->GetClientSize().x - 4, 1));
}

void ZQ_CTaskView1::OnTaskSelChange()
{
    const int row = m_pTaskList->CTaskList::GetCurSel();
    const BOOL enabled = row >= 0 && m_pTaskList->IsTaskEnabled(row);
    EnableStart(enabled);
    // The explanation appears only when the workflow is the reason: the page is idle, a row is
    // selected, that row is not enabled, and no remote client is in control.
    ShowWhyStartIsOff(IsIdle() && row >= 0 && !enabled && !IsAutomationMode());
    UpdateProtocolCaption();
}

void ZQ_CTaskView1::ShowWhyStartIsOff(BOOL show)
{
    // A grey Start alone does not tell the operator that the workflow, not a fault, holds the
    // task back, nor how to run it anyway; the frame's message pane says so.
    auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame);
    if (!frame || !frame->GetStatusBar())
        return;
    const wxString text = show ? wxString::FromUTF8(tavik::kStrTaskNotAvailable) : wxString();
    // The pane is cleared only while it still holds this very message, so a text that another part
    // of the program has put there survives a change of selection.
    if (show || frame->GetStatusBar()->GetStatusText(0) == wxString::FromUTF8(tavik::kStrTaskNotAvailable))
        frame->SetStatusText(text, 0);
}

BOOL ZQ_CTaskView1::IsPageShown() const
{
    return IsShownOnScreen();
}

void ZQ_CTaskView1::OnStart()
{
    // A start is ignored while the page or one of its parents is hidden.
    if (!IsPageShown())
        return;
    if (!StartTask(m_pTaskList->CTaskList::GetCurSel(), 0, 0, FALSE) && m_pViews)
        m_pViews->CommandOverride().SelectAllSteps();
}

void ZQ_CTaskView1::OnStop()
{
    // The script thread is ended before the run itself is looked at. The stop event is started
    // only if an event is registered under kRunId; otherwise this first step is all that happens.
    CEventOut::KillScriptThread();
    if (CEventInOut* run = CEventInOut::FindEvent(CEventInOut::kRunId))
        (new CEventStop(run, TRUE, nullptr))->Start();
}

void ZQ_CTaskView1::OnStartSleep()
{
    if (auto* box = dynamic_cast<wxCheckBox*>(m_pSleepPage->GetDlgItem(runpar::SleepAfterRun))) {
        // Setting a check box from code sends no click event, so the page's handler is called by
        // hand to take note of the cleared box.
        box->SetValue(false);
        m_pSleepPage->OnSleepAfterRun();
    }
    StartTask(m_pTaskList->GetStoreRow(), 0, 0, TRUE);
}

CTaskList& ZQ_CTaskView1::TaskList()
{
    return *m_pTaskList;
}

BOOL ZQ_CTaskView1::ShowStepMenu(int row)
{
    return m_pTaskList->ShowStepMenu(row, FALSE);
}

int ZQ_CTaskView1::RunSelectPlateDialog(CPlateCatalogBoxTavik& box, CPlateChoice& choice)
{
    CSelectPlateDlg::Hooks hooks;
    hooks.reloadParameters = [this] { ReloadParameters(); };
    // Without the views these two hooks stay empty, and the dialog has to manage without sheet
    // import and without a plate under edit.
    if (m_pViews) {
        hooks.importSheet = [this](const std::string& name) {
            return m_pViews->PlateEditing().ImportPlateSheet(name);
        };
        hooks.plateUnderEdit = [this] { return m_pViews->PlateEditing().GetPlateUnderEdit(); };
    }
    return tavik::RunSelectPlateDialog(box, choice, std::move(hooks), this);
}

int ZQ_CTaskView1::RunMarkerDialog(std::string& markerName, std::string& plateID)
{
    return tavik::RunPlateMarkerDialog(markerName, plateID, this);
}

void ZQ_CTaskView1::ShowCommandListing(const CEventOut::CCommandArray& lines,
                                       const CEventOut::CCommandArray& abortCommands, BOOL refill,
                                       BOOL newProtocol)
{
    m_pCommandLog->SetCommands(abortCommands);
    m_pCommandLog->ShowCommands(lines, refill, refill);
    // Only a new protocol brings the command log forward; a refresh of the listing leaves the
    // operator's tab as it is.
    if (newProtocol)
        SelectLogTab(1);
}

int ZQ_CTaskView1::RunOverrideDialog(int protocol, const std::vector<std::string>& lines,
                                     const std::string& taskName, const std::string& plateText,
                                     const std::string& stepName)
{
    // Without the views no dialog can be shown, and the caller gets the same answer as from a
    // cancelled one.
    return m_pViews
               ? m_pViews->CommandOverride().RunOverrideDialog(protocol, lines, taskName, plateText, stepName)
               : IDCANCEL;
}

BOOL ZQ_CTaskView1::LogProtocolSent(int protocol)
{
    // The index one past the last protocol stands for sleep: with 5 protocols, 0 to 4 are rows of
    // the list and 5 is sleep, which has no row to take a name from.
    const BOOL sleep = protocol == CMacrosAndApps::GetProtocolCount();
    const std::string name = sleep ? tavik::kStr51801 : m_pTaskList->GetTaskName(protocol, TRUE);
    std::string plate, run;
    // Plate and run are filled in only for the injection row, and only if there is a last run
    // record; other entries are logged with both left blank.
    if (!sleep && protocol == m_pTaskList->GetInjectRow())
        if (const CLastRunRecord* record = CTavikDoc::GetLastRunRecord())
            record->GetPlateRun(&plate, &run, nullptr);
    return m_pHistoryList->AddActivity(tavik::kStr51402, TRUE, name, run, plate, nullptr);
}

void ZQ_CTaskView1::ResetToTask(int task)
{
    SetIdle(TRUE);
    m_pTaskList->SelectRow(task);
    m_pTaskList->SetActiveTask(-1, TRUE);
}

void ZQ_CTaskView1::OnProtocolFinished()
{
    SetIdle(TRUE);
    m_pTaskList->TaskFinished(nullptr, TRUE);
}

BOOL ZQ_CTaskView1::UpdateAllData(BOOL save)
{
    // The page in front is checked first, so a refusal shows the page the operator is looking at.
    if (m_pParameterTabs->GetSelection() == 1)
        return m_pRunPage->UpdateData(save) && m_pSleepPage->UpdateData(save);
    // The second page is not touched once the first refuses, so at most one page reports a
    // problem, and the caller gets FALSE.
    return m_pSleepPage->UpdateData(save) && m_pRunPage->UpdateData(save);
}

void ZQ_CTaskView1::SaveParameters()
{
    m_pRunPage->SaveValues();
    m_pSleepPage->SaveValues();
}

void ZQ_CTaskView1::ReloadParameters()
{
    m_pRunPage->RestoreValues();
    m_pSleepPage->RestoreValues();
    // RestoreValues is followed by a transfer from the stored values to the controls, so that the
    // pages show what was restored.
    UpdateAllData(FALSE);
}

void ZQ_CTaskView1::ApplyPlateParameters(const CAttributes& plate)
{
    m_pRunPage->ApplyPlateValues(plate);
}

void ZQ_CTaskView1::EnableParameterEditing(BOOL enable, BOOL sleepPageToo)
{
    const BOOL editable = enable && CPlateParamSettings::m_static_IniAttributes.m_bEditMode;
    const int running = m_pTaskList->GetRunningRow();
    // Any running task locks the run page, while the sleep page is locked only by the store row's
    // own task. With row 2 running and row 4 as the store row, the run page is locked and the
    // sleep page stays open. Without edit mode both are locked.
    m_pRunPage->EnableControls(editable && running < 0);
    if (sleepPageToo)
        m_pSleepPage->EnableControls(editable && (running < 0 || running != m_pTaskList->GetStoreRow()));
}

void ZQ_CTaskView1::GetTemperatureSettings(float& lowest, float& highest, float& bandLow, float& bandHigh,
                                           float& set)
{
    m_pRunPage->GetTemperatureRange(lowest, highest, bandLow, bandHigh, set);
}

BOOL ZQ_CTaskView1::CanEditSleepParameters()
{
    const int running = m_pTaskList->GetRunningRow();
    // This is the condition EnableParameterEditing applies to the sleep page; the two have to
    // change together, or the answer here would no longer match the controls.
    return CPlateParamSettings::m_static_IniAttributes.m_bEditMode &&
           (running < 0 || running != m_pTaskList->GetStoreRow());
}

BOOL ZQ_CTaskView1::IsSleepOnTimeoutChecked()
{
    const auto* box = dynamic_cast<wxCheckBox*>(m_pSleepPage->GetDlgItem(runpar::SleepAfterRun));
    // A sleep page without this check box counts as not checked.
    return box && box->GetValue();
}

void ZQ_CTaskView1::SetAutomationMode(BOOL on)
{
    m_bAutomation = on;
    EnableButtons(!on);
}

void ZQ_CTaskView1::ShowButtons(BOOL startEnabled, BOOL stopEnabled, BOOL idle)
{
    wxWindow* start = GetDlgItem(IDC_START);
    wxWindow* stop = GetDlgItem(IDC_STOP);
    if (!start || !stop)
        return;
    start->Enable(startEnabled != FALSE);
    stop->Enable(stopEnabled != FALSE);
    wxWindow* focus = idle ? start : stop;
    // The focus moves to the button that makes sense next, but only on a visible page; otherwise a
    // change of state would take the keyboard away from the page in use.
    if (focus->IsEnabled() && IsShownOnScreen())
        focus->SetFocus();
}

int ZQ_CTaskView1::ShowMessage(const std::string& text, unsigned type)
{
    // Each of these refuses or questions a start: under remote control the client hears of it.
    if (m_pViews)
        return m_pViews->FrameMessages().ShowMessage(text, type, 1);
    return CTaskViewCore::ShowMessage(text, type);
}

// The run document's side.

const CRunParameters& ZQ_CTaskView1::GetRunParameters()
{
    // Before the run page exists the base class's parameters are returned. Afterwards the
    // reference points into the page's own state, so it is valid only as long as the page.
    return m_pRunPage ? m_pRunPage->m_state.m_values : CTaskViewPage::GetRunParameters();
}

const CSleepParameters& ZQ_CTaskView1::GetSleepParameters()
{
    return m_pSleepPage ? m_pSleepPage->m_state.m_values : CTaskViewPage::GetSleepParameters();
}

int ZQ_CTaskView1::GetInjectionTask()
{
    return m_pTaskList->GetInjectRow();
}

int ZQ_CTaskView1::GetReplaceCapillariesTask()
{
    return m_pTaskList->GetReplaceRow();
}

int ZQ_CTaskView1::GetRunningStep()
{
    return m_pTaskList->GetRunningRow();
}

int ZQ_CTaskView1::GetSelectedTask()
{
    return m_pTaskList->GetCurSel();
}

int ZQ_CTaskView1::GetFocusTask()
{
    return m_pTaskList->GetFocusRow();
}

int ZQ_CTaskView1::GetStoreCapillariesTask()
{
    return m_pTaskList->GetStoreRow();
}

int ZQ_CTaskView1::GetNextTask()
{
    return m_pTaskList->GetNextRow();
}

std::string ZQ_CTaskView1::GetTaskName(int protocol)
{
    return m_pTaskList->GetTaskName(protocol, TRUE);
}

void ZQ_CTaskView1::SetActiveTask(int protocol)
{
    m_pTaskList->SetActiveTask(protocol, FALSE);
}

void ZQ_CTaskView1::LogProtocolSent()
{
    const int running = m_pTaskList->GetRunningRow();
    // A running task takes precedence over the selection, because the operator may have selected
    // another row in the meantime.
    LogProtocolSent(running >= 0 ? running : m_pTaskList->GetCurSel());
}

void ZQ_CTaskView1::PostStepStopped()
{
    // The running row is read as the argument, before ResetToTask clears the active task.
    ResetToTask(m_pTaskList->GetRunningRow());
    // Posting rather than calling lets the current caller finish first; OnStartSleep then runs
    // from the event loop.
    ui::postMessage(this, kStartSleepMessage);
}

void ZQ_CTaskView1::PostSleepAfterRun()
{
    ui::postMessage(this, kStartSleepMessage);
}

void ZQ_CTaskView1::FocusTaskList()
{
    if (m_pTaskList)
        m_pTaskList->SetFocus();
}
