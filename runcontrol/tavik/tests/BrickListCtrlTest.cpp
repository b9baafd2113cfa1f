// The brick display under a display: gradients, the marks of capillaries that are not used,
// selection by click, where the magnifier opens, the pseudo image painted as one picture, the
// sideways scrolling of widened columns and the deferred repaint of narrow rows.
#include <tavikui/BrickListCtrl.h>

#include <sampleio/Sampleio.h>
#include <ui/DC.h>
#include <ui/GuiTest.h>
#include <ui/WxDC.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <wx/dcmemory.h>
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
    // `packets` scan lines of a seeded run: noise for 10 packets, then peaks moving between the
    // channels.
    static void feed(CBrickListCtrl& bricks, int packets, std::uint32_t seed)
    {
        std::mt19937 gen(seed);
        std::uniform_int_distribution<std::uint32_t> noise(0, 200), peak(0, 4000);
        std::vector<std::uint32_t> values(96 * 4), currents(96, 500);
        for (int p = 0; p < packets; ++p) {
            const int scan = bricks.State().GetScanCount();
            for (int b = 0; b < 96; ++b)
                for (int k = 0; k < 4; ++k)
                    values[std::size_t(4 * b + k)] =
                        800 + noise(gen) + (scan >= 10 && (scan / 7 + b) % 4 == k ? 2000 + peak(gen) : 0);
            bricks.AddScanData(values, currents);
        }
    }
    // What DrawBricks paints of every brick into `dc`, full or only the cells.
    static void paint(CBrickListCtrl& bricks, CDC& dc, bool full)
    {
        std::vector<CRect> rects(96);
        bricks.m_bFullPaint = full;
        bricks.m_bOneShotFullPaint = FALSE;
        bricks.DrawBricks(&dc, 0, 96, rects, true);
    }
    static CSize clientSize(CBrickListCtrl& bricks)
    {
        CRect client;
        bricks.GetClientRect(&client);
        return {client.Width(), client.Height()};
    }
    wxFrame* frame = nullptr;
};

TEST_F(BrickDisplay, PicturePixelsLandWhereTheDeviceFills)
{
    // Against the device's own fills: reversed, empty and partly outside rectangles included.
    const CRect rects[] = {{10, 10, 30, 20}, {50, 40, 40, 30},   {60, 5, 60, 50},  {0, 70, 100, 71},
                           {-5, -5, 8, 8},   {90, 90, 130, 130}, {20, 15, 25, 60}, {70, 0, 71, 120}};
    CBufferDC device(CSize(120, 120)), shown(CSize(120, 120));
    CBrickGelPicture picture;
    EXPECT_FALSE(picture.Begin(CRect(0, 0, 120, 120), true));
    picture.Fill(CRect(0, 0, 120, 120), RGB(255, 255, 255));
    int n = 0;
    for (const CRect& r : rects) {
        const COLORREF colour = RGB(30 * n, 255 - 20 * n, 7 * n);
        device.FillSolidRect(&r, colour);
        picture.Fill(r, colour);
        ++n;
    }
    picture.Show(&shown);
    const auto diff = ui::testing::compareImages(shown.image(), device.image(), 0);
    EXPECT_TRUE(diff.sameSize);
    EXPECT_EQ(diff.differing, 0);
    EXPECT_EQ(picture.GetPixel(45, 35), RGB(30, 235, 7));
    EXPECT_TRUE(picture.Begin(CRect(0, 0, 120, 120), true)) << "the same area keeps its pixels";
    EXPECT_EQ(picture.GetPixel(45, 35), RGB(30, 235, 7));
    EXPECT_FALSE(picture.Begin(CRect(0, 0, 100, 120), true)) << "another area starts again";
}

TEST_F(BrickDisplay, PacketPaintsOverTheLastPictureMatchAFullPaint)
{
    // W = 30: no column is wide, so no dividers, which only a full paint draws.
    ExposedBricks* bricks = open(960, 30);
    bricks->State().onRunStart = [] {
        CBrickScanState::RunStart start;
        start.noiseRows = 5;
        return start;
    };
    const COLORREF colours[6] = {RGB(0, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
                                 RGB(255, 0, 0), RGB(255, 255, 0), RGB(192, 192, 192)};
    const COLORREF minimum[4] = {RGB(0, 138, 0), RGB(0, 0, 147), RGB(157, 0, 0), RGB(160, 160, 0)};
    bricks->SetColors(colours, minimum);
    bricks->m_bNoGradation = FALSE;
    bricks->m_nRowStep = 2;
    CBufferDC packets(clientSize(*bricks)), whole(clientSize(*bricks));
    feed(*bricks, 140, 7);
    paint(*bricks, packets, true);
    // The history passes the visible rows, so every packet moves the picture up by a row.
    for (int p = 0; p < 12; ++p) {
        feed(*bricks, 1, std::uint32_t(100 + p));
        paint(*bricks, packets, false);
    }
    ASSERT_GT(bricks->GetFirstVisibleRow(), 0);
    paint(*bricks, whole, true);
    const auto diff = ui::testing::compareImages(packets.image(), whole.image(), 0);
    EXPECT_EQ(diff.differing, 0);
    // The newest row holds colours of the gradients between the flat ones.
    const wxImage image = whole.image();
    const int y = bricks->GetItemTop() + 8 + CBrickListCtrl::kBrickBand + 1 +
                  (bricks->State().GetRowCount() - 1 - bricks->GetFirstVisibleRow()) * 2;
    int shaded = 0;
    for (const CRect& b : bricks->GetBrickRects()) {
        const COLORREF pixel =
            RGB(image.GetRed(b.left + 1, y), image.GetGreen(b.left + 1, y), image.GetBlue(b.left + 1, y));
        if (std::find(std::begin(colours), std::end(colours), pixel) != std::end(colours))
            continue;
        for (int ch = 0; ch < 4; ++ch) {
            const auto& g = bricks->GetGradient(ch);
            shaded += std::find(g.begin(), g.end(), pixel) != g.end();
        }
    }
    EXPECT_GT(shaded, 10);
}

TEST_F(BrickDisplay, WidenedColumnsScrollSideways)
{
    ExposedBricks* bricks = open(960);
    EXPECT_FALSE(bricks->IsScrollBarShown(SB_HORZ));
    bricks->SetColumnWidth(3, 120);
    bricks->OnColumnClick(3);
    pump();
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(bricks->GetColumnWidth(c), 120);
    ASSERT_TRUE(bricks->IsScrollBarShown(SB_HORZ));
    int low = -1, high = -1;
    bricks->GetScrollRange(SB_HORZ, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 12 * 120 - 960);

    // Scrolled to the end: the last column's bricks lie inside the client area, the first ones
    // left of it, and a click selects the brick under it.
    bricks->OnHScroll(SB_RIGHT, 0, nullptr);
    bricks->Refresh();
    pump();
    EXPECT_EQ(bricks->GetScrollX(), 480);
    const auto& rects = bricks->GetBrickRects();
    EXPECT_LE(rects[95].right, 960);
    EXPECT_GT(rects[95].right, 940);
    EXPECT_LT(rects[7].right, 0);
    bricks->EnableSelection(TRUE);
    click(bricks, wxPoint((rects[90].left + rects[90].right) / 2, bricks->GetItemTop() + 8 + 10));
    pump();
    EXPECT_EQ(bricks->GetSelectedBrick(), 90);
    wxImage picture = capture(bricks);
    picture.SaveFile(screenshotFolder() + "/bricks-scrolled.png", wxBITMAP_TYPE_PNG);
    expectLegible(frame);

    // A line step and the thumb move within the range.
    bricks->OnHScroll(SB_LINELEFT, 0, nullptr);
    EXPECT_LT(bricks->GetScrollX(), 480);
    bricks->OnHScroll(SB_THUMBTRACK, 100, nullptr);
    EXPECT_EQ(bricks->GetScrollX(), 100);

    // A click on the header of the last column, narrower than its share now, restores equal
    // shares: the bar goes and the columns start at the left edge again.
    bricks->SetColumnWidth(11, 40);
    bricks->OnHScroll(SB_RIGHT, 0, nullptr);
    click(bricks, wxPoint(950, 10));
    pump();
    EXPECT_FALSE(bricks->IsScrollBarShown(SB_HORZ));
    EXPECT_EQ(bricks->GetScrollX(), 0);
    EXPECT_EQ(bricks->GetColumnWidth(11), 80);
}

TEST_F(BrickDisplay, NarrowRowsInRunModeDeferEveryOddPacket)
{
    struct Case {
        BOOL runMode;
        int rowStep, packets;
        BOOL deferred;
    };
    const Case cases[] = {
        {TRUE, 1, 1, TRUE},  {TRUE, 2, 3, TRUE},   {TRUE, 2, 2, FALSE},
        {TRUE, 3, 1, FALSE}, {FALSE, 1, 1, FALSE}, {TRUE, 1, 0, FALSE},
    };
    for (const Case& c : cases) {
        CBrickListCtrl bricks(12, 8, c.runMode, 600, 300);
        bricks.m_nRowStep = c.rowStep;
        feed(bricks, c.packets, 1);
        EXPECT_EQ(bricks.IsRepaintDeferred(), c.deferred)
            << "run mode " << c.runMode << ", row step " << c.rowStep << ", " << c.packets << " packets";
    }
}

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

TEST_F(BrickDisplay, EveryRowLetterStandsInsideItsBrickOnA96CapillaryArray)
{
    // 96 bricks of about ten pixels: the wide letters once went missing and the others ran into
    // the next brick's border.
    ExposedBricks* bricks = open(960);
    std::vector<ui::DrawnText> letters;
    ui::setTextWatcher([&](const ui::DrawnText& t) {
        if (t.text.size() == 1 && t.text[0] >= 'A' && t.text[0] <= 'H')
            letters.push_back(t);
    });
    // The bricks drawn on a screen-like device with the fonts the window realises.
    wxBitmap picture(bricks->GetClientSize());
    {
        wxMemoryDC memory(picture);
        CWxDC dc(memory);
        paint(*bricks, dc, true);
    }
    ui::setTextWatcher({});
    const std::vector<CRect>& rects = bricks->GetBrickRects();
    ASSERT_EQ(rects.size(), 96u);
    std::vector<int> drawn(96, 0);
    for (const ui::DrawnText& t : letters) {
        const auto brick = std::find_if(rects.begin(), rects.end(), [&](const CRect& r) {
            return t.cell.left >= r.left && t.cell.left < r.right;
        });
        ASSERT_NE(brick, rects.end()) << t.text << " at x " << t.cell.left;
        SCOPED_TRACE(t.text + " of brick " + std::to_string(brick - rects.begin()));
        // The border line is the brick's last column.
        EXPECT_GE(t.cell.left, brick->left);
        EXPECT_LE(t.cell.right, brick->right - 1);
        ++drawn[std::size_t(brick - rects.begin())];
    }
    for (int b = 0; b < 96; ++b)
        EXPECT_EQ(drawn[std::size_t(b)], 1) << "brick " << b;
    expectLegible(frame);
}
