// SelectionGraphWindowsTest.cpp -- Create Graph and Create Histogram of a gel's image frame: their
// enabling by the selection and the arrangement, and the line graph and histogram windows they
// open from the active pane's channel.
#include "../../../../imag/tests/GelFixture.h"

#include <shellwx/CBlotaraApp.h>
#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CMainFrame.h>

#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MLine.h>
#include <drawobj/MRect.h>
#include <graphs/CBlotaraHistogramDoc.h>
#include <graphs/CImageHistogramData.h>
#include <program/GraphWindows.h>
#include <imag/DataSet.h>
#include <plotkit/DataView.h>
#include <plotkit/GraphView.h>
#include <plotkit/ImageLineData.h>
#include <shell/ImageViewText.h>
#include <shell/SelectionGraphs.h>

#include <testkit/TempRoot.h>
#include <ui/Commands.h>
#include <ui/GuiTest.h>
#include <ui/Splitter.h>

#include <memory>

namespace {

using Frame = CBlotaraImageMDI;

// Each test gets its own application, main window and temporary directory, and drives the image
// frame by sending it the commands' events directly.
class SelectionGraphWindows : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The two counters are process-wide and number the window titles. Without the reset, "Line
        // Graph 1" would depend on which tests ran earlier.
        blotara::g_nLineGraphCount = 0;
        blotara::g_nHistogramCount = 0;
        app = std::make_unique<CBlotaraApp>();
        // The graph windows are registered before InitInstance, and the returned host is kept
        // until the main window has gone.
        graphWindows = blotara::registerGraphWindows(*app);
        ASSERT_TRUE(app->InitInstance(""));
        app->DestroySplash();
        main()->SetSize(1100, 720);
        pump();
    }
    void TearDown() override
    {
        // The application is null if SetUp stopped early, and the main window may be missing if
        // InitInstance failed. Documents close first, then the window is destroyed, with a pump
        // after both so that pending deletions run while the graph host and the application still
        // exist.
        if (app && main()) {
            app->CloseAllDocuments(TRUE);
            pump();
            main()->Destroy();
            pump();
        }
        graphWindows.reset();
        app.reset();
        GuiTest::TearDown();
    }

    CMainFrame* main() const { return app->GetMainFrame(); }

    // A gel of 120 x 80 holding x + 10 y, with a block all at 37; its frame, made the active image.
    Frame* openGel()
    {
        // The gel is kept in the fixture so that tests can compare results with its samples.
        // Samples are appended without clearing, so call this once per test.
        gel.width = 120;
        gel.height = 80;
        gel.fileTag = 0;
        // Samples go in row by row, x running fastest. The block covers x 55 to 89 and y 25 to 49;
        // outside it, (54, 41) for example holds 54 + 410 = 464.
        for (std::uint32_t y = 0; y < gel.height; ++y)
            for (std::uint32_t x = 0; x < gel.width; ++x)
                gel.samples.push_back(x >= 55 && x < 90 && y >= 25 && y < 50 ? 37 : x + 10 * y);
        const std::string path = (root / "blot.gel").string();
        geltest::write(path, gel);
        app->OpenDocumentFile(path.c_str());
        pump();
        auto* frame = dynamic_cast<Frame*>(main()->MDIGetActive());
        if (frame != nullptr)
            main()->SetActiveImageView(frame->ActiveImageView());
        return frame;
    }
    // A data set of four channels, channel c holding 1000 c + x, opened in overlay.
    Frame* openFourChannels()
    {
        const std::string ds = (root / "x.ds").string();
        EXPECT_EQ(CreateDSFile(ds.c_str(), 7), 1);
        // Channels count from 1 and have one file each, SEP1.GEL to SEP4.GEL, in the directory
        // beside the data set. Channel 3 holds 3004 at x = 4, so a sample's thousands tell which
        // channel it came from.
        for (int c = 1; c <= 4; ++c) {
            geltest::Gel g;
            g.width = 48;
            g.height = 32;
            g.fileTag = 0;
            for (std::uint32_t y = 0; y < g.height; ++y)
                for (std::uint32_t x = 0; x < g.width; ++x)
                    g.samples.push_back(1000 * c + x);
            geltest::write((root / "x.DIR" / ("SEP" + std::to_string(c) + ".GEL")).string(), g);
            setSepChannelName(ds.c_str(), c);
        }
        // Set once the four images and their names are in place, and before the data set is
        // opened.
        setSepChannelCount(ds.c_str(), 4);
        app->OpenDocumentFile(ds.c_str());
        pump();
        auto* frame = dynamic_cast<Frame*>(main()->MDIGetActive());
        if (frame != nullptr)
            main()->SetActiveImageView(frame->ActiveImageView());
        return frame;
    }
    // Makes the object the sole selection. The manager is asked for anew at every call, since the
    // active one can depend on the pane; it takes ownership, and the returned pointer is for
    // looking only.
    MDrawObject* addSelected(Frame* frame, std::unique_ptr<MDrawObject> object)
    {
        MDrawObjectMgr* manager = frame->ActiveObjectManager();
        // Taken before the move, which leaves the unique_ptr null.
        MDrawObject* added = object.get();
        manager->deselectAll();
        manager->addObject(std::move(object), 0);
        manager->selectObject(added);
        return added;
    }
    // Asks the frame's update handler as a menu would. A handler that says nothing about enabling
    // counts as enabled, which is how wx treats it, and so does a command without a handler.
    static bool enabled(Frame* frame, int command)
    {
        wxUpdateUIEvent event(ui::wxIdOf(command));
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    }
    // The handler runs inside ProcessWindowEvent; the pump then lets the window it opened finish
    // its pending events.
    static void command(Frame* frame, int id)
    {
        wxCommandEvent event(wxEVT_MENU, ui::wxIdOf(id));
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        pump();
    }
    CDocument* activeDocument() const
    {
        CMDIChildWnd* child = main()->MDIGetActive();
        return child ? child->GetActiveDocument() : nullptr;
    }
    // Tests compare this count before and after a command to see whether a window was opened.
    int tabs() const { return static_cast<int>(main()->GetClientWindow()->GetPageCount()); }

    // Declared first so that it is destroyed last: the files in it outlive the application that
    // opened them.
    testkit::TempRoot root;
    geltest::Gel gel;
    std::unique_ptr<CBlotaraApp> app;
    std::unique_ptr<blotara::GraphDocHostWx> graphWindows;
};

TEST_F(SelectionGraphWindows, LineGraphOfASelectedLine)
{
    Frame* frame = openGel();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(enabled(frame, Frame::ID_CREATE_GRAPH)) << "nothing selected";

    // The line spans 30 columns and 50 rows. One point per step along the longer side, both ends
    // included, gives the 51 points expected below.
    auto line = std::make_unique<MLine>(CPoint(10, 60), CPoint(40, 10));
    // With width 0, each value of the profile is expected to equal one pixel's sample.
    line->setLineWidth(0);
    addSelected(frame, std::move(line));
    EXPECT_TRUE(enabled(frame, Frame::ID_CREATE_GRAPH));
    EXPECT_FALSE(enabled(frame, Frame::ID_CREATE_HISTOGRAM)) << "a line is no area";
    const int before = tabs();
    command(frame, Frame::ID_CREATE_GRAPH);
    ASSERT_EQ(tabs(), before + 1);
    auto* graph = dynamic_cast<CBlotaraGraphDoc*>(activeDocument());
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetTitle(), "Line Graph 1");
    ASSERT_EQ(graph->GetSize(), 1);
    const auto* profile = dynamic_cast<const CImageLineData*>((*graph)[0]);
    ASSERT_NE(profile, nullptr);
    ASSERT_EQ(profile->iGetNumPts(), 51);
    // The positions come from the profile itself, so this proves that value and position belong
    // together, not which pixels the line should pass through.
    for (int i = 0; i < profile->iGetNumPts(); ++i) {
        const CPoint p = profile->GetPosition(i);
        EXPECT_EQ(profile->GetValue(i).dGetY(), geltest::sampleAt(gel, p.x, p.y)) << i;
    }
    capture(main());

    // A line whose ends are one pixel refuses the whole graph: no window, though its number went.
    main()->MDIActivate(frame);
    // The new graph window had become the active one; the image frame must be active again for the
    // later check that no window took its place.
    pump();
    auto dot = std::make_unique<MLine>(CPoint(30, 30), CPoint(30, 30));
    MDrawObject* added = dot.get();
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    manager->addObject(std::move(dot), 0);
    manager->selectAll();
    const MDrawObjectMgr::Selection both = manager->getSelectedObjects();
    ASSERT_EQ(both.size(), 2u);
    // The one-pixel line stands behind a good one in the selection, so a graph holding just the
    // good line's profile would show up here as an extra tab.
    ASSERT_EQ(both.back(), added);
    const int tabsBefore = tabs();
    command(frame, Frame::ID_CREATE_GRAPH);
    EXPECT_EQ(tabs(), tabsBefore);
    EXPECT_EQ(main()->MDIGetActive(), frame);
    EXPECT_EQ(blotara::g_nLineGraphCount, 2);
}

TEST_F(SelectionGraphWindows, HistogramOfASelectedRectangle)
{
    Frame* frame = openGel();
    ASSERT_NE(frame, nullptr);
    // The rectangle lies wholly inside the block of 37. Its right and bottom edges are left out: x
    // 60 to 79 and y 30 to 44, 20 x 15 = 300 pixels.
    addSelected(frame, std::make_unique<MRect>(CPoint(60, 30), CPoint(80, 45)));
    EXPECT_TRUE(enabled(frame, Frame::ID_CREATE_HISTOGRAM));
    EXPECT_FALSE(enabled(frame, Frame::ID_CREATE_GRAPH)) << "a rectangle gives no profile";
    const int before = tabs();
    command(frame, Frame::ID_CREATE_HISTOGRAM);
    ASSERT_EQ(tabs(), before + 1);
    auto* histogram = dynamic_cast<CBlotaraHistogramDoc*>(activeDocument());
    ASSERT_NE(histogram, nullptr);
    EXPECT_EQ(histogram->GetTitle(), "Histogram 1");
    ASSERT_EQ(histogram->GetSize(), 1);
    const auto* series = dynamic_cast<const CImageHistogramData*>((*histogram)[0]);
    ASSERT_NE(series, nullptr);
    // A value that occurs many times gives one point, with the value as x and its pixel count as
    // y.
    ASSERT_EQ(series->iGetNumPts(), 1);
    EXPECT_EQ(series->GetValue(0).dGetX(), 37);
    EXPECT_EQ(series->GetValue(0).dGetY(), 20 * 15);

    // A region across the block's corner: 37 on 15 x 17 pixels, then the ramp's values up to 464.
    addSelected(frame, std::make_unique<MRect>(CPoint(40, 20), CPoint(70, 42)));
    // The first histogram's window is active by now, so the image frame is brought back before the
    // second command.
    main()->MDIActivate(frame);
    pump();
    command(frame, Frame::ID_CREATE_HISTOGRAM);
    auto* across = dynamic_cast<CBlotaraHistogramDoc*>(activeDocument());
    ASSERT_NE(across, nullptr);
    EXPECT_EQ(across->GetTitle(), "Histogram 2");
    ASSERT_EQ(across->GetSize(), 1);
    // The region covers x 40 to 69 and y 20 to 41, of which x 55 to 69 and y 25 to 41 lie in the
    // block. The smallest ramp value in it is 40 + 200 = 240, so 37 comes first in the ascending
    // points.
    const C2DData& points = *(*across)[0];
    EXPECT_EQ(points.GetValue(0).dGetX(), 37);
    EXPECT_EQ(points.GetValue(0).dGetY(), 15 * 17);
    // The ramp's highest pixel in the region is (54, 41), since further right that row belongs to
    // the block.
    EXPECT_EQ(points.GetValue(points.iGetNumPts() - 1).dGetX(), 54 + 10 * 41);
    // 1 % of 37 .. 464 on each side: the bar at 37 stands clear of the y axis.
    const C2DGraphViewList panes = GetDataSubviews(*across);
    ASSERT_EQ(panes.GetSize(), 1);
    // The values span 464 - 37 = 427, so the margin is 4.27 and the axis runs from 32.73 to
    // 468.27.
    const CDblRange x = panes.GetAt(0)->GetDocument()->GetXRange();
    EXPECT_DOUBLE_EQ(x.dGetMin(), 37 - 4.27);
    EXPECT_DOUBLE_EQ(x.dGetMax(), 464 + 4.27);
    capture(main());
}

TEST_F(SelectionGraphWindows, HistogramOfOneValueStandsInTheMiddleOfItsAxes)
{
    // Every pixel of the rectangle is 37: one point, (37, 300), whose ranges have no width.
    Frame* frame = openGel();
    ASSERT_NE(frame, nullptr);
    addSelected(frame, std::make_unique<MRect>(CPoint(60, 30), CPoint(80, 45)));
    command(frame, Frame::ID_CREATE_HISTOGRAM);
    auto* histogram = dynamic_cast<CBlotaraHistogramDoc*>(activeDocument());
    ASSERT_NE(histogram, nullptr);
    const C2DGraphViewList panes = GetDataSubviews(*histogram);
    ASSERT_EQ(panes.GetSize(), 1);
    const C2DGraphVect* axes = panes.GetAt(0)->GetDocument();
    // A margin in percent of a zero width would be zero, so one unit is added on both sides: 37
    // gives 36 to 38, and the count of 300 gives 299 to 301.
    EXPECT_EQ(axes->GetXRange(), CDblRange(36, 38));
    EXPECT_EQ(axes->GetYRange(), CDblRange(299, 301));
    capture(main());
}

TEST_F(SelectionGraphWindows, SideBySideSamplesTheActivePanesChannel)
{
    Frame* frame = openFourChannels();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->m_nArrangement, blotara::kArrangementOverlay);
    ASSERT_NE(frame->GetSideBySideSplitter(), nullptr);
    // A line is selected first, so that the refusal below comes from the arrangement and not from
    // an empty selection.
    auto overlayLine = std::make_unique<MLine>(CPoint(2, 2), CPoint(9, 2));
    overlayLine->setLineWidth(0);
    addSelected(frame, std::move(overlayLine));
    EXPECT_FALSE(enabled(frame, Frame::ID_CREATE_GRAPH)) << "overlay with the splitter";
    EXPECT_FALSE(enabled(frame, Frame::ID_CREATE_HISTOGRAM));

    // Channel 3 alone side by side: its pane is the active one, column 2.
    command(frame, Frame::ID_VIEW_CHANNEL_1 + 2);
    ASSERT_EQ(frame->m_nArrangement, blotara::kArrangementSideBySide);
    // Starts at -1 so that a splitter that reports no column cannot pass for one. Columns count
    // from 0, channels from 1.
    int column = -1;
    frame->GetSideBySideSplitter()->GetActivePane(nullptr, &column);
    ASSERT_EQ(column, 2);
    // The switch of arrangement changed the active pane, so a new line is added through the
    // manager that is active now.
    auto line = std::make_unique<MLine>(CPoint(4, 10), CPoint(14, 10));
    line->setLineWidth(0);
    addSelected(frame, std::move(line));
    EXPECT_TRUE(enabled(frame, Frame::ID_CREATE_GRAPH));
    command(frame, Frame::ID_CREATE_GRAPH);
    auto* graph = dynamic_cast<CBlotaraGraphDoc*>(activeDocument());
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->GetSize(), 1);
    const C2DData& profile = *(*graph)[0];
    ASSERT_EQ(profile.iGetNumPts(), 11);
    // Points x = 4 to 14 of channel 3 read 3004 to 3014; a profile of another channel would be off
    // by a multiple of 1000.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(profile.GetValue(i).dGetY(), 3000 + 4 + i) << i;
}

} // namespace
