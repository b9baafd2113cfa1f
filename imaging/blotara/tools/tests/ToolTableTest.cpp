// ToolTableTest.cpp -- every tool by its action number: names, images and runtime class; the
// rule that a tool without a manager ignores every event; and a drag through the tool manager.
#include "ToolFixture.h"

#include "tools/DrawingTools.h"
#include "tools/TextTool.h"

#include <drawobj/MRect.h>
#include <drawobj/MToolMgr.h>

#include <memory>

namespace {

struct Row {
    unsigned id;
    const char* className;
    const char* name;
    const char* displayName;
    const char* upImage;
};

const Row kTools[] = {
    {901, "LineTool", "linetool", "Line", "imageLineU"},
    {902, "RectTool", "recttool", "Rect", "imageRectU"},
    {903, "PolylineTool", "segmtool", "Polyline", "imagePlineU"},
    {904, "GroupTool", "grouptool", "MultiSelect", "imageGroupU"},
    {905, "EllipseTool", "elpstool", "Ellipse", "imageEllipseU"},
    {906, "FreehandTool", "freehandtool", "Freehand", "imageFreehandU"},
    {907, "PolygonTool", "polygontool", "Polygon", "imagePgonU"},
    {908, "GridTool", "gridtool", "Grid", "imageGridU"},
    {912, "TextTool", "texttool", "Text", "imageTextU"},
    {913, "PointTool", "pointtool", "Point", "imagePlineU"},
    {915, "RegGridTool", "rgridtool", "RegularGrid", "imageGridU"},
    {916, "SelectTool", "nulltool", "Select", "imageLineU"},
    {917, "RegionTool", "regntool", "Region", "imageRegionU"},
    {918, "MagicWandTool", "MagicWandTool", "MagicWand", "imagePlineU"},
};

class ToolTable : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        tools::registerDrawingTools();
        for (const Row& row : kTools)
            EXPECT_TRUE(tools.createTools(row.id)) << row.id;
    }
    MToolMgr tools;
};

} // namespace

TEST_F(ToolTable, EveryToolHasItsNumberNamesAndClass)
{
    EXPECT_EQ(tools.toolCount(), std::size(kTools));
    for (const Row& row : kTools) {
        SCOPED_TRACE(row.className);
        Tool* tool = tools.findTool(row.id);
        ASSERT_NE(tool, nullptr);
        EXPECT_STREQ(tool->GetRuntimeClass()->m_lpszClassName, row.className);
        EXPECT_EQ(tool->getName(), row.name);
        EXPECT_EQ(tool->getDisplayName(), row.displayName);
        EXPECT_EQ(tool->getUpImage(), row.upImage);
        EXPECT_EQ(tool->getDownImage().back(), 'D');
        EXPECT_EQ(tool->getFocusImage().back(), 'F');
        EXPECT_EQ(tool->getManager(), nullptr);
        // Nothing drawn yet, nothing made; only the magic wand's seed needs no gesture.
        const std::unique_ptr<MDrawObject> made(tool->createObject());
        EXPECT_EQ(made != nullptr, row.id == 918);
    }
}

TEST_F(ToolTable, ToolWithoutManagerIgnoresEveryEvent)
{
    for (const Row& row : kTools) {
        SCOPED_TRACE(row.className);
        Tool* tool = tools.findTool(row.id);
        for (const unsigned keys : {0u, unsigned(MK_SHIFT)}) {
            const unsigned held = MK_LBUTTON | keys;
            EXPECT_EQ(tool->lButtonDown(held, {10, 10}), 0);
            EXPECT_EQ(tool->mouseMove(held, {60, 50}), 0);
            EXPECT_EQ(tool->mouseMove(keys, {60, 50}), 0);
            EXPECT_EQ(tool->keyDown(VK_SHIFT, 1, 0), 0);
            EXPECT_EQ(tool->keyUp(VK_SHIFT, 1, 0), 0);
            EXPECT_EQ(tool->lButtonUp(keys, {60, 50}), 0);
            EXPECT_EQ(tool->lButtonDblClk(held, {60, 50}), 0);
            EXPECT_EQ(tool->rButtonDown(keys, {60, 50}), 0);
            EXPECT_EQ(tool->rButtonUp(keys, {60, 50}), 0);
            EXPECT_EQ(tool->keyChar('a', 1, 0), 0);
        }
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(objectCount(), 0u);
}

TEST_F(ToolTable, DragThroughTheToolManagerMakesOneSelectedRectangle)
{
    tools.setOwner(&view);
    tools.setObjectManager(&manager);
    tools.doAction(902);
    EXPECT_EQ(tools.getAction(), 902u);
    EXPECT_EQ(tools.lButtonDown(MK_LBUTTON, {20, 20}), 1);
    EXPECT_TRUE(view.captured);
    for (int x = 30; x <= 80; x += 10)
        EXPECT_EQ(tools.mouseMove(MK_LBUTTON, {x, 20 + (x - 20) * 2 / 3}), 1);
    view.dc.clear();
    EXPECT_EQ(tools.lButtonUp(0, {80, 60}), 1);
    EXPECT_FALSE(view.captured);
    ASSERT_EQ(objectCount(), 1u);
    auto* rect = dynamic_cast<MRect*>(lastObject());
    ASSERT_NE(rect, nullptr);
    EXPECT_TRUE(manager.isSelected(rect));
    EXPECT_EQ(box(rect), CRect(20, 20, 80, 60));

    // Switching tools mid-polyline inverts its path away.
    tools.doAction(903);
    tools.lButtonDown(MK_LBUTTON, {100, 100});
    tools.lButtonUp(0, {100, 100});
    EXPECT_TRUE(view.captured); // kept until the double click
    view.dc.clear();
    tools.doAction(916);
    EXPECT_FALSE(view.dc.records().empty());
    EXPECT_EQ(tools.getAction(), 0u);
}

TEST_F(ToolTable, SameFigureDrawnTwiceIsTheSameInversionTwice)
{
    // While the end has not moved since the last repaint, a repaint inverts one figure twice: the
    // picture stays as it was. Checked on each tool that draws a figure between two ends.
    tools.setOwner(&view);
    tools.setObjectManager(&manager);
    for (const unsigned id : {901u, 902u, 904u, 905u, 908u, 915u}) {
        SCOPED_TRACE(id);
        tools.doAction(id);
        tools.lButtonDown(MK_LBUTTON, {20, 20});
        // A move that reports the point of the last one leaves both ends equal.
        tools.mouseMove(MK_LBUTTON, {70, 60});
        tools.mouseMove(MK_LBUTTON, {70, 60});
        Tool* tool = tools.getCurrentTool();
        view.dc.clear();
        tool->drawTracking(&view.dc);
        const auto& calls = view.dc.calls();
        ASSERT_FALSE(calls.empty());
        ASSERT_EQ(calls.size() % 2, 0u);
        const std::size_t half = calls.size() / 2;
        const auto& r = view.dc.records();
        if (id == 908 || id == 915) {
            // Outline, outline, then the inner lines of each corner.
            EXPECT_EQ(r[0], r[1]);
            for (std::size_t i = 2; i < 2 + (half - 1); ++i)
                EXPECT_EQ(r[i], r[i + half - 1]);
        } else {
            for (std::size_t i = 0; i < half; ++i)
                EXPECT_EQ(r[i], r[i + half]);
        }
        for (const ui::DrawCall& call : calls)
            EXPECT_EQ(call.rop, R2_NOT);
        tools.lButtonUp(0, {20, 20}); // a click: nothing made
    }
}
