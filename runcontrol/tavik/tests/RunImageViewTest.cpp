// The run image view fed a recorded run through the document's interface: its picture, the
// capillary navigation keys and the sample-name label.
#include <tavikui/RunImageView.h>

#include <sampleio/Sampleio.h>
#include <ui/GuiTest.h>

#include "FakeViews.h"

#include <gtest/gtest.h>

#include <random>

#include <wx/frame.h>
#include <wx/stattext.h>

namespace {

// The brick calls of the run document, as the main frame passes them to the run image view.
class RunImagePane : public FakeViews {
public:
    // Binds to the control inside the view, so open() has to run first and the view has to outlive
    // the pane's use.
    explicit RunImagePane(CRunImageView& view) : m_bricks(*view.GetBrickCtrl()) { }
    void AddBrickScanData(std::span<const std::uint32_t> values,
                          std::span<const std::uint32_t> currents) override
    {
        m_bricks.AddScanData(values, currents);
    }
    void SetBrickCurrentClass(int brick, int currentClass) override
    {
        m_bricks.State().currentClass[std::size_t(brick)] = currentClass;
    }
    void SetBrickFullPaint(BOOL on) override { m_bricks.m_bFullPaint = on; }
    void RedrawBricks() override
    {
        // FALSE keeps the pixels already drawn, and Update() paints before the flags change.
        // Setting m_bFullPaint back earlier would lose the partial paint the feed asked for.
        m_bricks.Invalidate(FALSE);
        m_bricks.Update();
        m_bricks.m_bFullPaint = TRUE;
        m_bricks.m_bOneShotFullPaint = FALSE;
    }

private:
    CBrickListCtrl& m_bricks;
};

class RunImage : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Instrument type and counters are static and outlive a test, so they are set again before
        // each one.
        Sampleio::SetInstrumentType(kInstrument96);
        CBrickScanState::NotUsedCounters().fill(0);
    }
    void open(int magnifiedWidth)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Run Image", wxPoint(0, 0), wxDefaultSize);
        frame->SetClientSize(760, 520);
        CBrickListCtrl::MagnifiedWidth() = magnifiedWidth;
        view = new CRunImageView;
        ASSERT_TRUE(view->Create(frame, 59648, CRect(0, 0, 760, 520)));
        frame->Show();
        pump();
        view->SetSize(frame->GetClientSize());
        pump();
        view->OnActivate();
        pump();
    }
    // Capillary index of brick 0. The tests use abs(n - brick0()) as the index of brick n in
    // either numbering direction: brick 7 is entry 7 when this is 0, and entry 88 when it is 95.
    int brick0() const { return Sampleio::GetCapIndex(0, 0, true, true); }
    wxFrame* frame = nullptr;
    CRunImageView* view = nullptr;
};

// A seeded run of 96 capillaries: noise for 50 packets, then peaks that move between channels;
// the currents of capillaries 30 to 33 leave the limits for a while.
void feedRecordedRun(CTavikViews& views, CBrickListCtrl& bricks, int packets)
{
    // The fixed seed makes the run repeatable for the picture comparison. An added or reordered
    // draw changes the values that follow it.
    std::mt19937 gen(4711);
    std::uniform_int_distribution<std::uint32_t> noise(0, 200), peak(0, 4000);
    std::vector<std::uint32_t> values(96 * 4), currents(96);
    for (int p = 0; p < packets; ++p) {
        for (int b = 0; b < 96; ++b) {
            for (int k = 0; k < 4; ++k) {
                std::uint32_t v = 800 + noise(gen);
                // One channel per capillary carries the peaks and changes every 40 packets; bricks
                // share it in groups of three. At packet 50 brick 0 gives 1 + 0, channel 1, and
                // brick 3 gives 1 + 1, channel 2. The fixed part of the height is 3000 in the
                // first 20 of the 40 packets and 1500 in the rest.
                if (p >= 50 && ((p / 40 + b / 3) % 4) == k)
                    v += peak(gen) / 2 + std::uint32_t(1500 * (1 + (p % 40 < 20)));
                values[std::size_t(4 * b + k)] = v;
            }
            currents[std::size_t(b)] = (b >= 30 && b < 34 && p > 200 && p < 260) ? 5000 : 500;
        }
        // Repeated for each packet because RedrawBricks() switches full painting on again.
        views.BrickDisplay().SetBrickFullPaint(FALSE);
        for (int b = 0; b < 96; ++b)
            views.BrickDisplay().SetBrickCurrentClass(b, currents[std::size_t(b)] >= 5000 ? 2 : 0);
        views.BrickDisplay().AddBrickScanData(values, currents);
        // Paints in batches of 50 packets; the second condition covers a short last batch, such as
        // packets 400 to 419 of 420.
        if (p % 50 == 49 || p == packets - 1)
            views.BrickDisplay().RedrawBricks();
    }
    (void)bricks;
}

TEST_F(RunImage, RecordedRunWithMarksPseudoGelAndMagnifier)
{
    // The view takes over the counters while it opens: they are set before open() and cleared
    // right after it, and the bricks stay unused.
    auto& counters = CBrickScanState::NotUsedCounters();
    counters[std::size_t(std::abs(7 - brick0()))] = 1;
    counters[std::size_t(std::abs(95 - brick0()))] = 1;
    open(14); // columns of about 60 pixels against 8 x 14: all narrow
    counters.fill(0);
    CBrickListCtrl& bricks = *view->GetBrickCtrl();
    bricks.State().onRunStart = [] {
        CBrickScanState::RunStart start;
        // Matches the 50 packets of pure noise at the start of feedRecordedRun().
        start.noiseRows = 50;
        return start;
    };
    bricks.State().currentLimits = {0, 5000};
    const COLORREF colours[6] = {RGB(0, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
                                 RGB(255, 0, 0), RGB(255, 255, 0), RGB(192, 192, 192)};
    const COLORREF minimum[4] = {RGB(0, 138, 0), RGB(0, 0, 147), RGB(157, 0, 0), RGB(160, 160, 0)};
    bricks.m_bNoGradation = FALSE;
    bricks.m_nRowStep = 1;
    bricks.SetColors(colours, minimum);
    // Marks brick 50 whichever way capillaries are numbered: index 50 when brick0() is 0, index 45
    // when it is 95.
    bricks.MarkCapillaryUnused(brick0() > 50 ? brick0() - 50 : brick0() + 50);
    RunImagePane pane(*view);
    feedRecordedRun(pane, bricks, 420);
    bricks.EnableSelection(TRUE);
    bricks.SelectBrick(12, 0, -1);
    pump();

    // The lens over brick 41 (column 6), the pointer held on its magnified centre.
    const CRect r = bricks.GetBrickRects()[41];
    const int y = bricks.GetItemTop() + 8 + 10;
    bricks.WarpPointer((r.left + r.right) / 2, y);
    pump();
    bricks.OnMouseMove(0, CPoint((r.left + r.right) / 2, y));
    pump();
    ASSERT_TRUE(bricks.GetMagnifier().IsShown());
    EXPECT_EQ(bricks.GetMagnifier().GetCentre(), 41);
    bricks.m_bOneShotFullPaint = TRUE;
    bricks.Invalidate(FALSE);
    bricks.Update();
    pump();
    // The reference belongs to this window size, seed, packet count, colour set and lens position;
    // changing one of them calls for a new picture.
    expectMatchesReference(capture(view), CORVEX_TEST_DATA "/run-image-view.png");
    expectLegible(frame);
}

TEST_F(RunImage, StepKeysWrapAndSkipUnusedCapillaries)
{
    auto& counters = CBrickScanState::NotUsedCounters();
    counters[std::size_t(std::abs(0 - brick0()))] = 1; // brick 0 is not used
    counters[std::size_t(std::abs(9 - brick0()))] = 1;
    open(0);
    counters.fill(0);
    CBrickListCtrl& bricks = *view->GetBrickCtrl();
    std::vector<int> shown;
    view->onShowCapillary = [&](int number) { shown.push_back(number); };

    view->StepCapillary(+1);
    EXPECT_EQ(bricks.GetSelectedBrick(), -1) << "stepping waits until selection is allowed";
    bricks.EnableSelection(TRUE);
    bricks.SetFocus();
    pump();
    key(WXK_RIGHT);
    pump();
    EXPECT_EQ(bricks.GetSelectedBrick(), 1) << "with none selected, Right selects the first used brick";
    // From 1 the group step of 8 lands on 9, which is unused, so the selection ends on 10.
    key(WXK_RIGHT, wxMOD_CONTROL);
    pump();
    EXPECT_EQ(bricks.GetSelectedBrick(), 10) << "a group step onto an unused brick walks on";
    bricks.SelectBrick(95, 0, -1);
    key(WXK_RIGHT);
    pump();
    EXPECT_EQ(bricks.GetSelectedBrick(), 1) << "from the last brick Right wraps to the first used one";
    // Left from 1 meets the unused brick 0 and wraps to 95.
    key(WXK_LEFT);
    pump();
    EXPECT_EQ(bricks.GetSelectedBrick(), 95);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), CBrickListCtrl::BrickToCapillary(95) + 1);

    // A failed load undoes the selection.
    view->onLoadElectropherogram = [] { return FALSE; };
    // Left would go to 94; the FALSE from the load brings 95 back.
    key(WXK_LEFT);
    pump();
    EXPECT_EQ(bricks.GetSelectedBrick(), 95);
    expectLegible(frame);
}

TEST_F(RunImage, SampleNameLabelKeepsItsPrefix)
{
    open(0);
    std::vector<std::string> names(96, "");
    int well = -1, capillary = 5;
    // Names are stored by well but shown by capillary. The well passed in as -1 is filled in here
    // from capillary 5.
    Sampleio::MapCapIndex(well, capillary, 0);
    ASSERT_GE(well, 0);
    names[std::size_t(well)] = "Lambda 3";
    // The view gets the address, so names has to live as long as labels are shown from it.
    view->m_pSampleNames = &names;
    auto* label = dynamic_cast<wxStaticText*>(view->GetDlgItem(CRunImageView::kLabelId));
    ASSERT_NE(label, nullptr);
    view->ShowSampleName(5);
    EXPECT_EQ(label->GetLabel().ToStdString(), "Sample Name:  Lambda 3");
    view->ShowSampleName(-1);
    EXPECT_EQ(label->GetLabel().ToStdString(), "Sample Name:  ");
    expectLegible(frame);
}

} // namespace
