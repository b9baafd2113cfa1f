// WrapViewTest.cpp -- the wrapped multi-panel view, the sample list view and the style pickers.
#include "WxFixture.h"

#include <plotkit/LineGraph.h>
#include <plotkit/SampleListView.h>
#include <plotkit/StylePickers.h>
#include <plotkit/WrapView.h>

#include <ui/Message.h>
#include <ui/WxDC.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

namespace {

// 301 points over [0, 300]: a slow wave with a peak every 100.
CLineData* longTrace()
{
    // The sine's period is about 100 points (6.283 / 0.0628) and the peaks stand at 50, 150 and
    // 250, so each of three panels over the whole range shows one wave and one peak.
    auto* y = new double[301];
    for (int i = 0; i <= 300; ++i)
        y[i] = 10 + 8 * std::sin(i * 0.0628) + (i % 100 == 50 ? 30 : 0);
    return new CLineData(301, y, 1, new CXSegment[1]{CXSegment(0, 1, 0, 300)}, "trace", "s", "u", 1);
}

class WrapView : public plotkit::test::WindowTest {
protected:
    // Opens the trace wrapped into the given number of panels. The count is set before the view is
    // created, so the first layout already uses it. The graph holds only a raw pointer to the
    // series, which the fixture keeps.
    ZQWrapView* show(short panels, wxSize size)
    {
        series.reset(longTrace());
        auto* doc = new C2DGraphVect; // the view owns it
        doc->Add(new CLineGraph(series.get()));
        auto* view = new ZQWrapView;
        view->setNumPannels(panels);
        return openInFrame(*doc, view, "wrap", size);
    }
    // The base teardown comes first because the graphs made by show() point at the series;
    // releasing it earlier would leave them dangling while windows may still exist.
    void TearDown() override
    {
        WindowTest::TearDown();
        series.reset();
    }

    std::unique_ptr<CLineData> series;
};

} // namespace

TEST_F(WrapView, ZoomInOnePanelWrapsTheWholeRangeAroundIt)
{
    ZQWrapView* view = show(3, wxSize(500, 450));
    C2DGraphVect* doc = view->GetDocument();
    ASSERT_EQ(doc->GetXRange(), CDblRange(0, 300));
    // Three panels divide 0..300 into slices of 100, and panel 1 is the second of them.
    EXPECT_EQ(view->sliceOf(1, doc->GetXRange()), CDblRange(100, 200));
    expectLegible(view);
    expectMatchesReference(capture(view), CORVEX_TEST_DATA "/wrapped_panels.png");

    ZQWrapPannelCoordView* panel = view->pGetPannel(1);
    // The corners may come in either x order. Panel 1 is to show 120..140, a slice of 20, so the
    // document's range becomes 3 * 20 = 60 wide and starts one slice earlier, at 100.
    panel->vZoom(CDblPt(140, 0), CDblPt(120, 30));
    EXPECT_EQ(doc->GetXRange(), CDblRange(100, 160));
    EXPECT_EQ(view->sliceOf(1, doc->GetXRange()), CDblRange(120, 140));
    // Scrolling moves the range shared by the panels, so the bar belongs to the wrapped view and
    // not to the panel that was zoomed.
    EXPECT_TRUE(view->IsScrollBarShown(SB_HORZ));
    EXPECT_FALSE(panel->IsScrollBarShown(SB_HORZ));
    int low = 0;
    int high = 0;
    view->GetScrollRange(SB_HORZ, &low, &high);
    EXPECT_EQ(high, 750); // 300 / (60 / 3 * 0.02)
    // One scroll step is 20 * 0.02 = 0.4 in x, so the range's start at 100 is position 250.
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), 250);

    // Past the last valid position (750 - 150) the shown range stays.
    view->OnHScroll(SB_THUMBTRACK, 700, nullptr);
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), 600);
    EXPECT_EQ(doc->GetXRange(), CDblRange(100, 160));
    view->OnHScroll(SB_THUMBTRACK, 500, nullptr);
    // Position 500 times 0.4 puts the start at 200; the width of 60 is kept.
    EXPECT_EQ(doc->GetXRange(), CDblRange(200, 260));

    // Reducing from one panel restores the whole range for the document, and with nothing left to
    // scroll the view's bar goes.
    panel->vReduce();
    EXPECT_EQ(doc->GetXRange(), CDblRange(0, 300));
    EXPECT_FALSE(view->IsScrollBarShown(SB_HORZ));
}

TEST_F(WrapView, DraggingAZoomInAPanelMakesItShowTheDraggedSpan)
{
    ZQWrapView* view = show(3, wxSize(500, 450));
    ZQWrapPannelCoordView* panel = view->pGetPannel(1);
    panel->vSetZoomMode();
    pump();
    CDC* dc = panel->pPreparedDC();
    // The prepared DC carries the panel's mapping, so the data points turn into the client pixels
    // the mouse has to visit.
    const CPoint from = panel->toDevice(*dc, CDblPt(120, 25));
    const CPoint to = panel->toDevice(*dc, CDblPt(140, 5));
    drag(panel, wxPoint(from.x, from.y), wxPoint(to.x, to.y));
    const CDblRange x = view->GetDocument()->GetXRange();
    // Whole pixels: the dragged ends are within a pixel's worth of data (100 / plot width).
    EXPECT_NEAR(x.dGetMin(), 100, 1.5);
    // The outer ends are derived from the dragged ones, the upper as 140 + (140 - 120). An error
    // of 0.5 at each dragged end can therefore grow to 1.5 here, three times the tolerance of the
    // slice below.
    EXPECT_NEAR(x.dGetMax(), 160, 1.5);
    EXPECT_NEAR(view->sliceOf(1, x).dGetMin(), 120, 0.5);
    EXPECT_NEAR(view->sliceOf(1, x).dGetMax(), 140, 0.5);
    EXPECT_TRUE(view->IsScrollBarShown(SB_HORZ));
    EXPECT_FALSE(panel->IsScrollBarShown(SB_HORZ));
}

TEST_F(WrapView, PanelsShareTheHeightBelowTheReadoutAndZoomOutTogglesEachPanel)
{
    ZQWrapView* view = show(4, wxSize(500, 500));
    CBufferDC dc(CSize(1, 1));
    const int readout = view->pGetTraceView()->GetSize().y;
    // The panels share what the readout leaves, in whole pixels, so the integer division here must
    // match the view's own spacing.
    const int band = (500 - readout) / 4;
    const CRect p0 = view->assignCoordRects(dc, CRect(0, 0, 500, 500), 0);
    const CRect p1 = view->assignCoordRects(dc, CRect(0, 0, 500, 500), 1);
    EXPECT_EQ(p1.top - p0.top, band);
    EXPECT_LT(p0.right, 500); // room on the right for the last x label and the units
    EXPECT_EQ(view->getYPixRange(1), CRange(p1.top, p1.bottom));

    // Panel 2 enters reduce mode alone, so the command finds the panels in different states. It
    // toggles each one by itself: panel 2 leaves the mode while panels 0 and 3 enter it.
    view->pGetPannel(2)->vSetReduceMode();
    ui::sendCommand(view, ID_VIEW_ZOOMOUT);
    EXPECT_TRUE(view->pGetPannel(2)->IsInNullMode());
    EXPECT_TRUE(view->pGetPannel(0)->IsInReduceMode());
    EXPECT_TRUE(view->pGetPannel(3)->IsInReduceMode());
    wxUpdateUIEvent check(ID_VIEW_ZOOMOUT);
    view->GetEventHandler()->ProcessEvent(check);
    // The menu item shows as checked although panel 2 is out of the mode.
    EXPECT_TRUE(check.GetChecked());

    // The frame helpers for derived views: inset by the pane frame, edges in blue.
    EXPECT_EQ(ZQWrapView::OnNcCalcSize(CRect(0, 0, 100, 50)), CRect(4, 4, 96, 46));
    CRecordingDC frameDc;
    ZQWrapView::OnNcPaint(frameDc, CRect(0, 0, 100, 50));
    // One fill per edge of the 4 pixel frame. The numbers are left, top, right and bottom: the
    // first record is the top strip, the last the right strip from 96 to 100.
    ASSERT_EQ(frameDc.records().size(), 4u);
    EXPECT_EQ(frameDc.records()[0], "fill 0,0,100,4 #0000ff");
    EXPECT_EQ(frameDc.records()[3], "fill 96,0,100,50 #0000ff");
}

namespace {

// A list of samples, each one series, whose page panes the view shows.
class Samples : public ZQSampleListDoc {
public:
    // While this is null, loadNewPage adds samples without panes.
    ZQSampleListView* view = nullptr;
    std::vector<int> loaded;
    void loadNewPage(int first, int count) override
    {
        for (int i = first; i < first + count && i < 7; ++i) {
            loaded.push_back(i);
            auto* sample = new C2DDataVect;
            sample->Add(plotkit::test::twoPeaks(("sample " + std::to_string(i)).c_str()));
            Add(sample);
            if (view) {
                auto* graphs = new C2DGraphVect;
                // The pane's graph points into the sample just added, so a pane must be removed
                // before its sample is deleted when the page changes.
                graphs->Add(new CLineProfile(dynamic_cast<CLineData*>(sample->GetAt(0))));
                view->pAddPane(graphs);
            }
        }
    }
};

} // namespace

TEST_F(WrapView, SampleListPagesReplaceThePanesBeforeTheSamplesGo)
{
    Samples list;
    frame = new wxFrame(nullptr, wxID_ANY, "samples", wxPoint(20, 20), wxDefaultSize);
    frame->SetClientSize(400, 600);
    auto* view = new ZQSampleListView;
    list.AddView(view);
    // Must be set before initUpdate, which loads the first page; otherwise that page would get no
    // panes.
    list.view = view;
    view->Create(frame, wxID_ANY, CRect(0, 0, 400, 600));
    frame->Show();
    list.initUpdate(7, 3);
    pump();
    EXPECT_EQ(view->GetSubviews().GetSize(), 3);
    // The graph is found from its series: the one returned must draw the very object that was
    // asked about.
    EXPECT_EQ(list.pGetGraph(list.getTraceDoc(1)->GetAt(0))->pGetData(), list.getTraceDoc(1)->GetAt(0));
    // Seven samples in pages of three start at 0, 3 and 6, so the last page has a single pane and
    // the three earlier ones must be gone.
    list.goLast(FALSE); // page at 6 with one sample
    pump();
    EXPECT_EQ(view->GetSubviews().GetSize(), 1);
    EXPECT_EQ(list.getFocus(), 6);

    list.goFirstSample();
    pump();
    // The index is both input and output: the search goes on after it and stores the position
    // found. A negative start such as -5 begins at pane 0.
    int index = -5;
    EXPECT_EQ(view->getNextSelectedView(index), view->GetSubviews()[0]);
    EXPECT_EQ(index, 0);
    // Freshly loaded panes are selected. With pane 1 deselected, the search from 0 skips to pane 2
    // and then ends with null.
    view->GetSubviews()[1]->bSetSelection(FALSE);
    EXPECT_EQ(view->getNextSelectedView(index), view->GetSubviews()[2]);
    EXPECT_EQ(view->getNextSelectedView(index), nullptr);

    wxUpdateUIEvent maximize(1);
    view->OnUpdateViewMaximize(maximize);
    EXPECT_EQ(maximize.GetText(), "Maximiz&e");
    view->OnViewMaximize();
    view->OnUpdateViewMaximize(maximize);
    EXPECT_EQ(maximize.GetText(), "R&estore");
    // Panes 0 and 2 are still selected and go; pane 1, deselected above, is the one that stays.
    view->OnViewRemove(); // the selected panes go, the last one too
    EXPECT_EQ(view->GetSubviews().GetSize(), 1);
    list.view = nullptr; // the list's end removes the panes left before its samples go
}

namespace {

class GraphEditor : public wxPanel, public plotkit::IGraphVectEditor {
public:
    explicit GraphEditor(wxWindow* parent) : wxPanel(parent) { }
    // The interface's method is const but hands out a modifiable vector, hence the cast. The
    // vector is a member, so the pointer is good only as long as the panel lives.
    C2DGraphVect* pGetEditedGraphVect() const override { return const_cast<C2DGraphVect*>(&graphs); }
    C2DGraphVect graphs;
};

} // namespace

TEST_F(WrapView, PickersDrawTheirItemsFromTheirNumbers)
{
    frame = new wxFrame(nullptr, wxID_ANY, "pickers");
    auto* editor = new GraphEditor(frame);
    auto* own = new MColorComboBox;
    own->Create(editor, wxID_ANY, CRect(0, 0, 120, 24));
    own->InitColorPalette();
    own->AddAllColorItems();
    auto* borrowed = new MColorComboBox;
    borrowed->Create(editor, wxID_ANY, CRect(0, 30, 120, 54));
    // Added out of order on purpose: sorting makes the items 0, 2, 3, so an item's position
    // differs from its colour number.
    for (int i : {3, 0, 2})
        borrowed->AddColorItem(i);
    auto* styles = new MStyleComboBox;
    styles->Create(editor, wxID_ANY, CRect(0, 60, 120, 84));
    for (int s : {-3, 1, 0})
        styles->AddStyleItem(s);

    CRecordingDC dc;
    own->DrawItem(dc, CRect(0, 0, 100, 20), 0);
    // This box never sets up a palette of its own, and its item 0 draws #00bf00 where the first
    // box draws #00ff00.
    borrowed->DrawItem(dc, CRect(0, 0, 100, 20), 0); // sorted: item 0 is colour 0
    styles->DrawItem(dc, CRect(0, 0, 100, 20), 2);
    EXPECT_EQ(dc.records(), (std::vector<std::string>{"fill 0,0,100,20 #00ff00", "fill 0,0,100,20 #00bf00",
                                                      "polyline 5,10 95,10 pen=3/1/#000000 rop=13"}));
    EXPECT_EQ(own->MeasureItem(), 20);
    // SetCurSel takes a colour number and returns the item's position, 2 for colour 3, while
    // GetCurSel gives back the number. A number that was not added, like style 7 below, yields -1.
    EXPECT_EQ(borrowed->SetCurSel(3), 2);
    EXPECT_EQ(borrowed->GetCurSel(), 3);
    EXPECT_EQ(styles->SetCurSel(7), -1);
}
