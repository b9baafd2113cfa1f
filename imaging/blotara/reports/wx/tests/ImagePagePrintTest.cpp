// ImagePagePrintTest.cpp -- a printed image page under the volume report's header, as the program
// prints it: the caption as the header's file line, the footer on request, the gel at its physical
// size below the header.
#include <reportswx/ImagePageHeader.h>

#include <display/ContainerText.h>
#include <display/DispXCanvas.h>
#include <display/DispXContainer.h>
#include <display/DispXFrame.h>
#include <display/DispXMgr.h>
#include <display/DispXView.h>
#include <display/DisplayEvents.h>

#include "PrintedPage.h"
#include "TestDoc.h"

#include <testkit/ToolRunner.h>
#include <ui/DC.h>
#include <ui/DocTemplate.h>
#include <ui/GuiTest.h>
#include <ui/MDIFrame.h>
#include <ui/Print.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace blotara {
namespace {
using fixtures::longestInkedRun;
using fixtures::TestDoc;

// Ghostscript's text of a page writes a hyphen as a minus sign: read it back as a hyphen.
std::string hyphens(std::string text)
{
    const std::string minus = "\xe2\x88\x92";
    for (std::size_t at = text.find(minus); at != std::string::npos; at = text.find(minus, at))
        text.replace(at, minus.size(), "-");
    return text;
}

// What a command writes on its standard output.
std::string run(const std::string& command)
{
    std::string out;
    testkit::runTool(command, &out);
    return out;
}

class ImagePagePrint : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        SetScreenRecord(ScreenRecord{});
        RegisterDisplayCursors();
        // The header the program gives its image views.
        m_savedDrawer = DispXContainer::SetPrintHeaderDrawer(reports::drawImagePageHeader);
    }
    // The documents outlive the windows the fixture closes after each test.
    void TearDown() override
    {
        GuiTest::TearDown();
        docs.clear();
        DispXContainer::SetPrintHeaderDrawer(std::move(m_savedDrawer));
    }
    TestDoc& makeDoc(int w, int h, int channels, std::uint32_t pixelsPerInch)
    {
        docs.push_back(std::make_unique<TestDoc>(w, h, channels, pixelsPerInch));
        docs.back()->SetTitle(("gel" + std::to_string(docs.size()) + ".gel").c_str());
        return *docs.back();
    }

    // The document's frame as the document template makes and activates it: a tab of the main
    // window whose client area is about w x h. Its overlay view.
    DispXContainer* open(TestDoc& doc, int w = 640, int h = 320)
    {
        main = new CMDIFrameWnd(nullptr, wxID_ANY, "Blotara", wxPoint(0, 0), wxDefaultSize);
        main->SetClientSize(w, h + kTabStrip);
        main->Show();
        pump();
        auto* mgr = dynamic_cast<DispXMgr*>(docTemplate.CreateNewFrame(&doc, nullptr, main));
        EXPECT_NE(mgr, nullptr);
        if (mgr == nullptr)
            return nullptr;
        docTemplate.InitialUpdateFrame(mgr, &doc, TRUE);
        pump();
        return dynamic_cast<DispXContainer*>(mgr->GetOverlayView());
    }

    static DispXCanvas* canvasOf(DispXContainer* c) { return c->GetDisplayFrame()->GetCanvas(); }

    static constexpr int kTabStrip = 30;
    CMultiDocTemplate docTemplate{0, nullptr, RUNTIME_CLASS(DispXMgr), RUNTIME_CLASS(DispXContainer)};
    CMDIFrameWnd* main = nullptr;
    std::vector<std::unique_ptr<TestDoc>> docs;

private:
    PrintHeaderDrawer m_savedDrawer;
};

TEST_F(ImagePagePrint, PrintedPageCarriesCaptionAndFooterOnRequest)
{
    TestDoc& doc = makeDoc(96, 64, 1, 96);
    doc.SetPathName("/data/gel1.gel");
    DispXContainer* c = open(doc);
    ASSERT_NE(c, nullptr);
    c->GetDisplayFrame()->GetView()->SetZoomFactor(1.5);
    ImgInfo info = canvasOf(c)->GetInfo();
    EXPECT_EQ(c->PrintCaptionText(),
              PrintCaption("/data/gel1.gel", info.minSampleValue, info.maxSampleValue, info.fileUnits, 1.5));
    for (int plain : {1, 0}) {
        c->m_plainPrint = plain;
        CRecordingDC dc(300, CSize(2550, 3300));
        dc.SetPrinting(true);
        CPrintInfo pi;
        pi.m_rectDraw = CRect(0, 0, 2550, 3300);
        ASSERT_TRUE(c->OnPreparePrinting(&pi));
        c->OnPrint(&dc, &pi);
        const auto& r = dc.records();
        const bool caption = std::any_of(r.begin(), r.end(), [&](const std::string& s) {
            return s.find(c->PrintCaptionText()) != std::string::npos;
        });
        const bool footer = std::any_of(r.begin(), r.end(), [](const std::string& s) {
            return s.find("-- Page 1 --") != std::string::npos;
        });
        EXPECT_TRUE(caption) << plain;
        EXPECT_EQ(footer, plain == 0);
        EXPECT_GT(pi.m_rectDraw.top, 0);
    }
}

TEST_F(ImagePagePrint, PrintedGelKeepsItsPhysicalSizeAndCaption)
{
    // A 600 x 300 gel at 300 pixels per inch prints 2 inches wide at 100 %, whatever the page's
    // resolution; the caption names its path, sample range, units and zoom.
    TestDoc& doc = makeDoc(600, 300, 1, 300);
    ImgInfo info;
    doc.GetAt(0)->getImgInfo(info);
    info.minSampleValue = 0;
    info.maxSampleValue = 65535;
    std::snprintf(info.fileUnits, sizeof info.fileUnits, "%s", "Counts");
    doc.GetAt(0)->setImgInfo(info);
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "image_page_print";
    std::filesystem::create_directories(folder);
    doc.SetPathName((folder / "gel1.gel").string().c_str());
    DispXContainer* c = open(doc, 640, 320);
    ASSERT_NE(c, nullptr);
    // 300 pixels per inch on a 96-ppi screen: 100 % is canvas zoom 8/25, 150 % is 12/25.
    c->GetDisplayFrame()->GetView()->SetZoomAt(0, 0, 12, 25);
    pump();
    const std::string ps = (folder / "gel1.ps").string();
    std::filesystem::remove(ps);
    ASSERT_TRUE(ui::printViewToFile(c, "gel1", ps));
    EXPECT_FALSE(std::filesystem::exists(ps + ".part"));
    const std::string text = hyphens(run("ps2ascii '" + ps + "'"));
    EXPECT_NE(text.find((folder / "gel1.gel").string() + " / 0.000-65535 Counts / 1.500000"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("-- Page 1 --"), std::string::npos);

    c->GetDisplayFrame()->GetView()->SetZoomAt(0, 0, 8, 25);
    c->m_plainPrint = 0;
    pump();
    ASSERT_TRUE(ui::printViewToFile(c, "gel1", ps));
    const std::string pdf = (folder / "gel1.pdf").string();
    ASSERT_EQ(std::system(("ps2pdf '" + ps + "' '" + pdf + "'").c_str()), 0);
    // The page's text widths are the device's rough ones, so the spaces are not compared.
    std::string words = hyphens(run("pdftotext -raw '" + pdf + "' -"));
    std::erase(words, ' ');
    EXPECT_NE(words.find("--Page1--"), std::string::npos) << words;
    EXPECT_NE(hyphens(run("ps2ascii '" + ps + "'")).find("-- Page 1 --"), std::string::npos);
    const std::string page = (folder / "page").string();
    ASSERT_EQ(std::system(("pdftoppm -r 254 -gray -singlefile '" + pdf + "' '" + page + "'").c_str()), 0);
    // 50.8 mm at 254 pixels per inch (10 per millimetre); the header's text has gaps.
    EXPECT_NEAR(longestInkedRun(page + ".pgm"), 508, 2);
}

} // namespace
} // namespace blotara
