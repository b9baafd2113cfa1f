// PrinterRecordingDCTest.cpp -- text measured by a printer recording matches the paper: two
// columns laid out by their measured widths print apart, read back by poppler's word boxes.
#include <ui/GuiTest.h>
#include <ui/Print.h>
#include <ui/PrinterRecordingDC.h>
#include <ui/WxDC.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <wx/cmndata.h>
#include <wx/prntbase.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

// The one recorded page drawn again on the printer's page, scaled to its resolution.
class RecordedPage : public wxPrintout {
public:
    RecordedPage(const std::vector<ui::DrawCall>& calls, int ppi)
        : wxPrintout("columns"), m_calls(calls), m_ppi(ppi)
    { }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override
    {
        *minPage = *from = *maxPage = *to = 1;
    }
    bool HasPage(int page) override { return page == 1; }
    bool OnPrintPage(int) override
    {
        wxDC* target = GetDC();
        if (!target)
            return false;
        const int ppi = target->GetPPI().y;
        if (ppi > 0 && ppi != m_ppi)
            target->SetUserScale(double(ppi) / m_ppi, double(ppi) / m_ppi);
        CWxDC dc(*target, true);
        for (const ui::DrawCall& call : m_calls)
            if (call.kind != ui::DrawCall::Kind::StartPage && call.kind != ui::DrawCall::Kind::EndPage)
                dc.Replay(call);
        return true;
    }

private:
    const std::vector<ui::DrawCall>& m_calls;
    int m_ppi;
};

struct WordBox {
    double xMin = -1;
    double xMax = -1;
};

// The box pdftotext gives `word` on the page, or none (-1) when the word is not found whole.
WordBox boxOf(const std::string& bboxHtml, const std::string& word)
{
    const std::regex pattern(
        "<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">" + word + "</word>");
    std::smatch m;
    if (!std::regex_search(bboxHtml, m, pattern))
        return {};
    return {std::stod(m[1].str()), std::stod(m[2].str())};
}

} // namespace

class PrinterRecording : public ui::testing::GuiTest { };

TEST_F(PrinterRecording, ColumnsLaidOutByMeasuredWidthStayApartOnPaper)
{
    if (!testkit::haveTool("ps2pdf") || !testkit::haveTool("pdftotext"))
        GTEST_SKIP() << "ps2pdf or pdftotext is not installed";
    constexpr int kPpi = 300;
    CPrinterRecordingDC dc(kPpi, {2480, 3508});
    LOGFONT lf;
    lf.lfHeight = -50; // a 12-point face at 300 pixels per inch
    std::strcpy(lf.lfFaceName, "Arial");
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    // Wide capitals in an opaque cell, the next column a small gap after the measured width.
    const std::string left = "WMWMWMWM";
    const std::string right = "Tail";
    const int gap = tm.tmHeight / 3;
    dc.StartPage();
    dc.TextOut(150, 150, left);
    const int next = 150 + dc.GetTextExtent(left).cx + gap;
    dc.TextOut(next, 150, right);
    dc.EndPage();
    EXPECT_GT(dc.GetTextExtent(left).cx, dc.GetTextExtent(right).cx * 2);

    testkit::TempRoot root;
    const std::string ps = (root / "columns.ps").string();
    const std::string pdf = ps + ".pdf";
    RecordedPage page(dc.calls(), kPpi);
    ASSERT_TRUE(ui::printToFile(page, ps));
    ASSERT_EQ(testkit::runTool("ps2pdf '" + ps + "' '" + pdf + "'", nullptr), 0);
    std::string html;
    testkit::runTool("pdftotext -bbox '" + pdf + "' -", &html);
    const WordBox a = boxOf(html, left);
    const WordBox b = boxOf(html, right);
    ASSERT_GE(a.xMin, 0) << html;
    ASSERT_GE(b.xMin, 0) << html;
    // Both words come back whole, the first ending before the second starts.
    EXPECT_LE(a.xMax, b.xMin) << html;
    // ... and the gap on paper is about the one laid out (points: 72 per inch).
    EXPECT_NEAR(b.xMin - a.xMax, gap * 72.0 / kPpi, 4.0) << html;
    std::error_code error;
    std::filesystem::create_directories(screenshotFolder(), error);
    if (testkit::haveTool("pdftoppm"))
        testkit::runTool("pdftoppm -png -r 100 -f 1 -l 1 '" + pdf + "' '" + screenshotFolder() +
                             "/PrinterRecording.Columns-page'",
                         nullptr);
}

TEST_F(PrinterRecording, EveryClippedTextKeepsItsFontOnPaper)
{
    if (!testkit::haveTool("gs"))
        GTEST_SKIP() << "ghostscript is not installed";
    constexpr int kPpi = 300;
    CPrinterRecordingDC dc(kPpi, {2480, 3508});
    LOGFONT lf;
    lf.lfHeight = -50;
    std::strcpy(lf.lfFaceName, "Arial");
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    // Each text in its own box: the device clips each one, and the second must still be inked.
    const CRect boxes[] = {{150, 150, 1500, 220}, {150, 400, 1500, 470}, {150, 650, 1500, 720}};
    dc.StartPage();
    for (const CRect& box : boxes) {
        CRect r = box;
        dc.DrawText("WMWMWM clipped text", &r, DT_LEFT | DT_SINGLELINE);
    }
    dc.EndPage();

    testkit::TempRoot root;
    const std::string ps = (root / "clipped.ps").string();
    RecordedPage page(dc.calls(), kPpi);
    ASSERT_TRUE(ui::printToFile(page, ps));
    // Ghostscript renders the page at 100 pixels per inch; Python counts the dark pixels per box.
    const std::string png = (root / "clipped.png").string();
    ASSERT_EQ(testkit::runTool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pnggray -r100 -sOutputFile='" + png + "' '" +
                                   ps + "'",
                               nullptr),
              0);
    std::string counts;
    ASSERT_EQ(testkit::runTool(std::string(testkit::kPython) +
                                   " -c 'import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                                   "for t in (150, 400, 650):\n"
                                   "    box = im.crop((50, t // 3, 500, (t + 70) // 3))\n"
                                   "    print(sum(1 for p in box.getdata() if p < 128))' '" +
                                   png + "'",
                               &counts),
              0);
    std::vector<int> dark;
    for (std::size_t at = 0; at < counts.size();) {
        const std::size_t end = counts.find('\n', at);
        dark.push_back(std::stoi(counts.substr(at, end - at)));
        at = end == std::string::npos ? counts.size() : end + 1;
    }
    ASSERT_EQ(dark.size(), 3u) << counts;
    for (std::size_t i = 0; i < dark.size(); ++i)
        EXPECT_GT(dark[i], 50) << "text " << i + 1;
}

TEST_F(PrinterRecording, LandscapePagesLandOnTheSheet)
{
    if (!testkit::haveTool("ps2pdf") || !testkit::haveTool("pdftotext"))
        GTEST_SKIP() << "ps2pdf or pdftotext is not installed";
    testkit::TempRoot root;
    for (const wxPrintOrientation orientation : {wxPORTRAIT, wxLANDSCAPE}) {
        SCOPED_TRACE(orientation == wxLANDSCAPE ? "landscape" : "portrait");
        wxPrintData setup;
        setup.SetPaperId(wxPAPER_A4);
        setup.SetOrientation(orientation);
        // Laid out on the page as the printer sees it: A4 across or down at 300 pixels per inch.
        constexpr int kPpi = 300;
        const CSize sheet = orientation == wxLANDSCAPE ? CSize(3508, 2480) : CSize(2480, 3508);
        CPrinterRecordingDC dc(kPpi, sheet);
        LOGFONT lf;
        lf.lfHeight = -50;
        std::strcpy(lf.lfFaceName, "Arial");
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.StartPage();
        dc.TextOut(150, 150, "Top left corner");
        dc.TextOut(sheet.cx - 900, sheet.cy - 200, "Bottom right corner");
        dc.EndPage();

        const std::string ps = (root / "sheet.ps").string();
        const std::string pdf = ps + ".pdf";
        RecordedPage page(dc.calls(), kPpi);
        ASSERT_TRUE(ui::printToFile(page, ps, &setup));
        ASSERT_EQ(testkit::runTool("ps2pdf '" + ps + "' '" + pdf + "'", nullptr), 0);
        std::string text;
        testkit::runTool("pdftotext '" + pdf + "' -", &text);
        std::erase(text, ' ');
        EXPECT_NE(text.find("Topleftcorner"), std::string::npos) << text;
        EXPECT_NE(text.find("Bottomrightcorner"), std::string::npos) << text;
    }
}
