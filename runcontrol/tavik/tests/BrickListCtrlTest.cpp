// The brick display under a display: gradients, the marks of capillaries that are not used,
// selection by click, and where the magnifier opens.
#include <tavik/BrickListCtrl.h>

#include <sampleio/Sampleio.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <wx/frame.h>

namespace {

using ExposedBricks = CBrickListCtrl;

class BrickDisplay : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        Sampleio::SetInstrumentType(kInstrument96);
        CBrickListCtrl::CapillaryRows() = 8;
    }
    // A frame holding a 12-column display `width` pixels wide, placed where control 1088 was.
    ExposedBricks* open(int width, int magnifiedWidth = 0)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bricks", wxPoint(0, 0), wxSize(width + 40, 400));
        // A panel takes the frame's client area, so the display keeps the placeholder's size.
        auto* panel = new wxWindow(frame, wxID_ANY);
        new wxWindow(panel, 1088, wxPoint(10, 10), wxSize(width, 340));
        CBrickListCtrl::MagnifiedWidth() = magnifiedWidth;
        auto* bricks = new ExposedBricks(12, 8, 600, 300);
        bricks->SetColumnTitles();
        EXPECT_TRUE(bricks->SubclassControl(1088, panel));
        bricks->CreateColumns(TRUE);
        frame->Show();
        pump();
        return bricks;
    }
    static int positionOf(const CBrickListCtrl& bricks, int brick)
    {
        (void)bricks;
        return std::abs(brick - Sampleio::GetCapIndex(0, 0, true, true));
    }
    wxFrame* frame = nullptr;
};

TEST_F(BrickDisplay, GradientsRunFromTheMinimumToTheMaximumColour)
{
    ExposedBricks* bricks = open(960);
    struct Case {
        COLORREF lo, hi;
        std::size_t n;
        COLORREF second, last;
    };
    const Case cases[] = {
        {RGB(0, 138, 0), RGB(0, 255, 0), 118, RGB(0, 139, 0), RGB(0, 255, 0)},
        {RGB(0, 0, 147), RGB(0, 0, 255), 109, RGB(0, 0, 148), RGB(0, 0, 255)},
        // Red and green tie: red leads, green follows by trunc(95 i / 96 + 0.4).
        {RGB(160, 160, 0), RGB(255, 255, 0), 96, RGB(161, 161, 0), RGB(255, 254, 0)},
        // Falling: the dominant component counts down.
        {RGB(255, 0, 0), RGB(157, 0, 0), 99, RGB(254, 0, 0), RGB(157, 0, 0)},
    };
    for (const Case& c : cases) {
        const COLORREF colours[6] = {RGB(0, 0, 0), c.hi, c.hi, c.hi, c.hi, RGB(192, 192, 192)};
        const COLORREF minimum[4] = {c.lo, c.lo, c.lo, c.lo};
        bricks->SetColors(colours, minimum);
        const auto& g = bricks->GetGradient(2);
        ASSERT_EQ(g.size(), c.n);
        EXPECT_EQ(g.front(), c.lo);
        EXPECT_EQ(g[1], c.second);
        EXPECT_EQ(g.back(), c.last);
    }
    expectLegible(frame);
}

TEST_F(BrickDisplay, EveryUnusedBrickShowsItsTriangleAndCannotBeSelected)
{
    auto& counters = CBrickScanState::NotUsedCounters();
    counters.fill(0);
    counters[std::size_t(std::abs(95 - Sampleio::GetCapIndex(0, 0, true, true)))] = 1; // the last brick
    counters[std::size_t(std::abs(3 - Sampleio::GetCapIndex(0, 0, true, true)))] = 1;
    ExposedBricks* bricks = open(960);
    counters.fill(0);
    const int brick0 = Sampleio::GetCapIndex(0, 0, true, true);
    bricks->MarkCapillaryUnused(brick0 > 10 ? brick0 - 10 : brick0 + 10); // brick 10, during the run
    ASSERT_TRUE(bricks->State().IsUnusedFromStart(95));
    ASSERT_TRUE(bricks->State().IsMarkedDuringRun(10));

    CRecordingDC dc;
    bricks->m_bOneShotFullPaint = TRUE;
    std::vector<CRect> rects(96);
    bricks->DrawBricks(&dc, 0, 96, rects, true);
    std::vector<std::string> fromStart, duringRun;
    for (const std::string& r : dc.records()) {
        if (r.rfind("polygon", 0) != 0)
            continue;
        if (r.find("#bb0000") != std::string::npos)
            fromStart.push_back(r);
        if (r.find("#d9d900") != std::string::npos)
            duringRun.push_back(r);
    }
    ASSERT_EQ(fromStart.size(), 2u);
    ASSERT_EQ(duringRun.size(), 1u);
    const CRect& last = bricks->GetBrickRects()[95];
    const std::string apex =
        std::to_string((last.left + last.right) / 2) + "," + std::to_string(bricks->GetItemTop() + 8);
    EXPECT_NE(fromStart[1].find(apex), std::string::npos) << fromStart[1];

    bricks->EnableSelection(TRUE);
    const int band = bricks->GetItemTop() + 8 + 10;
    const CRect& unused = bricks->GetBrickRects()[3];
    click(bricks, wxPoint((unused.left + unused.right) / 2, band));
    pump();
    EXPECT_EQ(bricks->GetSelectedBrick(), -1);
    const CRect& used = bricks->GetBrickRects()[4];
    click(bricks, wxPoint((used.left + used.right) / 2, band));
    pump();
    EXPECT_EQ(bricks->GetSelectedBrick(), 4);
    expectLegible(frame);
}

TEST_F(BrickDisplay, MagnifierOpensOnlyOverNarrowColumns)
{
    // W = 12: a column of 8 bricks is narrow below 0.66 x 96 = 63.36 pixels.
    struct Case {
        int columnWidth;
        bool opens;
    };
    for (const Case c : {Case{40, true}, Case{63, true}, Case{64, false}}) {
        SCOPED_TRACE(c.columnWidth);
        ExposedBricks* bricks = open(12 * c.columnWidth, 12);
        bricks->m_bOneShotFullPaint = TRUE;
        bricks->Refresh();
        pump();
        const CRect& r = bricks->GetBrickRects()[20];
        bricks->OnMouseMove(0, CPoint((r.left + r.right) / 2, bricks->GetItemTop() + 12));
        EXPECT_EQ(bricks->GetMagnifier().IsShown(), c.opens)
            << "column 2 is " << bricks->GetColumnWidth(2) << " wide, W " << CBrickListCtrl::MagnifiedWidth();
        if (c.opens) {
            EXPECT_EQ(bricks->GetMagnifier().GetCentre(), 20);
            EXPECT_EQ(bricks->GetMagnifier().GetBricks()[2].Width(), 12);
        }
        frame->Destroy();
        pump();
    }
}

} // namespace
