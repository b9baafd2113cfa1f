// AreaReportOutputWx.cpp -- one page per profile when graph and table share it, else a graph page
// marked "--Page 1--" before the table pages; "Results Only" starts the table below the header.
#include <reportswx/AreaReportOutputWx.h>

#include <reports/AreaReportOutput.h>

#include <display/ReportPrintDlg.h>
#include <display/ReportPrinterDC.h>

#include <plotkit/GraphVect.h>
#include <plotkit/GraphView.h>

#include <quant/CReportHeaderInfo.h>
#include <quant/ReportOutput.h>

#include <ui/Gdi.h>
#include <ui/LogFont.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <wx/cmndata.h>
#include <wx/paper.h>

namespace reports {

namespace {

// Whether the chosen paper, as the printer holds it, is portrait and longer than it is wide.
bool portraitPaper(const blotara::CReportPrintDlg& dlg)
{
    // With no printer data at hand the paper counts as portrait, so areaReportOutput may still put
    // graph and table on one page.
    if (!dlg.m_pDevMode)
        return true;
    const wxPrintData& data = *dlg.m_pDevMode;
    if (data.GetOrientation() != wxPORTRAIT)
        return false;
    wxSize paper = data.GetPaperSize();
    // The printer data may hold no explicit size, as zero or negative sides; the paper database
    // then supplies the one for the paper id. Only the two sides are compared, so the unit doesn't
    // matter.
    if ((paper.x <= 0 || paper.y <= 0) && wxThePrintPaperDatabase)
        paper = wxThePrintPaperDatabase->GetSize(data.GetPaperId());
    return paper.y > paper.x;
}

// Returns the first view that is a graph pane, in the order of GetViews, or null when there is
// none; the caller then prints the page without a graph.
C2DGraphView* firstGraphPane(const C2DGraphVect* graphs)
{
    for (ui::DocumentView* view : graphs->GetViews())
        if (auto* pane = dynamic_cast<C2DGraphView*>(view))
            return pane;
    return nullptr;
}

} // namespace

// splitLayout goes with printFormat 0 only, as areaReportOutput ensures: the header is drawn in
// that format's block, and the split branch draws none itself.
void printAreaReport(blotara::CReportPrinterDC& dc, const C2DDataVect& doc,
                     std::span<const CImageLineData* const> series, const std::string& jobName,
                     bool splitLayout)
{
    const CGrParam options = CImageLineData::m_GraphParam;
    // When the job doesn't start, nothing is drawn and EndReport isn't called.
    if (!dc.BeginReport(jobName))
        return;
    // Half an inch of margin on each side, in device pixels: at 600 per inch and a height of 6600,
    // rect runs from 300 to 6300 and the split falls at 3150.
    const int left = dc.GetDeviceCaps(LOGPIXELSX) / 2;
    const int top = dc.GetDeviceCaps(LOGPIXELSY) / 2;
    const CRect rect(left, top, dc.GetDeviceCaps(HORZRES) - left, dc.GetDeviceCaps(VERTRES) - top);
    const int graphBottom = splitLayout ? rect.bottom / 2 : rect.bottom;
    for (const CImageLineData* profile : series) {
        const C2DGraphVect* graphs = profile ? doc.pGetGraphVect(profile) : nullptr;
        // Skipped before a page is begun, so a null profile or one without graphs leaves no blank
        // page.
        if (!graphs)
            continue;
        CReportHeaderInfo header(profile->GetImageInfo(), options);
        header.setTitle(profile->GetName());
        dc.BeginReportPage();
        if (options.printFormat == 0) {
            header.DrawAreaReportHeader(&dc);
            if (C2DGraphView* pane = firstGraphPane(graphs)) {
                CPrintInfo info;
                // headerEnd is read only after the header has been drawn; the graph takes the room
                // from there to graphBottom.
                info.m_rectDraw = CRect(rect.left, rect.top + header.headerEnd.y, rect.right, graphBottom);
                pane->OnPrint(&dc, &info);
            }
        }
        CLogFont font = loadReportFont();
        // The table is placed in device pixels from the page's corner, so mapping mode and origins
        // are reset after the graph has been drawn.
        dc.SetMapMode(MM_TEXT);
        dc.SetWindowOrg(0, 0);
        dc.SetViewportOrg(0, 0);
        font.vMap(dc);
        CFont reportFont;
        reportFont.CreateFontIndirect(&font);
        CFont* previous = dc.SelectObject(&reportFont);
        if (splitLayout) {
            profile->bReport(dc, rect, rect.bottom / 2, 1);
        } else if (options.printFormat == 0) {
            TEXTMETRIC tm{};
            dc.GetTextMetrics(&tm);
            const int line = tm.tmHeight;
            // One text line below rect, inside the bottom margin, so the mark can't overlap the
            // graph that ends at rect.bottom.
            CRect band(rect.left, rect.bottom + line, rect.right, rect.bottom + 2 * line);
            dc.DrawText("--Page 1--", &band, DT_CENTER | DT_SINGLELINE);
            dc.EndReportPage();
            dc.BeginReportPage();
            header.DrawAreaReportHeader(&dc);
            // The graph already used page 1, so the table starts with 2 here and with 1 in the
            // other two layouts.
            profile->bReport(dc, rect, rect.top + header.headerEnd.y, 2);
        } else {
            header.DrawAreaReportHeader(&dc);
            profile->bReport(dc, rect, rect.top + header.headerEnd.y, 1);
        }
        // reportFont ends with this pass of the loop, so the device context must let go of it
        // first.
        dc.SelectObject(previous);
        dc.EndReportPage();
    }
    dc.EndReport();
}

// False means only that the spreadsheet report failed, in which case nothing is printed either. A
// cancelled printer choice still returns true.
bool areaReportOutput(const C2DDataVect& doc, std::span<const CImageLineData* const> series,
                      const std::string& jobName, bool display, bool print)
{
    const ui::CWaitCursor wait;
    if (display && !areaReportToSpreadsheet(series))
        return false;
    if (!print)
        return true;
    blotara::CReportPrintDlg dlg;
    if (dlg.SelectPrinter() != IDOK)
        return true;
    // Read after SelectPrinter, so that the paper tested is the one just chosen.
    const bool split = portraitPaper(dlg) && CImageLineData::m_GraphParam.printFormat == 0;
    blotara::CReportPrinterDC dc(&dlg);
    printAreaReport(dc, doc, series, jobName, split);
    return true;
}

} // namespace reports
