// ReportPrinterDC.cpp -- the report print job: pages kept while the report draws them, sent to the
// printer (or the file the print dialog named) when the report ends.
#include "display/ReportPrinterDC.h"

#include "display/ReportPrintDlg.h"

#include <ui/Print.h>
#include <ui/PrintDataCopy.h>
#include <ui/WxDC.h>

#include <wx/app.h>
#include <wx/dcps.h>
#include <wx/evtloop.h>
#include <wx/print.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace blotara {
namespace {

// Records a report's pages as draw calls and prints them in one go when the report ends.
// BeginReport puts up the cancel box and empties the recording, BeginReportPage and EndReportPage
// bracket each page, and EndReport replays the calls through ReportPrintout, placed after a
// leading printout if there is one. ReportAbortProc runs between these steps so that a click on
// the box gets through; the flag it polls is shared with the box and decides whether the job
// prints. Page size and resolution are fixed at construction, from the chosen printer or the
// defaults here.
struct PageGeometry {
    int ppi = 720;
    CSize size{5950, 8420};
};

// The chosen paper in the pixels of the PostScript the print system renders; the print data
// alone opens no file.
PageGeometry geometryOf(const CReportPrintDlg* dlg)
{
    PageGeometry g;
    if (dlg == nullptr || dlg->m_pDevMode == nullptr)
        return g;
    wxPostScriptDC dc(*dlg->m_pDevMode);
    const wxSize ppi = dc.GetPPI();
    const wxSize size = dc.GetSize();
    // Resolution and size are taken together or not at all, since a size in pixels means nothing
    // without its resolution.
    if (ppi.y > 0 && size.x > 0 && size.y > 0) {
        g.ppi = ppi.y;
        g.size = CSize(size.x, size.y);
    }
    return g;
}

// The longest document name the printer takes: 31 bytes, not ending inside a character.
std::string cutName(const std::string& name)
{
    constexpr std::size_t kLimit = 31;
    if (name.size() <= kLimit)
        return name;
    // name[31] is the first byte to be dropped. If it continues a UTF-8 character, the cut moves
    // back to that character's first byte: a two-byte character at bytes 30 and 31 leaves a name
    // of 30 bytes.
    std::size_t end = kLimit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

// Each kept page drawn again on the printer's page.
class ReportPrintout : public wxPrintout {
public:
    // Splits the calls into half-open index ranges without the page markers: StartPage at 0,
    // drawing at 1 and 2 and EndPage at 3 give the range 1 to 3. Calls outside a page are left
    // out, and a last page without its end runs to the end of the list. The list is held by
    // reference and must outlive the printout.
    ReportPrintout(const std::string& title, const std::vector<ui::DrawCall>& calls, int ppi)
        : wxPrintout(wxString::FromUTF8(title)), m_calls(calls), m_ppi(ppi)
    {
        std::size_t start = 0;
        bool open = false;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].kind == ui::DrawCall::Kind::StartPage) {
                start = i + 1;
                open = true;
            } else if (calls[i].kind == ui::DrawCall::Kind::EndPage && open) {
                m_pages.emplace_back(start, i);
                open = false;
            }
        }
        if (open)
            m_pages.emplace_back(start, calls.size());
    }
    int pageCount() const { return int(m_pages.size()); }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override
    {
        *minPage = *from = 1;
        *maxPage = *to = pageCount();
    }
    bool HasPage(int page) override { return page >= 1 && page <= pageCount(); }
    bool OnPrintPage(int page) override
    {
        wxDC* target = GetDC();
        // Events are handled here, so a cancel during printing takes effect at the next page;
        // returning false makes wxWidgets stop the job.
        if (target == nullptr || !HasPage(page) || ReportAbortProc(nullptr, 0) == 0)
            return false;
        // A printer of another resolution than the one the report was laid out for scales it.
        const int ppi = target->GetPPI().y;
        // A report laid out at 720 and printed at 600 is scaled by 600 / 720, about 0.83.
        if (ppi > 0 && ppi != m_ppi)
            target->SetUserScale(double(ppi) / m_ppi, double(ppi) / m_ppi);
        CWxDC dc(*target, true);
        const auto [first, last] = m_pages[std::size_t(page - 1)];
        for (std::size_t i = first; i < last; ++i)
            dc.Replay(m_calls[i]);
        return true;
    }

private:
    const std::vector<ui::DrawCall>& m_calls;
    int m_ppi;
    std::vector<std::pair<std::size_t, std::size_t>> m_pages;
};

// Two printouts as one job: every page of the first, then every page of the second. Each is told
// the job's device and paper as the job tells this one.
class JoinedPrintout : public wxPrintout {
public:
    JoinedPrintout(const wxString& title, wxPrintout& first, wxPrintout& second)
        : wxPrintout(title), m_parts{&first, &second}
    { }
    void OnPreparePrinting() override
    {
        for (std::size_t i = 0; i < 2; ++i) {
            wxPrintout& part = *m_parts[i];
            tell(part);
            part.OnPreparePrinting();
            int minPage = 1, maxPage = 0;
            part.GetPageInfo(&minPage, &maxPage, &m_from[i], &m_to[i]);
            // A part that lacks its own first page gets an empty range, so count() gives 0 for it
            // whatever last page it reported.
            if (!part.HasPage(m_from[i]))
                m_to[i] = m_from[i] - 1;
        }
    }
    int pageCount() const { return count(0) + count(1); }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override
    {
        *minPage = *from = 1;
        *maxPage = *to = pageCount();
    }
    bool HasPage(int page) override { return page >= 1 && page <= pageCount(); }
    bool OnPrintPage(int page) override
    {
        if (!HasPage(page))
            return false;
        const std::size_t i = page <= count(0) ? 0 : 1;
        tell(*m_parts[i]);
        // A page leaves no scale or clip of its own on the device for the next one.
        wxDC* dc = GetDC();
        double x = 1, y = 1;
        if (dc != nullptr)
            dc->GetUserScale(&x, &y);
        // Turns the joint page number into the part's own. With two pages in the first part and a
        // second part starting at 1, joint page 4 becomes 1 + 4 - 1 - 2 = 2.
        const bool printed = m_parts[i]->OnPrintPage(m_from[i] + page - 1 - (i == 0 ? 0 : count(0)));
        if (dc != nullptr) {
            dc->DestroyClippingRegion();
            dc->SetUserScale(x, y);
        }
        return printed;
    }

private:
    int count(std::size_t i) const { return std::max(0, m_to[i] - m_from[i] + 1); }
    void tell(wxPrintout& part) const
    {
        part.SetDC(GetDC());
        int x = 0, y = 0;
        GetPPIScreen(&x, &y);
        part.SetPPIScreen(x, y);
        GetPPIPrinter(&x, &y);
        part.SetPPIPrinter(x, y);
        GetPageSizePixels(&x, &y);
        part.SetPageSizePixels(x, y);
        GetPageSizeMM(&x, &y);
        part.SetPageSizeMM(x, y);
        part.SetPaperRectPixels(GetPaperRectPixels());
    }

    std::array<wxPrintout*, 2> m_parts;
    std::array<int, 2> m_from{1, 1};
    std::array<int, 2> m_to{0, 0};
};

} // namespace

CReportPrinterDC::CReportPrinterDC(CReportPrintDlg* printDlg)
    : CPrinterRecordingDC(geometryOf(printDlg).ppi, geometryOf(printDlg).size), m_pPrintDlg(printDlg)
{
    SetPrinting(true);
    if (printDlg != nullptr && printDlg->m_pDevMode != nullptr) {
        m_printData = *printDlg->m_pDevMode;
        m_hasPrinter = true;
    }
}

CReportPrinterDC::~CReportPrinterDC()
{
    // A job the report left open is closed without printing.
    if (m_pAbortDlg) {
        SetReportUserAbort(1);
        EndReport();
    }
}

void CReportPrinterDC::DestroyBox::operator()(CPrintAbortDlg* box) const
{
    // Destroy() puts off the deletion of a top-level window until its pending events are handled;
    // a plain delete could leave events that still point at it.
    box->Destroy();
}

int CReportPrinterDC::BeginReport(const std::string& docName)
{
    // Cleared first, as a cancel left from the job before would keep this one from printing.
    SetReportUserAbort(0);
    closeBox();
    m_docName = cutName(docName);
    // Without a printer no box is made: ShowPageNumber then returns -1 and EndReport prints
    // nothing.
    if (!m_hasPrinter)
        return 0;
    m_mainWnd = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    m_pAbortDlg.reset(new CPrintAbortDlg(m_pPrintDlg));
    SetReportAbortWindow(m_pAbortDlg.get());
    if (m_mainWnd && m_mainWnd.get() != m_pAbortDlg.get())
        m_mainWnd->Disable();
    m_pAbortDlg->Show();
    m_pAbortDlg->Update();
    clear();
    return 1;
}

int CReportPrinterDC::ShowPageNumber()
{
    if (!m_pAbortDlg)
        return -1;
    char text[32];
    std::snprintf(text, sizeof text, "Page %d", int(m_nextPage));
    m_pAbortDlg->SetPageText(text);
    return int(m_nextPage++);
}

int CReportPrinterDC::BeginReportPage()
{
    const int page = ShowPageNumber();
    // The result is not used: a cancelled report goes on recording, and EndReport drops its pages.
    ReportAbortProc(this, 0);
    StartPage();
    return page;
}

void CReportPrinterDC::EndReportPage()
{
    EndPage();
    ReportAbortProc(this, 0);
}

void CReportPrinterDC::FocusAbortDialog()
{
    if (m_pAbortDlg) {
        m_pAbortDlg->Raise();
        m_pAbortDlg->SetFocus();
    }
}

bool CReportPrinterDC::replay()
{
    ReportPrintout report(m_docName, calls(), devPixelsPerInch());
    if (report.pageCount() == 0)
        return false;
    std::optional<JoinedPrintout> joined;
    if (m_leading)
        joined.emplace(wxString::FromUTF8(m_docName), *m_leading, report);
    wxPrintout& printout = joined ? static_cast<wxPrintout&>(*joined) : report;
    if (m_printData.GetPrintMode() == wxPRINT_MODE_FILE && !m_printData.GetFilename().empty()) {
        const std::string path = m_printData.GetFilename().utf8_string();
        return ui::printToFile(printout, path, &m_printData, [] { return GetReportUserAbort() != 0; });
    }
    wxPrintDialogData dialogData(ui::unsharedPrintData(m_printData));
    wxPrinter printer(&dialogData);
    // The false turns off wxWidgets' own print dialog, as the printer is already chosen. A cancel
    // that comes in late makes the result false even if Print succeeded.
    return printer.Print(m_mainWnd.get(), &printout, false) && GetReportUserAbort() == 0;
}

bool CReportPrinterDC::EndReport()
{
    bool printed = false;
    // The pages go out only now: a cancelled job never reached the printer.
    if (GetReportUserAbort() == 0 && m_hasPrinter)
        printed = replay();
    // Done on success, failure and cancel alike; the leading printout serves one job only.
    clear();
    m_leading.reset();
    closeBox();
    return printed;
}

void CReportPrinterDC::closeBox()
{
    if (!m_pAbortDlg)
        return;
    // Enabled before the box goes, so that the main window can take the focus back instead of
    // another program's window.
    if (m_mainWnd)
        m_mainWnd->Enable();
    m_pAbortDlg.reset();
    SetReportAbortWindow(nullptr);
}

int ReportAbortProc(CDC*, int)
{
    // Handles waiting events until none is left or one of them raises the flag. The result is 1 to
    // go on and 0 to stop.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        while (GetReportUserAbort() == 0 && loop->Pending())
            loop->Dispatch();
    if (GetReportUserAbort() == 0 && wxTheApp != nullptr)
        wxTheApp->ProcessPendingEvents();
    return GetReportUserAbort() == 0 ? 1 : 0;
}

} // namespace blotara
