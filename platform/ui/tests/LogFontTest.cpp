// LogFontTest.cpp -- CLogFont: constructors, comparison, and mapping point sizes onto devices.
#include <ui/DC.h>
#include <ui/Display.h>
#include <ui/LogFont.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives window text a colour of its own and white for the other indexes, so a record that asked
// for another index would show up.
COLORREF dimText(int index)
{
    return index == COLOR_WINDOWTEXT ? RGB(0x20, 0x30, 0x40) : RGB(255, 255, 255);
}

TEST(LogFont, EveryNewRecordTakesTheSystemWindowTextColour)
{
    // The records take their colour while being constructed, so they are built between the two
    // setDisplaySource calls. The previous source is back before the checks, and they still see
    // the dimText colour.
    const ui::DisplaySource previous = ui::setDisplaySource({nullptr, dimText});
    LOGFONT logical;
    std::strcpy(logical.lfFaceName, "Arial");
    // One record from each way of constructing: default, full field list, point size with face,
    // and a LOGFONT, which has no colour field of its own.
    const CLogFont records[] = {CLogFont(), CLogFont(-90, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"),
                                CLogFont(120, "Courier New", 0), CLogFont(logical)};
    ui::setDisplaySource(previous);
    for (const CLogFont& record : records)
        EXPECT_EQ(record.m_color, RGB(0x20, 0x30, 0x40));
}

TEST(LogFont, ConstructionAndComparison)
{
    const CLogFont plain;
    EXPECT_EQ(plain.m_pointSize, 100);
    EXPECT_EQ(plain.lfWeight, 400);
    EXPECT_STREQ(plain.lfFaceName, "Arial");
    EXPECT_EQ(plain.m_color, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(plain.lfHeight, 0);

    // The sign of the size is dropped: -120 and 120 both mean 12 points.
    const CLogFont negative(-120, "Arial", 0);
    EXPECT_EQ(negative.m_pointSize, 120);
    const CLogFont full(-90, 10, 20, 700, 1, 1, 0, 0, 0, 0, 0, 0x22, "Courier New");
    EXPECT_EQ(full.m_pointSize, 90);
    EXPECT_EQ(full.lfOrientation, 20);
    EXPECT_EQ(full.lfPitchAndFamily, 0x22);

    LOGFONT lf;
    lf.lfHeight = -13;
    std::strcpy(lf.lfFaceName, "Arial");
    const CLogFont fromLogical(lf);
    // A record made from a LOGFONT keeps the height it was given and has no point size; 0 marks
    // that none was derived from the height.
    EXPECT_EQ(fromLogical.m_pointSize, 0);
    EXPECT_EQ(fromLogical.lfHeight, -13);

    EXPECT_EQ(CLogFont(100, "Arial", 0), plain);
    EXPECT_NE(CLogFont(100, "arial", 0), plain); // faces differing only in case are unequal
    CLogFont copy;
    // Assignment takes a pointer to the source record here.
    copy = &full;
    EXPECT_EQ(copy, full);
    CLogFont coloured = plain;
    coloured.m_color = RGB(255, 0, 0);
    EXPECT_NE(coloured, plain);

    // A face of more than 31 characters is cut, never written past the record.
    const CLogFont longFace(100, "A face name that is much longer than thirty-one characters", 0);
    EXPECT_EQ(std::strlen(longFace.lfFaceName), 31u);
}

TEST(LogFont, MappingGivesOneHeightWhicheverWayTheAxisPoints)
{
    // 10 points on a 96 dpi display are 13 pixels (13.3); on a 600 dpi device 83 (83.3).
    CLogFont font;
    font.vMap();
    // Negative in the Windows sense of character height without internal leading: 10 * 96 / 72 =
    // 13.3, kept as 13.
    EXPECT_EQ(font.lfHeight, -13);
    EXPECT_EQ(font.lfWidth, 0);

    CRecordingDC printer(600);
    // Maps the same record a second time. The result is worked out from the point size and not
    // from the -13 left by the first call, so it does not drift.
    font.vMap(printer);
    EXPECT_EQ(font.lfHeight, -83);
    EXPECT_EQ(printer.GetMapMode(), MM_TEXT);

    // Logical units of 0.1 mm, y up and y down: 10 points are 3.5 mm.
    int heights[2];
    for (int down = 0; down < 2; ++down) {
        CRecordingDC dc(96);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowOrg(5, 7);
        dc.SetWindowExt(254, 254);
        dc.SetViewportOrg(11, 13);
        // 254 logical units cover 96 pixels, one inch at 96 dpi. The first pass has a negative
        // extent, so y points up; the second points down.
        dc.SetViewportExt(96, down ? 96 : -96);
        font.vMap(dc);
        heights[down] = font.lfHeight;
        // vMap must leave the caller's mapping as it was: mode, both origins and both extents are
        // compared with the values set above.
        EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
        EXPECT_EQ(dc.GetWindowOrg(), CPoint(5, 7));
        EXPECT_EQ(dc.GetWindowExt(), CSize(254, 254));
        EXPECT_EQ(dc.GetViewportOrg(), CPoint(11, 13));
        EXPECT_EQ(dc.GetViewportExt(), CSize(96, down ? 96 : -96));
    }
    EXPECT_EQ(heights[0], heights[1]);
    // 13 pixels are 13 * 254 / 96 = 34.4 units and the exact 10 points are 35.3, so a tolerance of
    // one allows for rounding at either step.
    EXPECT_NEAR(heights[0], -34, 1);
}

} // namespace
