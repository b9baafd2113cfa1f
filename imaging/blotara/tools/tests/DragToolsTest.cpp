// DragToolsTest.cpp -- the press-drag-release tools: which drags make objects, the messages of
// those that do not, the Shift constraints, and the rubber bands drawn by inversion.
#include "ToolFixture.h"

#include "tools/DragTools.h"

#include <drawobj/MGrid.h>
#include <drawobj/MGridLine.h>
#include <drawobj/MLine.h>
#include <drawobj/MRect.h>

#include <memory>

using DragTools = ToolTest;

// Each case presses at (10, 10), so the size of a drag is its distance from there: a release at
// (13, 30) gives 3 by 20 and is kept, one at (12, 30) gives 2 by 20 and is refused. Three pixels
// is thus the smallest side accepted, in either direction.
TEST_F(DragTools, SmallRectanglesAndEllipsesAreRefusedWithTheirMessage)
{
    struct Case {
        bool ellipse;
        CPoint to;
        const char* message; // null: no message
        bool made;
    };
    const Case cases[] = {
        {false, {13, 30}, nullptr, true},
        {false, {12, 30}, "The rectangle width (in pixels) must be greater than 3.", false},
        {false, {10, 30}, nullptr, false}, // under the pick tolerance: a click, dropped silently
        {false, {30, 12}, "The rectangle height (in pixels) must be greater than 3.", false},
        {false, {7, 7}, nullptr, true}, // width and height exactly 3, up and left of the press
        {true, {12, 30}, "The ellipse width (in pixels) must be greater than 3.", false},
        {true, {30, 11}, "The ellipse height (in pixels) must be greater than 3.", false},
        {true, {30, 30}, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.ellipse ? "ellipse" : "rectangle") << " to " << c.to.x << "," << c.to.y);
        // EllipseTool converts to its base RectTool here, so one pointer type serves both kinds. A
        // new tool for each case keeps the state of one drag out of the next.
        std::unique_ptr<RectTool> tool =
            c.ellipse ? std::make_unique<EllipseTool>() : std::make_unique<RectTool>();
        tool->setManager(&manager);
        // Objects made by earlier cases stay in the manager, so a case is judged by the growth of
        // the count. This also keeps the first rectangle at index 0 for the check after the loop.
        const std::size_t before = objectCount();
        messages.clear();
        // Emptied so that a repaint request found after the drag can only come from this case.
        view.invalidated.clear();
        drag(*tool, {10, 10}, c.to);
        EXPECT_EQ(objectCount(), before + (c.made ? 1 : 0));
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.message);
            EXPECT_FALSE(view.invalidated.empty()); // the band is painted away
        } else {
            EXPECT_TRUE(messages.empty());
        }
        if (c.made) {
            const bool isEllipse = dynamic_cast<MEllipse*>(lastObject()) != nullptr;
            EXPECT_EQ(isEllipse, c.ellipse);
            EXPECT_TRUE(manager.isSelected(lastObject()));
        }
    }
    // The first rectangle lies where it was dragged.
    EXPECT_EQ(box(manager.getObjectList()[0].get()), CRect(10, 10, 13, 30));
}

// With three columns a plain grid needs a width of 2 * 3 = 6 and a regular grid 7, so a width of 6
// passes with one tool and is refused by the other. The height is 40 throughout the loop, which
// leaves the width to decide.
TEST_F(DragTools, GridsNeedTwoPixelsACellAndRegularGridsOneMore)
{
    // The defaults belong to the MGrid class and outlive a test, so each grid test sets both
    // before it drags.
    MGrid::setDefaultColumns(3);
    MGrid::setDefaultRows(3);
    struct Case {
        bool regular;
        int width;
        bool made;
    };
    const Case cases[] = {{false, 6, true}, {false, 5, false}, {true, 6, false}, {true, 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.regular ? "regular grid " : "grid ") << c.width);
        std::unique_ptr<GridTool> tool =
            c.regular ? std::make_unique<RegGridTool>() : std::make_unique<GridTool>();
        tool->setManager(&manager);
        const std::size_t before = objectCount();
        messages.clear();
        drag(*tool, {100, 100}, {100 + c.width, 140});
        EXPECT_EQ(objectCount(), before + (c.made ? 1 : 0));
        if (c.made) {
            EXPECT_TRUE(messages.empty());
            // The class of the object tells the two tools apart: only the regular one makes an
            // MGridLine.
            EXPECT_EQ(dynamic_cast<MGridLine*>(lastObject()) != nullptr, c.regular);
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.regular ? RegGridTool::kWidthMessage : GridTool::kWidthMessage);
        }
    }
    messages.clear();
    GridTool grid;
    grid.setManager(&manager);
    // The width of 40 is ample, but a height of 5 is below 2 * 3 rows = 6, so the height alone is
    // refused.
    drag(grid, {100, 100}, {140, 105});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "The grid height (in pixels) must be greater than 2 times the number of rows chosen");
}

// The press is the bottom right corner and the release the top left one, so the box must start at
// the release point.
TEST_F(DragTools, GridDraggedUpwardsIsNormalized)
{
    MGrid::setDefaultColumns(3);
    MGrid::setDefaultRows(3);
    GridTool tool;
    tool.setManager(&manager);
    drag(tool, {160, 150}, {100, 100});
    ASSERT_EQ(objectCount(), 1u);
    auto* grid = dynamic_cast<MGrid*>(lastObject());
    ASSERT_NE(grid, nullptr);
    const CRect r = box(grid);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    // Right and bottom are only bounded from below: a box that reaches a little beyond the press
    // point still passes.
    EXPECT_GE(r.right, 160);
    EXPECT_GE(r.bottom, 150);
}

// The shorter side wins: a drag of 40 by 10 with Shift held gives a 10 by 10 square that still
// starts at the press point.
TEST_F(DragTools, ShiftSquaresTheRectangle)
{
    RectTool tool;
    tool.setManager(&manager);
    drag(tool, {0, 0}, {40, 10}, MK_SHIFT);
    ASSERT_EQ(objectCount(), 1u);
    EXPECT_EQ(box(lastObject()), CRect(0, 0, 10, 10));
}

TEST_F(DragTools, ShiftKeyConstrainsTheLineAndReleasingItRestoresTheFreeEnd)
{
    LineTool tool;
    tool.setManager(&manager);
    tool.lButtonDown(MK_LBUTTON, {0, 0});
    tool.mouseMove(MK_LBUTTON, {100, 30});
    // Drops whatever the press and the move drew, so the records below come from drawTracking
    // alone.
    view.dc.clear();
    // The key press alone moves the end of the line, with no mouse move in between. The end keeps
    // y = 30 and x goes from 100 to 72, which turns the line from about 17 to about 22.6 degrees.
    EXPECT_EQ(tool.keyDown(VK_SHIFT, 1, 0), 1);
    tool.drawTracking(&view.dc);
    // The free line is inverted away and the snapped one drawn.
    ASSERT_EQ(view.dc.records().size(), 2u);
    // rfind with position 0 tests for a prefix; the rest of a record describes how the figure was
    // drawn, such as its rop.
    EXPECT_EQ(view.dc.records()[0].rfind("polyline 0,0 100,30 ", 0), 0u) << view.dc.records()[0];
    EXPECT_EQ(view.dc.records()[1].rfind("polyline 0,0 72,30 ", 0), 0u) << view.dc.records()[1];
    // 6 is the value of R2_NOT, the inverting raster operation.
    EXPECT_NE(view.dc.records()[1].find("rop=6"), std::string::npos);
    EXPECT_EQ(tool.keyUp(VK_SHIFT, 1, 0), 1);
    // The release carries no MK_SHIFT and comes after the key went up, so the line ends at the
    // free point.
    tool.lButtonUp(0, {100, 30});
    ASSERT_EQ(objectCount(), 1u);
    EXPECT_EQ(box(lastObject()), CRect(0, 0, 100, 30));

    // A release at the press point is a click: no line and no message.
    tool.lButtonDown(MK_LBUTTON, {50, 50});
    tool.lButtonUp(0, {50, 50});
    EXPECT_EQ(objectCount(), 1u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DragTools, RubberBandIsAnInvertedOutlineAndTheDeviceContextIsRestored)
{
    RectTool tool;
    tool.setManager(&manager);
    tool.lButtonDown(MK_LBUTTON, {10, 10});
    tool.mouseMove(MK_LBUTTON, {50, 40});
    // Two moves leave the tool with two different corners, the last one and the current one, and
    // drawTracking draws a band for each.
    tool.mouseMove(MK_LBUTTON, {60, 45});
    view.dc.clear();
    tool.drawTracking(&view.dc);
    ASSERT_EQ(view.dc.records().size(), 2u);
    // The previous band goes, the new one comes; both inverted, outlines only.
    EXPECT_EQ(view.dc.records()[0].rfind("rectangle 10,10,50,40 ", 0), 0u) << view.dc.records()[0];
    EXPECT_EQ(view.dc.records()[1].rfind("rectangle 10,10,60,45 ", 0), 0u) << view.dc.records()[1];
    for (const ui::DrawCall& call : view.dc.calls()) {
        EXPECT_EQ(call.rop, R2_NOT);
        EXPECT_EQ(call.brushStyle, BS_NULL);
    }
    // The device context is shared with other drawing, so the inverting mode, the null brush and
    // the background mode must not outlast the call.
    EXPECT_EQ(view.dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(view.dc.GetCurrentBrush().style(), BS_SOLID);
    EXPECT_EQ(view.dc.GetBkMode(), OPAQUE);
}

TEST_F(DragTools, GridPreviewShowsTheInnerLinesOfBothCorners)
{
    MGrid::setDefaultColumns(3);
    MGrid::setDefaultRows(2);
    GridTool tool;
    tool.setManager(&manager);
    tool.lButtonDown(MK_LBUTTON, {0, 0});
    tool.mouseMove(MK_LBUTTON, {30, 20});
    tool.mouseMove(MK_LBUTTON, {31, 21});
    view.dc.clear();
    tool.drawTracking(&view.dc);
    // Two outlines, then 2 columns + 1 row for each corner: x at 0 + (int)(i * 10.33 + 0.5).
    const std::vector<std::string>& r = view.dc.records();
    ASSERT_EQ(r.size(), 8u);
    // Records 2 to 4 belong to the corner (30, 20): columns every 30 / 3 = 10 and the row at 20 /
    // 2 = 10.
    EXPECT_EQ(r[2].rfind("polyline 10,0 10,20 ", 0), 0u) << r[2];
    EXPECT_EQ(r[4].rfind("polyline 0,10 30,10 ", 0), 0u) << r[4];
    // Records 5 to 7 belong to (31, 21): the second column is at 20.67 + 0.5, cut to 21, and the
    // row at 10.5 + 0.5 = 11.
    EXPECT_EQ(r[5].rfind("polyline 10,0 10,21 ", 0), 0u) << r[5];
    EXPECT_EQ(r[6].rfind("polyline 21,0 21,21 ", 0), 0u) << r[6];
    EXPECT_EQ(r[7].rfind("polyline 0,11 31,11 ", 0), 0u) << r[7];
    // Puts back the three rows used by the other grid tests, as the default outlives this one.
    MGrid::setDefaultRows(3);
}

TEST_F(DragTools, RectangleToolReportsItsObjectToTheOwnerBeforeAndAfterAdding)
{
    RecordingOwner owner;
    RectTool tool;
    tool.setManager(&manager);
    tool.setOwner(&owner);
    drag(tool, {10, 10}, {40, 40});
    ASSERT_EQ(owner.told.size(), 2u);
    EXPECT_EQ(owner.told[0].action, 0u);
    EXPECT_EQ(owner.told[1].action, 1u);
    // The cast gives both sides the same pointer type, as the owner is handed a Notifier and the
    // manager holds an MDrawObject.
    EXPECT_EQ(owner.told[0].object, static_cast<Notifier*>(lastObject()));
    EXPECT_EQ(owner.told[1].object, owner.told[0].object);
}
