// CVolumeReportPrint.cpp -- the printed volume report: the image page through the image view, then
// the header and the result table in one report print job.
#include <reports/CVolumeReport.h>
#include <reportswx/ReportJobPages.h>
#include <reportswx/VolumeReportPrint.h>

#include <display/DispXContainer.h>
#include <display/ReportPrintDlg.h>
#include <display/ReportPrinterDC.h>

#include <quant/CReportHeaderInfo.h>
#include <quant/ReportOutput.h>

#include <mutex>

namespace reports {

namespace {
std::mutex g_lock;
std::function<VolumeReportSource()> g_source;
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
    if (source.preferences)
        source.preferences->ExchangeVolumeReportOptions(options, 0);
    else
        options.assign(GetVolumeReportOptions());
    SetVolumeReportOptions(options);
    options.assign(GetVolumeReportOptions());

    if (!options.on(CVolumeReportOptions::ResultsOnly) && source.printImagePage)
        source.printImagePage();

    blotara::CReportPrinterDC dc(printDlg);
    CReportHeaderInfo header(source.document);
    if (!dc.BeginReport(source.title))
        return;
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
