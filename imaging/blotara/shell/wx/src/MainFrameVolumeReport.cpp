// MainFrameVolumeReport.cpp -- the main frame's side of the volume report: the printer and the
// default background method of RunVolumeReport, the spot finder's report run, and the Volume
// Report Setup dialog's records.
#include <shellwx/CMainFrame.h>

#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>

#include <shell/CBlotaraImageDoc.h>

#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quant/VolumeReport.h>
#include <reports/CExcelView.h>
#include <reports/CVolumeReport.h>
#include <reports/ExcelReportTemplate.h>
#include <reports/SpreadsheetReport.h>
#include <blotara/CInspectorWnd.h>
#include <quant/VolumeReportHook.h>
#include <quantwx/CVolumeReportSetupDlg.h>
#include <quantwx/VolumeReportPrint.h>
#include <shell/VolumeReportSetup.h>

namespace {

/// The main window's record and those of its image frames. Graph frames keep no record of their
/// own yet, so they are not among the open windows.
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
        std::vector<CPreferences*> records;
        if (wxWindow* client = m_frame.GetClientWindow())
            for (wxWindow* child : client->GetChildren())
                if (auto* image = dynamic_cast<CBlotaraImageMDI*>(child); image && image->m_pPreferences)
                    records.push_back(image->m_pPreferences.get());
        return records;
    }

private:
    CMainFrame& m_frame;
};

} // namespace

void CMainFrame::InstallVolumeReport()
{
    installVolumeReportPrinter();
    setUserDefaultBgMethodSource(
        [this] { return m_pPreferences ? m_pPreferences->LoadUserBgCorrectionType() : 0; });
    setVolumeReportRunner(&RunVolumeReport);
    setVolumeReportImagePage([this](MDrawObjectMgr& manager) { PrintImagePage(manager); });
    m_pVolumeSetupHost = std::make_unique<MainFrameRecords>(*this);
    // Display shows the results as a spreadsheet report; a report window taking the focus puts
    // the Inspector out of its way.
    m_pReportDocuments = std::make_unique<reports::ExcelReportTemplate>(this);
    reports::setReportDocuments(m_pReportDocuments.get());
    setVolumeReportDisplay([](VBlobList& results) { CVolumeReport(&results).Export(); });
    reports::setInspectorHider([this] {
        if (m_pInspector != nullptr)
            m_pInspector->Hide();
    });
    CVolumeReportSetupDlg::setHost(m_pVolumeSetupHost.get());
}

void CMainFrame::UninstallVolumeReport()
{
    if (!m_pVolumeSetupHost)
        return;
    CVolumeReportSetupDlg::setHost(nullptr);
    setUserDefaultBgMethodSource({});
    setVolumeReportRunner({});
    setVolumeReportPrinter({});
    setVolumeReportImagePage({});
    setVolumeReportDisplay({});
    reports::setInspectorHider({});
    reports::setReportDocuments(nullptr);
    m_pReportDocuments.reset();
    m_pVolumeSetupHost.reset();
}

int CMainFrame::RunVolumeReportSetup(int usePreferences)
{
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

void CMainFrame::PrintImagePage(MDrawObjectMgr& manager)
{
    CBlotaraImageView* view = ImageViewOf(manager);
    if (view == nullptr)
        return;
    // Within the report the image page carries the page mark and shares the report's printer.
    view->m_plainPrint = 0;
    view->OnFilePrint();
    view->m_plainPrint = 1;
}
