// TavikStatusBar.cpp -- the run-time panes and the run-length change from the full-run-time pane.
#include <tavik/TavikStatusBar.h>

#include <tavik/RunLengthDlg.h>
#include <tavik/RunTimePanes.h>

#include <os/Clock.h>
#include <ui/MessageBox.h>

#include <chrono>
#include <cstdio>

namespace {

// Shows a run's elapsed and full time in two status panes and lets the operator change the run
// length by pressing the second one. SetRunning(TRUE) stores a start tick in milliseconds, and the
// elapsed times are all measured from it. A press on the raised pane leads to changeRunLength,
// which asks for the change, computes the new time, and passes it on through callbacks. The
// callbacks are optional, and each is tested before it is called.
long long tickCount()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(os::clock().now().time_since_epoch())
        .count();
}

} // namespace

CTavikStatusBar::CTavikStatusBar(wxWindow* parent, int id) : wxStatusBar(parent, id)
{
    // A width of -1 takes whatever room the two fixed panes leave.
    const int widths[3] = {-1, 170, 190};
    SetFieldsCount(3, widths);
    const int styles[3] = {wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL};
    SetStatusStyles(3, styles);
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

void CTavikStatusBar::setPopOut(BOOL on)
{
    m_bPopOut = on;
    const int styles[3] = {wxSB_NORMAL, wxSB_NORMAL, on ? wxSB_RAISED : wxSB_FLAT};
    SetStatusStyles(3, styles);
    Refresh();
}

void CTavikStatusBar::SetRunning(BOOL running)
{
    if (running) {
        setPopOut(TRUE);
        // A repeated call for the same run raises the pane again but keeps the start tick, so the
        // elapsed time goes on counting.
        if (!m_bRunning) {
            m_nStartTick = tickCount();
            // The flag has to be set before SetPaneTime, which ignores calls while no run is in
            // progress.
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
    // Whole seconds are split into minutes and seconds: 125000 ms give 125 s, shown as 2 and 5.
    const long long seconds = elapsedMs() / 1000;
    SetPaneTime(ID_INDICATOR_ELAPSED, int(seconds / 60), int(seconds % 60));
}

int CTavikStatusBar::GetElapsedMinutes() const
{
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

int CTavikStatusBar::GetFullRunTime() const
{
    // The pane's text is the only place here where the full run time is kept, so the parser has to
    // understand what FormatPaneTime writes.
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
    // A flat pane ignores presses, so the dialog cannot be opened a second time while it is up.
    setPopOut(FALSE);
    Update();
    int added = 0;
    int answer = IDCANCEL;
    if (runRunLengthDialog) {
        answer = runRunLengthDialog(added);
    } else {
        CRunLengthDlg dialog(GetElapsedMinutes(), getPlateRunTime ? getPlateRunTime() : 0,
                             getMaxRunTime ? getMaxRunTime() : 0, nullptr, GetParent());
        answer = dialog.DoModal();
        added = dialog.m_nChange;
    }
    if (answer == IDOK && added != 0) {
        // These times are read after the dialog has closed, so the minutes spent in it count as
        // elapsed.
        const int current = GetFullRunTime();
        const long long seconds = elapsedMs() / 1000;
        // Without getMaxRunTime the limit is simply the time asked for: 60 plus 15 passes 75.
        const CRunLengthChange change = ComputeRunLengthChange(
            current, added, seconds, getMaxRunTime ? getMaxRunTime() : current + added);
        if (change.nDelta != 0) {
            // The run can end while the dialog is open, since events are still handled then, so
            // its state is checked again here.
            if (!m_bRunning) {
                AfxMessageBox("Run is not in progress any more.", MB_OK);
            } else if (!m_bMainPauseReached) {
                AfxMessageBox("The Run Time can be modified only after reaching the main 'pause' command.",
                              MB_OK);
            } else {
                SetPaneTime(ID_INDICATOR_FULL_RUN, change.nNewRunTime, -1);
                if (setPlateRunTime)
                    setPlateRunTime(change.nNewRunTime);
                if (refreshTaskSteps)
                    refreshTaskSteps();
                // The first line carries the change, the second the new total together with the
                // seconds already elapsed.
                const std::vector<std::string> lines = {RunLengthCommand(change.nDelta),
                                                        PauseCommand(change.nNewRunTime, seconds)};
                if (sendCommand) {
                    // A failed line is reported and the other is still sent.
                    for (const std::string& line : lines) {
                        if (!sendCommand(line)) {
                            char text[512];
                            std::snprintf(text, sizeof text, "Failed to send command\n'%s'\n to the Pelix",
                                          line.c_str());
                            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
                        }
                    }
                }
                // The lines are written even if sending one of them failed.
                if (writeSclFile)
                    writeSclFile(lines);
            }
        }
    }
    // The pane is raised again only if the run is still going; otherwise it stays flat.
    if (m_bRunning)
        setPopOut(TRUE);
    if (refreshTabPage)
        refreshTabPage();
}
