// GeoMapperTest.cpp -- conversions, layout, scrolling and the state stack of the view geometry.
#include <display/GeoMapper.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace blotara {
namespace {

GeoMapper mapperAt(int n, int d, int w = 0, int h = 0)
{
    GeoMapper m;
    m.SetZoomNumerator(n);
    m.SetZoomDenominator(d);
    m.SetImageWidth(w);
    m.SetImageHeight(h);
    return m;
}

TEST(GeoMapper, ConversionsTruncateTowardZeroIn64Bits)
{
    EXPECT_EQ(mapperAt(1, 2).WindowToImageX(3), 6);
    EXPECT_EQ(mapperAt(1, 2).ImageToWindowX(3), 1);
    EXPECT_EQ(mapperAt(2, 1).WindowToImageX(-1), 0);
    EXPECT_EQ(mapperAt(2, 1).WindowToImageY(-3), -1);
    // 50000 × 50000 does not fit 32 bits; the quotient does.
    EXPECT_EQ(mapperAt(50000, 50000).ImageToWindowX(50000), 50000);
}

TEST(GeoMapper, DisplaySizeFollowsImageAndZoom)
{
    GeoMapper m = mapperAt(3, 2, 101, 10);
    m.SetDisplayWidth(-1);
    EXPECT_EQ(m.GetDisplayWidth(), 151);
    GeoMapper half = mapperAt(1, 2);
    half.SetImageWidth(200);
    EXPECT_EQ(half.GetDisplayWidth(), 100);
    EXPECT_EQ(half.GetImageWidth(), 200);
}

TEST(GeoMapper, MarginsCentreAndCloseTheGapAtTheRight)
{
    struct Case {
        int client, display, scroll;
        int margin, scrollAfter;
    };
    const Case cases[] = {
        {101, 100, 0, 0, 1}, {300, 100, 0, 100, 0}, {300, 500, -400, 0, -200}, {300, 500, -100, 0, -100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        GeoMapper m;
        m.SetDisplayWidth(c.display);
        m.SetDisplayHeight(10);
        m.SetScrollPosX(c.scroll);
        m.UpdateMargins(c.client, 10);
        EXPECT_EQ(m.GetMarginX(), c.margin);
        EXPECT_EQ(m.GetScrollPosX(), c.scrollAfter);
        EXPECT_EQ(m.CanvasPlacement().left, c.margin + c.scrollAfter);
    }
}

TEST(GeoMapper, StateStackReturnsToEarlierZooms)
{
    GeoMapper m = mapperAt(1, 1, 100, 100);
    m.SetScrollPosX(-7);
    m.PushState();
    m.SetZoomNumerator(2);
    m.PushState();
    m.SetZoomNumerator(4);
    m.PopState();
    EXPECT_EQ(m.GetZoomNumerator(), 2);
    m.PopState();
    EXPECT_EQ(m.GetZoomNumerator(), 1);
    EXPECT_EQ(m.GetScrollPosX(), -7);
    EXPECT_FALSE(m.HasPushedStates());
    m.PopState();
    EXPECT_EQ(m.GetZoomNumerator(), 1);
    m.PushState();
    m.PushState();
    m.ClearStates();
    EXPECT_EQ(m.PushedCount(), 0);
}

TEST(GeoMapper, InvalidationAndVisibleRectangle)
{
    const GeoMapper m = mapperAt(4, 1, 10, 10);
    const CRect r = m.ImageRectToCanvas(CRect(0, 0, 0, 0));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1);
    EXPECT_EQ(r.bottom, 1);
    GeoMapper whole = mapperAt(1, 1, 300, 200);
    whole.UpdateMargins(400, 300);
    const CRect v = whole.VisibleImageRect(400, 300);
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.top, 0);
    EXPECT_EQ(v.right, 300); // width
    EXPECT_EQ(v.bottom, 200); // height
}

TEST(GeoMapper, CenterOnAndClampedScrolling)
{
    GeoMapper m = mapperAt(1, 1, 1000, 800);
    m.CenterOn(0, 0, 200, 100);
    EXPECT_EQ(m.CanvasPlacement().TopLeft(), CPoint(0, 0));
    m.CenterOn(500, 400, 200, 100);
    EXPECT_EQ(m.GetScrollPosX(), -400);
    // Near the right edge the image ends at the view's edge, right of centre.
    m.CenterOn(990, 400, 200, 100);
    EXPECT_EQ(m.GetScrollPosX(), -800);
    EXPECT_EQ(m.ScrollByClamped(-50, 0, 200, 100), CPoint(0, 0));
    EXPECT_EQ(m.ScrollByClamped(900, 0, 200, 100), CPoint(800, 0));
    EXPECT_EQ(m.GetScrollPosX(), 0);
    GeoMapper small = mapperAt(1, 1, 50, 40);
    small.CenterOn(0, 0, 200, 100);
    EXPECT_EQ(small.CanvasPlacement().TopLeft(), CPoint(75, 30));
}

// A canvas within the window limit is its own window; a larger one gets a window of the limit's
// size over the part the view shows, inside the canvas, and the canvas pixel its left pixel shows.
// A limit of 1000 stands for the toolkit's; the view is 200 × 100.
TEST(GeoMapper, CanvasWindowStaysWithinTheLimitAndCarriesItsOrigin)
{
    struct Case {
        int imageW, zoom, centreX; // zoom n/1, centred on image column centreX
        int windowLeft, windowWidth, originX;
    };
    const Case cases[] = {
        {500, 2, 0, 0, 1000, 0}, // exactly the limit: no origin
        {500, 1, 250, -150, 500, 0}, // below it: the whole canvas
        {5000, 8, 0, 0, 1000, 0}, // 40000 wide, at its left end
        {5000, 8, 2500, -400, 1000, 19500}, // the middle: the window centred on the view
        {5000, 8, 4999, -800, 1000, 39000}, // the right end: the window ends with the canvas
    };
    for (const Case& c : cases) {
        GeoMapper m = mapperAt(c.zoom, 1, c.imageW, 10);
        m.CenterOn(c.centreX, 0, 200, 100);
        const CanvasWindowPlace w = m.CanvasWindowPlacement(200, 100, 1000);
        SCOPED_TRACE(testing::Message() << c.imageW << " at " << c.zoom << " about " << c.centreX);
        EXPECT_EQ(w.place.left, c.windowLeft);
        EXPECT_EQ(w.place.Width(), c.windowWidth);
        EXPECT_EQ(w.origin.x, c.originX);
        // Where the view shows the canvas, the window shows the same canvas pixels.
        EXPECT_EQ(w.place.left - w.origin.x, m.CanvasPlacement().left);
        EXPECT_LE(w.place.left, 0);
        EXPECT_GE(w.place.right, std::min(200, m.GetDisplayWidth() + m.CanvasPlacement().left));
    }
}

TEST(GeoMapper, ScrollBarSteps)
{
    GeoMapper m;
    m.SetDisplayWidth(35);
    m.UpdateScrollSteps();
    EXPECT_EQ(m.GetLineStepX(), 3);
    EXPECT_EQ(m.GetPageStepX(), 10);

    const ScrollAxis axis{0, 100, 100};
    EXPECT_FALSE(ComputeScrollBarStep(axis, kLineDown, 0, 3, 10, 50).barSet) << "at the end nothing moves";
    const ScrollBarStep up = ComputeScrollBarStep({0, 100, 2}, kLineUp, 0, 3, 10, 50);
    EXPECT_EQ(up.newPos, 0);
    EXPECT_EQ(up.canvasMove, 2);
    const ScrollBarStep thumb = ComputeScrollBarStep({0, 5000, 10}, kThumbTrack, 70000, 3, 10, 50);
    EXPECT_EQ(thumb.newPos, 4464);
    EXPECT_EQ(ComputeScrollBarStep({0, 100, 10}, kThumbTrack, 70000, 3, 10, 50).newPos, 100);
    EXPECT_EQ(ComputeScrollBarStep({0, 100, 10}, kPageDown, 0, 3, 0, 50).newPos, 60)
        << "page 0 takes the client";

    GeoMapper r = mapperAt(1, 1, 500, 50);
    r.SetScrollPosX(-100);
    ScrollAxis h, v;
    r.ScrollRanges(300, 100, h, v);
    EXPECT_EQ(h.max, 200);
    EXPECT_EQ(h.pos, 100);
    EXPECT_EQ(v.max, 0);
}

} // namespace
} // namespace blotara
