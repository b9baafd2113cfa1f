// MainFrameTaskHooks.cpp -- the run document's view of the task view: a step's start and end
// reach the task list, Start and Stop, and the parameter pages, so the next task can start; a
// confirm box of a protocol can call up the focus dialog.
#include <tavikshell/MainFrame.h>
#include <tavikui/FocusDlg.h>
#include <tavikui/ScriptDialogs.h>
#include <tavikui/TaskListBox.h>
#include <tavikui/TaskView.h>

#include <ui/Message.h>

void CMainFrame::SetIdle(BOOL idle)
{
    if (m_pTaskView)
        m_pTaskView->SetIdle(idle);
}

void CMainFrame::SetActiveTask(int protocol)
{
    if (m_pTaskView)
        m_pTaskView->GetTaskList()->SetActiveTask(protocol, FALSE);
}

void CMainFrame::LogProtocolSent()
{
    if (!m_pTaskView)
        return;
    // A stop before the step marked itself running logs the task the operator started.
    CTaskListBox* list = m_pTaskView->GetTaskList();
    const int running = list->GetRunningRow();
    m_pTaskView->LogProtocolSent(running >= 0 ? running : list->GetCurSel());
}

void CMainFrame::EnableButton(int button, BOOL enable)
{
    if (m_pTaskView)
        m_pTaskView->EnableButton(button, enable);
}

void CMainFrame::EnableParameterEditing(BOOL enable, BOOL storeCapillaries)
{
    if (m_pTaskView)
        m_pTaskView->EnableParameterEditing(enable, storeCapillaries);
}

void CMainFrame::OnProtocolFinished()
{
    if (m_pTaskView)
        m_pTaskView->OnProtocolFinished();
}

void CMainFrame::ResetToTask(int protocol)
{
    if (m_pTaskView)
        m_pTaskView->ResetToTask(protocol);
}

int CMainFrame::GetNextTask()
{
    return m_pTaskView ? m_pTaskView->GetTaskList()->GetNextRow() : -1;
}

int CMainFrame::GetFocusTask()
{
    return m_pTaskView ? m_pTaskView->GetTaskList()->GetFocusRow() : -1;
}

int CMainFrame::GetStoreCapillariesTask()
{
    return m_pTaskView ? m_pTaskView->GetTaskList()->GetStoreRow() : -1;
}

int CMainFrame::GetReplaceCapillariesTask()
{
    return m_pTaskView ? m_pTaskView->GetTaskList()->GetReplaceRow() : -1;
}

BOOL CMainFrame::IsSleepOnTimeoutChecked()
{
    return m_pTaskView ? m_pTaskView->IsSleepOnTimeoutChecked() : FALSE;
}

void CMainFrame::PostSleepAfterRun()
{
    if (m_pTaskView)
        ui::postMessage(m_pTaskView, ZQ_CTaskView1::kStartSleepMessage);
}

void CMainFrame::PostStepStopped()
{
    // The step ended without its abort script because sleep follows: the task view starts it.
    if (m_pTaskView) {
        m_pTaskView->ResetToTask(m_pTaskView->GetTaskList()->GetRunningRow());
        ui::postMessage(m_pTaskView, ZQ_CTaskView1::kStartSleepMessage);
    }
}

void CMainFrame::ReloadParameters()
{
    if (m_pTaskView)
        m_pTaskView->ReloadParameters();
}

int CMainFrame::RunScriptDialog(int keyword, const std::string& text, int pass)
{
    return tavik::RunScriptDialog(keyword, text, pass, this);
}

int CMainFrame::RunArraysDialog(int& count)
{
    return tavik::RunArraysDialog(count, this);
}

int CMainFrame::GetFocusPosition()
{
    return m_pFocusDlg ? m_pFocusDlg->GetFocusPosition() : 0;
}

int CMainFrame::RunFocusDialog(BOOL protocolMode)
{
    if (!m_pFocusDlg)
        return IDOK;
    // While a protocol waits on it, Stop stands in for Cancel and ends the step.
    m_pFocusDlg->m_bFocusing = protocolMode;
    const int result = m_pFocusDlg->DoModal();
    m_pFocusDlg->m_bFocusing = FALSE;
    return result;
}
