// TavikStatusBar.cpp -- the run-time panes and the run-length change from the full-run-time pane.
#include <tavikui/TavikStatusBar.h>

#include <tavikui/RunLengthDlg.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/RunTimePanes.h>

#include <os/Clock.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>

#include <wx/utils.h>

namespace {

// Shows the value range, run times, lock keys, date and time of day, and lets the user change the
// run length. A one-second timer refreshes the clock and lock panes and, during a run, the elapsed
// time counted from m_nStartTick. While a run is on, the full-run pane is raised and works as a
// button: a press leads to changeRunLength, which asks for the minutes, has a hook or the document
// apply them and shows the result. Elapsed time follows os::clock(), whereas the date and time
// panes use the system time.
const char kCapsLockText[] = "CAP";
const char kNumLockText[] = "NUM";

long long tickCount()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(os::clock().now().time_since_epoch())
        .count();
}

} // namespace

CTavikStatusBar::CTavikStatusBar(wxWindow* parent, int id) : wxStatusBar(parent, id)
{
    // The fields must exist before their widths, styles and texts can be set.
    SetFieldsCount(kFieldCount);
    // Provisional widths, replaced by UpdateClock once it has texts to measure.
    setWidths(70, 110);
    int styles[kFieldCount];
    std::fill(std::begin(styles), std::end(styles), wxSB_NORMAL);
    SetStatusStyles(kFieldCount, styles);
    SetStatusText(kValueRangePaneText, kValueRangeField);
    UpdateClock(std::time(nullptr));
    UpdateLockPanes();
    m_clock.SetOwner(this);
    // Each tick also moves the elapsed run time: nothing else tells the pane that time passed.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        UpdateClock(std::time(nullptr));
        UpdateLockPanes();
        if (m_bRunning)
            UpdateElapsedTime();
    });
    // The lock indicators follow the keyboard when the program is idle, as after each key.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        UpdateLockPanes();
        e.Skip();
    });
    m_clock.Start(1000);
    SetStatusText(kElapsedPaneText, kElapsedField);
    SetStatusText(kFullRunPaneText, kFullRunField);
    // A quick second click is a press of its own: the bar knows no double clicks.
    const auto press = [this](wxMouseEvent& e) {
        OnLButtonDown(e.GetPosition());
        e.Skip();
    };
    Bind(wxEVT_LEFT_DOWN, press);
    Bind(wxEVT_LEFT_DCLICK, press);
}

long long CTavikStatusBar::elapsedMs() const
{
    return tickCount() - m_nStartTick;
}

// The toolkit takes the styles of all fields at once, so the others are passed as normal each
// time. m_bPopOut also decides whether OnLButtonDown accepts a press.
void CTavikStatusBar::setPopOut(BOOL on)
{
    m_bPopOut = on;
    int styles[kFieldCount];
    std::fill(std::begin(styles), std::end(styles), wxSB_NORMAL);
    styles[kFullRunField] = on ? wxSB_RAISED : wxSB_FLAT;
    SetStatusStyles(kFieldCount, styles);
    Refresh();
}

void CTavikStatusBar::SetRunning(BOOL running)
{
    if (running) {
        setPopOut(TRUE);
        // A repeated call during a run keeps the start tick, so the elapsed time is not reset.
        if (!m_bRunning) {
            m_nStartTick = tickCount();
            // This has to be set before SetPaneTime, which ignores calls while no run is on.
            m_bRunning = TRUE;
            const int runTime = getPlateRunTime ? getPlateRunTime() : -1;
            if (runTime >= 0)
                SetPaneTime(ID_INDICATOR_FULL_RUN, runTime, -1);
        }
        return;
    }
    m_bRunning = FALSE;
    SetStatusText(kElapsedPaneText, kElapsedField);
    SetStatusText(kFullRunPaneText, kFullRunField);
    setPopOut(FALSE);
}

void CTavikStatusBar::UpdateElapsedTime()
{
    // For example, 125400 ms are 125 whole seconds, shown as 2 minutes and 5 seconds.
    const long long seconds = elapsedMs() / 1000;
    SetPaneTime(ID_INDICATOR_ELAPSED, int(seconds / 60), int(seconds % 60));
}

int CTavikStatusBar::GetElapsedMinutes() const
{
    // Minutes are rounded down, so 119 seconds give 1. Without a run the start tick is stale and
    // is not used.
    return m_bRunning ? int(elapsedMs() / 1000 / 60) : 0;
}

void CTavikStatusBar::SetPaneTime(int pane, int minutes, int seconds)
{
    if (!m_bRunning)
        return;
    if (pane == ID_INDICATOR_ELAPSED)
        SetStatusText(FormatPaneTime(kElapsedPaneText, minutes, std::max(seconds, 0)), kElapsedField);
    else if (pane == ID_INDICATOR_FULL_RUN)
        SetStatusText(FormatPaneTime(kFullRunPaneText, minutes, -1), kFullRunField);
}

// The pane's text is where the full run time is kept: this parses what SetPaneTime wrote, so the
// format and the parser must change together.
int CTavikStatusBar::GetFullRunTime() const
{
    return ParseFullRunTime(GetStatusText(kFullRunField).ToStdString());
}

void CTavikStatusBar::OnLButtonDown(const wxPoint& point)
{
    wxRect pane;
    if (!m_bPopOut || !GetFieldRect(kFullRunField, pane) || !pane.Contains(point))
        return;
    changeRunLength();
}

void CTavikStatusBar::changeRunLength()
{
    // Lowering the pane first makes further presses do nothing until the change is finished, and
    // Update paints it before the dialog opens.
    setPopOut(FALSE);
    Update();
    int added = 0;
    int answer = IDCANCEL;
    CTavikDoc* document = CTavikDoc::GetDocument();
    if (runRunLengthDialog) {
        answer = runRunLengthDialog(added);
    } else {
        // Without a document the figures come from the hooks, or are 0, and there is no disk space
        // check.
        std::unique_ptr<CRunLengthDlg> dialog(
            document ? CRunLengthDlg::ForRun(*document, GetParent())
                     : new CRunLengthDlg(GetElapsedMinutes(), getPlateRunTime ? getPlateRunTime() : 0,
                                         getMaxRunTime ? getMaxRunTime() : 0, nullptr, GetParent()));
        answer = dialog->DoModal();
        added = dialog->m_nChange;
    }
    if (answer == IDOK && added != 0) {
        // Read after the dialog has closed, because the run goes on while it is open.
        const int current = GetFullRunTime();
        const long long seconds = elapsedMs() / 1000;
        int newRunTime = -1;
        if (applyRunLengthChange)
            newRunTime = applyRunLengthChange(added, current, seconds, m_bRunning, m_bMainPauseReached);
        else if (document)
            newRunTime = document->ChangeRunLength(added, current, seconds, m_bRunning, m_bMainPauseReached);
        // A negative result means there is no new time to show, so the pane keeps its text.
        if (newRunTime >= 0)
            SetPaneTime(ID_INDICATOR_FULL_RUN, newRunTime, -1);
    }
    // The run may have ended while the dialog was open; then the pane stays flat.
    if (m_bRunning)
        setPopOut(TRUE);
    if (refreshTabPage)
        refreshTabPage();
}

BOOL CTavikStatusBar::ShowValueRange(int kind, const void* values)
{
    std::string text;
    if (!FormatValueRange(kind, values, text))
        return FALSE;
    SetStatusText(wxString::FromUTF8(text), kValueRangeField);
    return TRUE;
}

void CTavikStatusBar::UpdateClock(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    const wxString date = wxString::FromUTF8(FormatDatePane(local));
    const wxString time = wxString::FromUTF8(FormatTimePane(local));
    // Widths and texts are left alone while neither text has changed.
    if (GetStatusText(kDateField) == date && GetStatusText(kTimeField) == time)
        return;
    // Each pane as wide as its text in the bar's font, with room for the pane's border.
    setWidths(GetTextExtent(date).x + 12, GetTextExtent(time).x + 12 + 24); // the last holds the grip
    SetStatusText(date, kDateField);
    SetStatusText(time, kTimeField);
}

void CTavikStatusBar::setWidths(int dateWidth, int timeWidth)
{
    // The lock indicators are as wide as their texts, whether shown or not.
    const int caps = GetTextExtent(kCapsLockText).x + 12, num = GetTextExtent(kNumLockText).x + 12;
    // The -1 lets the value range field take whatever width the others leave.
    const int widths[kFieldCount] = {-1, 120, 170, 190, caps, num, dateWidth, timeWidth};
    SetStatusWidths(kFieldCount, widths);
}

void CTavikStatusBar::UpdateLockPanes()
{
    const wxString caps = wxGetKeyState(WXK_CAPITAL) ? kCapsLockText : "";
    const wxString num = wxGetKeyState(WXK_NUMLOCK) ? kNumLockText : "";
    // This runs on idle events as well as on ticks, so a text is set only when it differs.
    if (GetStatusText(kCapsField) != caps)
        SetStatusText(caps, kCapsField);
    if (GetStatusText(kNumField) != num)
        SetStatusText(num, kNumField);
}
