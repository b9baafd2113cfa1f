// AreaReviewPaneTest.cpp -- the Area Review pane in the program: the readout of the chosen
// profile's peaks, stepping through them, and deleting peaks down to none.
#include "GraphWindowFixture.h"

#include <graphswx/CAreaReviewPane.h>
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

} // namespace
} // namespace graphtest
