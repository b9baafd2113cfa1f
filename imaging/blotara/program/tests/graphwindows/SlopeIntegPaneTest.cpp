// SlopeIntegPaneTest.cpp -- the Slope Integration pane in the program: Auto Area Report on a
// profile of four peaks (apexes against scipy, areas against the analytic areas and numpy), the
// refused field that stops Compute, Auto Detect after a noise of 0, and area templates.
#include "GraphWindowFixture.h"

#include <graphswx/CSlopeIntegPane.h>
#include <plotkit/LineData.h>
#include <reportswx/CExcelView.h>
#include <reportswx/ExcelReportTemplate.h>
#include <reports/WorkbookOpener.h>
#include <ui/Message.h>
#include <ui/RegisteredMessage.h>

#include <testkit/ToolRunner.h>

#include <os/UniqueFile.h>
#include <sheet/TabText.h>

#include <display/SharedPrinterSetup.h>
#include <reports/SpreadsheetReport.h>

#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/printdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace graphtest {
namespace {

namespace fs = std::filesystem;

// Answers the report's print dialog as a user who prints to a file on A4 paper, upright.
class PrintReportToFile : public wxExpectModalBase<wxPrintDialogBase, PrintReportToFile> {
public:
    explicit PrintReportToFile(std::string path) : m_path(std::move(path)) { }

protected:
    // Edits the dialog's own print data in place, then returns wxID_OK, so the printing code goes
    // on as if the user had confirmed these choices.
    int OnInvoked(wxPrintDialogBase* dialog) const override
    {
        wxPrintData& data = dialog->GetPrintDialogData().GetPrintData();
        data.SetPaperId(wxPAPER_A4);
        data.SetOrientation(wxPORTRAIT);
        data.SetFilename(wxString::FromUTF8(m_path));
        // The filename counts only in file mode; in the default mode the job would go to a
        // printer.
        data.SetPrintMode(wxPRINT_MODE_FILE);
        return wxID_OK;
    }

private:
    std::string m_path;
};

// One Gaussian band, height * exp(-((i - centre) / width)^2). The width is the distance at which
// the band falls to 1/e of its height, not the standard deviation, so its area is height * width *
// sqrt(pi).
struct Band {
    double centre, height, width;
};
// Four well separated bands on a sloped baseline.
constexpr Band kBands[] = {{60, 800, 5}, {150, 500, 6}, {240, 900, 4}, {330, 300, 7}};
constexpr int kSamples = 400;

// Value of the profile at point i: the baseline plus the sum of the bands. At i = 60 the baseline
// gives 30 + 12 and the first band its full 800, so the result is 842; the next band is 15 widths
// away and adds practically nothing.
double sample(int i)
{
    // Noiseless: the slope per point is far above the estimated noise (its floor, 0.001), and the
    // automatic baseline still follows it.
    double y = 30 + 0.2 * i;
    for (const Band& b : kBands)
        y += b.height * std::exp(-std::pow((i - b.centre) / b.width, 2));
    return y;
}

CImageLineData* fourBands()
{
    // A straight vertical run from y 0 to y 399. The pixels returned for it set how many values
    // are made, and value i belongs to pixel i.
    const CPoint vertices[2] = {CPoint(10, 0), CPoint(10, kSamples - 1)};
    const std::vector<CPoint> pixels = CImageLineData::GetPolylinePixels(vertices);
    auto* values = new double[pixels.size()];
    for (std::size_t i = 0; i < pixels.size(); ++i)
        values[i] = sample(static_cast<int>(i));
    ImgInfo info;
    info.xResolution = {300, 1};
    info.yResolution = {300, 1};
    info.resolutionUnit = 2;
    return new CImageLineData(static_cast<int>(pixels.size()), values, 2, vertices, 3, "lane 1", info,
                              pixels.data());
}

// Shared steps of the tests: write the profile to a graph file, open it in the program, bring up
// the pane, then read back the series and the report.
class SlopeIntegration : public AreaReportingTest {
protected:
    void SetUp() override
    {
        AreaReportingTest::SetUp();
        // Entered after the base set-up and before a test opens a window; the tests cast the
        // Inspector's current pane to this class.
        blotara::graphPaneClasses().slopeInteg = RUNTIME_CLASS(CSlopeIntegPane);
    }

    // Saves through the program's own document, so the tests start from a real graph file. A
    // failed save is an EXPECT, because ASSERT cannot be used in a function that returns a value.
    std::string writeFourBands()
    {
        const std::string path = (root / "four.gph").string();
        CBlotaraGraphDoc doc;
        doc.OnNewDocument();
        doc.Add(fourBands());
        EXPECT_EQ(doc.DoSave(path.c_str()), 1);
        return path;
    }

    void startOnFourBands() { startReporting(writeFourBands()); }

    // Sends the menu command to the active view and lets the queue run before it reads the pane.
    // The result is null when the current pane is of another class, so callers assert on it first.
    CSlopeIntegPane* showPane()
    {
        wxCommandEvent event(wxEVT_MENU, ui::wxIdOf(CBlotaraGraphView::ID_PEAK_FINDER));
        activeView()->ProcessWindowEvent(event);
        pump();
        return dynamic_cast<CSlopeIntegPane*>(inspector()->m_pCurrentPane);
    }

    // ChangeValue sends no text event, so the pane learns of the new text only when it reads the
    // field itself.
    static void setText(CSlopeIntegPane* pane, int id, const char* text)
    {
        dynamic_cast<wxTextCtrl*>(pane->GetDlgItem(id))->ChangeValue(text);
    }
    static bool isChecked(CSlopeIntegPane* pane, int id)
    {
        return dynamic_cast<wxCheckBox*>(pane->GetDlgItem(id))->GetValue();
    }

    // Null when no report document exists, which the tests use as proof that no report was made.
    CExcelDoc* lastReport() const
    {
        const auto docs = documents->GetTemplate().GetDocuments();
        return docs.empty() ? nullptr : dynamic_cast<CExcelDoc*>(docs.back());
    }
    // The first item of the open graph document; null without a document or when that item is not
    // a CLineData.
    CLineData* series() const { return graphDoc ? dynamic_cast<CLineData*>(graphDoc->GetAt(0)) : nullptr; }
};

TEST_F(SlopeIntegration, AutoAreaReportFindsTheFourBandsAndShowsTheirAreas)
{
    startOnFourBands();
    wxCommandEvent event(wxEVT_MENU, ui::wxIdOf(CBlotaraGraphView::ID_AUTO_AREA_REPORT));
    activeView()->ProcessWindowEvent(event);
    // The command shows the pane with Display ticked; the report follows from the queue.
    auto* pane = dynamic_cast<CSlopeIntegPane*>(inspector()->m_pCurrentPane);
    // The pane and the Inspector are checked before the queue runs, because the report hides the
    // Inspector once it opens.
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(inspector()->IsShown());
    EXPECT_TRUE(isChecked(pane, CSlopeIntegPane::IDC_DISPLAY));
    pump();

    // The report's tab is the active one and has put the Inspector out of its way.
    CExcelDoc* report = lastReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetTitle(), "Area Report");
    ASSERT_NE(main()->MDIGetActive(), nullptr);
    EXPECT_EQ(main()->MDIGetActive()->GetActiveDocument(), report);
    EXPECT_FALSE(inspector()->IsShown());
    EXPECT_TRUE(fs::is_empty(root / "tmp")); // the report's text file is gone

    // The peaks against scipy's apexes, the analytic areas and numpy's recomputation.
    CLineData* line = series();
    ASSERT_NE(line, nullptr);
    const CPeakList peaks = line->GetPeaks();
    // Fatal on a wrong count, since the loops below index four peaks.
    ASSERT_EQ(peaks.GetSize(), 4);
    const std::string table = (root / "peaks.txt").string();
    {
        // The enclosing block closes the stream, so the table is complete on disk before the
        // script reads it.
        std::ofstream out(table);
        // Seventeen digits bring a double back exactly. The default six would put an error of up
        // to about 5e-6 into the values, far above the 1e-9 allowed below.
        out.precision(17);
        for (int i = 0; i < kSamples; ++i)
            out << "y " << sample(i) << "\n";
        for (int k = 0; k < peaks.GetSize(); ++k) {
            const CPeak& p = *peaks[k];
            out << "peak " << p.iGetStart() << ' ' << p.iGetEnd() << ' ' << p.iGetApex() << ' '
                << p.dGetBaseAtStart() << ' ' << p.dGetBaseAtEnd() << ' ' << p.dGetArea() << "\n";
        }
        const CBaseList baseline = line->GetBaseline();
        for (int k = 0; k < baseline.GetSize(); ++k)
            out << "base " << baseline[k]->iGetIndex() << ' ' << baseline[k]->dGetIntensity() << "\n";
    }
    std::string output;
    ASSERT_EQ(
        testkit::runTool(std::string(GRAPHS_PYTHON) + " '" + GRAPHS_FIND_PEAKS_SCRIPT + "' '" + table + "'",
                         &output),
        0)
        << output;
    // The script's answer is read in order: the word "apexes", four indices, then four pairs of
    // "area" and a number.
    std::istringstream lines(output);
    std::string word;
    lines >> word;
    ASSERT_EQ(word, "apexes");
    for (int k = 0; k < 4; ++k) {
        // Stays -1 if the output has run out, so a short answer does not match an apex.
        int apex = -1;
        lines >> apex;
        EXPECT_EQ(peaks[k]->iGetApex(), apex) << "peak " << k;
    }
    for (int k = 0; k < 4; ++k) {
        double numpyArea = 0;
        lines >> word >> numpyArea;
        // Stops at the first word out of step; later numbers would be compared with the wrong
        // peaks.
        ASSERT_EQ(word, "area");
        const double area = peaks[k]->dGetArea();
        EXPECT_NEAR(area, numpyArea, 1e-9 * numpyArea) << "peak " << k;
        const Band& b = kBands[k];
        // For the first band 800 * 5 * sqrt(pi) is about 7089.8, so 5 percent allows about 354.
        // The margin is wide because the integral has finite bounds and a baseline found from the
        // data, while numpy repeats the sum over the same bounds.
        const double analytic = b.height * b.width * std::sqrt(std::numbers::pi);
        EXPECT_NEAR(area, analytic, 0.05 * analytic)
            << "peak " << k << " over " << peaks[k]->iGetStart() << ".." << peaks[k]->iGetEnd() << " base "
            << peaks[k]->dGetBaseAtStart() << ".." << peaks[k]->dGetBaseAtEnd();
    }

    // The cells are the profile's peak table as it writes itself to a file.
    {
        const fs::path text = root / "table.txt";
        os::UniqueFile file = os::openFile(text, "w");
        ASSERT_TRUE(file);
        EXPECT_EQ(line->bReport(file.get()), 1);
        // Closing writes out what is still buffered; read before this, the text could be cut
        // short.
        file.reset();
        const std::string written = testkit::readFile(text);
        // The heading is checked on its own, because the cells below are compared with text from
        // this same writer and a heading lost in both would pass.
        EXPECT_NE(written.find("Sensitivity\tNoise\tMin. Area\tMax. Area"), std::string::npos) << written;
        sheet::Worksheet expected("Sheet1");
        ASSERT_TRUE(sheet::readTabText(written, expected));
        ASSERT_NE(report->GetItem(), nullptr);
        EXPECT_EQ(report->GetItem()->GetSheet().cells(), expected.cells());
    }

    // The report grid, as the user sees it.
    auto* view = dynamic_cast<CExcelView*>(report->GetViews().front());
    ASSERT_NE(view, nullptr);
    expectLegible(view->GetGrid());
    expectMatchesReference(capture(view->GetGrid()), CORVEX_TEST_DATA "/four-bands-area-report.png");
}

TEST_F(SlopeIntegration, AutoAreaReportWithPrintTickedPrintsTheFourAreas)
{
    if (testkit::runTool("command -v pdftotext ps2pdf >/dev/null", nullptr) != 0)
        GTEST_SKIP() << "poppler's pdftotext or ghostscript is not installed";
    // Reset here and at the end of the test, so that printer choices do not pass between this test
    // and others.
    blotara::ResetSharedPrinterSetup();
    // blotara four.gph: the program starts on the graph file.
    const std::string path = writeFourBands();
    app = std::make_unique<CBlotaraApp>();
    // The graph windows must be known before InitInstance, which opens the graph file.
    graphWindows = blotara::registerGraphWindows(*app);
    ASSERT_TRUE(app->InitInstance(path));
    app->DestroySplash();
    main()->SetSize(1200, 760);
    pump();
    ASSERT_NE(activeView(), nullptr);
    // Set by hand because series() reads it and this test does not go through startReporting.
    graphDoc = dynamic_cast<C2DDataVect*>(activeView()->GetDocument());

    // "P&rint" ticked in the Slope Integration pane, then Auto Area Report.
    CSlopeIntegPane* pane = showPane();
    ASSERT_NE(pane, nullptr);
    auto* print = dynamic_cast<wxCheckBox*>(pane->GetDlgItem(CSlopeIntegPane::IDC_PRINT));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->GetLabel(), "P&rint");
    print->SetValue(true);
    const fs::path ps = root / "report.ps";
    // The hook answers the dialog only while the lambda runs. The report comes from the queue, so
    // the pump has to be inside; after the lambda the dialog would find no answer. The test also
    // fails if no dialog appears.
    wxTEST_DIALOG(
        [&] {
            wxCommandEvent event(wxEVT_MENU, ui::wxIdOf(CBlotaraGraphView::ID_AUTO_AREA_REPORT));
            activeView()->ProcessWindowEvent(event);
            pump();
        }(),
        PrintReportToFile(ps.string()));
    // The streamed text is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
    // Display was ticked by the command: the report window is there too.
    ASSERT_NE(reports::reportDocuments(), nullptr);
    EXPECT_EQ(reports::reportDocuments()->GetDocumentCount(), 1);

    // Upright A4 with "Graph and Results": one page with the header, the graph and the table.
    ASSERT_TRUE(fs::exists(ps));
    std::string text;
    const fs::path pdf = root / "report.pdf";
    ASSERT_EQ(testkit::runTool("ps2pdf '" + ps.string() + "' '" + pdf.string() + "'", &text), 0) << text;
    ASSERT_EQ(testkit::runTool("pdftotext -layout '" + pdf.string() + "' -", &text), 0);
    EXPECT_NE(text.find("Area Quantitation Report"), std::string::npos) << text;
    // pdftotext ends each page with a form feed, so their number is the number of pages.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << "one page";
    const CPeakList peaks = series()->GetPeaks();
    ASSERT_EQ(peaks.GetSize(), 4);
    for (int k = 0; k < 4; ++k) {
        char area[64];
        // Searched as printed, with three decimals: an area of 7089.81549 would be looked for as
        // 7089.815.
        std::snprintf(area, sizeof area, "%.3f", peaks[k]->dGetArea());
        EXPECT_NE(text.find(area), std::string::npos) << area << " in\n" << text;
    }
    blotara::ResetSharedPrinterSetup();
}

TEST_F(SlopeIntegration, ARefusedFieldStopsComputeBeforeAnyIntegration)
{
    startOnFourBands();
    CSlopeIntegPane* pane = showPane();
    ASSERT_NE(pane, nullptr);
    // With Display ticked a completed run would open a report, which gives the null report below
    // its meaning.
    dynamic_cast<wxCheckBox*>(pane->GetDlgItem(CSlopeIntegPane::IDC_DISPLAY))->SetValue(true);
    // The upper limit named in the message is itself refused.
    setText(pane, CSlopeIntegPane::IDC_SENSITIVITY, "1000");
    pane->OnCompute();
    pump();
    EXPECT_EQ(messages,
              std::vector<std::string>{"Please enter a value between 0.001 and 1000 for Sensitivity"});
    EXPECT_EQ(series()->GetPeaks().GetSize(), 0);
    EXPECT_EQ(lastReport(), nullptr);
}

TEST_F(SlopeIntegration, NoiseZeroWithAutoDetectOffComesBackAutoDetected)
{
    startOnFourBands();
    CSlopeIntegPane* pane = showPane();
    ASSERT_NE(pane, nullptr);
    dynamic_cast<wxCheckBox*>(pane->GetDlgItem(CSlopeIntegPane::IDC_AUTO_DETECT))->SetValue(false);
    setText(pane, CSlopeIntegPane::IDC_NOISE, "0");
    // Called directly, because the Auto Area Report command would tick Display and so open a
    // report.
    ASSERT_EQ(pane->OnReport(0, 0), 1);
    pump();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(isChecked(pane, CSlopeIntegPane::IDC_AUTO_DETECT));
    // Peaks show that the run went on with a detected noise instead of stopping at the 0.
    EXPECT_GT(series()->GetPeaks().GetSize(), 0);
    EXPECT_EQ(lastReport(), nullptr); // neither Display nor Print was ticked
}

TEST_F(SlopeIntegration, AKernelLongerThanTheSeriesIsToldAndCutToItsLength)
{
    startOnFourBands();
    CSlopeIntegPane* pane = showPane();
    ASSERT_NE(pane, nullptr);
    const int points = series()->iGetNumPts();
    setText(pane, CSlopeIntegPane::IDC_KERNEL, std::to_string(points + 1).c_str());
    // Unlike a refused field, a kernel that is too long does not stop the run: with 400 points,
    // 401 is reported, cut to 400 and used, and the result is still 1.
    ASSERT_EQ(pane->OnReport(0, 0), 1);
    pump();
    EXPECT_EQ(messages,
              std::vector<std::string>{
                  "The kernel value can not be greater than the total number of points in this graph."});
    EXPECT_EQ(series()->GetSlopeInteg().iGetKernel(), points);

    // Cleared so that the last check speaks for the second run alone, where a kernel equal to the
    // number of points is accepted without a message.
    messages.clear();
    setText(pane, CSlopeIntegPane::IDC_KERNEL, std::to_string(points).c_str());
    ASSERT_EQ(pane->OnReport(0, 0), 1);
    pump();
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(SlopeIntegration, TemplatesSaveWholeAndOpenOnlyWithTheirOwnExtension)
{
    startOnFourBands();
    CSlopeIntegPane* pane = showPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->Caption(), "Default");
    expectLegible(pane);
    // Captured before any field is changed, since the reference picture shows the default values.
    expectMatchesReference(capture(pane), CORVEX_TEST_DATA "/slope-integration-pane.png");
    setText(pane, CSlopeIntegPane::IDC_SENSITIVITY, "12");
    setText(pane, CSlopeIntegPane::IDC_KERNEL, "9");
    const std::string saved = (root / "mine.tpa").string();
    // The fields were set without events, so the saved values show that saving reads the controls
    // first.
    pane->OnSaveTemplateAs(&saved);
    EXPECT_EQ(pane->Caption(), "mine.tpa");
    EXPECT_TRUE(messages.empty());
    {
        std::ifstream in(saved);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("sensitivity=12"), std::string::npos) << text.str();
        EXPECT_NE(text.str().find("kernel=9"), std::string::npos) << text.str();
    }
    // A saved template opens again; a capital extension is refused and changes nothing.
    pane->OnDefault();
    // The copy has the same content, so the refusal can come only from the extension.
    const std::string capital = (root / "x.TPA").string();
    fs::copy_file(saved, capital);
    pane->OnOpenTemplate(&capital);
    EXPECT_EQ(messages, std::vector<std::string>{"Unrecognizable Area Quantitation template"});
    // 5 is the default restored just before; a 9 here would mean the refused file had been loaded.
    EXPECT_EQ(pane->Params().iGetKernel(), 5);
    pane->OnOpenTemplate(&saved);
    EXPECT_EQ(pane->Params().iGetKernel(), 9);
    EXPECT_EQ(pane->Params().dGetSensitivity(), 12.0);
    // Opening must also refill the field, not just the parameters behind it.
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(pane->GetDlgItem(CSlopeIntegPane::IDC_KERNEL))->GetValue(), "9");
}

} // namespace
} // namespace graphtest
