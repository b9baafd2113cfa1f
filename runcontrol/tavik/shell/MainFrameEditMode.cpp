// MainFrameEditMode.cpp -- messages that end or question what the plate set-up holds: the end of
// plate editing, which ends edit mode the Edit Mode command started, and a default that is not
// valid.
#include <tavikshell/MainFrame.h>

#include <tavikui/ShellStrings.h>

#include <platewise/PlateParamView.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>

void CMainFrame::OnLeaveEditMode()
{
    // Edit mode from the command lasts as long as the plate edit it was opened for.
    if (m_bEditModeByCommand && m_pParamView)
        m_pParamView->SetEditMode(FALSE);
    m_bEditModeByCommand = FALSE;
}

void CMainFrame::OnInvalidDefault(const std::string& text)
{
    // What selecting a valid default would do is not settled: either answer ends the question.
    AfxMessageBox((text + tavik::kSelectValidDefault).c_str(), MB_YESNO);
}

void CMainFrame::bindEditModeMessages()
{
    ui::onMessage(this, kLeaveEditMode, [this](WPARAM, LPARAM) {
        if (!m_bDestroying)
            OnLeaveEditMode();
        return LRESULT(0);
    });
    // The sender keeps its text; it is copied before the box shows.
    ui::onMessage(this, kInvalidDefault, [this](WPARAM text, LPARAM) {
        OnInvalidDefault(text ? std::string(reinterpret_cast<const char*>(text)) : std::string());
        return LRESULT(0);
    });
}
