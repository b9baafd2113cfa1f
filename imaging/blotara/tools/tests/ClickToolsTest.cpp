// ClickToolsTest.cpp -- point sets, polylines and polygons clicked point by point, and freehand
// traces. Events come as the window system sends them: a double click is press, release, double
// click, release.
#include "ToolFixture.h"

#include "tools/ClickTools.h"
#include "tools/TraceTools.h"

#include <drawobj/MPolyline.h>

#include <memory>

using ClickTools = ToolTest;

namespace {

// The release carries only the extra keys, since the left button is no longer down by then.
void click(Tool& tool, CPoint at, unsigned keys = 0)
{
    tool.lButtonDown(MK_LBUTTON | keys, at);
    tool.lButtonUp(keys, at);
}

void doubleClick(Tool& tool, CPoint at)
{
    click(tool, at);
    tool.lButtonDblClk(MK_LBUTTON, at);
    // This last release reaches a tool that the double click has already reset, so it must not add
    // a point.
    tool.lButtonUp(0, at);
}

/// The polyline tool moves its rubber segment to where the next press comes.
void moveAndClick(Tool& tool, CPoint at)
{
    // Without the move, the press would start the next segment at the old m_end. Point sets are
    // not affected, as they take the position from the release.
    tool.mouseMove(0, at);
    click(tool, at);
}

} // namespace

// The first press and release of a double click add a point themselves. One click and a double
// click therefore give two points, enough for a polyline but not for a polygon, while a point set
// is content with the single point of a lone double click.
TEST_F(ClickTools, DoubleClickEndsTheShapeWhenItHasEnoughPoints)
{
    struct Case {
        const char* name;
        std::unique_ptr<Tool> (*make)();
        int clicksBefore; // single clicks before the double click
        bool made;
    };
    const Case cases[] = {
        {"lone double click, polyline", [] { return std::unique_ptr<Tool>(new PolylineTool); }, 0, false},
        {"click + double click, polyline", [] { return std::unique_ptr<Tool>(new PolylineTool); }, 1, true},
        {"click + double click, polygon", [] { return std::unique_ptr<Tool>(new PolygonTool); }, 1, false},
        {"two clicks + double click, polygon", [] { return std::unique_ptr<Tool>(new PolygonTool); }, 2,
         true},
        {"lone double click, point set", [] { return std::unique_ptr<Tool>(new PointTool); }, 0, true},
    };
    // Indexed by clicksBefore for the double click, so a case with more than two clicks needs
    // another point here.
    const CPoint at[] = {{20, 20}, {80, 20}, {80, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Tool> tool = c.make();
        tool->setManager(&manager);
        // Counted anew for each case, because objects made by earlier cases stay in the manager.
        const std::size_t before = objectCount();
        for (int i = 0; i < c.clicksBefore; ++i)
            moveAndClick(*tool, at[i]);
        tool->mouseMove(0, at[c.clicksBefore]);
        doubleClick(*tool, at[c.clicksBefore]);
        ASSERT_EQ(objectCount(), before + (c.made ? 1 : 0));
        if (c.made) {
            // One point for each single click and one for the double click; a larger number would
            // mean that the double click itself or its last release was stored too.
            EXPECT_EQ(lastObject()->getPoints().size(), static_cast<std::size_t>(c.clicksBefore + 1));
        }
    }
    // Shapes with too few points are dropped without a message, unlike a drag that is too small.
    EXPECT_TRUE(messages.empty());
}

// Two vertices make no polygon, yet their segment is already on the canvas, so createObject has to
// ask for a repaint of that area.
TEST_F(ClickTools, PolygonOfTwoPointsHasItsSegmentPaintedAway)
{
    PolygonTool tool;
    tool.setManager(&manager);
    moveAndClick(tool, {20, 20});
    tool.mouseMove(0, {80, 50});
    // Emptied after the setup so that only the repaint caused by the double click is counted.
    view.invalidated.clear();
    doubleClick(tool, {80, 50});
    EXPECT_EQ(objectCount(), 0u);
    ASSERT_EQ(view.invalidated.size(), 1u);
    // The segment's rectangle widened by a pixel, and by the manager's handle margin.
    const CRect r = view.invalidated[0];
    // The segment (20,20) to (80,50) widened by one pixel is 19,19,81,51. The comparison allows
    // for more, since the manager adds its own margin.
    EXPECT_TRUE(r.left <= 19 && r.top <= 19 && r.right >= 81 && r.bottom >= 51)
        << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_TRUE(tool.points().empty());
}

// Covers both ways of snapping: point sets measure from the previous point at the release,
// polylines from the segment start while the pointer moves.
TEST_F(ClickTools, ShiftSnapsEveryPointButTheFirst)
{
    PointTool points;
    points.setManager(&manager);
    click(points, {10, 10}, MK_SHIFT);
    click(points, {110, 40}, MK_SHIFT); // (100, 30) from the first: 22.5 degrees
    ASSERT_EQ(points.points().size(), 2u);
    EXPECT_EQ(points.points()[0], CPoint(10, 10));
    // The height of 30 is kept and the width becomes 30 / tan 22.5°, about 72, which gives (10 +
    // 72, 10 + 30).
    EXPECT_EQ(points.points()[1], CPoint(82, 40));

    PolylineTool polyline;
    polyline.setManager(&manager);
    moveAndClick(polyline, {10, 10});
    polyline.mouseMove(MK_SHIFT, {110, 20}); // nearly horizontal from (10, 10)
    view.dc.clear();
    polyline.drawTracking(&view.dc);
    ASSERT_EQ(view.dc.records().size(), 2u);
    // Record 0 removes the previous line and record 1 is the new one. rfind from position 0 tests
    // how the text begins, and the trailing space keeps 110,10 from matching a longer number. The
    // offset (100,10) snaps to (100,0).
    EXPECT_EQ(view.dc.records()[1].rfind("polyline 10,10 110,10 ", 0), 0u) << view.dc.records()[1];
    // Letting Shift go brings the free end back.
    EXPECT_EQ(polyline.keyUp(VK_SHIFT, 1, 0), 1);
    view.dc.clear();
    polyline.drawTracking(&view.dc);
    // mouseMove saved (110,20) before snapping, and keyUp put it back.
    EXPECT_EQ(view.dc.records()[1].rfind("polyline 10,10 110,20 ", 0), 0u) << view.dc.records()[1];
}

// The path through the stored vertices and the free segment to the pointer are separate figures,
// so both must be drawn again to vanish, in this order.
TEST_F(ClickTools, SwitchingAwayInvertsThePathBackAndForgetsThePoints)
{
    PolylineTool tool;
    tool.setManager(&manager);
    moveAndClick(tool, {10, 10});
    moveAndClick(tool, {50, 10});
    tool.mouseMove(0, {50, 40});
    view.dc.clear();
    tool.eraseTracking(&view.dc);
    ASSERT_EQ(view.dc.records().size(), 2u);
    EXPECT_EQ(view.dc.records()[0].rfind("polyline 10,10 50,10 ", 0), 0u) << view.dc.records()[0];
    EXPECT_EQ(view.dc.records()[1].rfind("polyline 50,10 50,40 ", 0), 0u) << view.dc.records()[1];
    EXPECT_TRUE(tool.points().empty());
    // Erasing has put the tool back to Idle, where a double click has nothing to finish.
    EXPECT_EQ(tool.lButtonDblClk(MK_LBUTTON, {50, 40}), 0);
}

// Press, first move and last move give three points; the move to (30,10) is refused because Shift
// is down. The same events are run for both tools, which differ here only in the class of the
// object they make.
TEST_F(ClickTools, FreehandTraceSkipsMovesWithShiftHeld)
{
    for (const bool region : {false, true}) {
        SCOPED_TRACE(region ? "region" : "freehand");
        std::unique_ptr<FreehandTool> tool =
            region ? std::make_unique<RegionTool>() : std::make_unique<FreehandTool>();
        tool->setManager(&manager);
        tool->lButtonDown(MK_LBUTTON, {10, 10});
        tool->mouseMove(MK_LBUTTON, {20, 10});
        EXPECT_EQ(tool->mouseMove(MK_LBUTTON | MK_SHIFT, {30, 10}), 0);
        tool->mouseMove(MK_LBUTTON, {40, 20});
        EXPECT_EQ(tool->points().size(), 3u);
        tool->lButtonUp(0, {50, 50});
        auto* made = dynamic_cast<MFreehand*>(lastObject());
        ASSERT_NE(made, nullptr);
        // Checks both directions: a region must be an MCloseFreehand and a plain trace must not be
        // one, although both pass the cast to MFreehand.
        EXPECT_EQ(dynamic_cast<MCloseFreehand*>(made) != nullptr, region);
        EXPECT_EQ(made->getPoints().size(), 3u); // the release point is not added
    }
    // A press and release without a move makes nothing.
    FreehandTool tool;
    tool.setManager(&manager);
    // The loop above has already added objects, so the count is compared with this value and not
    // with zero.
    const std::size_t before = objectCount();
    tool.lButtonDown(MK_LBUTTON, {5, 5});
    tool.lButtonUp(0, {5, 5});
    EXPECT_EQ(objectCount(), before);
}
