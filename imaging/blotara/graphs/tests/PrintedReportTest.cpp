// PrintedReportTest.cpp -- a line profile's printed peak report sent to a PostScript file and read
// back by poppler: the page break, its footers and the column headings on both pages.
#include <plotkit/ImageLineData.h>
#include <ui/GuiTest.h>
#include <ui/LogFont.h>
#include <ui/Print.h>
#include <ui/PrinterRecordingDC.h>
#include <ui/WxDC.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <wx/prntbase.h>

#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

// The recorded pages drawn again on the printer's pages, scaled to its resolution.
class RecordedPages : public wxPrintout {
public:
    // Only a reference to the calls is kept, so the recording must outlive this printout. The page
    // ranges are worked out once, here, and later changes to the recording would not be seen.
    RecordedPages(const std::vector<ui::DrawCall>& calls, int ppi)
        : wxPrintout("peaks"), m_calls(calls), m_ppi(ppi)
    {
        // A page is the half-open range of calls between its StartPage and EndPage, neither marker
        // included. With StartPage at 0 and EndPage at 5 the pair is (1, 5), which replays calls 1
        // to 4.
        std::size_t start = 0;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].kind == ui::DrawCall::Kind::StartPage)
                start = i + 1;
            else if (calls[i].kind == ui::DrawCall::Kind::EndPage)
                m_pages.emplace_back(start, i);
        }
    }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override
    {
        *minPage = *from = 1;
        *maxPage = *to = static_cast<int>(m_pages.size());
    }
    bool HasPage(int page) override { return page >= 1 && page <= static_cast<int>(m_pages.size()); }
    bool OnPrintPage(int page) override
    {
        wxDC* target = GetDC();
        if (!target || !HasPage(page))
            return false;
        // The recorded coordinates are pixels at m_ppi. On a 600 per inch printer a recording made
        // at 300 needs a scale of 2 to keep its size on paper; a resolution of 0 or less leaves
        // the scale alone.
        const int ppi = target->GetPPI().y;
        if (ppi > 0 && ppi != m_ppi)
            target->SetUserScale(double(ppi) / m_ppi, double(ppi) / m_ppi);
        CWxDC dc(*target, true);
        // wxWidgets counts pages from 1 and m_pages from 0, hence the - 1. HasPage has already
        // ruled out numbers outside the range.
        const auto [first, last] = m_pages[static_cast<std::size_t>(page - 1)];
        for (std::size_t i = first; i < last; ++i)
            dc.Replay(m_calls[i]);
        return true;
    }

private:
    const std::vector<ui::DrawCall>& m_calls;
    int m_ppi;
    std::vector<std::pair<std::size_t, std::size_t>> m_pages;
};

// Returns the text of one page, or an empty string when the conversion fails. The PDF stays beside
// the PostScript file, and the test's page picture is made from it later.
std::string pdfPage(const std::string& ps, int page)
{
    const std::string pdf = ps + ".pdf";
    std::string out;
    if (testkit::runTool("ps2pdf '" + ps + "' '" + pdf + "'", nullptr) != 0)
        return {};
    const std::string n = std::to_string(page);
    testkit::runTool("pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' -", &out);
    // The PostScript fonts set hyphens as minus signs.
    const std::string minus = "\xe2\x88\x92";
    // The search goes on from the place just replaced. The hyphen put there cannot match the
    // three-byte minus sign again, so the loop ends.
    for (std::size_t at = out.find(minus); at != std::string::npos; at = out.find(minus, at))
        out.replace(at, minus.size(), "-");
    return out;
}

} // namespace

class PrintedReport : public ui::testing::GuiTest { };

TEST_F(PrintedReport, PageBreakReachesThePaper)
{
    if (!testkit::haveTool("ps2pdf") || !testkit::haveTool("pdftotext"))
        GTEST_SKIP() << "ps2pdf or pdftotext is not installed";
    // A base line of 20 with a ripple of -0.2, 0 and 0.2 carries two bell curves, 80 high at 30
    // and 50 high at 70. They stand far enough apart to be found as two peaks, and the report
    // needs both for its second row.
    std::vector<double> y(101);
    for (int i = 0; i < 101; ++i)
        y[static_cast<std::size_t>(i)] = 20 + ((i % 3) - 1) * 0.2 +
                                         80 * std::exp(-0.5 * std::pow((i - 30) / 2.0, 2)) +
                                         50 * std::exp(-0.5 * std::pow((i - 70) / 3.0, 2));
    auto* values = new double[y.size()];
    std::copy(y.begin(), y.end(), values);
    // From x = 10 to x = 110 there are 101 pixels with both ends counted, matching the number of
    // values.
    const CPoint line[2] = {CPoint(10, 20), CPoint(110, 20)};
    ImgInfo info;
    info.xResolution = {118, 1};
    info.yResolution = {118, 1};
    CImageLineData profile(101, values, 2, line, 3, "lane", info);
    CSlopeInteg params;
    profile.bIntegrate(params);
    ASSERT_EQ(profile.GetPeaks().GetSize(), 2);

    constexpr int kPpi = 300;
    // At 300 pixels per inch, 2480 by 3508 pixels is an A4 page.
    CPrinterRecordingDC dc(kPpi, {2480, 3508});
    CLogFont arial(100, "Arial", 0);
    arial.vMap(dc);
    CFont font;
    font.CreateFontIndirect(&arial);
    // The font is selected before the metrics are read, since the row height h has to be that of
    // the font the report is printed in.
    dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    const int h = tm.tmHeight;
    dc.StartPage();
    // Room for the parameters, the headings and two rows: the second row breaks the page.
    profile.bReport(dc, CRect(150, 150, 2330, 150 + 7 * h + h / 2 + 1), 150, 1);
    dc.EndPage();

    testkit::TempRoot root;
    const std::string ps = (root / "peaks.ps").string();
    RecordedPages pages(dc.calls(), kPpi);
    ASSERT_TRUE(ui::printToFile(pages, ps));
    const std::string first = pdfPage(ps, 1);
    const std::string second = pdfPage(ps, 2);
    std::error_code error;
    // The error code keeps a folder that cannot be made from throwing. The picture is for people
    // to look at, and no check depends on it.
    std::filesystem::create_directories(screenshotFolder(), error);
    if (testkit::haveTool("pdftoppm"))
        testkit::runTool("pdftoppm -png -r 100 -f 1 -l 1 '" + ps + ".pdf' '" + screenshotFolder() +
                             "/PrintedReport.PageBreak-page'",
                         nullptr);
    for (const char* text : {"Sensitivity", "Auto Noise", "Peak #", "Percent", "Sep.", "---Page 1---"})
        EXPECT_NE(first.find(text), std::string::npos) << text << " in\n" << first;
    // Each footer must stand on its own page only, so the first page is also searched for the
    // second one's.
    EXPECT_EQ(first.find("---Page 2---"), std::string::npos);
    EXPECT_NE(second.find("Peak #"), std::string::npos) << second;
    EXPECT_NE(second.find("---Page 2---"), std::string::npos) << second;
    EXPECT_EQ(second.find("Sensitivity"), std::string::npos); // the parameters are not repeated
}
