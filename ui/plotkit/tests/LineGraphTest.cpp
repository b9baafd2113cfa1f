// LineGraphTest.cpp -- curves, markers, filled peaks, peak numbers and baseline hits, recorded.
#include "ProfileFixture.h"

#include <plotkit/GraphVect.h>
#include <plotkit/LineGraph.h>

#include <gtest/gtest.h>

#include <ui/Display.h>

#include <algorithm>

using plotkit::test::twoPeaks;

namespace {

int countRecords(const CRecordingDC& dc, const std::string& prefix, const std::string& part = "")
{
    return static_cast<int>(
        std::count_if(dc.records().begin(), dc.records().end(), [&](const std::string& r) {
            return r.rfind(prefix, 0) == 0 && r.find(part) != std::string::npos;
        }));
}

} // namespace

TEST(LineGraph, AttributesAndMarkers)
{
    CLineGraph graph(nullptr);
    EXPECT_EQ(graph.GetDrawModeName(2), "lines & points");
    EXPECT_EQ(graph.GetDrawModeName(3), "");
    EXPECT_EQ(graph.iSetLineStyleIndex(5), 0);
    EXPECT_EQ(graph.iGetLineStyle(4), PS_DASHDOTDOT);
    EXPECT_EQ(graph.pGetPointType(12), nullptr);
    ASSERT_NE(graph.pGetPointType(6), nullptr);
    CPtType square = *graph.pGetPointType(6); // size 30: a 60-twip square
    CRecordingDC dc; // 96 pixels per inch: 60 twips are 4 pixels
    square.vMapPts(dc);
    EXPECT_EQ(square.mapped()[0], CPoint(-2, -2));
    EXPECT_EQ(square.mapped()[2], CPoint(2, 2));
}

TEST(LineGraph, DrawsCurveMarkersAndSelectedPeak)
{
    std::unique_ptr<CLineData> data(twoPeaks());
    ASSERT_EQ(data->GetPeaks().GetSize(), 2);
    C2DGraphVect doc;
    auto* graph = new CLineGraph(data.get());
    doc.Add(graph);
    CRecordingDC dc;
    graph->vDraw(dc, 1, 1, 0);
    EXPECT_EQ(countRecords(dc, "polyline", "#00bf00"), 1); // on screen: the palette's colour 0
    EXPECT_EQ(countRecords(dc, "polygon"), 0);

    dc.clear();
    dc.SetPrinting(true);
    graph->iSetDrawModeIndex(1);
    graph->iSetPointTypeIndex(4); // filled square
    graph->vDraw(dc, 1, 1, 0);
    EXPECT_EQ(countRecords(dc, "polyline"), 0);
    EXPECT_EQ(countRecords(dc, "polygon", "brush=0/#0000ff"), 80); // printing: the fixed table
    dc.SetPrinting(false);

    dc.clear();
    graph->iSetDrawModeIndex(0);
    graph->bSetSelPeak(1);
    graph->vDraw(dc, 1, 1, 0);
    EXPECT_EQ(countRecords(dc, "polygon", "brush=0/#800000"), 1);
    doc.vDetachGraphs();
    delete graph;
}

TEST(LineGraph, ProfileNumbersPeaksOnlyWhenAlone)
{
    std::unique_ptr<CLineData> data(twoPeaks());
    CLineProfile profile(data.get());
    CRecordingDC dc;
    profile.vDraw(dc, 1, 1, 0);
    EXPECT_EQ(countRecords(dc, "text", "'1'"), 1);
    EXPECT_EQ(countRecords(dc, "text", "'2'"), 1);
    dc.clear();
    profile.vDraw(dc, 1, 1, 1);
    EXPECT_EQ(countRecords(dc, "text"), 0);
}

// Each number stands in its fixed cell over the apex, in the graph's table colour, whatever the
// plot's edge or the colour's lightness: the plot here has y up and the first apex on its top edge.
TEST(LineGraph, ProfileNumbersStandInTheirCellAboveTheApexInTheTableColour)
{
    std::unique_ptr<CLineData> data(twoPeaks());
    CLineProfile profile(data.get());
    profile.iSetColorIndex(1); // a light green: the table's own, not a darker shade of it
    CRecordingDC dc(96, {400, 300});
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(2, -1);
    dc.SetViewportOrg(0, 201); // the first apex, (15, 201), at device (30, 0)
    profile.vDraw(dc, 1, 1, 0);
    std::vector<ui::DrawCall> numbers;
    for (const ui::DrawCall& call : dc.calls())
        if (call.kind == ui::DrawCall::Kind::Text)
            numbers.push_back(call);
    ASSERT_EQ(numbers.size(), 2u);
    const CPoint apexes[] = {CPoint(30, 0), CPoint(110, 100)};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const ui::DrawCall& number = numbers[i];
        EXPECT_EQ(number.text, std::to_string(i + 1));
        EXPECT_EQ(number.textColour, RGB(0, 255, 0));
        // The cell: the text's extent plus one unit each side, from 2 above the apex up by its
        // height and 2 more. Logical units are two pixels wide here.
        ASSERT_TRUE(number.clipped);
        CRect cell = number.rect;
        cell.NormalizeRect();
        EXPECT_EQ(cell.left + cell.right, 2 * apexes[i].x) << "centred over the apex";
        EXPECT_EQ(cell.bottom, apexes[i].y - 2) << "standing 2 above the apex";
    }
    CRect first = numbers[0].rect;
    first.NormalizeRect();
    EXPECT_LT(first.top, 0) << "past the top edge, where its place is";
}

// The screen answers for itself: markers in display pixels at its resolution, and the erased
// baseline in its window colour.
TEST(LineGraph, MarkersAndErasingFollowTheScreen)
{
    const ui::DisplaySource previous = ui::setDisplaySource(
        {[] { return 120; }, [](int index) { return index == COLOR_WINDOW ? RGB(1, 2, 3) : RGB(0, 0, 0); }});
    CPtType square = *plotkit::graph::pointType(6); // corners 30 twips out: 3 pixels at 120 per inch
    square.vMapPts();
    EXPECT_EQ(square.mapped()[2], CPoint(3, 3)); // 2 at 96

    std::unique_ptr<CLineData> data(twoPeaks());
    CLineProfile profile(data.get());
    CRecordingDC dc;
    CDblPt prev, node, next;
    CPoint onFirst(0, 1);
    ASSERT_EQ(profile.bHitTestBaseline(dc, 1, 1, onFirst, prev, node, next), 1);
    dc.clear();
    CPoint farAway(500, 300);
    profile.bHitTestBaseline(dc, 1, 1, farAway, prev, node, next);
    EXPECT_EQ(countRecords(dc, "rectangle", "#010203"), data->GetBaselineValues().iGetNumPts());
    ui::setDisplaySource(previous);
}

TEST(LineGraph, BaselineHitTest)
{
    std::unique_ptr<CLineData> data(twoPeaks());
    CLineProfile profile(data.get());
    CRecordingDC dc; // text mapping: logical units are pixels
    const CDblPtVect nodes = data->GetBaselineValues();
    const int last = nodes.iGetNumPts() - 1;
    CDblPt prev, node, next;

    CPoint onFirst(0, 1);
    EXPECT_EQ(profile.bHitTestBaseline(dc, 1, 1, onFirst, prev, node, next), 1);
    EXPECT_EQ(profile.iGetSelectedBaselineNode(), 0);
    EXPECT_EQ(prev, node); // the first node is its own predecessor
    EXPECT_EQ(countRecords(dc, "rectangle", "#ff0000"), nodes.iGetNumPts()); // red node boxes

    CPoint nearLast(static_cast<int>(nodes[last].dGetX()) + 3,
                    3); // right of the last node, within twice the tolerance
    EXPECT_EQ(profile.bHitTestBaseline(dc, 1, 1, nearLast, prev, node, next), 1);
    EXPECT_EQ(profile.iGetSelectedBaselineNode(), last);
    EXPECT_EQ(next, node);

    dc.clear();
    CPoint farAway(500, 300);
    EXPECT_EQ(profile.bHitTestBaseline(dc, 1, 1, farAway, prev, node, next), 0);
    EXPECT_FALSE(profile.bIsBaselineSelected());
    EXPECT_EQ(countRecords(dc, "rectangle", "#ffffff"), nodes.iGetNumPts()); // boxes erased

    profile.vSelectBaseline(dc, 1, 1);
    EXPECT_TRUE(profile.bIsBaselineSelected());
    EXPECT_EQ(profile.iGetSelectedBaselineNode(), -1);
}
