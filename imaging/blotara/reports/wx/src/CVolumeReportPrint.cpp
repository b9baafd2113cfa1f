// CVolumeReportPrint.cpp -- the printed volume report: the image page through the image view, then
// the header and the result table in one report print job.
#include <reports/CVolumeReport.h>
#include <reportswx/ReportJobPages.h>
#include <reportswx/VolumeReportPrint.h>

#include <display/DispXContainer.h>
#include <display/DisplayDoc.h>
#include <display/ReportPrintDlg.h>
#include <display/ReportPrinterDC.h>

#include <quant/CReportHeaderInfo.h>
#include <quant/ReportOutput.h>

#include <ui/Print.h>

#include <memory>
#include <mutex>
#include <utility>

namespace reports {

namespace {
std::mutex g_lock;
std::function<VolumeReportSource()> g_source;

// The image view's page as the report prints it: marked "-- Page 1 --" below its header.
class ImagePagePrintout : public CViewPrintout {
public:
    ImagePagePrintout(blotara::DispXContainer* view, const std::string& title)
        : CViewPrintout(view, title), m_view(view)
    { }
    void OnPreparePrinting() override
    {
        const ReportPage mark(*m_view);
        CViewPrintout::OnPreparePrinting();
    }
    bool OnPrintPage(int page) override
    {
        const ReportPage mark(*m_view);
        return CViewPrintout::OnPrintPage(page);
    }

private:
    struct ReportPage {
        explicit ReportPage(blotara::DispXContainer& view) : view(view) { view.m_plainPrint = 0; }
        ~ReportPage() { view.m_plainPrint = 1; }
        ReportPage(const ReportPage&) = delete;
        ReportPage& operator=(const ReportPage&) = delete;
        blotara::DispXContainer& view;
    };
    blotara::DispXContainer* m_view;
};

bool printsToFile(const blotara::CReportPrintDlg* dialog)
{
    const wxPrintData* data = dialog ? dialog->m_pDevMode : nullptr;
    return data != nullptr && data->GetPrintMode() == wxPRINT_MODE_FILE && !data->GetFilename().empty();
}
} // namespace

void setVolumeReportSource(std::function<VolumeReportSource()> source)
{
    const std::lock_guard lock(g_lock);
    g_source = std::move(source);
}

bool printVolumeReport(VBlobList& results)
{
    blotara::CReportPrintDlg dialog;
    if (dialog.SelectPrinter() != IDOK)
        return false;
    CVolumeReport(&results).Print(&dialog);
    return true;
}

VolumeReportSource imageViewSource(blotara::DispXContainer* view, CPreferences* preferences)
{
    VolumeReportSource source;
    source.preferences = preferences;
    if (!view)
        return source;
    source.document = view->GetImageDocument();
    if (CDocument* doc = view->GetDocument())
        source.title = doc->GetTitle();
    source.printImagePage = [view] {
        view->m_plainPrint = 0;
        view->OnFilePrint();
        view->m_plainPrint = 1;
    };
    source.imagePagePrintout = [view, title = source.title]() -> std::unique_ptr<wxPrintout> {
        return std::make_unique<ImagePagePrintout>(view, title);
    };
    return source;
}

} // namespace reports

void CVolumeReport::Print(blotara::CReportPrintDlg* printDlg)
{
    reports::VolumeReportSource source;
    {
        const std::lock_guard lock(reports::g_lock);
        if (reports::g_source)
            source = reports::g_source();
    }
    CVolumeReportOptions options;
    if (source.preferences) {
        // The grid order is the stored preference's, also when it changed since the image opened.
        source.preferences->LoadUseGridColumn();
        source.preferences->ExchangeVolumeReportOptions(options, 0);
    } else
        options.assign(GetVolumeReportOptions());
    SetVolumeReportOptions(options);
    options.assign(GetVolumeReportOptions());

    // A report printed to a file takes its image page into the same file, ahead of the table;
    // printed on paper, the image page is a job of its own through the view's File Print.
    std::unique_ptr<wxPrintout> imagePage;
    if (!options.on(CVolumeReportOptions::ResultsOnly)) {
        if (reports::printsToFile(printDlg) && source.imagePagePrintout)
            imagePage = source.imagePagePrintout();
        else if (source.printImagePage)
            source.printImagePage();
    }

    blotara::CReportPrinterDC dc(printDlg);
    CReportHeaderInfo header(source.document);
    if (!dc.BeginReport(source.title))
        return;
    if (imagePage)
        dc.PrintFirst(std::move(imagePage));
    dc.BeginReportPage();
    dc.FocusAbortDialog();
    header.DrawVolumeReportHeader(&dc, options, nullptr, nullptr, nullptr);
    if (m_pList) {
        m_pList->reportFont = loadReportFont();
        blotara::CReportJobPages pages(dc);
        m_pList->printReport(&dc, header.headerEnd.y, pages);
    }
    dc.EndReport();
}
