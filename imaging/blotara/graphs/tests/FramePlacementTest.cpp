// FramePlacementTest.cpp -- the size of a new graph window beside the Inspector and the
// Inspector's new place, from the main window's client area and its docked bars.
#include <graphs/GraphFramePlacement.h>

#include <gtest/gtest.h>

namespace {

using blotara::BarBox;
using blotara::GraphFrameRoom;

// Four measured bars 28 pixels wide in one column at the left (each 32 high, one under the other
// would be four rows; these are 150 high, so they count no row).
GraphFrameRoom column()
{
    GraphFrameRoom room;
    room.clientWidth = 1000;
    room.clientHeight = 700;
    room.inspectorWidth = 200;
    room.captionHeight = 20;
    room.borderHeight = 1;
    room.bars = {BarBox{100, 28, 150}, BarBox{250, 28, 150}, BarBox{400, 28, 150},
                 std::nullopt,         BarBox{550, 28, 150}, std::nullopt};
    return room;
}

} // namespace

TEST(GraphFramePlacement, WidthLeavesTwoBarsAndTheInspector)
{
    const auto placement = blotara::placeGraphFrame(column());
    EXPECT_EQ(placement.x, 0);
    EXPECT_EQ(placement.y, 0);
    EXPECT_EQ(placement.width, 1000 - 56 - 200);
    EXPECT_EQ(placement.height, 700 - 22);
    EXPECT_EQ(placement.inspectorLeft, placement.width + 28);
    EXPECT_EQ(placement.inspectorTop, 150 + 20 + 17);
}

TEST(GraphFramePlacement, RowsOfThirtyTwoPixelBarsAndSmallAreas)
{
    struct Case {
        const char* what;
        GraphFrameRoom room;
        int width;
        int height;
    };
    const BarBox top{0, 300, 32};
    const BarBox besideTop{0, 200, 32};
    const BarBox second{32, 250, 32};
    const BarBox tall{0, 28, 31};
    GraphFrameRoom oneRow{800, 600, 100,
                          20,  1,   {top, besideTop, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    GraphFrameRoom twoRows{800, 600, 100,
                           20,  1,   {top, second, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    // The "Graph" bar counts a row but gives no minimum.
    GraphFrameRoom graphRow{
        800, 600, 100,
        20,  1,   {top, std::nullopt, std::nullopt, BarBox{500, 10, 32}, std::nullopt, std::nullopt}};
    GraphFrameRoom notThirtyTwo{
        800, 600, 100, 20, 1, {tall, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    GraphFrameRoom narrow{150, 10, 200, 20, 1, {}};
    const Case cases[] = {
        {"two bars in one row count once", oneRow, 800 - 400 - 100, 600 - 22 - 32},
        {"two rows count twice", twoRows, 800 - 500 - 100, 600 - 22 - 64},
        {"the Graph bar's own row", graphRow, 800 - 600 - 100, 600 - 22 - 64},
        {"a bar not 32 high counts no row", notThirtyTwo, 800 - 56 - 100, 600 - 22},
        {"an area smaller than the Inspector", narrow, 1, 1},
    };
    for (const Case& c : cases) {
        const auto placement = blotara::placeGraphFrame(c.room);
        EXPECT_EQ(placement.width, c.width) << c.what;
        EXPECT_EQ(placement.height, c.height) << c.what;
    }
}
