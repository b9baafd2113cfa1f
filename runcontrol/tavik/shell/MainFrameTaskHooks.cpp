// MainFrameTaskHooks.cpp -- the dialogs a step asks of the main frame: the script, arrays,
// password and marker dialogs over the frame, the focus dialog a confirm box of a protocol can
// call up, the end of a started program, and the plate set-up page's sample form.
#include <tavikshell/MainFrame.h>
#include <tavikui/FocusDlg.h>
#include <tavikui/MarkerDialog.h>
#include <tavikui/PasswordDlg.h>
#include <tavikui/ScriptDialogs.h>
#include <tavikcore/TavikDoc.h>

#include <platewise/PlateParamView.h>
#include <platewise/PsdFile.h>
#include <ui/Message.h>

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

int CMainFrame::RunPasswordDialog(std::string& password)
{
    CPasswordDlg dialog(this);
    const int result = dialog.DoModal();
    password = dialog.m_csPassword;
    return result;
}

int CMainFrame::RunMarkerDialog(CMarkerDialogRequest& request, void** dialogOut)
{
    return tavik::RunMarkerDialog(request, dialogOut, this);
}

CMarkerDialogChoices CMainFrame::GetMarkerDialogChoices()
{
    return CMarkerDialog::ms_choices;
}

void CMainFrame::PostScriptEnded()
{
    ui::postMessage(this, CTavikDoc::kMsgScriptEnded);
}

void CMainFrame::ShowAsyncMessage(const std::string& text)
{
    CPSDFileAddInjection::AsyncMessageBox(text.c_str(), MB_OK, 0);
}

void CMainFrame::DropSampleForm()
{
    if (m_pParamView)
        m_pParamView->DropSampleFormView();
}

void CMainFrame::RecreateCapillaryWindows()
{
    RecreateCurrentMonitor();
    if (m_pParamView) {
        m_pParamView->CreateSampleFormView(FALSE);
        m_pParamView->SetSampleListSize(TRUE);
    }
}

void CMainFrame::RefreshInstrumentParameterPage()
{
    if (m_pParamView)
        m_pParamView->RefreshInstrParTabPage();
}
