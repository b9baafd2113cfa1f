// Print.cpp -- views printed through the toolkit's print system.
#include <ui/Print.h>

#include <ui/PrintChoice.h>
#include <ui/PrintDataCopy.h>
#include <ui/WxDC.h>

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/filefn.h>
#include <wx/printdlg.h>

CViewPrintout::CViewPrintout(CView* view, const std::string& title)
    : wxPrintout(wxString::FromUTF8(title)), m_view(view)
{ }

namespace {

// A maximum page of this value means the view gave no last page.
constexpr UINT kOpenEnded = 0xFFFF;

} // namespace

void CViewPrintout::OnPreparePrinting()
{
    // A refusal by the view sets m_stopped, which makes HasPage turn down every page, so no
    // separate error is passed on.
    m_stopped = !m_view->OnPreparePrinting(&m_info);
    if (!m_stopped && m_info.GetMaxPage() == kOpenEnded)
        countOpenEndedPages();
}

void CViewPrintout::countOpenEndedPages()
{
    // A job whose view decides page by page still needs a page count: the preview numbers its
    // pages by it and a print dialog offers it as the range. The view is asked, page by page on
    // a scratch surface, until it stops the job.
    wxBitmap scratch(1, 1);
    wxMemoryDC surface(scratch);
    CWxDC dc(surface, true);
    // The questions go to a copy, so the current page and continue flag in m_info keep their
    // values for the real job.
    CPrintInfo probe = m_info;
    UINT page = m_info.GetMinPage();
    for (; page < kOpenEnded; ++page) {
        probe.m_nCurPage = page;
        // Set again for each page, because the view answers by clearing it.
        probe.m_bContinuePrinting = TRUE;
        m_view->OnPrepareDC(&dc, &probe);
        if (!probe.m_bContinuePrinting)
            break;
    }
    // The loop ends on the first refused page, so the last good one is before it: a stop at 4
    // gives 3. With a minimum of 1, a stop at 1 still gives 1, and that page is then refused in
    // OnPrintPage.
    m_info.SetMaxPage(std::max(m_info.GetMinPage(), page - 1));
}

void CViewPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = int(m_info.GetMinPage());
    *maxPage = int(m_info.GetMaxPage());
    *pageFrom = *minPage;
    *pageTo = *maxPage;
}

bool CViewPrintout::HasPage(int page)
{
    return !m_stopped && page >= int(m_info.GetMinPage()) && page <= int(m_info.GetMaxPage());
}

bool CViewPrintout::OnPrintPage(int page)
{
    wxDC* target = GetDC();
    if (!target || !HasPage(page))
        return false;
    int width = 0;
    int height = 0;
    GetPageSizePixels(&width, &height);
    const wxSize device = target->GetSize();
    // With no page size set, the surface's own size serves as the page and no scaling is applied.
    if (width <= 0 || height <= 0) {
        width = device.x;
        height = device.y;
    } else if (device.x > 0 && device.y > 0 && (device.x != width || device.y != height)) {
        // A preview hands a picture of the page at its zoom: the context is scaled so the page's
        // pixels fill it, as they fill the paper.
        target->SetUserScale(double(device.x) / width, double(device.y) / height);
    }
    CWxDC dc(*target, true);
    m_info.m_nCurPage = UINT(page);
    m_info.m_rectDraw = CRect(0, 0, width, height);
    // The view may end the job here by clearing the continue flag. This must come before OnPrint,
    // and m_stopped then makes HasPage refuse the later pages too.
    m_view->OnPrepareDC(&dc, &m_info);
    if (!m_info.m_bContinuePrinting) {
        m_stopped = true;
        return false;
    }
    m_view->OnPrint(&dc, &m_info);
    return true;
}

namespace ui {

bool printView(CView* view, const std::string& title)
{
    wxPrinter printer;
    CViewPrintout printout(view, title);
    return printer.Print(view, &printout, true);
}

bool printViewToFile(CView* view, const std::string& title, const std::string& path, const wxPrintData* setup)
{
    if (view == nullptr)
        return false;
    CViewPrintout printout(view, title);
    return printToFile(printout, path, setup);
}

// Writes the job to a temporary file beside the target and renames it only after at least one page
// was printed, so a failed or cancelled job leaves an existing file at the path untouched.
bool printToFile(wxPrintout& printout, const std::string& path, const wxPrintData* setup,
                 const std::function<bool()>& cancelled)
{
    if (path.empty())
        return false;
    const std::string temporary = path + ".part";
    wxPrintData data = setup ? *setup : wxPrintData();
    data.SetFilename(wxString::FromUTF8(temporary));
    data.SetPrintMode(wxPRINT_MODE_FILE);
    bool printed = false;
    {
        // The inner block destroys the context before the temporary file is renamed or removed.
        wxPostScriptDC dc(data);
        if (!dc.IsOk())
            return false;
        // From here on the steps a wxPrinter would take are done by hand. Resolution and page
        // sizes must be set before OnPreparePrinting, and the page range is read only after it,
        // since the view settles the range there.
        printout.SetDC(&dc);
        const wxSize ppi = dc.GetPPI();
        printout.SetPPIScreen(96, 96);
        printout.SetPPIPrinter(ppi.x, ppi.y);
        const wxSize page = dc.GetSize();
        printout.SetPageSizePixels(page.x, page.y);
        printout.SetPaperRectPixels(wxRect(0, 0, page.x, page.y));
        int mm = 0, mmH = 0;
        dc.GetSizeMM(&mm, &mmH);
        printout.SetPageSizeMM(mm, mmH);
        printout.OnPreparePrinting();
        int minPage = 1, maxPage = 1, from = 1, to = 1;
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        if (printout.HasPage(from) && printout.OnBeginDocument(from, to)) {
            int pages = 0;
            // HasPage is asked again before each page because OnPrintPage can stop the job midway.
            for (int p = from; p <= to && printout.HasPage(p); ++p) {
                dc.StartPage();
                // The toolkit's PostScript turns a landscape page without moving it back onto the
                // sheet: its drawing would land beside the paper unless the origin moves down by
                // the page's height.
                if (data.GetOrientation() == wxLANDSCAPE)
                    dc.SetDeviceOrigin(0, page.y);
                const bool ok = printout.OnPrintPage(p);
                dc.EndPage();
                if (cancelled && cancelled()) {
                    // Zero marks the whole job as not printed, so the partial file is removed. A
                    // page that fails instead keeps those before it: if page 3 returns false,
                    // pages is 2 and the file is kept.
                    pages = 0;
                    break;
                }
                if (!ok)
                    break;
                ++pages;
            }
            printout.OnEndDocument();
            printed = pages > 0;
        }
        // The context ends with this block, and the printout outlives it, so it must not keep the
        // pointer.
        printout.SetDC(nullptr);
    }
    if (!printed) {
        // A job the view refused before its first page never made the file.
        if (wxFileExists(wxString::FromUTF8(temporary)))
            wxRemoveFile(wxString::FromUTF8(temporary));
        return false;
    }
    // The last argument lets the rename replace a file already at the path.
    return wxRenameFile(wxString::FromUTF8(temporary), wxString::FromUTF8(path), true);
}

bool choosePrinter(wxWindow* parent, wxPrintData& setup)
{
    wxPrintDialogData dialogData(unsharedPrintData(setup));
    wxPrintDialog dialog(parent, &dialogData);
    if (!runPrintChoice(dialog))
        return false;
    wxPrintData chosen = dialog.GetPrintDialogData().GetPrintData();
    // The caller's setup is assigned only after this check, so a cancelled dialog or a file format
    // other than PostScript leaves it as it was.
    if (!adoptPostScriptFile(chosen))
        return false;
    setup = chosen;
    return true;
}

bool choosePrintSetup(wxWindow* parent, wxPrintData& setup)
{
    wxPageSetupDialogData dialogData(setup);
    wxPageSetupDialog dialog(parent, &dialogData);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    setup = dialog.GetPageSetupData().GetPrintData();
    return true;
}

PrintResult printViewWithDialog(wxWindow* parent, CView* view, const std::string& title,
                                const wxPrintData& setup)
{
    if (view == nullptr)
        return PrintResult::failed;
    wxPrintDialogData dialogData(unsharedPrintData(setup));
    wxPrinter printer(&dialogData);
    CViewPrintout printout(view, title);
    if (printer.Print(parent, &printout, true))
        return PrintResult::printed;
    // Print returns false for a cancelled dialog as well as for an error; only the printer's last
    // error tells them apart.
    return wxPrinter::GetLastError() == wxPRINTER_CANCELLED ? PrintResult::cancelled : PrintResult::failed;
}

bool printViewTo(CView* view, const std::string& title, const wxPrintData& setup)
{
    if (view == nullptr)
        return false;
    // A setup that names a file goes through printToFile; any other goes to wxPrinter, whose false
    // argument prints without showing a dialog.
    if (setup.GetPrintMode() == wxPRINT_MODE_FILE && !setup.GetFilename().empty())
        return printViewToFile(view, title, setup.GetFilename().utf8_string(), &setup);
    wxPrintDialogData chosen(unsharedPrintData(setup));
    wxPrinter printer(&chosen);
    CViewPrintout printout(view, title);
    return printer.Print(view, &printout, false);
}

bool previewView(CView* view, const std::string& title)
{
    return previewView(view, title, wxPrintData());
}

bool previewView(CView* view, const std::string& title, const wxPrintData& setup)
{
    wxPrintDialogData paper(setup);
    // The first printout draws the preview and the second prints from it. The preview owns both,
    // so they are allocated separately and not deleted here.
    auto* preview =
        new wxPrintPreview(new CViewPrintout(view, title), new CViewPrintout(view, title), &paper);
    if (!preview->IsOk()) {
        // No frame has taken the preview yet, so it is deleted here, and its two printouts go with
        // it.
        delete preview;
        return false;
    }
    auto* frame = new wxPreviewFrame(preview, wxGetTopLevelParent(view), wxString::FromUTF8(title));
    // Initialize builds the frame's canvas and control bar, so it must run before Show. From then
    // on the frame owns the preview and frees it when closed.
    frame->Initialize();
    frame->Show();
    return true;
}

} // namespace ui
