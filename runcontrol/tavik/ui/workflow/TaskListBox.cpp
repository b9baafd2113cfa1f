// TaskListBox.cpp -- drawing the workflow tasks and the right-button menu.
#include <tavikcore/Strings.h>
#include <tavikui/TaskListBox.h>

#include <tavikcore/MacrosAndApps.h>
#include <ui/Commands.h>
#include <ui/DC.h>

#include <wx/menu.h>

namespace {

// The row font: the default face at 20 pixels.
constexpr int kFontHeight = 20;
// The timers count on the process clock; this is how often their deadlines are looked at: finely
// while the wait runs, and often enough for a steady blink while only the running row blinks.
constexpr int kPollMilliseconds = 10;
constexpr int kBlinkPollMilliseconds = 50;
constexpr const char* kNextMark = "\xC2\xBB"; // »
// Dark enough for white text to read on it (4.5:1).
constexpr COLORREF kHighlightBack = RGB(0, 120, 215);
constexpr COLORREF kSelectedRowText = RGB(255, 255, 255);
constexpr COLORREF kBackground = RGB(255, 255, 255);

void makeFont(CFont& font, int weight, bool italic)
{
    font.CreateFont(kFontHeight, 0, 0, 0, weight, italic ? 1 : 0, 0, 0, 0, 0, 0, 0, 0, "");
}

} // namespace

CTaskListBox::CTaskListBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : COwnerDrawListBox(parent, id, pos, size, wxBORDER_SUNKEN), m_poll(std::make_unique<wxTimer>())
{
    makeFont(m_normal, 400, false);
    makeFont(m_italic, 400, true);
    makeFont(m_bold, 700, false);
    m_poll->Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        PollTimers();
        if (!HasTimers())
            m_poll->Stop(); // an idle list wakes nobody up
        else
            pollAt(GetWaitLeft() ? kPollMilliseconds : kBlinkPollMilliseconds);
    });
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { CTaskList::SelectRow(GetSelection()); });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) { OnRButtonDown(e.GetPosition()); });
    // A picked command is carried out once its menu has closed: the start it leads to may open
    // "Select a Plate" or the password prompt, whose loops then run from the main loop and not
    // inside the menu's own.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        const int id = e.GetId();
        CallAfter([this, id] { OnCommand(id); });
    });
}

CTaskListBox::~CTaskListBox()
{
    m_poll->Stop();
}

void CTaskListBox::FillTasks()
{
    // Rows a fifth higher than the text leave room between the tasks; the text is centred in them.
    const int formHeight = kFontHeight;
    const int rowHeight = formHeight * 5 / 4;
    m_nTextOffset = (rowHeight - formHeight) / 2;
    SetItemHeight(rowHeight);
    ResetContent();
    for (const std::string& name : CMacrosAndApps::GetProtocolList())
        AddString(name);
    const int frame = GetSize().y - GetClientSize().y;
    m_nListHeight = GetCount() * rowHeight + frame;
    const int width =
        GetTextWidth(std::string(tavik::kStr51401Inject) + " ( " + "Raw & ESD" + " )", &m_bold) + 30;
    SetSize(wxSize(width, m_nListHeight));
    SetFocus();
    CTaskList::FillTasks();
}

void CTaskListBox::DrawItem(DRAWITEMSTRUCT& dis) const
{
    CDC* dc = dis.pDC;
    const int row = int(dis.itemID);
    if (row < 0 || row >= CTaskList::GetCount())
        return;
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    const int running = GetRunningRow();
    if (row == 0 && (dis.itemAction & ODA_DRAWENTIRE)) {
        const CRect client(dis.rcClient);
        if (!client.IsRectEmpty())
            dc->FillSolidRect(&client, kBackground);
    }
    const COLORREF back = selected ? kHighlightBack : kBackground;
    dc->FillSolidRect(&dis.rcItem, back);
    const bool textShown = row != running || IsBlinkOn();
    if (!textShown)
        return;
    dc->SetBkColor(back);
    dc->SetTextColor(selected ? kSelectedRowText : RGB(0, 0, 0));
    CFont* normal = const_cast<CFont*>(IsTaskEnabled(row) ? &m_normal : &m_italic);
    CFont* bold = const_cast<CFont*>(&m_bold);
    CFont* old = dc->SelectObject(row == running ? bold : normal);
    const int indent = dc->GetTextExtent(kNextMark).cx + 2;
    CRect text(dis.rcItem);
    text.left += indent;
    dc->DrawText(GetTaskName(row, FALSE), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (row == GetNextRow()) {
        dc->SelectObject(bold);
        CRect mark(dis.rcItem);
        dc->DrawText(kNextMark, &mark, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    dc->SelectObject(old);
}

void CTaskListBox::Repaint(BOOL immediate)
{
    Refresh();
    if (immediate)
        Update();
}

void CTaskListBox::RepaintRow(int row)
{
    if (row >= 0 && row < GetCount()) {
        RefreshRow(size_t(row));
        Update();
    }
}

void CTaskListBox::SelectionChanged()
{
    if (GetCurSel() != CTaskList::GetCurSel())
        SetCurSel(CTaskList::GetCurSel());
    if (m_hooks.selectionChanged)
        m_hooks.selectionChanged();
}

void CTaskListBox::StartStateChanged()
{
    if (m_hooks.startStateChanged)
        m_hooks.startStateChanged();
}

int CTaskListBox::GetPostPrerunMinutes()
{
    return m_hooks.postPrerunMinutes ? m_hooks.postPrerunMinutes() : 0;
}

BOOL CTaskListBox::IsAutomationMode()
{
    return m_hooks.automationMode ? m_hooks.automationMode() : FALSE;
}

BOOL CTaskListBox::LogActivity(const std::string& status, const std::string& protocol, std::time_t when)
{
    return m_hooks.logActivity ? m_hooks.logActivity(status, protocol, when) : TRUE;
}

BOOL CTaskListBox::CanSetTimer(UINT id)
{
    pollAt(id == kWaitTimer || GetWaitLeft() ? kPollMilliseconds : kBlinkPollMilliseconds);
    return TRUE;
}

void CTaskListBox::pollAt(int milliseconds)
{
    if (!m_poll->IsRunning() || m_poll->GetInterval() != milliseconds)
        m_poll->Start(milliseconds);
}

void CTaskListBox::OnRButtonDown(wxPoint point)
{
    if (IsAutomationMode() || !GetClientRect().Contains(point))
        return;
    const int row = GetTopIndex() + point.y / GetItemHeight();
    if (row >= GetCount())
        return;
    CTaskList::SelectRow(row);
    StartStateChanged();
    if (GetRunningRow() >= 0)
        return; // no override while a task runs
    wxMenu menu;
    menu.Append(kOverrideCommand, "Override...");
    ui::trackPopupMenu(this, menu, ClientToScreen(point));
}

BOOL CTaskListBox::ShowStepMenu(int row, BOOL forOverride)
{
    m_bOverride = forOverride;
    const int steps = CMacrosAndApps::GetStepCount(row);
    if (row < 0 || steps <= 1)
        return FALSE;
    wxMenu menu;
    for (int step = 0; step < steps; ++step)
        menu.Append(kFirstStepCommand + step, wxString::FromUTF8(CMacrosAndApps::GetStepNames(row, step)));
    wxPoint where = wxGetMousePosition();
    if (!forOverride && m_hooks.startButton) {
        // Started from the keyboard: the menu opens at the Start button, not wherever the pointer is.
        const wxRect start = m_hooks.startButton();
        if (!start.Contains(where))
            where = start.GetTopRight();
    }
    ui::trackPopupMenu(this, menu, where);
    return TRUE;
}

void CTaskListBox::OnCommand(int id)
{
    const int row = CTaskList::GetCurSel();
    int step = 0;
    if (id == kOverrideCommand) {
        if (ShowStepMenu(row, TRUE))
            return; // the step command follows
    } else if (id >= kFirstStepCommand && id - kFirstStepCommand < CMacrosAndApps::GetStepCount(row))
        step = id - kFirstStepCommand;
    else
        return;
    if (!m_bOverride) {
        if (m_hooks.startStep)
            m_hooks.startStep(row, step);
    } else if (m_hooks.overrideStep)
        m_hooks.overrideStep(row, step);
}
