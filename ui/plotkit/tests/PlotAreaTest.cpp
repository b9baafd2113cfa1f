// PlotAreaTest.cpp -- the plot area: mapping, zoom history and scroll bar, and the modes and
// cursors driven by real mouse and keys.
#include "WxFixture.h"

#include <plotkit/CoordView.h>
#include <plotkit/LineGraph.h>
#include <plotkit/PointDragReport.h>

#include <ui/Message.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>

using plotkit::test::twoPeaks;

namespace {

// Drives a single plot area directly in a frame, with no pane, axes or readout around it. The
// fixture therefore does by hand what a pane would otherwise have to do: it attaches the view,
// sets its ranges and chooses its mode.
class PlotArea : public plotkit::test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        data.reset(twoPeaks());
        doc = std::make_unique<C2DGraphVect>();
        // The graph only refers to the series, which the fixture owns; the graph itself is handed
        // to the document, and the fixture keeps a plain pointer for the checks.
        graph = new CLineProfile(data.get());
        doc->Add(graph);
        frame = new wxFrame(nullptr, wxID_ANY, "plot", wxPoint(20, 20), wxDefaultSize);
        frame->SetClientSize(400, 260);
        view = new C2DCoordView;
        doc->AddView(view);
        ASSERT_TRUE(view->Create(frame, wxID_ANY, CRect(0, 0, 400, 260)));
        // Both ranges start equal, which is the state without zoom: the scroll bar stays hidden
        // until the current range becomes smaller than the full one.
        view->vSetFullXRange(doc->GetXRange());
        view->vSetCurrentXRange(doc->GetXRange());
        view->vSetNullMode();
        wxTheApp->SetTopWindow(frame);
        frame->Show();
        // Simulated mouse and key events go to whatever is on the screen at that place, so the
        // frame has to be shown, in front and painted before a test begins.
        frame->Raise();
        pump();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        // The document goes before the series because its graph still refers to them, and both go
        // after the base teardown, since the view is attached to the document.
        doc.reset();
        data.reset();
    }

    wxPoint device(const CDblPt& p)
    {
        // The mapping is prepared afresh on each call, so the result fits the zoom at that moment.
        // Pixels worked out before a zoom are not valid after it.
        return wxPoint(view->toDevice(*view->pPreparedDC(), p).x, view->toDevice(*view->pPreparedDC(), p).y);
    }
    // The inverse of device(), for finding which data a drag between fixed pixels should reach.
    CDblPt dataAt(wxPoint p) { return view->toData(*view->pPreparedDC(), CPoint(p.x, p.y)); }
    int scrollMax()
    {
        int low = 0;
        int high = 0;
        view->GetScrollRange(SB_HORZ, &low, &high);
        return high;
    }

    std::unique_ptr<CLineData> data;
    std::unique_ptr<C2DGraphVect> doc;
    CLineProfile* graph = nullptr;
    C2DCoordView* view = nullptr;
};

} // namespace

TEST_F(PlotArea, CurrentRangesFillTheClientAreaAndThePrintingRectangle)
{
    const CDblRange x = doc->GetXRange();
    const CDblRange y = doc->GetYRange();
    CRect client;
    view->GetClientRect(&client);
    // Data y grows upwards and pixels downwards, so the largest y belongs to the top edge and the
    // smallest to the bottom.
    EXPECT_EQ(device(CDblPt(x.dGetMin(), y.dGetMax())), wxPoint(0, 0));
    EXPECT_EQ(device(CDblPt(x.dGetMax(), y.dGetMin())), wxPoint(client.right, client.bottom));

    // Printing fills the printing rectangle with the same ranges and prints no cursor.
    CRecordingDC printer(600);
    CPrintInfo info;
    info.m_rectDraw = CRect(100, 200, 4100, 2200);
    view->OnPrint(&printer, &info);
    // Logical units are data times the document's scale, rounded. The mapping that OnPrint left in
    // the printer must take the range's lower right corner to that of the printing rectangle.
    CPoint corner(plotkit::nearest(x.dGetMax() * doc->dGetXScale()),
                  plotkit::nearest(y.dGetMin() * doc->dGetYScale()));
    printer.LPtoDP(&corner);
    EXPECT_EQ(corner, CPoint(4100, 2200));
    ASSERT_FALSE(printer.records().empty());
    EXPECT_EQ(printer.records()[0].rfind("polyline 100,", 0), 0u) << printer.records()[0];
}

TEST_F(PlotArea, ZoomKeepsTheScrollBarInStepAndScrollingStaysInTheFullRange)
{
    const CDblRange fullY = doc->pGetYAxis()->getFullRange();
    // Degenerate rectangles change nothing.
    view->vZoom(CDblPt(20, 0), CDblPt(20.001, 100));
    view->vZoom(CDblPt(20, 5), CDblPt(40, 5 + 1e-6));
    // The full range is no zoom either, so the stack keeps its single entry and no scroll bar
    // appears.
    view->vZoom(CDblPt(0, fullY.dGetMin()), CDblPt(79, fullY.dGetMax()));
    EXPECT_EQ(doc->pGetXAxis()->iGetStackSize(), 1);
    EXPECT_FALSE(view->IsScrollBarShown(SB_HORZ));

    view->vZoom(CDblPt(40, 100), CDblPt(20, 0)); // corners in any order
    EXPECT_EQ(doc->GetXRange(), CDblRange(20, 40));
    EXPECT_EQ(doc->GetYRange(), CDblRange(0, 100));
    EXPECT_TRUE(view->IsScrollBarShown(SB_HORZ));
    // 79 / (0.02 * 20) and 20 / 0.4.
    EXPECT_EQ(scrollMax(), 197);
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), 50);

    view->OnHScroll(SB_PAGERIGHT, 0, nullptr);
    // The view is 50 steps wide, so the last position with a full view is 197 - 50 = 147. A page
    // is nearest(37.2) = 37 steps, and 50 + 37 = 87.
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), 87); // 50 + nearest(147 * 20 / 79)
    EXPECT_NEAR(doc->GetXRange().dGetMin(), 87.0 / 197 * 79, 1e-9);
    // Scrolling moves the range without changing its width.
    EXPECT_NEAR(doc->GetXRange().dGetMax() - doc->GetXRange().dGetMin(), 20, 1e-9);
    view->OnHScroll(SB_PAGERIGHT, 0, nullptr);
    view->OnHScroll(SB_PAGERIGHT, 0, nullptr); // 161 would pass 147: the range stays
    const CDblRange kept = doc->GetXRange();
    // The second page reached 124. The third is refused as a range, yet the bar itself goes to its
    // end, so here the bar and the range differ on purpose.
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), 197);
    EXPECT_EQ(kept.dGetMin(), 124.0 / 197 * 79);
    view->OnHScroll(SB_LINELEFT, 0, nullptr);
    // 146 is one step below 147, the last valid position, and not one below the 197 that the bar
    // showed.
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), 146);
    for (int i = 0; i < 12; ++i)
        view->OnHScroll(SB_PAGELEFT, 0, nullptr);
    // At 37 steps a page, four pages already take 146 past 0; the remaining ones show that the
    // position stops there.
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), 0);
    EXPECT_EQ(doc->GetXRange().dGetMin(), 0.0);
    EXPECT_NEAR(doc->GetXRange().dGetMax(), 20.0, 1e-9);
    EXPECT_EQ(doc->pGetXAxis()->iGetStackSize(), 2); // scrolling replaces the zoom level

    view->vReduce();
    EXPECT_EQ(doc->pGetXAxis()->iGetStackSize(), 1);
    EXPECT_FALSE(view->IsScrollBarShown(SB_HORZ));
}

TEST_F(PlotArea, ZoomModeDragsARubberBandAndZoomsToIt)
{
    view->vSetZoomMode();
    pump();
    // Read before the drag, because the zoom changes the mapping and the same pixels would then
    // give other data.
    const CDblPt a = dataAt(wxPoint(100, 60));
    const CDblPt b = dataAt(wxPoint(220, 180));
    drag(view, wxPoint(100, 60), wxPoint(220, 180), [&] {
        // While the button is down the view has a mode of its own, neither null nor the zoom mode,
        // and it returns to zoom mode on release.
        EXPECT_TRUE(view->pGetMode() != nullptr && !view->IsInZoomMode()); // dragging
        expectMatchesReference(capture(view), CORVEX_TEST_DATA "/zoom_band.png");
    });
    EXPECT_TRUE(view->IsInZoomMode());
    expectLegibleButPeakNumbers(view);
    EXPECT_EQ(doc->pGetXAxis()->iGetStackSize(), 2);
    // About 400 pixels show 79 units, roughly 0.2 a pixel, so 0.3 allows an error of one pixel but
    // not of two.
    EXPECT_NEAR(doc->GetXRange().dGetMin(), a.dGetX(), 0.3);
    EXPECT_NEAR(doc->GetXRange().dGetMax(), b.dGetX(), 0.3);
    EXPECT_NEAR(doc->GetYRange().dGetMax(), a.dGetY(), 2);

    // A click without a drag zooms nowhere and stays in zoom mode.
    click(view, wxPoint(150, 100));
    EXPECT_EQ(doc->pGetXAxis()->iGetStackSize(), 2);
    EXPECT_TRUE(view->IsInZoomMode());

    view->vSetReduceMode();
    click(view, wxPoint(300, 200)); // away from the last click: near it, it would be a double click
    EXPECT_EQ(doc->pGetXAxis()->iGetStackSize(), 1);
    EXPECT_FALSE(view->IsScrollBarShown(SB_HORZ));
}

TEST_F(PlotArea, NullModeReadsValuesOnlyWhileTheButtonIsDownAndPassesDeleteOn)
{
    std::vector<WPARAM> keys;
    // Keys the plot does not use itself must arrive at the parent frame, so they are recorded
    // there.
    ui::onMessage(frame, WM_KEYDOWN, [&](WPARAM w, LPARAM) {
        keys.push_back(w);
        return LRESULT(0);
    });
    wxUIActionSimulator sim;
    sim.MouseMove(view->ClientToScreen(wxPoint(200, 100)));
    pump();
    // Moving the mouse without a button leaves the readout empty.
    EXPECT_EQ(view->pGetTrace()->dGetXValue(), kNoValue);

    drag(view, wxPoint(100, 100), wxPoint(101, 100));
    const double x = view->pGetTrace()->dGetXValue();
    // The readout shows the series' own point under the mouse.
    const CDblPt exact = graph->MapXExact(dataAt(wxPoint(101, 100)).dGetX());
    EXPECT_EQ(x, exact.dGetX());
    EXPECT_EQ(view->pGetTrace()->dGetYValue(0), exact.dGetY());
    // The document has one graph, so the second value stays unset.
    EXPECT_EQ(view->pGetTrace()->dGetYValue(1), kNoValue);

    key(WXK_DELETE); // the click gave the plot the keyboard
    view->vSetZoomMode();
    key(WXK_BACK);
    // Both keys arrive as VK_DELETE: Backspace is passed on as a delete, in zoom mode as well as
    // in null mode.
    EXPECT_EQ(keys, (std::vector<WPARAM>{VK_DELETE, VK_DELETE}));
    EXPECT_TRUE(view->IsInZoomMode());
}

TEST_F(PlotArea, BaselineNodesDragBetweenTheirNeighboursAndDeleteOnKey)
{
    CDblPtVect nodes = data->GetBaselineValues();
    ASSERT_GE(nodes.iGetNumPts(), 3);
    const int count = nodes.iGetNumPts();
    // The first node moves only up and down, however far right the mouse goes.
    const wxPoint first = device(nodes[0]);
    drag(view, first, first + wxPoint(40, -50));
    EXPECT_TRUE(view->IsInNullMode());
    CDblPtVect moved = data->GetBaselineValues();
    ASSERT_EQ(moved.iGetNumPts(), count);
    // The drag went 40 pixels right and 50 up, but only y may change, so x is compared exactly.
    EXPECT_EQ(moved[0].dGetX(), nodes[0].dGetX());
    EXPECT_GT(moved[0].dGetY(), nodes[0].dGetY() + 10);

    // An inner node with room on its right moves between its neighbours, never past them.
    int inner = 1;
    // Skips nodes less than 6 units from the next one, which would leave too little room to tell a
    // move from a stop at the neighbour.
    while (inner + 1 < count && nodes[inner + 1].dGetX() - nodes[inner].dGetX() < 6)
        ++inner;
    ASSERT_LT(inner + 1, count) << "no inner node with room around it";
    // Rounded to a whole x so that the exact comparison below can hold: nodes at 22 and 31 give
    // 26.5, which becomes 27.
    const double middle = std::round((nodes[inner].dGetX() + nodes[inner + 1].dGetX()) / 2);
    drag(view, device(nodes[inner]), device(CDblPt(middle, nodes[inner].dGetY())));
    moved = data->GetBaselineValues();
    EXPECT_EQ(moved[inner].dGetX(), middle);
    drag(view, device(moved[inner]), wxPoint(390, device(moved[inner]).y));
    moved = data->GetBaselineValues();
    // The mouse went to pixel 390, near the right edge, but the node may go no further than its
    // right neighbour.
    EXPECT_LE(moved[inner].dGetX(), nodes[inner + 1].dGetX());
    EXPECT_GE(moved[inner].dGetX(), middle);

    // Delete while the node is held deletes it, even with the mouse not moved.
    const wxPoint held = device(moved[inner]);
    // The key is pressed while the button is still down, and the drag starts and ends on the same
    // pixel.
    drag(view, held, held, [&] { key(WXK_DELETE); });
    EXPECT_EQ(data->GetBaselineValues().iGetNumPts(), count - 1);
    EXPECT_TRUE(view->IsInNullMode());
}

TEST_F(PlotArea, ANodeDragReportsTheNodesPointAsWholeNumbers)
{
    std::vector<std::string> reported;
    plotkit::PointDragReporter before =
        plotkit::setPointDragReporter([&](const std::string& text) { reported.push_back(text); });
    // Near the top, far from the baseline at the bottom.
    const wxPoint bar(device(CDblPt(20, 1)).x, 15);
    drag(view, bar, bar + wxPoint(30, 0));
    EXPECT_TRUE(reported.empty()) << "only a node drag reports";

    const CDblPt node = data->GetBaselineValues()[0];
    const wxPoint from = device(node);
    drag(view, from, from + wxPoint(0, -50));
    // Restored before the ASSERT, which can leave the test early: the reporter refers to a local
    // list and is shared beyond this test.
    plotkit::setPointDragReporter(before);
    ASSERT_FALSE(reported.empty());
    const CDblPt moved = data->GetBaselineValues()[0];
    char expected[32];
    // The cast cuts the fraction off and does not round, so a node at (0, 64.8) reads "P(0,64)".
    std::snprintf(expected, sizeof expected, "P(%d,%d)", static_cast<int>(moved.dGetX()),
                  static_cast<int>(moved.dGetY()));
    // A drag may report several times; only the last report has to match where the node ended.
    EXPECT_EQ(reported.back(), expected);
    EXPECT_NE(moved.dGetY(), node.dGetY()) << "the node did move";
}

TEST_F(PlotArea, PeaksDrawnRightToLeftAreInsertedSmallerXFirst)
{
    const int before = data->GetPeaks().GetSize();
    view->vSetDrawPeaksMode();
    pump();
    drag(view, device(CDblPt(40, 1)), device(CDblPt(30, 1)));
    EXPECT_EQ(data->GetPeaks().GetSize(), before + 1);
    EXPECT_TRUE(view->pGetCursor() != nullptr);
    bool found = false;
    const CPeakList peaks = data->GetPeaks();
    // The start may miss 30 by one unit either way, since the mouse moves in whole pixels. Ends
    // stored in drawing order would put about 40 in the start and fail here.
    for (int i = 0; i < peaks.GetSize(); ++i)
        if (peaks[i]->iGetStart() >= 29 && peaks[i]->iGetStart() <= 31 && peaks[i]->iGetEnd() >= 39)
            found = true;
    EXPECT_TRUE(found);
}

TEST_F(PlotArea, SplitPeaksModeSplitsThePeakUnderTheClick)
{
    std::vector<LPARAM> hints;
    struct Log : ui::DocumentView {
        std::vector<LPARAM>* hints;
        void OnUpdate(ui::DocumentView*, LPARAM hint, CObject*) override { hints->push_back(hint); }
    } log;
    log.hints = &hints;
    doc->AddView(&log);
    const int before = data->GetPeaks().GetSize();
    view->vSetSplitPeaksMode();
    pump();
    // x = 13 lies inside the first peak but beside its apex at 15, so the click itself chooses the
    // place of the split.
    click(view, device(CDblPt(13, 50)));
    EXPECT_EQ(data->GetPeaks().GetSize(), before + 1);
    // Searched for rather than compared as a list, so other hints may come with it.
    EXPECT_NE(std::find(hints.begin(), hints.end(), LPARAM(kHintIntegrated)), hints.end());
    doc->RemoveView(&log);
}

TEST_F(PlotArea, AClickOnAPeakHighlightsItAndAClickBesideEveryPeakKeepsIt)
{
    // The peak's fill colour inside the second peak's triangle, beside the bar cursor's column.
    const auto filled = [&] {
        pump();
        const wxImage picture = capture(view);
        // Taken from the current mapping, so the sample stays inside the triangle whatever the
        // window's size. The colour 128, 0, 0 is the fill of a selected peak.
        const wxPoint inside = device(CDblPt(54.5, 50));
        return picture.GetRed(inside.x, inside.y) == 128 && picture.GetGreen(inside.x, inside.y) == 0 &&
               picture.GetBlue(inside.x, inside.y) == 0;
    };
    EXPECT_EQ(view->iGetCurPeak(), -1);
    EXPECT_FALSE(filled());

    click(view, device(CDblPt(55, 20)));
    EXPECT_EQ(view->iGetCurPeak(), 1);
    // The view's current peak and the graph's selected peak are kept separately and must agree.
    EXPECT_EQ(graph->iGetSelPeak(), 1);
    EXPECT_TRUE(filled());

    // Between the peaks and past the last one: the current peak stays.
    for (double x : {35.0, 75.0}) {
        click(view, device(CDblPt(x, 20)));
        EXPECT_EQ(view->iGetCurPeak(), 1) << x;
    }
    view->vSelectPeak(0, 0);
    EXPECT_EQ(graph->iGetSelPeak(), 0);
    // Selecting the first peak takes the fill away from the second, so only one peak is
    // highlighted in the graph.
    EXPECT_FALSE(filled());
    // An index of -1 clears the selection, which a click beside the peaks does not do.
    view->vSelectPeak(-1, 0);
    EXPECT_EQ(view->iGetCurPeak(), -1);
    EXPECT_EQ(graph->iGetSelPeak(), -1);
}
