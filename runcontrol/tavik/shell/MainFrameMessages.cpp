// MainFrameMessages.cpp -- how the program shows a message (a box, or under remote control a
// notice to the controlling program), the notice that waits for that program's answer, the
// frame's two timers and its activation, and the messages other parts of the program send it.
#include <tavikshell/MainFrame.h>

#include <tavikui/AutomationMsgDlg.h>
#include <tavikui/BrickListCtrl.h>
#include <tavikcore/Events.h>
#include <tavikui/RunImageView.h>
#include <tavikcore/RunTimePanes.h>
#include <tavikui/TaskListBox.h>
#include <tavikui/TaskView.h>
#include <tavikui/ZQESDView.h>
#include <tavikui/ScriptDialogs.h>
#include <tavikshell/TavikApp.h>
#include <tavikcore/TavikDoc.h>
#include <tavikui/TavikStatusBar.h>

#include <os/Clock.h>
#include <platewise/SplashWnd.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>

#include <chrono>
#include <memory>

namespace {

// At most one notice waits for the controlling program; it lives until its answer arrives.
std::unique_ptr<CAutomationMsgDlg> g_automationMessage;

std::int64_t timerClockSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(os::clock().now().time_since_epoch()).count();
}

} // namespace

int CMainFrame::ShowMessage(const std::string& text, unsigned flags, int severity)
{
    const BOOL remote = IsRemoteControl();
    // Information is not worth a notice to the controlling program: nothing is shown, and -1
    // matches no button.
    if (remote && severity == 0)
        return -1;
    KillSplashTimer();
    if (!remote)
        return AfxMessageBox(text.c_str(), flags);
    return ShowRemoteMessage(text, flags, severity);
}

int CMainFrame::ShowRemoteMessage(const std::string& text, unsigned flags, int severity)
{
    CTavikStatus* status = CTavikStatus::Get();
    // Before the server runs, or while another copy of the program serves, no client would hear
    // of it: the operator gets the box, and the caller goes on as under remote control.
    if ((flags & 7) != MB_ABORTRETRYIGNORE && (!status || !status->IsServing())) {
        AfxMessageBox(text.c_str(), flags);
        return IDOK;
    }
    if ((flags & 7) == MB_ABORTRETRYIGNORE) {
        // The answer arrives later as the client's abort, retry or ignore.
        if (status)
            status->UserInterventionError(text);
        ShowAutomationMessage(TRUE, text.c_str());
    } else if (status && severity == -1) {
        status->Warning(text);
    } else if (status && severity == 1) {
        status->FatalError(text);
    }
    return IDOK;
}

void CMainFrame::ShowAutomationMessage(BOOL show, const char* text)
{
    if (!show) {
        if (g_automationMessage)
            g_automationMessage->Destroy();
        g_automationMessage.reset();
        return;
    }
    // A notice already waiting keeps its own text.
    if (g_automationMessage)
        return;
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    g_automationMessage = std::make_unique<CAutomationMsgDlg>(main);
    g_automationMessage->SetText(text);
    if (!g_automationMessage->Create(main)) {
        g_automationMessage.reset();
        return;
    }
    g_automationMessage->CentreOnParent();
    g_automationMessage->Show();
}

CAutomationMsgDlg* CMainFrame::GetAutomationMessage()
{
    return g_automationMessage.get();
}

void CMainFrame::KillSplashTimer()
{
    CSplashWnd::KillTheTimer();
}

void CMainFrame::ResetSplashTimer()
{
    CSplashWnd::ResetTheTimer();
}

// The two timers: 1 counts the injection time down while a dialog keyword waits for the operator,
// 2 flashes the window while the scan controller's information text waits.

void CMainFrame::StartTimer(UINT id, int milliseconds)
{
    m_timerStart = timerClockSeconds();
    CRepeatDialog::ms_nElapsedSeconds = 0;
    m_nTimerId = id;
    m_timer.Start(milliseconds);
}

void CMainFrame::StopTimer(UINT)
{
    m_timerStart = 0;
    m_nTimerId = 0;
    m_timer.Stop();
}

void CMainFrame::OnTimer(UINT id)
{
    if (id == 1) {
        CRepeatDialog::ms_nElapsedSeconds = static_cast<int>(timerClockSeconds() - m_timerStart);
        if (CRepeatDialog::GetTimeLeft() > 0) {
            RequestUserAttention();
            return;
        }
        StopTimer(1);
        if (auto* event = dynamic_cast<CEventOut*>(CEventInOut::FindEvent(CEventInOut::kRunId)))
            event->OnInstructionResult(3);
    } else if (id == 2) {
        RequestUserAttention();
    }
}

void CMainFrame::OnActivate(BOOL active)
{
    m_bActive = active;
    if (!active || m_timerStart == 0)
        return;
    // The operator is back: what waited for the window goes on.
    const UINT id = m_nTimerId;
    StopTimer(id);
    CEventInOut* event = CEventInOut::FindEvent(CEventInOut::kRunId);
    if (id == 1) {
        if (auto* out = dynamic_cast<CEventOut*>(event))
            out->Execute(TRUE);
        else
            ShowMessage("Error in the code (wrong type-cast)!", MB_OK, 1);
    } else if (id == 2) {
        if (event)
            event->OnInfoShown();
        else
            ShowMessage("Error in the code (zero receiver)!", MB_OK, 1);
    }
}

void CMainFrame::PostInjectionTimeExpired(const std::string& text, unsigned type)
{
    m_expiredTexts.emplace_back(text, type);
    ui::postMessage(this, kInjectionExpired);
}

void CMainFrame::ShowValueRangeInt(int min, int max)
{
    const int values[2] = {min, max};
    ui::sendMessage(this, kValueRange, 1, reinterpret_cast<LPARAM>(values));
}

void CMainFrame::ShowValueRangeFloat(float min, float max)
{
    const float values[2] = {min, max};
    ui::sendMessage(this, kValueRange, 2, reinterpret_cast<LPARAM>(values));
}

void CMainFrame::ClearValueRange()
{
    ui::sendMessage(this, kValueRange, 3, 0);
}

void CMainFrame::OnPlateRemoved(const std::string& plate, const std::string& run)
{
    std::string lastPlate, lastRun;
    CTavikDoc::GetLastPlateRun(&lastPlate, &lastRun);
    if (plate.empty() || plate != lastPlate || run != lastRun)
        return;
    if (m_pDoc)
        m_pDoc->SetRunTitle(nullptr, nullptr);
    if (m_pRunImageView && m_pRunImageView->GetBrickCtrl())
        m_pRunImageView->GetBrickCtrl()->ResetData(TRUE, TRUE);
    if (m_pSampleView)
        m_pSampleView->SetDisplayState(IDS_NO_RUNNING_SAMPLES, -1);
    if (m_pTaskView)
        m_pTaskView->GetTaskList()->Reset();
    if (CLastRunRecord* record = CTavikDoc::GetLastRunRecord())
        record->Clear();
}

void CMainFrame::bindFrameMessages()
{
    m_timer.SetOwner(this, kMainTimerEvent);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(m_nTimerId); }, kMainTimerEvent);
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        event.Skip();
        OnActivate(event.GetActive() ? TRUE : FALSE);
    });
    // A message the plate catalog box would have shown goes to the controlling program.
    ui::onMessage(this, kAutomationText, [](WPARAM flags, LPARAM text) {
        ShowRemoteMessage(text ? reinterpret_cast<const char*>(text) : "", static_cast<unsigned>(flags), 1);
        return LRESULT(0);
    });
    // The plate parameter view's value range of the field being edited.
    ui::onMessage(this, kValueRange, [this](WPARAM kind, LPARAM values) {
        if (!m_bDestroying && m_pStatusBar)
            m_pStatusBar->ShowValueRange(int(kind), reinterpret_cast<const void*>(values));
        return LRESULT(0);
    });
    // The plate set-up removed a plate or run: when it was the last run, nothing of it stays shown.
    ui::onMessage(this, kPlateRemoved, [this](WPARAM plateText, LPARAM runText) {
        OnPlateRemoved(plateText ? reinterpret_cast<const char*>(plateText) : "",
                       runText ? reinterpret_cast<const char*>(runText) : "");
        return LRESULT(0);
    });
    // A plate file could not be read: the box, then the start-up picture's time goes on.
    ui::onMessage(this, kPlateFileError, [](WPARAM text, LPARAM) {
        CTavikDoc::ShowMessage(text ? reinterpret_cast<const char*>(text) : "", 0);
        CSplashWnd::ResetTheTimer();
        return LRESULT(0);
    });
    // The injection time ran out: the box, with the frame brought forward while it shows.
    ui::onMessage(this, kInjectionExpired, [this](WPARAM, LPARAM) {
        if (m_expiredTexts.empty())
            return LRESULT(0);
        auto [text, type] = m_expiredTexts.front();
        m_expiredTexts.pop_front();
        ui::postMessage(this, kRaiseFrame);
        ShowMessage(text, type ? type : MB_ICONINFORMATION, 1);
        return LRESULT(0);
    });
    // A program a protocol started has ended: its step goes on.
    ui::onMessage(this, CTavikDoc::kMsgScriptEnded,
                  [](WPARAM wParam, LPARAM lParam) { return CTavikDoc::OnScriptEnded(wParam, lParam); });
    ui::onMessage(this, kRaiseFrame, [this](WPARAM, LPARAM) {
        Raise();
        return LRESULT(0);
    });
}
