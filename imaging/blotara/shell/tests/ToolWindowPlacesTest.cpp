// ToolWindowPlacesTest.cpp -- where an image frame's first activation puts the Inspector and Image
// Properties windows, worked out by hand for a few toolbar layouts.
#include "shell/InspectorPaneTable.h"

#include <gtest/gtest.h>

namespace blotara {
namespace {

// The bars in the order Standard, Image, Draw Objects, Graph, Quantitation, Merged Channel.
ToolWindowMeasures measures(std::array<PaneBox, 6> bars)
{
    ToolWindowMeasures m;
    m.clientX = 10;
    m.clientY = 60;
    m.clientWidth = 1000;
    m.clientHeight = 700;
    m.mainRight = 1020;
    m.inspector = {50, 50, 250, 350};
    m.properties = {50, 50, 550, 350};
    m.captionHeight = 20;
    m.borderHeight = 1;
    m.bars = bars;
    return m;
}

TEST(ToolWindowPlaces, BarsGiveThicknessRowsAndTheWindowsTopTable)
{
    struct Case {
        const char* what;
        std::array<PaneBox, 6> bars;
        PaneBox frame, inspector, properties;
    };
    // chrome 22; Image Properties keeps its size 550 x 350 against the right edge 1020.
    const Case cases[] = {
        {"three bars in one row of 32, draw bar at the left, graph and quantitation below",
         {{{0, 0, 300, 32},
           {300, 0, 200, 32},
           {0, 32, 30, 500},
           {0, 600, 200, 32},
           {200, 600, 180, 32},
           {500, 0, 120, 32}}},
         // thickness min(300,200,30,180)=30, bar height min(32,32,500,32)=32, rows: Standard 32, Graph 32
         {0, 0, 1000 - 250 - 30, 700 - 64 - 22},
         {10 + 720 + 30, 60 + 32 + 20 + 17, 250, 350},
         {470, 129, 550, 350}},
        {"every bar in a row of its own",
         {{{0, 0, 300, 32},
           {0, 32, 200, 32},
           {0, 64, 400, 32},
           {0, 96, 200, 32},
           {0, 128, 180, 32},
           {0, 160, 120, 32}}},
         {0, 0, 1000 - 250 - 180, 700 - 192 - 22},
         {10 + 570 + 180, 60 + 32 + 37, 250, 350},
         {470, 129, 550, 350}},
        {"bars of another height take no row",
         {{{0, 0, 300, 28},
           {300, 0, 200, 28},
           {0, 28, 28, 500},
           {0, 600, 200, 28},
           {200, 600, 180, 28},
           {500, 0, 120, 28}}},
         {0, 0, 1000 - 250 - 28, 700 - 0 - 22},
         {10 + 722 + 28, 60 + 28 + 37, 250, 350},
         {470, 125, 550, 350}},
        {"hidden bars count nothing",
         {{{}, {}, {}, {}, {}, {}}},
         {0, 0, 750, 678},
         {10 + 750, 60 + 37, 250, 350},
         {470, 97, 550, 350}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolWindowPlaces places = placeToolWindows(measures(c.bars));
        EXPECT_EQ(places.frame, c.frame);
        EXPECT_EQ(places.inspector, c.inspector);
        EXPECT_EQ(places.properties, c.properties);
    }
}

TEST(ToolWindowPlaces, AMainWindowTooSmallKeepsTheImageOnePixel)
{
    ToolWindowMeasures m = measures({});
    m.clientWidth = 100;
    m.clientHeight = 10;
    const ToolWindowPlaces places = placeToolWindows(m);
    EXPECT_EQ(places.frame, (PaneBox{0, 0, 1, 1}));
    EXPECT_EQ(places.inspector.x, 10 + 1);
}

TEST(InspectorPaneTable, RowsInTheirPlaces)
{
    // The image panes lead both tables, and the object panes follow the graph panes.
    for (std::size_t i = 0; i < kImagePropertiesPanes.size(); ++i)
        EXPECT_STREQ(kImagePropertiesPanes[i].paneClass, kInspectorPanes[i].paneClass);
    EXPECT_STREQ(kInspectorPanes[3].paneClass, "InspImageLab");
    EXPECT_STREQ(kInspectorPanes[kInspectorPanesBeforeProperties - 1].paneClass, "CAreaReportPane");
    EXPECT_STREQ(kInspectorPanes[kInspectorPanesBeforeProperties].paneClass, "InspObjectAttributes");
    EXPECT_STREQ(kInspectorPanes[15].paneClass, "InspSpotFinder");
}

} // namespace
} // namespace blotara
