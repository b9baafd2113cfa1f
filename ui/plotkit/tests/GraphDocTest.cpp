// GraphDocTest.cpp -- graph documents: axes from their series, zoom stacks, titles, selection.
#include "ProfileFixture.h"

#include <plotkit/GraphVect.h>
#include <plotkit/LineData.h>
#include <plotkit/Trace.h>

#include <gtest/gtest.h>

namespace {

// Answers the drawing interface with fixed values and draws nothing, which leaves the tests with
// what the base class keeps itself, such as the colour index and the selected peak.
class CTestGraph : public C2DGraph {
public:
    using C2DGraph::C2DGraph;
    void vDraw(CDC&, double, double, int) override { }
    int iGetNumDrawModes() const override { return 1; }
    int iSetDrawModeIndex(int) override { return 0; }
    std::string GetDrawModeName(int) override { return {}; }
    int iGetNumLineStyles() const override { return 1; }
    int iSetLineStyleIndex(int) override { return 0; }
    int iGetLineStyle(int) const override { return 0; }
    int iGetNumPointTypes() const override { return 0; }
    int iSetPointTypeIndex(int) override { return 0; }
    CPtType* pGetPointType(int) const override { return nullptr; }
};

// A line series over x first..first + n - 1 with the given values.
CLineData* series(const char* name, double first, std::vector<double> values)
{
    // The segment's last index is inclusive, hence n - 1: first 10 with three values covers x 10,
    // 11 and 12.
    const int n = static_cast<int>(values.size());
    auto* y = new double[values.size()];
    std::copy(values.begin(), values.end(), y);
    return new CLineData(n, y, 1, new CXSegment[1]{CXSegment(first, 1, 0, n - 1)}, name, "s", "rfu", 1);
}

// Keeps the hint of each update in order of arrival, so a test can check both how often the
// document told its views and what it told them.
struct HintLog : ui::DocumentView {
    std::vector<LPARAM> hints;
    void OnUpdate(ui::DocumentView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
};

// Takes over a series and hands back the plain pointer that a graph is built on.
struct Owned {
    std::vector<std::unique_ptr<C2DData>> data;
    C2DData* keep(C2DData* d) { return data.emplace_back(d).get(); }
};

} // namespace

TEST(GraphDoc, AxesComeFromTheSeries)
{
    // Declared before the document and so destroyed after it: the graphs point to these series and
    // must not outlive them.
    Owned owned;
    C2DGraphVect doc;
    EXPECT_EQ(doc.pGetCurrentGraph(), nullptr);
    doc.Add(new CTestGraph(owned.keep(series("1", 10, {0, 100, 50}))));
    EXPECT_EQ(doc.iGetCurrentGraph(), 0);
    EXPECT_EQ(doc.GetXRange(), CDblRange(10, 12));
    // The y range gets a margin of a twentieth of its span at each end, here 5 on 0 to 100; the x
    // range gets none.
    EXPECT_EQ(doc.GetYRange(), CDblRange(-5, 105));
    EXPECT_EQ(doc.pGetXAxis()->GetUnits(), "s");

    // A zoom is not narrowed by the next graph: the new ranges unite both, and the stack restarts.
    doc.vPushAxes(CDblRange(10.5, 11), CDblRange(0, 10));
    doc.Add(new CTestGraph(owned.keep(series("2", 0, {7, 7, 7}))));
    // The zoomed 10.5 to 11 united with the new series' 0 to 2 gives 0 to 11; the first series'
    // full end at 12 does not come back.
    EXPECT_EQ(doc.GetXRange(), CDblRange(0, 11));
    // The new series is flat at 7, inside the zoomed 0 to 10, so nothing widens.
    EXPECT_EQ(doc.GetYRange(), CDblRange(0, 10));
    EXPECT_EQ(doc.pGetXAxis()->iGetStackSize(), 1);
    doc.Add(new CTestGraph(owned.keep(series("3", 0, {1}))));
    // Without a title of its own the document joins the series names, each in brackets and
    // followed by a space, the last one too. A title that has been set replaces the whole list.
    EXPECT_EQ(doc.GetTitleString(), "[1] [2] [3] ");
    doc.pGetTitle()->vSetTitle("Run 12");
    EXPECT_EQ(doc.GetTitleString(), "Run 12");

    // Ranges of one value are centred on it, one unit each side; a zero stays -1 to 1.
    C2DGraphVect flat;
    flat.Add(new CTestGraph(owned.keep(series("f", 0, {4, 4, 4, 4}))));
    EXPECT_EQ(flat.GetYRange(), CDblRange(3, 5));
    C2DGraphVect single;
    single.Add(new CTestGraph(owned.keep(series("s", 37, {0}))));
    EXPECT_EQ(single.GetXRange(), CDblRange(36, 38));
    EXPECT_EQ(single.GetYRange(), CDblRange(-1, 1));
    // A reset works the ranges out from the series again and must come to the same widened result
    // as the first Add.
    single.vResetAxes();
    EXPECT_EQ(single.GetXRange(), CDblRange(36, 38));
}

TEST(GraphDoc, AProfilesTitlePartNamesTheWidthOfItsBand)
{
    // Line widths 1, 3 and 7 reach 1, 1 and 3 pixels each side of the line.
    Owned owned;
    C2DGraphVect doc;
    const std::vector<double> values(20, 5.0);
    for (const int width : {1, 3, 7}) {
        // Pixels 0 to 19 make twenty points, one for each value.
        const std::vector<CPoint> line = {CPoint(0, 0), CPoint(19, 0)};
        auto* y = new double[values.size()];
        std::copy(values.begin(), values.end(), y);
        const std::string name = "w" + std::to_string(width);
        doc.Add(new CTestGraph(owned.keep(new CImageLineData(20, y, 2, line.data(), width, name.c_str(),
                                                             plotkit::test::imageInfo(118), nullptr))));
    }
    doc.Add(new CTestGraph(owned.keep(series("plain", 0, {1, 2}))));
    // The number is the reach, not the line width: 7 / 2 gives 3 and 3 / 2 gives 1, while width 1
    // is raised from 0 to 1. Widths 1 and 3 therefore read alike. A series that has no band gets
    // its name alone.
    EXPECT_EQ(doc.GetTitleString(), "[w1] (width = 1) [w3] (width = 1) [w7] (width = 3) [plain] ");
}

TEST(GraphDoc, ZoomStackAndHints)
{
    Owned owned;
    C2DGraphVect doc;
    HintLog views;
    doc.AddView(&views);
    auto* graph = new CTestGraph(owned.keep(series("a", 0, {0, 10})));
    doc.Add(graph);
    doc.vPopAxes();
    // The log was attached before the graph was added, so this also shows that Add sends no hint.
    EXPECT_TRUE(views.hints.empty()); // one range: nothing to pop, nobody told
    doc.vPushAxes(CDblRange(0, 0.5), CDblRange(1, 2));
    doc.vPushAxes(CDblRange(0, 0.25), CDblRange(1, 1.5));
    // One hint for each push, although a push changes both axes.
    EXPECT_EQ(views.hints, (std::vector<LPARAM>{4, 4}));
    doc.SetAxes(CDblRange(0, 0.25), CDblRange(1, 1.5)); // already current: not pushed again
    // The starting range and two pushes make three; setting the range that is already on top adds
    // no fourth.
    EXPECT_EQ(doc.pGetXAxis()->iGetStackSize(), 3);
    // The scale is a fixed extent divided by the width of the visible x range, so halving the
    // range doubles the scale.
    EXPECT_DOUBLE_EQ(doc.dGetXScale(), 33554431.984375 / 0.25);
    // Index 0 is the starting range: one call drops both zooms, on the x and the y axis alike.
    doc.vPopStartAxes(0);
    EXPECT_EQ(doc.GetXRange(), CDblRange(0, 1));
    EXPECT_EQ(doc.pGetYAxis()->iGetStackSize(), 1);
    doc.vPopStartAxes(5); // nothing above: unchanged, still told
    EXPECT_EQ(views.hints.back(), 4);

    // Both calls return 0, so the result alone does not show that 3 was taken; the index is read
    // back for that.
    EXPECT_EQ(graph->iSetColorIndex(16), 0);
    EXPECT_EQ(graph->iSetColorIndex(3), 0);
    EXPECT_EQ(graph->iGetColorIndex(), 3);
    // Indexes on either side of the colour table give 0, which is black, instead of reading
    // outside it.
    EXPECT_EQ(graph->GetColor(-1), 0u);
    EXPECT_EQ(graph->GetColor(16), 0u);
    EXPECT_EQ(graph->GetColor(3), RGB(255, 0, 0));
    EXPECT_EQ(graph->bSetSelPeak(0), 0); // no peaks
    EXPECT_EQ(graph->iGetSelPeak(), -1);
    // The log is destroyed before the document, which must not be left with a pointer to it.
    doc.RemoveView(&views);
}

TEST(GraphDoc, PeakSelectionToggles)
{
    std::vector<double> y(60, 1.0);
    // A triangle on a level of 1: it climbs from 1 at index 20 to 251 at 25 and is down to 51 at
    // 29.
    for (int i = 20; i < 30; ++i)
        y[i] = 1 + 50 * (5 - std::abs(i - 25));
    std::unique_ptr<CLineData> data(series("p", 0, y));
    CSlopeInteg params;
    // With a fixed noise level the single peak does not depend on an estimate made from the data.
    params.vSetAutoNoise(0);
    params.vSetNoise(1);
    C2DGraphVect doc;
    auto* graph = new CTestGraph(data.get());
    doc.Add(graph);
    ASSERT_TRUE(doc.bIntegrate(params));
    ASSERT_EQ(data->GetPeaks().GetSize(), 1);
    EXPECT_EQ(graph->bSetSelPeak(0), 1);
    EXPECT_EQ(graph->iGetSelPeak(), 0);
    // Selecting the selected peak again clears the selection. The call still returns 1, because
    // the index was a valid one.
    EXPECT_EQ(graph->bSetSelPeak(0), 1);
    EXPECT_EQ(graph->iGetSelPeak(), -1);
    graph->bSetSelPeak(0);
    // Index 1 is past the only peak: the call returns 0 and also drops the selection made just
    // before.
    EXPECT_EQ(graph->bSetSelPeak(1), 0);
    EXPECT_EQ(graph->iGetSelPeak(), -1);
    // The test deletes this graph itself, so the document has to let go of it first.
    doc.vDetachGraphs();
    delete graph;
}

namespace {
// Stands for a pane that is both a view of the trace and the receiver of its values. Both kinds of
// call go into one list, which keeps their order relative to each other.
struct TraceSink : ui::DocumentView, C2DTraceSink {
    std::vector<std::string> drawn;
    void OnUpdate(ui::DocumentView*, LPARAM hint, CObject*) override
    {
        drawn.push_back("update " + std::to_string(hint));
    }
    void vSetXValue(double x) override { drawn.push_back("x " + std::to_string(x)); }
    void vSetYValue(double y, int i) override
    {
        drawn.push_back("y" + std::to_string(i) + " " + std::to_string(y));
    }
};
} // namespace

TEST(GraphDoc, ReadoutKeepsTwentyValues)
{
    C2DTrace trace;
    TraceSink pane;
    trace.AddView(&pane);
    // kNoValue marks a value not set yet, and a read beyond the last index gives it too.
    EXPECT_EQ(trace.dGetXValue(), kNoValue);
    trace.vSetXValue(2.5);
    trace.vSetYValue(7, 19);
    trace.vSetYValue(8, 20); // beyond the pane's twenty graphs: ignored
    EXPECT_EQ(trace.dGetYValue(19), 7);
    EXPECT_EQ(trace.dGetYValue(20), kNoValue);
    trace.vReset();
    EXPECT_EQ(trace.dGetYValue(19), kNoValue);
    // The ignored index 20 left no entry, and the reset came as one update with hint 0, not as a
    // call for each value.
    EXPECT_EQ(pane.drawn, (std::vector<std::string>{"x 2.500000", "y19 7.000000", "update 0"}));
    trace.RemoveView(&pane);
}
