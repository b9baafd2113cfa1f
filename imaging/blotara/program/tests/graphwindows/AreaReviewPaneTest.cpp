// AreaReviewPaneTest.cpp -- the Area Review pane in the program: the readout of the chosen
// profile's peaks, stepping through them, and deleting peaks down to none.
#include "GraphWindowFixture.h"

#include <graphswx/CAreaReviewPane.h>
#include <plotkit/CoordView.h>
#include <plotkit/GraphView.h>
#include <plotkit/LineData.h>

#include <wx/choice.h>

namespace graphtest {
namespace {

class AreaReview : public GraphWindowTest {
protected:
    void SetUp() override
    {
        GraphWindowTest::SetUp();
        blotara::graphPaneClasses().areaReview = RUNTIME_CLASS(CAreaReviewPane);
    }
    CAreaReviewPane* showPane()
    {
        wxCommandEvent event(wxEVT_MENU, ui::wxIdOf(CBlotaraGraphView::ID_AREA_REVIEW));
        activeView()->ProcessWindowEvent(event);
        pump();
        return dynamic_cast<CAreaReviewPane*>(inspector()->m_pCurrentPane);
    }
    static bool enabled(CAreaReviewPane* pane, int id) { return pane->GetDlgItem(id)->IsEnabled(); }
    /// The plot of the active graph view's pane `index`.
    C2DCoordView* plot(int index) const { return activeView()->GetSubviews().GetAt(index)->pGetCoordView(); }
    /// A point in `plot` halfway up, at the apex of `series`' peak `peak`.
    static wxPoint apexOf(C2DCoordView* plot, const C2DData& series, int peak)
    {
        const int apex = series.GetPeaks()[peak]->iGetApex();
        const double x = series.GetValues(apex, apex)[0].dGetX();
        return wxPoint(plot->toDevice(*plot->pPreparedDC(), CDblPt(x, 0)).x, plot->GetClientSize().y / 2);
    }
};

TEST_F(AreaReview, StepsThroughThePeaksAndDeletesThemDownToNone)
{
    start(graphFile("two.gph", {30, 90}, false));
    // Two bands in one profile, integrated: two peaks in document order.
    auto* doc = dynamic_cast<C2DDataVect*>(activeView()->GetDocument());
    ASSERT_NE(doc, nullptr);
    auto* line = dynamic_cast<CLineData*>(doc->GetAt(0));
    ASSERT_NE(line, nullptr);
    CSlopeInteg params = line->GetSlopeInteg();
    line->bIntegrate(params);
    ASSERT_EQ(line->GetPeaks().GetSize(), 1);
    auto* other = dynamic_cast<CLineData*>(doc->GetAt(1));
    other->bIntegrate(params);
    doc->UpdateAllViews(nullptr, 3);

    CAreaReviewPane* pane = showPane();
    ASSERT_NE(pane, nullptr);
    auto* combo = dynamic_cast<wxChoice*>(pane->GetDlgItem(CAreaReviewPane::IDC_GRAPH_COMBO));
    ASSERT_EQ(combo->GetCount(), 2u);
    EXPECT_EQ(pane->GetSelectedGraph(), 0);
    const CPeak& first = *line->GetPeaks()[0];
    EXPECT_EQ(pane->Field(CAreaReviewPane::IDC_PEAK), "1");
    EXPECT_EQ(pane->Field(CAreaReviewPane::IDC_START), "Pixel: " + std::to_string(first.iGetStart()));
    EXPECT_EQ(pane->Field(CAreaReviewPane::IDC_END), "Pixel: " + std::to_string(first.iGetEnd() - 1));
    EXPECT_EQ(pane->Field(CAreaReviewPane::IDC_PERCENT), "100.000");
    EXPECT_TRUE(enabled(pane, CAreaReviewPane::IDC_DELETE));
    expectLegible(pane);
    expectMatchesReference(capture(pane), CORVEX_TEST_DATA "/area-review-pane.png");

    // One line down on the only peak changes nothing; the second graph's peak follows the combo.
    pane->StepPeak(1);
    EXPECT_EQ(pane->CurrentPeak(), 0);
    pane->SelectGraph(1);
    const CPeak& second = *other->GetPeaks()[0];
    EXPECT_EQ(pane->Field(CAreaReviewPane::IDC_APEX), "Pixel: " + std::to_string(second.iGetApex()));

    // Deleting the only peak of the first profile leaves one entry; deleting the other's empties
    // the readout and disables Delete.
    pane->SelectGraph(0);
    pane->OnDeletePeak();
    pump();
    EXPECT_EQ(line->GetPeaks().GetSize(), 0);
    // The list of profiles with peaks is rebuilt when the series list changes, not on an edit.
    EXPECT_EQ(combo->GetCount(), 2u);
    doc->UpdateAllViews(nullptr, 9);
    ASSERT_EQ(combo->GetCount(), 1u);
    EXPECT_EQ(combo->GetString(0), "lane 2");
    pane->OnDeletePeak();
    pump();
    EXPECT_EQ(other->GetPeaks().GetSize(), 0);
    doc->UpdateAllViews(nullptr, 9);
    EXPECT_EQ(combo->GetCount(), 0u);
    EXPECT_FALSE(combo->IsEnabled());
    EXPECT_EQ(pane->Field(CAreaReviewPane::IDC_PEAK), "");
    EXPECT_EQ(pane->Field(CAreaReviewPane::IDC_PERCENT), "");
    EXPECT_FALSE(enabled(pane, CAreaReviewPane::IDC_DELETE));
    EXPECT_FALSE(enabled(pane, CAreaReviewPane::IDC_SCROLL));
}

TEST_F(AreaReview, FollowsThePeakClickedInThePlotAndHighlightsItsCurrentPeak)
{
    const std::string path = (root / "bands.gph").string();
    {
        CBlotaraGraphDoc file;
        file.OnNewDocument();
        for (CImageLineData* line : {profile("lane 1", {25, 60, 95}), profile("lane 2", {40, 80})}) {
            CSlopeInteg params = line->GetSlopeInteg();
            line->bIntegrate(params);
            file.Add(line);
        }
        ASSERT_EQ(file.DoSave(path.c_str()), 1);
    }
    start(path);
    auto* doc = dynamic_cast<C2DDataVect*>(activeView()->GetDocument());
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(activeView()->GetSubviews().GetSize(), 2);
    const C2DData& first = *doc->GetAt(0);
    const C2DData& second = *doc->GetAt(1);
    ASSERT_EQ(first.GetPeaks().GetSize(), 3);
    ASSERT_EQ(second.GetPeaks().GetSize(), 2);
    CAreaReviewPane* pane = showPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->CurrentPeak(), 0);
    // The test's X server activates no tab: the view is made active as its activation would.
    main()->SetActiveGraphView(activeView());

    // Stepping in the pane highlights in the plot at the combo's index.
    pane->StepPeak(1);
    EXPECT_EQ(plot(0)->iGetCurPeak(), 1);
    EXPECT_EQ(plot(1)->iGetCurPeak(), -1);

    // A click on the first peak (the Inspector may stand over the right of the window): the plot
    // takes it at once, the pane at its next update.
    click(plot(0), apexOf(plot(0), first, 0));
    pump();
    EXPECT_EQ(plot(0)->iGetCurPeak(), 0);
    EXPECT_EQ(pane->CurrentPeak(), 1);
    doc->UpdateAllViews(nullptr, 2);
    EXPECT_EQ(pane->CurrentPeak(), 0);
    EXPECT_EQ(pane->Field(CAreaReviewPane::IDC_PEAK), "1");

    // Beside every peak (the plot's left edge lies on the flat start): nothing changes.
    click(plot(0), wxPoint(2, plot(0)->GetClientSize().y / 2));
    pump();
    EXPECT_EQ(plot(0)->iGetCurPeak(), 0);

    // A click on the other pane's second peak chooses that graph, then the pane follows the peak.
    click(plot(1), apexOf(plot(1), second, 1));
    pump();
    EXPECT_EQ(pane->GetSelectedGraph(), 1);
    EXPECT_EQ(plot(1)->iGetCurPeak(), 1);
    doc->UpdateAllViews(nullptr, 6);
    EXPECT_EQ(pane->CurrentPeak(), 1);
    EXPECT_EQ(pane->Field(CAreaReviewPane::IDC_PEAK), "2");

    // Back to the first graph in the combo: its plot's highlighted peak becomes current.
    pane->SelectGraph(0);
    EXPECT_EQ(pane->CurrentPeak(), 0);
    EXPECT_EQ(pane->Field(CAreaReviewPane::IDC_PEAK), "1");
    capture(main());
}

} // namespace
} // namespace graphtest
