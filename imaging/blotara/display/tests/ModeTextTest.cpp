// ModeTextTest.cpp -- mode texts, the area zoom, the map's reduction, the print zoom list and the
// magnifier's place.
#include <display/ModeText.h>

#include <gtest/gtest.h>

namespace blotara {
namespace {

TEST(ModeText, MeasuringTexts)
{
    // The size is the plain difference of the corners, so 0 to 299 counts as 299 and not 300. The
    // next case gives the corners in reverse order and still gets a positive 10x10.
    EXPECT_EQ(SelectionText(0, 0, 299, 499), "Pi(0, 0)  Pf(299, 499)    Area: 299x499 Pixels");
    EXPECT_EQ(SelectionText(20, 20, 10, 10), "Pi(20, 20)  Pf(10, 10)    Area: 10x10 Pixels");
    // The value is shown with two decimals; the last argument adds the raw value in brackets.
    EXPECT_EQ(ValueText(3, 4, 1234.5, 1234, "OD", false), "P(3, 4)  Value=1234.50 OD");
    EXPECT_EQ(ValueText(3, 4, 1234.5, 1234, "OD", true), "P(3, 4)  Value=1234.50 OD  (1234)");
    // 300 pixels at 300 per inch are one inch, 25.40 mm. At a resolution of 1, a single pixel is
    // already that long.
    EXPECT_EQ(DistanceText({0, 0}, {300, 0}, 300, 300, false), "Pi(0, 0)  Pf(300, 0)    Dist=25.40 mm");
    EXPECT_EQ(DistanceText({0, 0}, {300, 0}, 300, 300, true),
              "Pi(0, 0)  Pf(300, 0)    Dist=25.40 mm  (300 Pixels)");
    EXPECT_EQ(DistanceText({5, 5}, {6, 5}, 1, 1, false), "Pi(5, 5)  Pf(6, 5)    Dist=25.40 mm");
}

TEST(ModeText, AreaZoomFillsTheVisiblePartByTheSmallerRatio)
{
    const CRect visible(0, 0, 400, 400);
    // Half as wide and a quarter as high as the visible part: enlarged by 2.
    AreaZoom a = ComputeAreaZoom(visible, {0, 0}, {200, 100}, 400, 400, 1.0, 1.0);
    EXPECT_TRUE(a.accepted);
    // The width allows 400 / 200 = 2 and the height 400 / 100 = 4; the smaller one keeps the whole
    // area in view.
    EXPECT_EQ(a.zoom, (ZoomFraction{2, 1}));
    // Larger than the visible part: the ratios are inverted, the smaller taken.
    a = ComputeAreaZoom(visible, {0, 0}, {1200, 800}, 400, 400, 1.0, 1.0);
    // 1200 / 400 = 3 and 800 / 400 = 2, so 2 is taken.
    EXPECT_EQ(a.zoom, (ZoomFraction{2, 1}));
    // The canvas stays within 32767 pixels.
    a = ComputeAreaZoom(visible, {0, 0}, {1, 1}, 20000, 100, 1.0, 1.0);
    // An area of one pixel would ask for 400, but doubling a 20000-pixel canvas already gives
    // 40000, so only factor 1 remains.
    EXPECT_EQ(a.zoom, (ZoomFraction{1, 1}));
    // One short side is enough to refuse an area, however long the other is. The next case is 9 by
    // 9 with its corners reversed, and passes.
    EXPECT_FALSE(AreaBigEnough({0, 0}, {5, 50}));
    EXPECT_TRUE(AreaBigEnough({20, 20}, {11, 29}));
    // A canvas past the limit gives no factor; the zoom stays and nothing is taken.
    a = ComputeAreaZoom(visible, {0, 0}, {10, 10}, 40000, 100, 1.0, 1.0);
    // 40000 exceeds the limit even at factor 1.
    EXPECT_FALSE(a.accepted);
    EXPECT_EQ(a.zoom, (ZoomFraction{1, 1}));
}

TEST(ModeText, MapReduction)
{
    struct Case {
        int w, h, reduction, mw, mh;
    };
    // Both sides are divided by the same whole number: 4000 / 20 = 200 and 1000 / 20 = 50.
    // Swapping width and height swaps the result, so the larger side decides.
    for (const Case& c :
         {Case{100, 60, 2, 50, 30}, Case{4000, 1000, 20, 200, 50}, Case{1000, 4000, 20, 50, 200}}) {
        const MapGeometry g = ComputeMapGeometry(c.w, c.h, 96, 96);
        EXPECT_EQ(g.reduction, c.reduction);
        EXPECT_EQ(g.width, c.mw);
        EXPECT_EQ(g.height, c.mh);
    }
    // An unknown screen resolution leaves the largest side at 160 pixels.
    EXPECT_EQ(ComputeMapGeometry(4000, 1000, 0, 0).reduction, 25);
    EXPECT_EQ(ComputeMapGeometry(4000, 1000, 0, 0).width, 160);
}

TEST(ModeText, PrintZoomListSelectsTheDisplayZoom)
{
    const PrintZoomList list = MakePrintZoomList(1.5);
    // The last of the eight entries carries the display's own zoom, which is how 1.5 gets selected
    // at 7, while 1.0 is found earlier, at 3.
    ASSERT_EQ(list.texts.size(), 8u);
    EXPECT_EQ(list.texts[7], "150%");
    EXPECT_EQ(list.selected, 7);
    EXPECT_EQ(list.values[7], 1.5);
    EXPECT_EQ(MakePrintZoomList(1.0).selected, 3);
    EXPECT_EQ(MakePrintZoomList(8.0).selected, 7) << "the search starts after the first entry";
}

TEST(ModeText, MagnifierKeepsThePointUnderTheCursorAtTheEdges)
{
    const CRect limits(0, 0, 400, 300);
    // Away from the edges the magnifier is centred: left = 200 - 100 / 2 = 150. The cursor is then
    // 50 inside it, and 50 - 2 × 50 gives the offset -50.
    MagnifierPlace m = PlaceMagnifier({200, 150}, limits, 100, 80, 2);
    EXPECT_EQ(m.left, 150);
    EXPECT_EQ(m.offsetX, -50);
    m = PlaceMagnifier({10, 10}, limits, 100, 80, 2);
    // Centring would give 10 - 50 = -40, so the place is held at the left limit.
    EXPECT_EQ(m.left, 0);
    // The enlarged point lands at offset + 2 × 10 = 10, under the cursor.
    EXPECT_EQ(m.offsetX + 2 * 10, 10);
    m = PlaceMagnifier({395, 295}, limits, 100, 80, 3);
    // Centring would give 345, but 400 - 100 = 300 is the furthest left edge that fits. The cursor
    // is then 95 inside, so the offset has to be 95 - 3 × 95 = -190.
    EXPECT_EQ(m.left, 300);
    EXPECT_EQ(m.offsetX + 3 * (395 - 300), 395 - 300);
}

TEST(ModeText, MagnifierTextAndKeypadSteps)
{
    EXPECT_EQ(MagnifierText(10, 20, 109, 99, 3), "Pi(10, 20)  Pf(109, 99)    Mag: x3");
    // Steps stop at both ends of the range 1 to 8 and do not wrap round.
    EXPECT_EQ(StepMagnification(8, +1), 8);
    EXPECT_EQ(StepMagnification(1, -1), 1);
    EXPECT_EQ(StepMagnification(2, +1), 3);
}

TEST(ModeText, CanvasMenuMarksTheModeTheMapAndTheMagnification)
{
    CanvasMenuContext c;
    c.mode = 9;
    EXPECT_TRUE(CanvasMenuItemState(170, c).checked);
    EXPECT_FALSE(CanvasMenuItemState(100, c).checked);
    // Both zoom-area items stay greyed until areas are stacked, whatever the mode.
    EXPECT_FALSE(CanvasMenuItemState(190, c).enabled) << "nothing stacked";
    EXPECT_FALSE(CanvasMenuItemState(200, c).enabled);
    c.mode = 7;
    EXPECT_FALSE(CanvasMenuItemState(190, c).checked) << "mode 7 is marked only with stacked areas";
    c.zoomAreasStacked = true;
    EXPECT_EQ(CanvasMenuItemState(190, c), (MenuItemState{true, true}));
    c.mode = 13;
    EXPECT_TRUE(CanvasMenuItemState(10073, c).checked);
    EXPECT_FALSE(CanvasMenuItemState(251, c).checked);
    c.mapVisible = true;
    EXPECT_TRUE(CanvasMenuItemState(251, c).checked);

    // Each zoom marks exactly its item among 256 to 266, or none.
    const struct {
        double zoom;
        int item;
    } cases[] = {{8.0, 256}, {1.0, 263}, {0.5, 264}, {0.3, 265}, {0.25, 266}, {1.0 / 3.0, 0}, {1.5, 0}};
    // 1/3 marks nothing although 0.3 has an item, so a nearby zoom is not taken for a listed one.
    // Every id is checked for each zoom, which also catches a second mark.
    for (const auto& k : cases) {
        c.zoomFactor = k.zoom;
        for (int id = 256; id <= 266; ++id)
            EXPECT_EQ(CanvasMenuItemState(id, c).checked, id == k.item) << k.zoom << " item " << id;
    }
}

// The overlay (277) and side-by-side (278) items as the window above the display's container
// shows its layouts.
TEST(CanvasMenu, LayoutItemsFollowTheManagerAbove)
{
    using H = DisplayHolder;
    // Each MenuItemState is {checked, enabled}. The last row differs from the "side by side shown"
    // row only in the first layout flag, and that alone removes the mark. The one-channel row has
    // the second flag clear as well, and there both items are greyed.
    const struct {
        H holder;
        DisplayLayoutState layout;
        MenuItemState overlay, sideBySide;
        const char* why;
    } cases[] = {
        {H::Other, {}, {false, true}, {false, true}, "no manager: the items are left alone"},
        {H::SplitWindow, {}, {false, true}, {true, true}, "a side-by-side pane"},
        {H::Manager, {true, true, true, true, false}, {true, true}, {false, true}, "overlay shown"},
        {H::Manager, {true, true, true, false, true}, {false, true}, {true, true}, "side by side shown"},
        {H::Manager, {true, true, true, false, false}, {false, true}, {false, true}, "neither shown yet"},
        {H::Manager,
         {false, false, true, false, false},
         {false, false},
         {false, false},
         "one channel: greyed"},
        {H::Manager, {false, true, true, false, true}, {false, true}, {false, true}, "not activated yet"},
    };
    for (const auto& k : cases) {
        CanvasMenuContext c;
        c.holder = k.holder;
        c.layout = k.layout;
        EXPECT_EQ(CanvasMenuItemState(277, c), k.overlay) << k.why;
        EXPECT_EQ(CanvasMenuItemState(278, c), k.sideBySide) << k.why;
    }
}

} // namespace
} // namespace blotara
