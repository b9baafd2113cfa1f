// AreaReportPrintTest.cpp -- the printed area report in a PostScript file read back by poppler:
// pages per profile for each paper and print format, the "--Page 1--" mark, the header and table.
#include <reportswx/AreaReportOutputWx.h>

#include "ProfileFixture.h"

#include <display/ReportPrintDlg.h>
#include <display/ReportPrinterDC.h>
#include <display/SharedPrinterSetup.h>

#include <plotkit/DataView.h>

#include <ui/GuiTest.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/prntbase.h>
#include <wx/testing.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Answers the print dialog as a user printing to a file on the given paper.
class PrintToFile : public wxExpectModalBase<wxPrintDialogBase, PrintToFile> {
public:
    PrintToFile(std::string path, wxPrintOrientation orientation)
        : m_path(std::move(path)), m_orientation(orientation)
    { }

protected:
    // Edits the print data inside the dialog object itself, so the code that opened the dialog
    // finds a file job there when the modal call returns wxID_OK. No dialog is shown.
    int OnInvoked(wxPrintDialogBase* dialog) const override
    {
        wxPrintData& data = dialog->GetPrintDialogData().GetPrintData();
        data.SetPrinterName("Printer R");
        data.SetPaperId(wxPAPER_A4);
        data.SetOrientation(m_orientation);
        data.SetFilename(wxString::FromUTF8(m_path));
        data.SetPrintMode(wxPRINT_MODE_FILE);
        return wxID_OK;
    }

private:
    std::string m_path;
    wxPrintOrientation m_orientation;
};

// Counts the lines that begin with "%%Page: ". The colon and the space keep the "%%Pages:" total
// out of the count, and a file that cannot be opened gives 0.
int pageCount(const fs::path& ps)
{
    std::ifstream in(ps);
    int pages = 0;
    for (std::string line; std::getline(in, line);)
        pages += line.rfind("%%Page: ", 0) == 0;
    return pages;
}

// The PostScript of one page, where each drawn text stands as a literal "(text)".
std::string pageSource(const fs::path& ps, int page)
{
    std::ifstream in(ps);
    std::string out;
    // Stays 0 through the prolog, so page 1 starts after the first "%%Page: " line. The marker
    // lines themselves are left out, and the last page also takes in the trailer that follows it.
    int at = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("%%Page: ", 0) == 0)
            ++at;
        else if (at == page)
            out += line + "\n";
    }
    return out;
}

// Converts the PostScript to a PDF beside it and extracts one page's text without spaces and line
// breaks. Search words must therefore be written without them too, as in "AreaQuantitationReport".
// A failed conversion gives an empty string.
std::string pageText(const fs::path& ps, int page)
{
    const fs::path pdf = fs::path(ps).replace_extension(".pdf");
    std::string out;
    // A PDF that is already there is used again, so a second page costs no new conversion. This
    // relies on each PostScript file having its own name: one rewritten under the same name would
    // still be read from the old PDF.
    if (!fs::exists(pdf) &&
        testkit::runTool("ps2pdf '" + ps.string() + "' '" + pdf.string() + "'", &out) != 0)
        return {};
    const std::string n = std::to_string(page);
    testkit::runTool("pdftotext -f " + n + " -l " + n + " '" + pdf.string() + "' -", &out);
    // The PostScript fonts' approximate widths leave the spacing to chance: compare without it.
    std::erase_if(out, [](char ch) { return ch == ' ' || ch == '\n'; });
    // Ghostscript writes a hyphen as a minus sign.
    const std::string minus = "\xe2\x88\x92";
    for (std::size_t at = out.find(minus); at != std::string::npos; at = out.find(minus, at))
        out.replace(at, minus.size(), "-");
    return out;
}

class AreaReportPrint : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Done here and again in TearDown, so the shared printer setup is reset on both sides of
        // each test.
        blotara::ResetSharedPrinterSetup();
        using namespace plotkit::test;
        for (const char* name : {"lane 1", "lane 2"}) {
            // Both profiles get the same values and differ only in name, so each is expected to
            // fill the same number of pages.
            CImageLineData* p = profile(peakValues(101, 20, {{30, 80, 2}, {70, 50, 3}}), name);
            CSlopeInteg params;
            p->bIntegrate(params);
            doc->Add(p);
        }
        main = new wxFrame(nullptr, wxID_ANY, "Blotara", wxPoint(20, 20));
        main->SetClientSize(400, 400);
        wxTheApp->SetTopWindow(main);
        auto* view = new C2DDataView;
        doc->AddView(view);
        view->Create(main, wxID_ANY, CRect(0, 0, 400, 400));
        view->OnInitialUpdate();
        main->Show();
        pump();
    }
    void TearDown() override
    {
        wxTheApp->SetTopWindow(nullptr);
        GuiTest::TearDown();
        // The view made in SetUp was added to this document, so the document is released only
        // after the base class has done its teardown.
        doc.reset();
        blotara::ResetSharedPrinterSetup();
        // The graph parameters are static and the test changes them, so the defaults are put back
        // for whatever runs next.
        CImageLineData::m_GraphParam = CGrParam();
    }
    // Returns the profiles in the order SetUp added them, "lane 1" first; the page checks depend
    // on that order.
    std::vector<const CImageLineData*> series() const
    {
        return {dynamic_cast<const CImageLineData*>(doc->GetAt(0)),
                dynamic_cast<const CImageLineData*>(doc->GetAt(1))};
    }

    testkit::TempRoot root;
    std::unique_ptr<C2DDataVect> doc = std::make_unique<C2DDataVect>();
    wxFrame* main = nullptr;
};

TEST_F(AreaReportPrint, PagesFollowThePaperAndThePrintFormat)
{
    if (testkit::runTool("command -v pdftotext ps2pdf >/dev/null", nullptr) != 0)
        GTEST_SKIP() << "poppler's pdftotext or ghostscript is not installed";
    // The page numbers cover both profiles together: 4 on landscape means two pages each. pageMark
    // is set where the graph page and the table page are separate.
    const struct {
        const char* name;
        wxPrintOrientation orientation;
        int format;
        int pages;
        bool pageMark;
    } cases[] = {
        {"portrait", wxPORTRAIT, 0, 2, false},
        {"landscape", wxLANDSCAPE, 0, 4, true},
        {"results", wxPORTRAIT, 1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CImageLineData::m_GraphParam.printFormat = c.format;
        CImageLineData::m_GraphParam.showGraphName = 1;
        const fs::path ps = root / (std::string(c.name) + ".ps");
        bool done = false;
        wxTEST_DIALOG(done = reports::areaReportOutput(*doc, series(), "Area Report", false, true),
                      PrintToFile(ps.string(), c.orientation));
        EXPECT_TRUE(done);
        pump();
        // Asserted, not just expected, because the checks below read this file and its page count.
        ASSERT_TRUE(fs::exists(ps));
        ASSERT_EQ(pageCount(ps), c.pages);
        // Landscape gives 4 / 2 = 2, so pages 1 and 3 open a profile. Portrait gives 2 / 2 = 1, so
        // every page does.
        const int perProfile = c.pages / 2;
        for (int page = 1; page <= c.pages; ++page) {
            const std::string source = pageSource(ps, page);
            const bool firstOfProfile = (page - 1) % perProfile == 0;
            EXPECT_EQ(source.find("(Area Quantitation Report)") != std::string::npos, true) << page;
            EXPECT_EQ(source.find("(--Page 1--)") != std::string::npos, c.pageMark && firstOfProfile) << page;
            // Without the mark the table shares the profile's only page, so it is on every page.
            // With it the table is on the second page: landscape has "(Peak #)" on pages 2 and 4
            // only.
            EXPECT_EQ(source.find("(Peak #)") != std::string::npos, !c.pageMark || !firstOfProfile) << page;
        }
        // The graph's axis title is drawn only with "Graph and Results".
        EXPECT_EQ(pageSource(ps, 1).find("([lane 1]") != std::string::npos, c.format == 0);
        // Poppler reads the first page: header, graph name and, on portrait paper, the peak table.
        const std::string first = pageText(ps, 1);
        for (const char* text : {"AreaQuantitationReport", "lane1"})
            EXPECT_NE(first.find(text), std::string::npos) << text << " in " << first;
        // On landscape, page 1 holds no table, so the column titles are looked for on page 2.
        const std::string table = c.pageMark ? pageText(ps, 2) : first;
        for (const char* text : {"Peak#", "Height"})
            EXPECT_NE(table.find(text), std::string::npos) << text << " in " << table;
        EXPECT_EQ(first.find("--Page1--") != std::string::npos, c.pageMark) << first;
    }
}

} // namespace
