// HistogramGraphTest.cpp -- the histogram graph: its drawing attributes, what it draws on a
// recording device context, the graph library's hooks that give histograms their graph, file
// reading and clipboard format, and the bars of a region's histogram checked by numpy.
#include "HistogramFixture.h"

#include <graphs/CBlotaraHistogramDoc.h>
#include <graphs/CHistogramGraph.h>
#include <graphs/GraphSeriesKinds.h>

#include <plotkit/Clipboard.h>
#include <plotkit/ImageLineData.h>
#include <plotkit/LineGraph.h>
#include <plotkit/MakeGraph.h>
#include <plotkit/SeriesKinds.h>

#include <drawobj/MRect.h>
#include <quant/QntCoordinator.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

using graphstest::histogram;

namespace {

// Records of the drawing calls only (the device's own state lines are not drawing).
std::vector<std::string> drawn(CHistogramGraph& graph, double xScale = 1.0, double yScale = 1.0)
{
    // A fresh device context has no records, so the result holds just what this one vDraw call
    // drew.
    CRecordingDC dc;
    graph.vDraw(dc, xScale, yScale, 0);
    return dc.records();
}

} // namespace

// Pins the index rules: a setter gives back the index that was in force before the call, and an
// index out of range changes nothing. Line styles and point types have no entries, so their
// indexes stay at 0 whatever is set.
TEST(HistogramGraph, DrawModesAndNoLineStylesOrPointTypes)
{
    auto series = histogram({{1, 1}});
    CHistogramGraph graph(series.get());
    EXPECT_EQ(graph.iGetNumDrawModes(), 3);
    EXPECT_EQ(graph.iGetDrawModeIndex(), 0);
    // Indexes -1 and 3 lie just outside the three modes and give an empty name instead of failing.
    const std::vector<std::string> names = {graph.GetDrawModeName(-1), graph.GetDrawModeName(0),
                                            graph.GetDrawModeName(1), graph.GetDrawModeName(2),
                                            graph.GetDrawModeName(3)};
    EXPECT_EQ(names, (std::vector<std::string>{"", "Lines", "Bars", "Filled Bars", ""}));
    // The steps run in order on one graph, so each `returned` equals the `after` of the step
    // before. Setting 3 or -1 while mode 2 is in force returns 2 and leaves 2.
    struct Step {
        int index;
        int returned;
        int after;
    } steps[] = {{2, 0, 2}, {3, 2, 2}, {-1, 2, 2}, {1, 2, 1}, {0, 1, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.index);
        EXPECT_EQ(graph.iSetDrawModeIndex(s.index), s.returned);
        EXPECT_EQ(graph.iGetDrawModeIndex(), s.after);
    }
    EXPECT_EQ(graph.iGetNumLineStyles(), 0);
    EXPECT_EQ(graph.iGetNumPointTypes(), 0);
    EXPECT_EQ(graph.iSetLineStyleIndex(3), 0);
    EXPECT_EQ(graph.iSetPointTypeIndex(3), 0);
    EXPECT_EQ(graph.iGetLineStyleIndex(), 0);
    EXPECT_EQ(graph.iGetPointTypeIndex(), 0);
    EXPECT_EQ(graph.iGetLineStyle(4), PS_SOLID);
    EXPECT_EQ(graph.pGetPointType(0), nullptr);
    // The colours are the graph library's.
    EXPECT_EQ(graph.iSetColorIndex(3), 0);
    EXPECT_EQ(graph.GetColor(3), kGraphColors[3]);
}

// The halves matter on both signs: cutting off the fraction would put 10.5 at 10, and floor(v +
// 0.5) would put -10.5 at -10, where 11 and -11 are expected. On the y side 0.25 * 2 = 0.5 becomes
// a height of 1, and a zero count still yields a shape, one without height.
TEST(HistogramGraph, EachModeDrawsFromTheBaseLineWithHalvesRoundedAwayFromZero)
{
    // x scaled by 1.5: 7 lands on 10.5 and -7 on -10.5; y by 2.
    auto series = histogram({{7, 3}, {-7, 0.25}, {2, 0}});
    CHistogramGraph graph(series.get());
    graph.iSetColorIndex(1);
    const std::string pen = " pen=0/1/" + ui::colourText(kGraphColors[1]) + " rop=13";
    const std::string brush = " brush=0/" + ui::colourText(kGraphColors[1]);
    // Each mode starts from the same rounded point. For (7, 3) that is (11, 6): mode 0 draws a
    // line from the base 0 to 6, and modes 1 and 2 reach one pixel to either side, from 10 to 12.
    // That width is in device pixels and does not grow with xScale.
    struct Case {
        int mode;
        std::vector<std::string> records;
    } cases[] = {
        {0, {"polyline 11,0 11,6" + pen, "polyline -11,0 -11,1" + pen, "polyline 3,0 3,0" + pen}},
        {1,
         {"polyline 10,6 12,6 12,0 10,0 10,6" + pen, "polyline -12,1 -10,1 -10,0 -12,0 -12,1" + pen,
          "polyline 2,0 4,0 4,0 2,0 2,0" + pen}},
        {2,
         // The device context records a rectangle with its corners ordered.
         {"rectangle 10,0,12,6" + pen + brush, "rectangle -12,0,-10,1" + pen + brush,
          "rectangle 2,0,4,0" + pen + brush}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        graph.iSetDrawModeIndex(c.mode);
        EXPECT_EQ(drawn(graph, 1.5, 2.0), c.records);
    }
}

TEST(HistogramGraph, NothingToDrawSelectsNothing)
{
    CImageHistogramData empty;
    CHistogramGraph graph(&empty);
    CRecordingDC dc;
    // The pen is compared by address below, which shows that this very object is selected and not
    // merely one with the same look.
    CPen own(PS_DOT, 0, RGB(1, 2, 3));
    dc.SelectObject(&own);
    graph.vDraw(dc, 1.0, 1.0, 1);
    EXPECT_TRUE(dc.records().empty());
    EXPECT_EQ(&dc.GetCurrentPen(), &own);

    // Values from a file may be anything: points without a number are left out, huge ones held
    // inside the device's range, and the pen is given back.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Two of the four points are drawn: a NaN in x or in y drops the point, while 1e300 and -1e300
    // must be limited before they become int coordinates, since C++ leaves such a conversion
    // undefined. The context had no records before, so the count of 2 belongs to this graph alone.
    auto odd = histogram({{nan, 1}, {1, nan}, {1e300, 1}, {3, -1e300}});
    CHistogramGraph wild(odd.get());
    wild.vDraw(dc, 1.0, 1.0, 0);
    EXPECT_EQ(dc.records().size(), 2u);
    EXPECT_EQ(&dc.GetCurrentPen(), &own);
}

TEST(HistogramGraph, TheGraphLibraryLearnsHistograms)
{
    // The kinds are registered before makeGraph and clipboardFormat are asked about a histogram.
    // The line profile below must still get its own graph and format.
    blotara::registerGraphSeriesKinds();
    auto series = histogram({{3, 4}});
    std::unique_ptr<C2DGraph> graph = plotkit::makeGraph(*series);
    EXPECT_NE(dynamic_cast<CHistogramGraph*>(graph.get()), nullptr);
    EXPECT_STREQ(plotkit::clipboardFormat(series.get()), "Histogram Profile Data");

    const CPoint line[2] = {CPoint(0, 0), CPoint(2, 0)};
    CImageLineData profile(3, new double[3]{1, 2, 1}, 2, line, 1, "lane", graphstest::gelInfo());
    EXPECT_NE(dynamic_cast<CLineProfile*>(plotkit::makeGraph(profile).get()), nullptr);
    EXPECT_STREQ(plotkit::clipboardFormat(&profile), "Image Line Profile Data");
    // A series with no graph of its own yields a null pointer, so a caller of makeGraph has to
    // check the result.
    CNCurrent current;
    EXPECT_EQ(plotkit::makeGraph(current), nullptr);

    // A paste carries a graph file: both kinds come back, in file order.
    auto bytes = plotkit::graphFileBytes({series.get(), &profile});
    ASSERT_TRUE(bytes);
    // The pasted series come as raw pointers and are the caller's to free, hence the delete loop
    // at the end.
    std::vector<C2DData*> pasted = plotkit::pasteProfiles(*bytes);
    ASSERT_EQ(pasted.size(), 2u);
    auto* back = dynamic_cast<CImageHistogramData*>(pasted[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->GetCorners());
    EXPECT_EQ(back->GetValue(0), CDblPt(3, 4));
    EXPECT_NE(dynamic_cast<CImageLineData*>(pasted[1]), nullptr);
    for (C2DData* s : pasted)
        delete s;
}

// The same pixels are counted twice, by the numpy script and by countObjectValues. The second
// count also passes through a saved file and the graph before both are compared as text.
TEST(HistogramGraph, BarTopsOfARegionAreNumpysBincount)
{
    constexpr int kWidth = 48;
    constexpr int kHeight = 40;
    const CRect region(5, 4, 37, 31); // columns 5..36, rows 4..30, the middle pixel included
    testkit::TempRoot root;
    const std::string imagePath = (root / "region.raw").string();
    const std::string python = std::string(GRAPHS_PYTHON) + " '" GRAPHS_HISTOGRAM_SCRIPT "' ";
    const std::string size = " " + std::to_string(kWidth) + " " + std::to_string(kHeight);
    // Only this first run may skip the test. Once the script has made the image, a failing count
    // is a test failure.
    if (testkit::runTool(python + "make '" + imagePath + "'" + size, nullptr) != 0)
        GTEST_SKIP() << "python3 with numpy is not available";
    std::string expected;
    ASSERT_EQ(testkit::runTool(python + "count '" + imagePath + "'" + size + " " +
                                   std::to_string(region.left) + " " + std::to_string(region.top) + " " +
                                   std::to_string(region.right) + " " + std::to_string(region.bottom),
                               &expected),
              0);

    // The engine counts the rectangle's pixels; the series runs from the lowest to the highest value.
    const std::string bytes = testkit::readFile(imagePath);
    ASSERT_EQ(bytes.size(), std::size_t{kWidth * kHeight * 2});
    const std::uint16_t bits = 16;
    MemImg image(kWidth, kHeight, &bits, 1, 1);
    auto* samples = static_cast<std::uint16_t*>(image.MemData());
    // The file holds the low byte first: 0x34, 0x12 become 0x1234. The cast to uint8_t comes
    // before the widening because a signed char of 0x80 would otherwise turn into 0xFF80 and spoil
    // the high byte.
    for (std::size_t i = 0; i < bytes.size() / 2; ++i)
        samples[i] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                                static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    MRect rect(region.TopLeft(), region.BottomRight());
    // One counter for each value a 16-bit sample can take, so a sample is its own index.
    std::vector<std::uint32_t> table(65536);
    QntCoordinator coordinator;
    const CBgCorrectionSettings none;
    ASSERT_EQ(coordinator.countObjectValues(&rect, &none, &image, table), 1);
    const auto lowest = std::find_if(table.begin(), table.end(), [](std::uint32_t n) { return n > 0; });
    // A reverse iterator's base() points one past the element it stands for, so it serves as the
    // end of the loop below. With counts at 3 and 5 only, the loop yields 3, 4 and 5, the 4 with a
    // count of 0.
    const auto highest = std::find_if(table.rbegin(), table.rend(), [](std::uint32_t n) { return n > 0; });
    ASSERT_NE(lowest, table.end());
    std::vector<std::pair<double, double>> points;
    for (auto v = lowest; v != highest.base(); ++v)
        points.emplace_back(static_cast<double>(v - table.begin()), static_cast<double>(*v));

    // Saved and re-opened, then drawn in each mode: one bar per value at its count.
    const std::string path = (root / "region.hst").string();
    {
        CBlotaraHistogramDoc doc;
        doc.Add(histogram(points).release());
        ASSERT_EQ(doc.DoSave(path.c_str()), 1);
    }
    CBlotaraHistogramDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(path.c_str()), 1);
    ASSERT_EQ(doc.GetSize(), 1);
    CHistogramGraph graph(doc[0]);
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        graph.iSetDrawModeIndex(mode);
        CRecordingDC dc;
        graph.vDraw(dc, 1.0, 1.0, 0);
        std::ostringstream tops;
        // Gets the value and count back from each shape. Value 7 with count 3 is a line (7,0) to
        // (7,3), an outline starting at (6,3), or a rectangle 6,0,8,3. Hence the + 1 for both
        // bars, and the bottom edge for a rectangle whose top is the base line.
        for (const ui::DrawCall& call : dc.calls()) {
            CPoint top;
            if (call.kind == ui::DrawCall::Kind::Rectangle)
                top = CPoint(call.rect.left + 1, call.rect.top == 0 ? call.rect.bottom : call.rect.top);
            else
                top = mode == 0 ? call.points.at(1) : CPoint(call.points.at(0).x + 1, call.points.at(0).y);
            tops << top.x << ' ' << top.y << '\n';
        }
        EXPECT_EQ(tops.str(), expected);
    }
}
