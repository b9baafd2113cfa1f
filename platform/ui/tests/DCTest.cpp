// DCTest.cpp -- the mapping modes with their rounding, text layout and the recording device.
#include <ui/DC.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks the drawing context by exact numbers: MulDiv's rounding, the conversion between logical
// and device coordinates in several mapping modes, and the placing of text. The recording context
// turns what is drawn into lines of text in device coordinates, so a drawing can be compared with
// a list of strings. It also keeps the calls themselves, and the last test replays these into a
// second context and expects the same lines. The order of calls matters throughout, as drawing
// uses the mapping and the objects selected at that moment.
TEST(MulDiv, RoundsHalfAwayFromZero)
{
    struct Case {
        int n, num, den, expected;
    };
    // 7*96/1440 is 0.47 and gives 0, 8*96/1440 is 0.53 and gives 1. 2000000000*3 does not fit in
    // 32 bits, so the product must be held in a wider type. A zero denominator gives 0.
    for (const Case& c :
         {Case{5, 1, 2, 3}, Case{-5, 1, 2, -3}, Case{5, -1, 2, -3}, Case{-5, -1, -2, -3}, Case{4, 1, 3, 1},
          Case{7, 96, 1440, 0}, Case{8, 96, 1440, 1}, Case{2000000000, 3, 4, 1500000000}, Case{1, 1, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.n) + "*" + std::to_string(c.num) + "/" + std::to_string(c.den));
        EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.expected);
    }
}

TEST(CDC, AnisotropicMappingWithSignedOriginsAndExtents)
{
    CDC dc;
    // MM_TEXT: extents cannot be changed, origins shift.
    EXPECT_EQ(dc.SetWindowExt(10, 10), CSize(0, 0));
    dc.SetWindowOrg(5, -3);
    dc.SetViewportOrg(100, 200);
    // x is 7 - 5 + 100 = 102, y is 7 + 3 + 200 = 210.
    CPoint p(7, 7);
    dc.LPtoDP(&p);
    EXPECT_EQ(p, CPoint(102, 210));

    // A plot: logical x 0..1000 to pixels 50..450, logical y 0..100 up from pixel 300 to 100.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    // A device coordinate is (logical - window origin) * viewport extent / window extent +
    // viewport origin. Here x scales by 400/1000 = 0.4 and y by -200/100 = -2, so (1,1) lands at
    // 50 + 0 and 300 - 2.
    dc.SetWindowExt(1000, 100);
    dc.SetViewportOrg(50, 300);
    dc.SetViewportExt(400, -200);
    struct Case {
        CPoint logical, device;
    };
    for (const Case& c : {Case{{0, 0}, {50, 300}}, Case{{1000, 100}, {450, 100}}, Case{{1, 1}, {50, 298}},
                          Case{{2, 0}, {51, 300}}, // 0.8 -> 1
                          Case{{-1, -1}, {50, 302}}, // -0.4 -> 0
                          Case{{-2, 0}, {49, 300}}}) { // -0.8 -> -1
        SCOPED_TRACE(std::to_string(c.logical.x) + "," + std::to_string(c.logical.y));
        CPoint q = c.logical;
        dc.LPtoDP(&q);
        EXPECT_EQ(q, c.device);
    }
    // Back to logical units: 1 pixel is 2.5 logical units in x, 0.5 in y (rounded half away).
    CPoint back[2] = {{51, 299}, {49, 301}};
    // 51 is one pixel right of the origin: 2.5, rounded to 3. 299 is one pixel above it: 0.5,
    // rounded to 1. The second point mirrors the first.
    dc.DPtoLP(back, 2);
    EXPECT_EQ(back[0], CPoint(3, 1));
    EXPECT_EQ(back[1], CPoint(-3, -1));
    CSize size(100, 10);
    // A size is scaled without the origins and keeps its sign: 100 * 0.4 = 40 and 10 * -2 = -20.
    dc.LPtoDP(&size);
    EXPECT_EQ(size, CSize(40, -20));
    EXPECT_EQ(dc.SetViewportExt(0, 5), CSize(0, 0)); // refused
    EXPECT_EQ(dc.GetViewportExt(), CSize(400, -200));
}

TEST(CDC, TwipsFontHeightIsTheSameWithYUpOrDown)
{
    // A 10-point font realised at twips (1440 per inch), as font records size themselves.
    for (int yDirection : {1, -1}) {
        SCOPED_TRACE(yDirection);
        CRecordingDC dc(96);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(1440, 1440);
        dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), yDirection * dc.GetDeviceCaps(LOGPIXELSY));
        CFont font;
        font.CreateFont(-200, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        dc.SelectObject(&font);
        TEXTMETRIC tm;
        ASSERT_TRUE(dc.GetTextMetrics(&tm));
        // A negative font height asks for the height of the characters without internal leading,
        // hence the subtraction. The y extent's sign carries over to the converted height, so only
        // its absolute value is compared.
        CPoint charSize(tm.tmAveCharWidth, tm.tmHeight - tm.tmInternalLeading);
        dc.LPtoDP(&charSize);
        EXPECT_EQ(std::abs(charSize.y), 13); // 200 twips at 96 dpi = 13.3 pixels
    }
}

TEST(CDC, TwipsModeAndMetricModesPointYUp)
{
    CDC dc;
    dc.SetMapMode(MM_TWIPS);
    // One inch is 1440 twips and 96 pixels; y changes sign because it points up.
    CPoint p(1440, 1440);
    dc.LPtoDP(&p);
    EXPECT_EQ(p, CPoint(96, -96));
    dc.SetMapMode(MM_LOMETRIC);
    // 254 tenths of a millimetre are one inch, again 96 pixels.
    p = {254, -254};
    dc.LPtoDP(&p);
    EXPECT_EQ(p, CPoint(96, 96));
    dc.SetMapMode(MM_ISOTROPIC);
    // The window extent is set first, because the viewport extent is fitted to it. 200/100 gives 2
    // pixels a unit and 50/100 gives 0.5; the smaller scale wins, so the width shrinks from 200 to
    // 50 and the signs stay.
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(200, -50); // one unit is as high as it is wide
    EXPECT_EQ(dc.GetViewportExt(), CSize(50, -50));
}

TEST(CRecordingDC, RecordsDeviceCoordinatesObjectsAndText)
{
    CRecordingDC dc;
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(10, 10);
    dc.SetViewportExt(20, -20);
    dc.SetViewportOrg(0, 100);
    // The width is in logical units: at a scale of 2 it is recorded as 2 pixels.
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* old = dc.SelectObject(&red);
    dc.MoveTo(0, 0);
    dc.LineTo(5, 5);
    dc.SelectObject(old);
    dc.SetROP2(R2_NOTXORPEN);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(0, 10, 10, 0);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    CFont font;
    font.CreateFont(-5, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    dc.SelectObject(&font);
    // The point (10,0) is (20,100) on the device and marks the text's right bottom corner. Two
    // characters of 5 pixels and a cell of 12 put its top left at (10,88).
    dc.TextOut(10, 0, "ab");
    const std::vector<std::string> expected = {
        "polyline 0,100 10,90 pen=0/2/#ff0000 rop=13",
        "rectangle 0,80,20,100 pen=0/1/#000000 rop=10 brush=1/#ffffff",
        // character height 10 pixels: 5 wide, cell 12
        "text 10,88 'ab' #000000",
    };
    EXPECT_EQ(dc.records(), expected);
}

TEST(CDC, DrawTextAlignsWrapsAndMeasures)
{
    CRecordingDC dc;
    CFont font;
    font.CreateFont(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    CRect r(0, 0, 100, 40);
    // The ampersand marks a shortcut letter and is not drawn: four characters are 20 wide, so the
    // text starts at (100-20)/2 = 40 and (40-12)/2 = 14.
    EXPECT_EQ(dc.DrawText("&Open", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 12);
    CRect calc(10, 10, 10, 10);
    // Only measures: 13 characters of 5 make the right edge 10 + 65 = 75, and nothing is recorded.
    EXPECT_EQ(dc.DrawText("one two three", &calc, DT_CALCRECT), 12);
    EXPECT_EQ(calc, CRect(10, 10, 75, 22));
    CRect narrow(0, 0, 40, 100);
    // 40 pixels hold eight characters, so the line breaks after "one two"; its 35 pixels, set to
    // the right, start at 5.
    dc.DrawText("one two three", &narrow, DT_WORDBREAK | DT_RIGHT | DT_NOCLIP);
    const std::vector<std::string> expected = {
        "text 40,14 'Open' #000000 clip=0,0,100,40",
        "text 5,0 'one two' #000000",
        "text 15,12 'three' #000000",
    };
    EXPECT_EQ(dc.records(), expected);
}

TEST(CRecordingDC, ReplayDrawsTheSameDevicePixelsWhateverTheTargetState)
{
    // Drawn under a scaling, y-up mapping with a wide pen, a font and an opaque background.
    CRecordingDC source(300, CSize(2000, 3000));
    source.SetMapMode(MM_ANISOTROPIC);
    source.SetWindowExt(100, 100);
    source.SetViewportExt(300, -300);
    source.SetViewportOrg(50, 900);
    CPen pen(PS_DASH, 2, RGB(10, 20, 30));
    CBrush hollow;
    hollow.CreateHollowBrush();
    CFont font;
    font.CreatePointFont(120, "Courier New", 300);
    source.SelectObject(&pen);
    source.SelectObject(&hollow);
    source.SelectObject(&font);
    source.SetTextColor(RGB(200, 0, 0));
    source.SetBkColor(RGB(0, 0, 255));
    source.SetROP2(R2_NOTXORPEN);
    source.StartPage();
    source.MoveTo(0, 0);
    source.LineTo(10, 20);
    const POINT triangle[] = {{0, 0}, {5, 0}, {0, 5}};
    source.Polygon(triangle, 3);
    source.Ellipse(1, 1, 9, 9);
    source.TextOut(3, 4, "opaque");
    // With y up, the top edge has the larger y.
    CRect box(0, 50, 60, 40);
    source.DrawText("clipped", &box, DT_SINGLELINE);
    const std::vector<std::uint32_t> picture(6, 0x00FF8000);
    source.StretchPixels(CRect(0, 0, 30, 20), 3, 2, picture);
    source.SetPixel(7, 7, RGB(1, 2, 3));
    source.EndPage();
    // One call for each record, so that the replay below can reproduce the whole list.
    ASSERT_EQ(source.calls().size(), source.records().size());

    // The target keeps a different mapping and selections of its own.
    CRecordingDC target(300, CSize(2000, 3000));
    // If Replay sent the recorded device coordinates through this mapping, the records would
    // differ.
    target.SetMapMode(MM_LOMETRIC);
    target.SetWindowOrg(7, 9);
    CPen thin(PS_SOLID, 0, RGB(0, 255, 0));
    target.SelectObject(&thin);
    target.SetBkMode(TRANSPARENT);
    for (const ui::DrawCall& call : source.calls())
        target.Replay(call);
    EXPECT_EQ(target.records(), source.records());
    // Replay must leave the target's own mapping, pen and modes as they were.
    EXPECT_EQ(target.GetMapMode(), MM_LOMETRIC);
    EXPECT_EQ(target.GetWindowOrg(), CPoint(7, 9));
    EXPECT_EQ(&target.GetCurrentPen(), &thin);
    EXPECT_EQ(target.GetBkMode(), TRANSPARENT);
    EXPECT_EQ(target.GetROP2(), R2_COPYPEN);
}
