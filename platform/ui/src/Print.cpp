// Print.cpp -- views printed through the toolkit's print system.
#include <ui/Print.h>

#include <ui/WxDC.h>

#include <wx/dcps.h>
#include <wx/filefn.h>
#include <wx/printdlg.h>

CViewPrintout::CViewPrintout(CView* view, const std::string& title)
    : wxPrintout(wxString::FromUTF8(title)), m_view(view)
{ }

void CViewPrintout::OnPreparePrinting()
{
    m_stopped = !m_view->OnPreparePrinting(&m_info);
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
    if (!target || m_stopped)
        return false;
    CWxDC dc(*target, true);
    int width = 0;
    int height = 0;
    GetPageSizePixels(&width, &height);
    if (width <= 0 || height <= 0) {
        const wxSize size = target->GetSize();
        width = size.x;
        height = size.y;
    }
    m_info.m_nCurPage = UINT(page);
    m_info.m_rectDraw = CRect(0, 0, width, height);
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
        wxPostScriptDC dc(data);
        if (!dc.IsOk())
            return false;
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
        printout.SetDC(nullptr);
    }
    if (!printed) {
        // A job the view refused before its first page never made the file.
        if (wxFileExists(wxString::FromUTF8(temporary)))
            wxRemoveFile(wxString::FromUTF8(temporary));
        return false;
    }
    return wxRenameFile(wxString::FromUTF8(temporary), wxString::FromUTF8(path), true);
}

bool previewView(CView* view, const std::string& title)
{
    auto* preview = new wxPrintPreview(new CViewPrintout(view, title), new CViewPrintout(view, title));
    if (!preview->IsOk()) {
        delete preview;
        return false;
    }
    auto* frame = new wxPreviewFrame(preview, wxGetTopLevelParent(view), wxString::FromUTF8(title));
    frame->Initialize();
    frame->Show();
    return true;
}

} // namespace ui
