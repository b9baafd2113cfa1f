// VolumeReportPrintTest.cpp -- the printed volume report in a PostScript file: the image page only
// with "Image and Results", then the volume header and the result table on the job's pages.
#include <reports/CVolumeReport.h>
#include <reportswx/ReportJobPages.h>
#include <reportswx/VolumeReportPrint.h>

#include <display/ReportPrintDlg.h>
#include <display/ReportPrinterDC.h>
#include <display/SharedPrinterSetup.h>

#include <ui/GuiTest.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include "PrintedPage.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/prntbase.h>
#include <wx/testing.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Answers the print dialog in code while wxTEST_DIALOG runs, so a test can choose a printer
// without anyone at the screen.
class PrintVolumesToFile : public wxExpectModalBase<wxPrintDialogBase, PrintVolumesToFile> {
public:
    explicit PrintVolumesToFile(std::string path) : m_path(std::move(path)) { }

protected:
    // Runs in place of showing the dialog. The print data is taken by reference, so the settings
    // land in the dialog itself, and wxID_OK makes the caller read them as the user's choice.
    int OnInvoked(wxPrintDialogBase* dialog) const override
    {
        wxPrintData& data = dialog->GetPrintDialogData().GetPrintData();
        data.SetPrinterName("Printer R");
        data.SetPaperId(wxPAPER_A4);
        data.SetFilename(wxString::FromUTF8(m_path));
        // The file name only counts in file mode; without it the job would go to a printer.
        data.SetPrintMode(wxPRINT_MODE_FILE);
        return wxID_OK;
    }

private:
    std::string m_path;
};

// Text of a PostScript file as ghostscript reads it; it writes hyphens as minus signs.
std::string psText(const fs::path& path)
{
    std::string raw;
    testkit::runTool("ps2ascii '" + path.string() + "'", &raw);
    const std::string minus = "\xe2\x88\x92";
    // Each hit shrinks from three UTF-8 bytes to one, and the search resumes at the hyphen just
    // written, which cannot match again.
    for (std::size_t at = raw.find(minus); at != std::string::npos; at = raw.find(minus, at))
        raw.replace(at, minus.size(), "-");
    return raw;
}

VBlob* volumeBlob(const std::string& name, double volume)
{
    auto* b = new VBlob(nullptr);
    b->name = name;
    b->volume = volume;
    b->area = 12;
    b->right = 5;
    b->bottom = 5;
    return b;
}

// Guards the state these tests share with the whole process: the printer setup, the volume report
// options, the report source and the top window.
class VolumeReportPrint : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Reset here and again in TearDown, so the printer, paper and output file picked by one
        // test do not carry over into another.
        blotara::ResetSharedPrinterSetup();
        m_saved.assign(GetVolumeReportOptions());
        main = new wxFrame(nullptr, wxID_ANY, "Blotara", wxPoint(20, 20));
        wxTheApp->SetTopWindow(main);
        main->Show();
        pump();
    }
    void TearDown() override
    {
        // The source installed by a test captures that test's locals by reference, so it has to be
        // gone before anything else could call it.
        reports::setVolumeReportSource({});
        wxTheApp->SetTopWindow(nullptr);
        GuiTest::TearDown();
        blotara::ResetSharedPrinterSetup();
        SetVolumeReportOptions(m_saved);
    }

    testkit::TempRoot root;
    wxFrame* main = nullptr;

private:
    CVolumeReportOptions m_saved;
};

TEST_F(VolumeReportPrint, ResultsOnlyPrintsNoImagePage)
{
    VBlobList list;
    list.add(volumeBlob("lane 1", 1234.5));
    list.add(volumeBlob("lane 2", 99.25));
    for (const int resultsOnly : {0, 1}) {
        SCOPED_TRACE(resultsOnly ? "Results Only" : "Image and Results");
        CPreferences prefs;
        CVolumeReportOptions options;
        options.set(CVolumeReportOptions::ResultsOnly, resultsOnly);
        // The preferences were just read from the profile; a non-zero second argument makes these
        // options replace the ones derived from it.
        prefs.ExchangeVolumeReportOptions(options, 1);
        int imagePages = 0;
        reports::setVolumeReportSource([&] {
            reports::VolumeReportSource source;
            source.preferences = &prefs;
            source.title = "gel.tif";
            // Counts the calls instead of printing an image, so the page shows up as a number: 1
            // for "Image and Results", 0 for "Results Only".
            source.printImagePage = [&] { ++imagePages; };
            return source;
        });
        // One file per pass, volumes0.ps and volumes1.ps, so output from the first cannot satisfy
        // the checks of the second.
        const fs::path ps = root / ("volumes" + std::to_string(resultsOnly) + ".ps");
        blotara::CReportPrintDlg dlg;
        int answer = 0;
        wxTEST_DIALOG(answer = dlg.SelectPrinter(), PrintVolumesToFile(ps.string()));
        ASSERT_EQ(answer, IDOK);
        CVolumeReport report(&list);
        report.Print(&dlg);
        pump();
        EXPECT_EQ(imagePages, resultsOnly ? 0 : 1);
        EXPECT_EQ(GetVolumeReportOptions().get(CVolumeReportOptions::ResultsOnly), resultsOnly)
            << "the window's options became the program's";
        std::ifstream in(ps);
        ASSERT_TRUE(in.good());
        std::stringstream text;
        text << in.rdbuf();
        // PostScript writes shown text in parentheses, so these match the raw file only where a
        // whole string is drawn in one piece.
        for (const char* literal : {"(Volume Quantitation Report)", "(lane 1)", "(lane 2)"})
            EXPECT_NE(text.str().find(literal), std::string::npos) << literal;
    }
}

TEST_F(VolumeReportPrint, VolumeResultsTablePrintsThroughTheJob)
{
    CVolumeReportOptions options;
    options.set(CVolumeReportOptions::ResultsOnly, 1);
    // This test prints the list directly, without a report source, so the options are set
    // program-wide.
    SetVolumeReportOptions(options);
    VBlobList list;
    for (int i = 1; i <= 3; ++i) {
        auto* blob = new VBlob(nullptr);
        blob->name = "RECT-" + std::to_string(i);
        blob->volume = 1000.0 * i;
        blob->area = 12;
        list.add(blob);
    }
    const fs::path path = root / "volumes.ps";
    blotara::CReportPrintDlg dlg;
    int answer = 0;
    wxTEST_DIALOG(answer = dlg.SelectPrinter(), PrintVolumesToFile(path.string()));
    ASSERT_EQ(answer, IDOK);
    blotara::CReportPrinterDC dc(&dlg);
    // The job is driven by hand: begin the report, begin a page, print the list, end the report.
    // The file is read only after EndReport.
    ASSERT_EQ(dc.BeginReport("gel volumes"), 1);
    blotara::CReportJobPages pages(dc);
    ASSERT_EQ(pages.BeginReportPage(), 1);
    dc.FocusAbortDialog();
    list.printReport(&dc, 0, pages);
    pump();
    // The abort dialog belongs to the running job, so it is captured before the report ends.
    capture(dc.GetAbortDialog());
    expectLegible(dc.GetAbortDialog());
    ASSERT_TRUE(dc.EndReport());
    // The columns do not fit the page's width: the rows print twice, the rest of the columns
    // on the second page.
    const std::string text = psText(path);
    // Each search starts where the previous text was found, which checks the order as well as the
    // presence: "Centroid" has to come after the first page's footer. A miss leaves the position
    // alone, so the remaining texts are still tested.
    std::size_t at = 0;
    for (const char* expected : {"Analysis Results", "Name", "RECT-1", "RECT-2", "RECT-3", "-- Page 1 --",
                                 "Centroid", "-- Page 2 --"}) {
        const std::size_t found = text.find(expected, at);
        EXPECT_NE(found, std::string::npos) << expected << " in\n" << text;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(blotara::fixtures::pageCount(path.string()), 2);
}

} // namespace
