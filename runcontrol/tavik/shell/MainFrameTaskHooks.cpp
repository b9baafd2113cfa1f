// MainFrameTaskHooks.cpp -- the dialogs a step asks of the main frame: the script and arrays
// dialogs over the frame, and the focus dialog a confirm box of a protocol can call up.
#include <tavikshell/MainFrame.h>
#include <tavikui/FocusDlg.h>
#include <tavikui/ScriptDialogs.h>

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
