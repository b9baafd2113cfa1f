// MainFrameVolumeReport.cpp -- the main frame's side of the volume report: the image window a
// printed report describes, the spreadsheet report documents, and the Volume Report Setup dialog's
// records.
#include <shellwx/CMainFrame.h>

#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/OpenWindowRecords.h>

#include <shell/CBlotaraImageDoc.h>

#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <reportswx/ExcelReportTemplate.h>
#include <quantwx/CVolumeReportSetupDlg.h>
#include <reportswx/VolumeReportPrint.h>
#include <settings/VolumeReportSetup.h>
#include <shellwx/ShellHost.h>
#include <ui/MessageBoxTypes.h>
#include <ui/WaitCursor.h>

namespace {

/// The main window's record, the active image frame's, and those of every open image and graph
/// window, which a new setting from the preferences may be carried into.
class MainFrameRecords : public VolumeReportSetupHost {
public:
    explicit MainFrameRecords(CMainFrame& frame) : m_frame(frame) { }
    CPreferences* mainPreferences() override { return m_frame.GetPreferences(); }
    CPreferences* activeImagePreferences() override
    {
        auto* image = dynamic_cast<CBlotaraImageMDI*>(m_frame.MDIGetActive());
        return image ? image->m_pPreferences.get() : nullptr;
    }
    std::vector<CPreferences*> openWindowPreferences() override
    {
        return blotara::openWindowRecords(m_frame);
    }

private:
    CMainFrame& m_frame;
};

} // namespace

void CMainFrame::CreateVolumeReportRecords()
{
    m_pVolumeSetupHost = std::make_unique<MainFrameRecords>(*this);
    m_pReportDocuments = std::make_unique<reports::ExcelReportTemplate>(this);
}

int CMainFrame::RunVolumeReportSetup(int usePreferences)
{
    // Not while the program is closing: the records it would write are being let go.
    if (m_host != nullptr && m_host->IsClosing())
        return IDCANCEL;
    ui::CWaitCursor wait;
    // From the preferences the main window takes the focus; an image window has taken it.
    if (usePreferences != 0)
        SetFocus();
    // The dialog keeps nothing between openings; each one is made afresh.
    CVolumeReportSetupDlg dialog(this, usePreferences);
    return dialog.DoModal();
}

CBlotaraImageView* CMainFrame::ImageViewOf(const MDrawObjectMgr& manager) const
{
    const auto shows = [&manager](CBlotaraImageView* view) {
        CBlotaraImageDoc* doc = view ? view->GetImageDoc() : nullptr;
        if (doc == nullptr)
            return false;
        if (doc->MergedManager() == &manager)
            return true;
        for (int i = 0; i < doc->GetSize(); ++i)
            if (doc->ChannelManager(i) == &manager)
                return true;
        return false;
    };
    // The active image frame's view first, as the report is asked for there; then any image.
    if (auto* active = dynamic_cast<CBlotaraImageMDI*>(MDIGetActive()))
        if (auto* view = dynamic_cast<CBlotaraImageView*>(active->GetActiveView()); shows(view))
            return view;
    if (wxWindow* client = GetClientWindow())
        for (wxWindow* child : client->GetChildren())
            if (auto* image = dynamic_cast<CBlotaraImageMDI*>(child))
                if (auto* view = dynamic_cast<CBlotaraImageView*>(image->GetActiveView()); shows(view))
                    return view;
    return nullptr;
}

reports::VolumeReportSource CMainFrame::VolumeReportSourceOf(const MDrawObjectMgr* manager) const
{
    // Without a manager, the active image frame's view, as the report is asked for there.
    CBlotaraImageView* view = nullptr;
    if (manager != nullptr)
        view = ImageViewOf(*manager);
    else if (auto* active = dynamic_cast<CBlotaraImageMDI*>(MDIGetActive()))
        view = dynamic_cast<CBlotaraImageView*>(active->GetActiveView());
    if (view == nullptr)
        return {};
    auto* frame = dynamic_cast<CBlotaraImageMDI*>(view->GetParentFrame());
    return reports::imageViewSource(view, frame ? frame->m_pPreferences.get() : nullptr);
}
