// VolumeReportPrint.cpp -- printing the volume report through the report print job.
#include "quantwx/VolumeReportPrint.h"

#include <blotara/ReportJobPages.h>
#include <blotara/ReportPrintDlg.h>
#include <blotara/ReportPrinterDC.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quant/CReportHeaderInfo.h>
#include <quant/CVolumeReportOptions.h>
#include <quant/ReportOutput.h>
#include <quant/VBlobList.h>
#include <quant/VolumeReport.h>

#include <utility>

namespace {

// Prints the volume report on a printer the user picks, and registers that routine as the report's
// printer. An optional callback, kept in a function static, runs before the job is opened.
std::function<void(MDrawObjectMgr&)>& imagePage()
{
    static std::function<void(MDrawObjectMgr&)> page;
    return page;
}

} // namespace

void setVolumeReportImagePage(std::function<void(MDrawObjectMgr&)> page)
{
    imagePage() = std::move(page);
}

bool printVolumeReport(VBlobList& results, MDrawObjectMgr& manager)
{
    blotara::CReportPrintDlg dialog;
    // False is returned only here, when no printer was chosen; each later exit returns true.
    if (dialog.SelectPrinter() != IDOK)
        return false;
    const CVolumeReportOptions options = GetVolumeReportOptions();
    if (!options.on(CVolumeReportOptions::ResultsOnly) && imagePage())
        imagePage()(manager);

    // A manager of another class has no coordinator, so the header gets a null image and the job
    // an empty title.
    auto* program = dynamic_cast<BLOTARA41MDrawObjectMgr*>(&manager);
    QntCoordinator* coordinator = program ? program->getCoordinator() : nullptr;
    Img* image = coordinator ? coordinator->getImage() : nullptr;
    const std::string title = coordinator ? coordinator->getImageName() : std::string();

    blotara::CReportPrinterDC dc(&dialog);
    if (!dc.BeginReport(title))
        return true; // the job removed its box itself; nothing is printed and nothing said
    dc.BeginReportPage();
    dc.FocusAbortDialog();
    CReportHeaderInfo header(image);
    header.DrawVolumeReportHeader(&dc, options, nullptr, nullptr, nullptr);
    results.reportFont = loadReportFont();
    blotara::CReportJobPages pages(dc);
    // The results start where the header ended, so the header must be drawn first and the font set
    // before this call.
    results.printReport(&dc, header.headerEnd.y, pages);
    dc.EndReport();
    return true;
}

void installVolumeReportPrinter()
{
    setVolumeReportPrinter(printVolumeReport);
}
