// MainFrameVolumeReport.cpp -- the main frame's side of the volume report: the printer, the image
// window and the font of the printed report, the spreadsheet report documents, and the Volume
// Report Setup dialog's records.
#include <shellwx/CMainFrame.h>

#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/OpenWindowRecords.h>

#include <shell/CBlotaraImageDoc.h>

#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quant/VolumeReport.h>
#include <reportswx/CExcelView.h>
#include <reports/CVolumeReport.h>
#include <reportswx/ExcelReportTemplate.h>
#include <reports/SpreadsheetReport.h>
#include <inspector/CInspectorWnd.h>
#include <quantwx/CVolumeReportSetupDlg.h>
#include <quant/ReportOutput.h>
#include <reportswx/VolumeReportPrint.h>
#include <settings/VolumeReportSetup.h>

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

void CMainFrame::InstallVolumeReport()
{
    // The printed report: the printer chosen first, then the image page and the results of the
    // image the reported manager belongs to.
    setVolumeReportPrinter([this](VBlobList& results, MDrawObjectMgr& manager) {
        m_pReportedManager = &manager;
        const bool printed = reports::printVolumeReport(results);
        m_pReportedManager = nullptr;
        return printed;
    });
    reports::setVolumeReportSource([this] { return VolumeReportSourceOf(m_pReportedManager); });
    setReportFontSource([this] {
        CLogFont font;
        if (m_pPreferences)
            m_pPreferences->LoadReportFont(font);
        return font;
    });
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
    setVolumeReportPrinter({});
    reports::setVolumeReportSource({});
    setReportFontSource({});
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
