// PreferencesTest.cpp -- the preferences record against its profile: defaults of an empty profile,
// the derived report options, fonts, and what reaches the draw objects.
#include "settings/BlotaraProfile.h"
#include "settings/CPreferences.h"

#include <drawobj/MDrawObject.h>
#include <drawobj/MGrid.h>
#include <drawobj/MRect.h>
#include <drawobj/MText.h>
#include <quant/BgSettings.h>

#include <gtest/gtest.h>
#include <os/Profile.h>
#include <testkit/CommaLocale.h>
#include <testkit/TempRoot.h>

#include <cstring>
#include <string>

namespace {

// Checks the preferences record from both sides. Tests put raw text into the profile and then
// build a CPreferences, which reads the profile as it is constructed, derives the report options
// and pushes object defaults into the draw-object classes. They then compare the record's values,
// the derived options, newly made draw objects and the text left in the profile. The order
// matters: a value put after the record is built is not in the values that record was built from.
class Preferences : public ::testing::Test {
protected:
    // ASSERT_TRUE needs a void function, and a failure leaves only this helper: the test is marked
    // failed but runs on.
    static void put(const char* section, const char* key, const char* value)
    {
        ASSERT_TRUE(WritePrivateProfileString(section, key, value, blotara::kProfileFile));
    }
    // The fallback text tells a key that was never written from one that holds a value such as
    // "0".
    static std::string stored(const char* section, const char* key)
    {
        return os::readProfileString(section, key, "<missing>", blotara::kProfileFile);
    }
    // gtest makes a new fixture for each test, so each test also gets a root of its own.
    testkit::TempRoot m_root;
};

// Only point size and height differ between the three default fonts; the other fields are checked
// against fixed values. The style flags are joined with OR, so the result is 0 only if all three
// are off.
void expectFont(const CLogFont& font, int pointSize, int height)
{
    EXPECT_STREQ(font.lfFaceName, "Arial");
    EXPECT_EQ(font.m_color, RGB(0, 0, 0));
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.m_pointSize, pointSize);
    EXPECT_EQ(font.lfHeight, height);
    EXPECT_EQ(font.lfItalic | font.lfUnderline | font.lfStrikeOut, 0);
}

} // namespace

TEST_F(Preferences, AnEmptyProfileGivesTheDefaultsAndPushesThem)
{
    // Both methods start at a value other than 0, so the zeros expected below prove that building
    // the record writes them.
    GetBgCorrectionSettings(0).method = 4;
    GetBgCorrectionSettings(1).method = 1;
    CPreferences prefs;

    for (int v = 0; v < CPreferences::AreaCount; ++v)
        EXPECT_EQ(prefs.areaValue(CPreferences::AreaValue(v)), 1) << v;
    for (int v = 0; v < CPreferences::VolumeCount; ++v)
        EXPECT_EQ(prefs.volumeValue(CPreferences::VolumeValue(v)), 1) << v;
    EXPECT_EQ(prefs.useGridColumn(), 1);
    EXPECT_EQ(prefs.userBgCorrectionType(), 0);
    EXPECT_EQ(prefs.spotFinderBgCorrectionType(), 0);
    EXPECT_EQ(GetBgCorrectionSettings(0).method, 0);
    EXPECT_EQ(GetBgCorrectionSettings(1).method, 0);
    EXPECT_TRUE(prefs.areaTemplateFile().empty());
    EXPECT_TRUE(prefs.volumeTemplateFile().empty());
    EXPECT_EQ(prefs.magicWandThreshold(), 100);
    EXPECT_EQ(prefs.magicWandXSize(), 100);
    EXPECT_EQ(prefs.magicWandYSize(), 100);
    expectFont(prefs.reportFont(), 100, -20);
    expectFont(prefs.textFont(), 100, 10);
    expectFont(prefs.objectFont(), 80, -20);

    // Units 1 (pixel) becomes code 0; print format 1 is "image and results".
    EXPECT_EQ(prefs.areaOptions().get(CAreaReportOptions::Units), 0);
    // The same stored 1 turns ResultsOnly on for the area report but off for the volume report,
    // where only 2 turns it on.
    EXPECT_EQ(prefs.areaOptions().get(CAreaReportOptions::ResultsOnly), 1);
    EXPECT_EQ(prefs.volumeOptions().get(CVolumeReportOptions::ResultsOnly), 0);
    EXPECT_EQ(prefs.volumeOptions().get(CVolumeReportOptions::GridColumn), 1);
    EXPECT_EQ(prefs.volumeOptions().get(CVolumeReportOptions::PixelsAboveBg), 1);

    // New objects: pen (255, 1, 1), size 1, 3 by 3 grids, names at the bottom, comments on top.
    MRect rect;
    EXPECT_EQ(rect.getPenColor(), RGB(255, 1, 1));
    EXPECT_EQ(MGrid::defaultRows(), 3);
    EXPECT_EQ(MGrid::defaultColumns(), 3);
    EXPECT_EQ(MDrawObject::defaultNamePosition(), 2);
    EXPECT_EQ(MDrawObject::defaultCommentPosition(), 0);
    EXPECT_TRUE(MDrawObject::defaultShowName());
    MText text;
    EXPECT_EQ(text.getFont()->lfHeight, 10);
    EXPECT_EQ(text.getFont()->m_pointSize, 100);
    // Nothing is written by reading.
    EXPECT_EQ(stored(kPrefAreaSection, "AREA_RPT_UNITS"), "<missing>");
}

TEST_F(Preferences, StoredValuesAndTheirDerivedForms)
{
    struct Case {
        const char* units;
        // Codes 0 and 1 change places between profile and options; 2 stays 2, and an unknown value
        // such as 7 also becomes 2.
        int code;
    } units[] = {{"0", 1}, {"1", 0}, {"2", 2}, {"7", 2}};
    for (const auto& c : units) {
        SCOPED_TRACE(c.units);
        put(kPrefAreaSection, "AREA_RPT_UNITS", c.units);
        // Built inside the loop, after put, because the derived options come from the values read
        // at construction.
        CPreferences prefs;
        CAreaReportOptions columns;
        prefs.GetAreaReportColumns(columns);
        EXPECT_EQ(prefs.areaOptions().get(CAreaReportOptions::Units), c.code);
        EXPECT_EQ(columns.get(CAreaReportOptions::Units), c.code);
    }
    struct Format {
        const char* stored;
        int resultsOnly;
    } formats[] = {{"0", 0}, {"1", 0}, {"2", 1}, {"3", 0}};
    // Only 2 gives results only. In a newly built record 0 and 3 count as "image and results",
    // whereas volumesetup::load leaves the switch alone for such values.
    for (const auto& f : formats) {
        SCOPED_TRACE(f.stored);
        put(kPrefVolumeSection, "VOLUME_RPT_PRINT_FORMAT", f.stored);
        EXPECT_EQ(CPreferences().volumeOptions().get(CVolumeReportOptions::ResultsOnly), f.resultsOnly);
    }

    put(kPrefVolumeSection, "VOLUME_RPT_SUM_ABOVE_BG", "0");
    put(kPrefAreaSection, "AREA_RPT_PRINT_FORMAT", "0");
    put(kPrefObjectSection, "OBJ_ATTR_PEN_COLOR_GREEN", "300");
    put(kPrefObjectSection, "OBJ_ATTR_GRID_ROW", "0");
    put(kPrefObjectSection, "OBJ_ATTR_NAME_POSITION", "7");
    put(kPrefTextFontSection, "FONT_FACENAME", "");
    put(kPrefTextFontSection, "FONT_RED", "300");
    put(kPrefReportFontSection, "FONT_FACENAME", "An Extremely Long Face Name Of Forty Chars");
    put(kPrefMagicWandSection, "MAGIC_WAND_THRESHOLD", "250");
    CPreferences prefs;
    EXPECT_EQ(prefs.volumeOptions().get(CVolumeReportOptions::SumAboveBg), 0);
    EXPECT_EQ(prefs.volumeOptions().get(CVolumeReportOptions::PixelsAboveBg), 1);
    EXPECT_EQ(prefs.areaOptions().get(CAreaReportOptions::ResultsOnly), 0);
    // The record keeps the number as stored, while the colour takes its low byte: 300 - 256 = 44.
    // Red 255 and blue 1 are the defaults.
    EXPECT_EQ(prefs.objectValue(CPreferences::ObjectPenColorGreen), 300);
    EXPECT_EQ(MRect().getPenColor(), RGB(255, 44, 1));
    // The 0 stays in the record, but the grid class ends up with at least one row; likewise the
    // name position 7 is not passed on and 2 remains in force.
    EXPECT_EQ(prefs.objectValue(CPreferences::ObjectGridRow), 0);
    EXPECT_EQ(MGrid::defaultRows(), 1);
    EXPECT_EQ(MDrawObject::defaultNamePosition(), 2);
    // An empty face name falls back to the default face, and the red part of the font colour wraps
    // as the pen's did, 300 to 44.
    EXPECT_STREQ(prefs.textFont().lfFaceName, "Arial");
    EXPECT_EQ(prefs.textFont().m_color, RGB(44, 0, 0));
    // The 42-character name is cut to 31, which leaves room for the terminating zero in a
    // 32-character field. The cut falls just after the space that follows "Of".
    EXPECT_EQ(std::strlen(prefs.reportFont().lfFaceName), 31u);
    EXPECT_EQ(std::string(prefs.reportFont().lfFaceName),
              std::string("An Extremely Long Face Name Of Forty Chars", 31));

    double threshold = 0;
    std::int32_t width = 0, height = 0;
    // With 0 the record's values are copied into the arguments, with 1 the arguments go into the
    // record. The record holds the threshold in thousandths, so 250 comes out as 0.25.
    prefs.ExchangeMagicWand(threshold, width, height, 0);
    EXPECT_DOUBLE_EQ(threshold, 0.25);
    EXPECT_EQ(width, 100);
    // Going in, 0.1239 becomes 123.9 thousandths and is cut to 123, not rounded to 124.
    threshold = 0.1239;
    width = 40;
    prefs.ExchangeMagicWand(threshold, width, height, 1);
    EXPECT_EQ(prefs.magicWandThreshold(), 123);
    EXPECT_EQ(prefs.magicWandXSize(), 40);
    EXPECT_EQ(stored(kPrefMagicWandSection, "MAGIC_WAND_THRESHOLD"), "250"); // the profile is not touched
}

TEST_F(Preferences, SavesWriteThroughAndCopiesStayApart)
{
    CPreferences prefs;
    prefs.SaveUseGridColumn(0);
    prefs.SaveAreaReportUnits(2);
    prefs.SaveVolumeReportPixelsAboveBg(0);
    prefs.SaveObjectAttrPenSize(3);
    prefs.SaveVolumeDefaultTemplateFile("C:\\Templates\\spots.tpv");
    EXPECT_EQ(stored(kPrefSection, "SET_USE_GRID_COLUMN"), "0");
    EXPECT_EQ(stored(kPrefAreaSection, "AREA_RPT_UNITS"), "2");
    EXPECT_EQ(stored(kPrefVolumeSection, "VOLUME_RPT_PIX_ABOVE_BG"), "0");
    EXPECT_EQ(stored(kPrefVolumeTemplateSection, "VOLUME_DEF_TMPL_FILE"), "C:\\Templates\\spots.tpv");
    // Only the grid switch reaches the derived options at once.
    EXPECT_EQ(prefs.volumeOptions().get(CVolumeReportOptions::GridColumn), 0);
    EXPECT_EQ(prefs.volumeOptions().get(CVolumeReportOptions::PixelsAboveBg), 1);
    // The units were saved as 2, but the options still hold code 0, derived from the default 1
    // when the record was built.
    EXPECT_EQ(prefs.areaOptions().get(CAreaReportOptions::Units), 0);

    CPreferences copy(&prefs);
    EXPECT_EQ(copy.volumeOptions(), prefs.volumeOptions());
    EXPECT_EQ(copy.objectValue(CPreferences::ObjectPenSize), 3);
    // Changing the source after the copy shows that the copy holds values of its own: it stays at
    // 3 while the source goes to 5.
    prefs.SaveObjectAttrPenSize(5);
    EXPECT_EQ(copy.objectValue(CPreferences::ObjectPenSize), 3);

    // Assign takes every value, derived options as they are, and pushes the object defaults.
    CVolumeReportOptions options;
    // The profile has no Median entry, so options rebuilt from it would show the default 1.
    // Finding 0 in the copy shows that Assign took the derived options themselves.
    options.set(CVolumeReportOptions::Median, 0);
    prefs.ExchangeVolumeReportOptions(options, 1);
    // 9 is neither the copy's old 3 nor the source's 5, so a new rectangle of size 5 can only come
    // from Assign pushing the defaults.
    MDrawObject::setDefaultPenSize(9);
    copy.Assign(prefs);
    EXPECT_EQ(copy.objectValue(CPreferences::ObjectPenSize), 5);
    EXPECT_EQ(copy.volumeOptions().get(CVolumeReportOptions::Median), 0);
    EXPECT_EQ(copy.volumeTemplateFile(), "C:\\Templates\\spots.tpv");
    EXPECT_EQ(MRect().getPenSize(), 5);
}

TEST_F(Preferences, FontsRoundTripWithoutTheUnstoredFields)
{
    CPreferences prefs;
    CLogFont font;
    // Every field expected to come back is given a value unlike the object font's defaults, so one
    // that was not stored would show.
    std::strcpy(font.lfFaceName, "Courier New");
    font.lfHeight = -33;
    font.lfWidth = 12;
    font.lfCharSet = 2;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.m_pointSize = 140;
    font.m_color = RGB(10, 20, 30);
    prefs.SaveObjectFont(font);
    EXPECT_EQ(prefs.objectFont().lfWidth, 12); // kept in the record as passed
    EXPECT_EQ(stored(kPrefObjectFontSection, "FONT_HEIGHT"), "-33");

    CLogFont back;
    prefs.LoadObjectFont(back);
    EXPECT_STREQ(back.lfFaceName, "Courier New");
    EXPECT_EQ(back.lfHeight, -33);
    // Width and character set have no place in the profile, so the 12 and the 2 come back as 0.
    EXPECT_EQ(back.lfWidth, 0);
    EXPECT_EQ(back.lfCharSet, 0);
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_EQ(back.lfItalic, 1);
    EXPECT_EQ(back.m_pointSize, 140);
    EXPECT_EQ(back.m_color, RGB(10, 20, 30));
    EXPECT_FALSE(back != prefs.objectFont());
}

TEST_F(Preferences, ProfileNumbersIgnoreTheLocale)
{
    // With a comma as decimal sign, a parser that follows the locale would stop at the point and
    // read "2.5" as 2.
    testkit::CommaLocale comma;
    put("General", "ImageMagnificationDF", "2.5");
    const double value = blotara::profileDouble("General", "ImageMagnificationDF", 1.0);
    EXPECT_DOUBLE_EQ(value, 2.5);
    blotara::writeProfileDouble("General", "ImageMagnificationDF", value);
    // Written with six decimals and a point; a writer that follows the locale would give
    // "2,500000".
    EXPECT_EQ(stored("General", "ImageMagnificationDF"), "2.500000");
    EXPECT_DOUBLE_EQ(blotara::profileDouble("General", "Missing", 1.0), 1.0);
    put("General", "Garbage", "abc");
    // Text without a number gives the caller's default, as a missing key does, and not 0.
    EXPECT_DOUBLE_EQ(blotara::profileDouble("General", "Garbage", 1.0), 1.0);
    blotara::writeProfileInt("General", "Negative", -20);
    EXPECT_EQ(blotara::profileInt("General", "Negative", 0), -20);
}
