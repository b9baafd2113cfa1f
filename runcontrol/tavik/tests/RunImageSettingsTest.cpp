// RunImageSettingsTest.cpp -- the run image's colours (defaults per application, the brick
// display's slots, graph colour indices, the "Base Attributes" record) and its scaling and noise
// record.
#include <tavikcore/BaseColorDlg.h>
#include <tavikcore/RunImageParameters.h>

#include <ledgrid/SettingsLine.h>
#include <os/Profile.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

namespace {

// Checks that colour settings and run image parameters survive the way from stored text to the
// values used for drawing. A CBaseColorDlg reads its colours from the fixture's ini file while it
// is constructed, so a test that needs stored values writes the section first and constructs the
// dialog afterwards. The loaded slots are then read directly, copied into a CBrickColors or turned
// into trace colour indices. The last test needs no file: it passes integers and strings from one
// CRunImageParameters to another.
class RunImageColours : public ::testing::Test {
protected:
    testkit::TempRoot root;
    // Built from root, so it has to stay declared after it: members are initialised in declaration
    // order.
    std::string file = (root / "Preferences.ini").string();
};

TEST_F(RunImageColours, MissingSectionKeepsTheApplicationDefaults)
{
    const CBaseColorDlg sequencing(0, file);
    EXPECT_EQ(sequencing.m_colors[0], RGB(0, 255, 0));
    EXPECT_EQ(sequencing.m_colors[9], RGB(160, 160, 0));
    EXPECT_EQ(sequencing.m_colors[4], RGB(0, 0, 0));
    EXPECT_EQ(sequencing.m_colors[5], RGB(192, 192, 192));
    const CBaseColorDlg dyes(1, file);
    EXPECT_EQ(dyes.m_colors[0], RGB(255, 0, 0));
    EXPECT_EQ(dyes.m_colors[9], RGB(0, 138, 0));
    EXPECT_TRUE(dyes.m_bGradation);
}

TEST_F(RunImageColours, BricksTakeTheColourOfEachChannelsBase)
{
    CBaseColorDlg colours(0, file);
    colours.m_nRowHeight = 2;
    colours.m_bSpace = TRUE;
    CBrickColors display;
    const auto labels = [](int channel) { return std::string(1, "GATX"[channel]); };
    colours.ApplyColors(display, nullptr, labels);
    EXPECT_EQ(display.nRowStep, 4);
    EXPECT_FALSE(display.bNoGradation);
    EXPECT_EQ(display.colors[0], RGB(0, 0, 0)) << "background";
    EXPECT_EQ(display.colors[5], RGB(192, 192, 192)) << "dividers";
    // Colour slots 0 to 3 stand for A, C, T and G, while the display keeps its background at 0 and
    // starts the channels at 1. The first channel is labelled G, so display slot 1 takes colour
    // slot 3.
    EXPECT_EQ(display.colors[1], colours.m_colors[3]) << "channel 1 shows G";
    EXPECT_EQ(display.colors[2], colours.m_colors[0]) << "channel 2 shows A";
    EXPECT_EQ(display.colors[3], colours.m_colors[2]) << "channel 3 shows T";
    EXPECT_EQ(display.colors[4], colours.m_colors[3]) << "a letter outside ACTG keeps the channel's slot";
    EXPECT_EQ(display.minColors[0], colours.m_colors[9]);

    CBaseColorDlg dyes(1, file);
    dyes.ApplyColors(display, nullptr, labels);
    EXPECT_EQ(display.colors[1], dyes.m_colors[0]) << "dye names ignore the letters";
}

TEST_F(RunImageColours, TraceColourIndices)
{
    CBaseColorDlg colours(0, file); // A green, C blue, T red, G yellow
    // The result numbers the colour, not the slot: green 0, blue 1, yellow 2, red 3. T is red in
    // slot 2 and gives 3; channel 3 without a letter is yellow and gives 2.
    EXPECT_EQ(colours.GetTraceColorIndex(0, "T"), 3);
    EXPECT_EQ(colours.GetTraceColorIndex(0, "A"), 0);
    EXPECT_EQ(colours.GetTraceColorIndex(1, ""), 1);
    EXPECT_EQ(colours.GetTraceColorIndex(3, ""), 2);
    EXPECT_EQ(colours.GetTraceColorIndex(2, "N"), 3) << "an unknown letter takes the channel's slot";
    colours.m_colors[1] = RGB(1, 2, 3);
    EXPECT_EQ(colours.GetTraceColorIndex(1, ""), 1) << "a colour outside the map gives the channel";
}

TEST_F(RunImageColours, DefaultSettingIsLoadedAndClamped)
{
    CBaseColorDlg saved(0, file);
    saved.m_colors[0] = RGB(10, 20, 30);
    saved.m_nRowHeight = 5;
    saved.m_bGradation = FALSE;
    int ints[CBaseColorDlg::kRecordInts];
    saved.ToRecord(ints);
    ints[8] = 999; // green of slot 0 out of range
    // Replaces the saved row height of 5; loading brings 42 down to 6.
    ints[6] = 42;
    const std::string line =
        ledgrid::BuildSettingLine("Mine", '1', std::vector<int>(std::begin(ints), std::end(ints)), {});
    // The profile call expects a list of strings closed by an empty one: the added null ends the
    // line, the one from c_str() ends the list.
    ASSERT_TRUE(WritePrivateProfileSection("Base Attributes", (line + '\0').c_str(), file.c_str()));
    const CBaseColorDlg loaded(0, file);
    EXPECT_EQ(loaded.m_colors[0], RGB(10, 255, 30));
    EXPECT_EQ(loaded.m_nRowHeight, 6);
    EXPECT_FALSE(loaded.m_bGradation);
}

TEST(RunImageParameters, RecordRoundTripAndRanges)
{
    CRunImageParameters parameters;
    parameters.m_nUpdateFrequency = 12;
    parameters.m_fSeparatedNoiseMultiplier = 3.25f;
    parameters.m_bNormalise = TRUE;
    int ints[CRunImageParameters::kInts];
    std::string strs[CRunImageParameters::kStrs];
    parameters.ToRecord(ints, strs);
    EXPECT_EQ(strs[1], "12");
    EXPECT_EQ(strs[4], "3.250000");
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[2], 1);

    // FromRecord pulls a value outside its range to the nearest limit without a message: 5000
    // becomes 500 and -4 becomes 0. Check() reports a bad value instead.
    strs[0] = "5000";
    strs[2] = "-4";
    CRunImageParameters read;
    read.FromRecord(ints, strs);
    EXPECT_EQ(read.m_nWindowRows, 500);
    EXPECT_EQ(read.m_nNoiseRows, 0);
    EXPECT_EQ(read.m_nUpdateFrequency, 12);
    EXPECT_FLOAT_EQ(read.m_fSeparatedNoiseMultiplier, 3.25f);
    EXPECT_TRUE(read.m_bNormalise);
    EXPECT_EQ(read.Check(), "");

    read.m_nUpdateFrequency = 0;
    EXPECT_EQ(read.Check(), "Please enter an integer between 1 and 600.");
}

} // namespace
