// GraphPaneTest.cpp -- graph panes: layout of the axes, title and readout around the plot,
// selection by mouse, the readout, printing, and pictures of what they show.
#include "WxFixture.h"

#include <plotkit/DataView.h>
#include <plotkit/LineGraph.h>

#include <gtest/gtest.h>

#include <ui/DC.h>
#include <ui/DrawWatch.h>

#include <map>
#include <memory>

#include <wx/frame.h>

using plotkit::test::twoPeaks;

namespace {

// Counts the hints a document sends.
class HintLog : public ui::DocumentView {
public:
    // The hints are kept in order of arrival, and the tests compare the whole list, so a repeated
    // or missing notification fails them as surely as a wrong one.
    std::vector<LPARAM> hints;
    void OnUpdate(ui::DocumentView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
};

// Holds the document that the panes show. A test fills it through show(), which also opens the
// view, and reads the panes back from that view.
class GraphPane : public plotkit::test::WindowTest {
protected:
    /// A data view over `series` in a frame whose client area is `size`.
    template <class View = C2DDataView>
    View* show(std::initializer_list<C2DData*> series, wxSize size)
    {
        // The series go in before the view opens, so it starts on a complete document. The raw
        // pointers are handed over here and the tests never delete them.
        for (C2DData* s : series)
            doc->Add(s);
        return openInFrame(*doc, new View, "panes", size);
    }
    void TearDown() override
    {
        // The base teardown runs while the document still exists, because the views it may close
        // are attached to that document. Resetting the document first would leave them pointing at
        // a dead object.
        WindowTest::TearDown();
        doc.reset();
    }

    std::unique_ptr<C2DDataVect> doc = std::make_unique<C2DDataVect>();
};

} // namespace

TEST_F(GraphPane, TwoPanesShowAxesTitleReadoutAndGrid)
{
    C2DDataView* view = show({twoPeaks("lane 1"), twoPeaks("lane 2")}, wxSize(480, 400));
    ASSERT_EQ(view->GetSubviews().GetSize(), 2);
    for (C2DGraphView* pane : view->GetSubviews()) {
        EXPECT_TRUE(pane->bXAxisFits());
        EXPECT_TRUE(pane->bYAxisFits());
        pane->pGetCoordView()->vViewXGrid(TRUE);
        pane->pGetCoordView()->vViewYGrid(TRUE);
        // The grid switches are followed by an explicit repaint request, so the picture taken at
        // the end holds the grids whether or not the switches repaint by themselves.
        pane->pGetCoordView()->Invalidate();
    }
    C2DGraphView* second = view->GetSubviews()[1];
    second->pGetTraceView()->setText("run 7", FALSE);
    C2DCoordView* plot = second->pGetCoordView();
    drag(plot, wxPoint(60, 40), wxPoint(80, 40)); // the bar cursor and readout follow the drag
    EXPECT_NE(plot->pGetTrace()->dGetXValue(), kNoValue);
    // The pane is named by its control id, not by its index among the subviews.
    view->vSelectOnly(second->GetDlgCtrlID());
    pump();
    expectLegibleButPeakNumbers(view);
    expectMatchesReference(capture(view), CORVEX_TEST_DATA "/two_panes.png");
}

// The first peak's apex is the top of the range: its number still stands in its cell above the apex,
// past the plot's top edge, as the second stands above its own, both in the table colour.
TEST_F(GraphPane, PeakNumbersStandAboveTheirApexesEvenPastTheEdge)
{
    C2DDataView* view = show({twoPeaks("lane 1"), twoPeaks("lane 2")}, wxSize(480, 400));
    C2DCoordView* plot = view->GetSubviews()[1]->pGetCoordView();
    plot->vSelectPeak(0, 0);
    pump();
    // Keyed by the text, so when several paints draw the same number the last one wins and the map
    // still ends with exactly two entries.
    std::map<std::string, ui::DrawnText> numbers;
    ui::setTextWatcher([&](const ui::DrawnText& t) {
        // Text drawn in another window, such as an axis or the other pane, is ignored even if it
        // reads "1" or "2". Text that names no window is accepted.
        if ((t.window == plot || !t.window) && (t.text == "1" || t.text == "2"))
            numbers[t.text] = t;
    });
    // The watcher sees only what is drawn while it is set, so a repaint is forced now. The loop
    // after it leaves about 120 ms for paints that arrive late.
    plot->Invalidate();
    plot->Update();
    for (int i = 0; i < 6; ++i) {
        pump();
        wxMilliSleep(20);
    }
    // The watcher holds a reference to the local map, so it is removed before the first ASSERT,
    // which can leave the test early.
    ui::setTextWatcher({});

    ASSERT_EQ(numbers.size(), 2u);
    CDC* dc = plot->pPreparedDC();
    // The apexes are given in data units and converted with the plot's own mapping, so they can be
    // compared with the recorded cells in device pixels.
    const CPoint apexes[] = {plot->toDevice(*dc, CDblPt(15, 201)), plot->toDevice(*dc, CDblPt(55, 101))};
    for (int i = 0; i < 2; ++i) {
        CRect cell = numbers[std::to_string(i + 1)].cell;
        // With y pointing up a cell can arrive with its top and bottom swapped; the comparisons
        // below need left < right and top < bottom.
        cell.NormalizeRect();
        EXPECT_TRUE(cell.left < apexes[i].x && apexes[i].x < cell.right) << i + 1 << " centred over its apex";
        EXPECT_LE(cell.bottom, apexes[i].y) << i + 1 << " above its apex";
        // Device y grows downwards, so together the two checks leave a band of 4 pixels: for an
        // apex at y = 100 the cell's bottom must lie from 96 to 100.
        EXPECT_GE(cell.bottom, apexes[i].y - 4) << i + 1 << " just above it";
    }
    CRect first = numbers["1"].cell;
    first.NormalizeRect();
    EXPECT_LT(first.top, 0) << "past the top edge";
    expectLegibleButPeakNumbers(view);
}

TEST_F(GraphPane, NewExtentsMeasureTheYAxisAgain)
{
    C2DDataView* view = show({twoPeaks("lane")}, wxSize(480, 300));
    C2DGraphView* pane = view->GetSubviews()[0];
    C2DGraphVect* graph = pane->GetDocument();
    // Kept so that the same range can be pushed again at the end, which makes the narrow width an
    // exact expectation rather than a guess.
    const CDblRange first = graph->GetYRange();
    const int narrow = pane->pGetYAxisView()->GetSize().x;
    // Labels of six digits need a wider axis than those of three; the plot gives up the room.
    graph->vPushAxes(graph->GetXRange(), CDblRange(0, 500000));
    pump();
    const int wide = pane->pGetYAxisView()->GetSize().x;
    EXPECT_GT(wide, narrow);
    // The plot starts exactly where the axis ends, so a wider axis moves the plot's left edge by
    // the same amount and leaves neither gap nor overlap.
    EXPECT_EQ(pane->pGetCoordView()->GetPosition().x, pane->pGetYAxisView()->GetPosition().x + wide);
    graph->vPushAxes(graph->GetXRange(), first);
    pump();
    EXPECT_EQ(pane->pGetYAxisView()->GetSize().x, narrow) << "and narrower again when they shrink";
}

TEST_F(GraphPane, ProfileShowsNumberedPeaksAndItsSelectedBaselineNodes)
{
    C2DDataView* view = show({twoPeaks("profile")}, wxSize(420, 300));
    ASSERT_TRUE(view->bCanSelectBaseline());
    view->vSelectBaseline();
    pump();
    C2DGraphView* pane = view->GetSubviews()[0];
    auto* graph = dynamic_cast<CLineProfile*>(pane->GetDocument()->GetAt(0));
    ASSERT_NE(graph, nullptr);
    // The selection was made on the view; this shows that it reached the graph inside the pane.
    EXPECT_TRUE(graph->bIsBaselineSelected());
    expectLegibleButPeakNumbers(pane);
    expectMatchesReference(capture(pane), CORVEX_TEST_DATA "/profile_baseline.png");
}

TEST_F(GraphPane, ClicksSelectAPaneAloneAndModifiersToggleIt)
{
    C2DDataView* view = show({twoPeaks("a"), twoPeaks("b"), twoPeaks("c")}, wxSize(400, 600));
    HintLog log;
    doc->AddView(&log);
    const C2DGraphViewList panes = view->GetSubviews();
    EXPECT_EQ(view->iGetNumSelected(), 3); // panes start selected
    click(panes[1]->pGetCoordView(), wxPoint(50, 20));
    EXPECT_EQ(view->iGetNumSelected(), 1);
    EXPECT_TRUE(panes[1]->bIsSelected());
    // Going from three selected panes to one changes two of them, yet the document sends a single
    // hint for the whole click.
    EXPECT_EQ(log.hints, std::vector<LPARAM>{kHintSelection});
    // The click lands on the X axis, not the plot: any click on this part of a pane must count for
    // the pane itself. With Ctrl, pane 1 stays selected beside it.
    click(panes[2]->pGetXAxisView(), wxPoint(50, 5), wxMOD_CONTROL);
    EXPECT_TRUE(panes[2]->bIsSelected());
    click(panes[1]->pGetCoordView(), wxPoint(50, 20), wxMOD_SHIFT);
    EXPECT_FALSE(panes[1]->bIsSelected());
    // One hint for each of the three clicks, whether it selected alone, added or removed.
    EXPECT_EQ(log.hints.size(), 3u);
    // The log is a local object, so it must leave the document's list of views before it goes out
    // of scope.
    doc->RemoveView(&log);
}

TEST_F(GraphPane, SmallPanesShowOnlyThePlotAndPrintingFollowsTheSameRules)
{
    C2DDataView* view = show({twoPeaks()}, wxSize(300, 50));
    C2DGraphView* pane = view->GetSubviews()[0];
    EXPECT_FALSE(pane->bXAxisFits());
    EXPECT_FALSE(pane->pGetXAxisView()->IsShown());
    EXPECT_FALSE(pane->pGetTitleView()->IsShown());
    // A margin of 4 pixels on each side: 300 - 8 = 292 wide and 50 - 8 = 42 high.
    EXPECT_EQ(pane->pGetCoordView()->GetRect(), wxRect(4, 4, 292, 42)); // all inside the frame

    // A page has room: the axes print beside the plot, which fills what they leave.
    CRecordingDC printer(96);
    CPrintInfo info;
    info.m_rectDraw = CRect(0, 0, 600, 400);
    BOOL xFits = FALSE;
    BOOL yFits = FALSE;
    // The flags are set by the call. They answer for the page rectangle, so they can be true while
    // the same pane hides its axes on the screen.
    const CRect plot = pane->GetCoordRect(printer, info.m_rectDraw, xFits, yFits);
    EXPECT_TRUE(xFits);
    EXPECT_TRUE(yFits);
    pane->OnPrint(&printer, &info);
    EXPECT_EQ(info.m_rectDraw, CRect(0, 0, 600, 400)); // restored
    // The axis line starts one unit left of the plot, at its bottom edge: a plot with left 50 and
    // bottom 360 gives a record that begins "polyline 49,360".
    const std::string axisLine =
        "polyline " + std::to_string(plot.left - 1) + "," + std::to_string(plot.bottom);
    EXPECT_TRUE(std::any_of(printer.records().begin(), printer.records().end(),
                            [&](const std::string& r) { return r.rfind(axisLine, 0) == 0; }));
    // The plot is mapped into its rectangle; the curve starts at its left edge.
    EXPECT_TRUE(std::any_of(printer.records().begin(), printer.records().end(), [&](const std::string& r) {
        // The comma closes the number, so a left edge of 50 does not match a line starting at 500.
        return r.rfind("polyline " + std::to_string(plot.left) + ",", 0) == 0;
    }));
}

TEST_F(GraphPane, ReadoutHoldsNineteenValuesBesideItsText)
{
    auto* series = twoPeaks("many");
    doc->Add(series);
    auto* graphs = new C2DGraphVect;
    // Twenty-one graphs, indices 0 to 20, are more than the nineteen values the readout has room
    // for.
    for (int i = 0; i < 21; ++i) {
        auto* g = new CLineGraph(series);
        // Keeps the colour index in 0 to 15; graphs 16 to 20 use colours 0 to 4 again.
        g->iSetColorIndex(i % 16);
        graphs->Add(g);
    }
    frame = new wxFrame(nullptr, wxID_ANY, "many", wxPoint(20, 20), wxDefaultSize);
    frame->SetClientSize(1200, 300);
    auto* pane = new C2DGraphView;
    graphs->AddView(pane);
    pane->vAdoptDocument();
    pane->Create(frame, wxID_ANY, CRect(0, 0, 1200, 300));
    pane->OnInitialUpdate();
    frame->Show();
    pump();
    C2DTraceView* readout = pane->pGetTraceView();
    // Index 18 is the nineteenth value. A left edge of 0 or more means it has not been pushed out
    // of the readout on that side.
    EXPECT_GE(readout->GetValueRect(18).left, 0);
    const CRect text = readout->GetValueRect(19);
    EXPECT_EQ(text.left, readout->GetValueRect(18).right + 6); // the free text follows value 19
    pane->pGetCoordView()->pGetTrace()->vSetYValue(5.0, 19); // no rectangle of its own: not drawn
    pane->pGetCoordView()->pGetTrace()->vSetYValue(5.0, 25);
    EXPECT_EQ(pane->pGetCoordView()->pGetTrace()->dGetYValue(19), 5.0);
}

namespace {

// An instrument view that keeps the right double clicks its panes pass on.
class ClickLog : public CNDataVectorView {
public:
    std::vector<std::string> clicks;
    void OnSubVwButtonDblClk(const CDblPt& data, CPoint, char button) override
    {
        // The x value is cut to a whole number, so 40.7 is logged as "R 40" and the expected text
        // does not depend on the fraction within a pixel.
        clicks.push_back(std::string(1, button) + " " + std::to_string(int(data.dGetX())));
    }
};

} // namespace

TEST_F(GraphPane, RightDoubleClicksReachOnlyAnInstrumentViewAndHidingTheReadoutClearsTheBar)
{
    auto* view = show<ClickLog>({twoPeaks("a")}, wxSize(420, 300));
    C2DGraphView* pane = view->GetSubviews()[0];
    C2DCoordView* plot = pane->pGetCoordView();
    CDC* dc = plot->pPreparedDC();
    const CPoint at = plot->toDevice(*dc, CDblPt(40, 50));
    wxUIActionSimulator sim;
    // The simulator works in screen coordinates, while the mapping gives client pixels.
    sim.MouseMove(plot->ClientToScreen(wxPoint(at.x, at.y)));
    pump();
    sim.MouseDblClick(wxMOUSE_BTN_RIGHT);
    pump();
    ASSERT_EQ(view->clicks.size(), 1u);
    EXPECT_EQ(view->clicks[0], "R 40");

    drag(plot, wxPoint(at.x, at.y), wxPoint(at.x + 10, at.y));
    // Without a bar to begin with, the check for kNoValue after hiding the readout would prove
    // nothing.
    ASSERT_NE(plot->pGetTrace()->dGetXValue(), kNoValue);
    pane->vShowTrace(FALSE);
    EXPECT_FALSE(pane->bIsTraceVisible());
    EXPECT_FALSE(pane->pGetTraceView()->IsShown());
    EXPECT_FALSE(plot->pGetCursor()->bIsVisible());
    EXPECT_EQ(plot->pGetTrace()->dGetXValue(), kNoValue);
    pane->vShowTrace(TRUE);
    EXPECT_TRUE(pane->pGetTraceView()->IsShown());
}

TEST_F(GraphPane, PastingLineSeriesThatAreNoImageProfilesAddsNoPaneButTellsTheViews)
{
    C2DDataView* view = show({twoPeaks("a"), twoPeaks("b")}, wxSize(300, 300));
    ASSERT_STREQ(view->clipboardFormat(), "Line Profile Data");
    view->vCopy();
    pump();
    ASSERT_TRUE(view->bCanPaste());
    // Attached only after the copy, so the list holds nothing but what the paste sends.
    HintLog log;
    doc->AddView(&log);
    view->vPaste();
    EXPECT_EQ(view->GetSubviews().GetSize(), 2);
    EXPECT_EQ(doc->GetSize(), 2);
    EXPECT_EQ(log.hints, std::vector<LPARAM>{kHintPasted});
    doc->RemoveView(&log);
}
