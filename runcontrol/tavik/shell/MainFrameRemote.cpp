// MainFrameRemote.cpp -- the main frame as host of the remote-control server: what the server's
// thread may ask (copies taken under locks), and the commands it posts, handled on the main thread.
#include <tavikshell/MainFrame.h>
#include <tavikshell/TavikApp.h>

#include <tavikcore/Events.h>
#include <tavikcore/PelixLinkState.h>
#include <tavikui/TaskListBox.h>
#include <tavikui/TaskView.h>
#include <tavikcore/TavikDoc.h>

#include <platewise/PlateCatalogBox.h>
#include <platewise/RunIds.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>

#include <algorithm>

BOOL CMainFrame::startRemoteControl()
{
    if (m_pStatus || !IsRemoteControl())
        return TRUE;
    bindRemoteMessages();
    m_pStatus = std::make_unique<CTavikStatus>(*this);
    std::string text;
    if (m_pStatus->IsAttached(text))
        return TRUE;
    // A program under automation that no client can reach has nothing to do.
    AfxMessageBox(text.c_str());
    m_pStatus.reset();
    return FALSE;
}

void CMainFrame::bindRemoteMessages()
{
    ui::onMessage(this, CTavikStatus::kDefinePlate, [this](WPARAM, LPARAM) {
        onRemotePlateCommand();
        return LRESULT(0);
    });
    ui::onMessage(this, CTavikStatus::kRunTask, [this](WPARAM, LPARAM) {
        onRemoteRunCommand();
        return LRESULT(0);
    });
    ui::onMessage(this, CTavikStatus::kStop, [this](WPARAM, LPARAM) {
        if (m_pTaskView && m_pTaskView->GetTaskList()->GetRunningRow() != -1)
            m_pTaskView->OnStop();
        return LRESULT(0);
    });
    ui::onMessage(this, CTavikStatus::kRemoteAnswer, [](WPARAM answer, LPARAM) {
        ShowAutomationMessage(FALSE, nullptr);
        if (CEventInOut* event = CEventInOut::FindEvent(CEventInOut::kRunId))
            event->OnError(-1, -1, static_cast<int>(answer));
        return LRESULT(0);
    });
    ui::onMessage(this, CTavikStatus::kWaitCompleted, [this](WPARAM, LPARAM) {
        CPelixLinkState::CompleteCommand();
        if (m_pStatus)
            m_pStatus->ClearRemoteCommand();
        return LRESULT(0);
    });
    ui::onMessage(this, CTavikStatus::kThreePart, [this](WPARAM, LPARAM) {
        if (m_pStatus)
            m_pStatus->ClearRemoteCommand();
        return LRESULT(0);
    });
}

void CMainFrame::onRemoteRunCommand()
{
    if (!m_pStatus || !m_pTaskView)
        return;
    const std::string task = m_pStatus->GetRemoteCommand();
    CTaskListBox* list = m_pTaskView->GetTaskList();
    const std::vector<std::string> names = list->GetTaskNamesSnapshot();
    const auto found = std::find(names.begin(), names.end(), task);
    if (found != names.end() && list->GetRunningRow() == -1) {
        const int row = static_cast<int>(found - names.begin());
        list->SelectRow(row);
        // Nobody is there to pick from the step menu: a remote start begins at the first step,
        // as the menu's first item would.
        m_pTaskView->StartTask(row, 0, -1, FALSE);
    }
    m_pStatus->ClearRemoteCommand();
}

// Called on the server's thread.

std::vector<std::string> CMainFrame::GetTaskNames()
{
    return m_pTaskView ? m_pTaskView->GetTaskList()->GetTaskNamesSnapshot() : std::vector<std::string>();
}

BOOL CMainFrame::IsTaskRunning()
{
    return m_pTaskView && m_pTaskView->GetTaskList()->GetRunningRow() != -1 ? TRUE : FALSE;
}

BOOL CMainFrame::IsWaitEndingTask(const std::string& task)
{
    return CTaskList::IsWaitEndingTask(task);
}

void CMainFrame::StopWaitTimer()
{
    // Done at once, under the task list's lock, from the server's thread: the server reads the
    // expired flag right after this, and a deferred clear would still find it set and refuse the
    // very task that ends the wait.
    if (!m_pTaskView)
        return;
    m_pTaskView->GetTaskList()->StopWaitTimer();
    m_pTaskView->GetTaskList()->SetTimeExpired(FALSE);
}

BOOL CMainFrame::IsTimeExpired()
{
    BOOL expired = FALSE;
    if (m_pTaskView)
        m_pTaskView->GetTaskList()->LockAndGetTimeExpired(expired);
    return expired;
}

BOOL CMainFrame::PlateNameSyntax(const std::string& plate)
{
    return platewise::plateNameProblem(plate, CPlateCatalogBoxTavik::GetFileSystemPath()).empty() ? TRUE
                                                                                                  : FALSE;
}

int CMainFrame::GetMaxSampleNameLength(const std::string& plate)
{
    return platewise::maxSampleNameLength(CPlateCatalogBoxTavik::GetFileSystemPath(), plate);
}

void CMainFrame::PostToMainWindow(UINT message, WPARAM wParam)
{
    ui::postMessage(this, message, wParam, 0);
}

// The run engine's side.

void CMainFrame::ReleaseRemoteWait()
{
    if (m_pStatus)
        m_pStatus->ReleaseWait();
}

void CMainFrame::RemoteCommandSucceeded()
{
    if (m_pStatus)
        m_pStatus->CommandSuccessful();
}

BOOL CMainFrame::IsRemoteWaiting()
{
    return m_pStatus ? m_pStatus->IsWaiting() : FALSE;
}

void CMainFrame::RemoteWaitFailed()
{
    if (m_pStatus)
        m_pStatus->FailWait(TRUE);
}

void CMainFrame::RemoteWaitDone()
{
    if (m_pStatus)
        m_pStatus->SignalCommandDone();
}

void CMainFrame::BeginRemoteUserWait()
{
    if (m_pStatus)
        m_pStatus->BeginUserWait();
}

BOOL CMainFrame::IsRemoteControl()
{
    return CTavikApp::m_static_bRemoteControl ? TRUE : FALSE;
}
