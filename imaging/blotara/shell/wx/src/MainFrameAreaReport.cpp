// MainFrameAreaReport.cpp -- the main frame's side of the Area Report Setup: the records the
// dialog reads and stores (the main window's, the active graph window's, every open image and
// graph window's) and the dialog run from the preferences.
#include <shellwx/CMainFrame.h>

#include <shellwx/CBlotaraImageMDI.h>
#include <chromewx/FramePreferences.h>
#include <shellwx/OpenWindowRecords.h>
#include <shellwx/ShellHost.h>

#include <reports/AreaReportSetup.h>
#include <reportswx/CAreaReportSetupDlg.h>
#include <ui/WaitCursor.h>

namespace {

class MainFrameAreaRecords : public reports::AreaReportSetupHost {
public:
    explicit MainFrameAreaRecords(CMainFrame& frame) : m_frame(frame) { }
    CPreferences* mainPreferences() override { return m_frame.GetPreferences(); }
    CPreferences* activeGraphPreferences() override
    {
        // The frame of the active graph view; the active child when that is a graph window.
        if (auto* view = dynamic_cast<wxWindow*>(m_frame.ActiveGraphView()))
            for (wxWindow* up = view; up != nullptr; up = up->GetParent())
                if (auto* own = dynamic_cast<blotara::FramePreferences*>(up))
                    return own->OwnPreferences();
        auto* own = dynamic_cast<blotara::FramePreferences*>(m_frame.MDIGetActive());
        return own ? own->OwnPreferences() : nullptr;
    }
    std::vector<CPreferences*> openWindowPreferences() override
    {
        return blotara::openWindowRecords(m_frame);
    }

private:
    CMainFrame& m_frame;
};

} // namespace

void CMainFrame::CreateAreaReportRecords()
{
    m_pAreaSetupHost = std::make_unique<MainFrameAreaRecords>(*this);
}

int CMainFrame::RunAreaReportSetup(int mode, wxWindow* parent)
{
    if (m_host != nullptr && m_host->IsClosing())
        return IDCANCEL;
    ui::CWaitCursor wait;
    // From the preferences the main window takes the focus; a graph window keeps its own.
    if (parent == nullptr)
        SetFocus();
    // The dialog keeps nothing between openings (it reads the records when it opens), so each
    // opening makes it afresh with the mode of the window that asks.
    CAreaReportSetupDlg dialog(parent != nullptr ? parent : this, mode);
    return dialog.DoModal();
}
