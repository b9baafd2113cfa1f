// InstrumentIdentityTest.cpp -- the instrument type and laser mode at start-up, the command line and
// the frame's remembered settings.
#include <tavikcore/InstrumentIdentity.h>
#include <tavikcore/TavikCommandLine.h>

#include <os/Profile.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

namespace {

using tavik::identifyInstrument;
using tavik::kInstrumentMessage;

// Checks how start-up settles the instrument type and laser mode, and how the command line and the
// remembered frame settings are parsed. Each table row writes its own Preferences.ini under a
// temporary root, passes it with an identifier to identifyInstrument, and compares type, laser
// mode and error text together. The single tests after the table look at what is left in the file
// afterwards, at the option parser, and at a write and re-read of the frame settings. No state is
// carried from one test to the next, since each makes a fresh root.
struct IdentityCase {
    const char* identifier;
    const char* preferences; ///< the lines of "Global Parameters"
    int type;
    const char* laserMode;
    const char* error;
};

class InstrumentIdentityTable : public ::testing::TestWithParam<IdentityCase> { };

TEST_P(InstrumentIdentityTable, DecidesTypeAndLaserMode)
{
    const IdentityCase& c = GetParam();
    testkit::TempRoot root;
    const std::string prefs = (root / "Preferences.ini").string();
    // The section header is written even when a row has no preferences, so such a row tests an
    // empty section, not an absent file.
    testkit::writeFile(prefs, std::string("[Global Parameters]\n") + c.preferences);
    const tavik::InstrumentIdentity identity = identifyInstrument(c.identifier, prefs);
    EXPECT_EQ(identity.type, c.type);
    EXPECT_EQ(identity.laserMode, c.laserMode);
    EXPECT_EQ(identity.error, c.error);
}

// The third character picks the type and the fourth the laser mode: "ZQ21" gives type 2 and
// "Green", while "ZQ03" has a known type but no laser mode for 3. Values taken from the
// preferences come back in lower case and fixed order, so "blue and GREEN" yields "green and
// blue". A failed row has type -1 and an empty laser mode, even where one of the two could be
// read.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstrumentIdentityTable,
    ::testing::Values(
        IdentityCase{"ZQ00", "", 0, "Green And Blue", ""}, IdentityCase{"ZQ21", "", 2, "Green", ""},
        // Three characters give no laser mode: Preferences.ini gives it.
        IdentityCase{"ZQ1", "Laser Mode=Blue\n", 1, "blue", ""},
        IdentityCase{"ZQ1", "", -1, "", kInstrumentMessage},
        // A 48-capillary identifier wins over the override.
        IdentityCase{"ZQ32", "Override Instrument Type=yes\nInstrument Type=96\n", 3, "Blue", ""},
        IdentityCase{"ZQ0",
                     "Override Instrument Type=Y\nInstrument Type=  384  \nLaser Mode=blue and GREEN\n", 2,
                     "green and blue", ""},
        IdentityCase{"ZQ0", "Override Instrument Type=Y\nInstrument Type=384x\nLaser Mode=Green\n", -1, "",
                     kInstrumentMessage},
        IdentityCase{"", "Instrument Type=4X96\nLaser Mode=green\n", 1, "green", ""},
        IdentityCase{"", "", -1, "", kInstrumentMessage},
        IdentityCase{"", "Instrument Type=48\nLaser Mode=Purple\n", -1, "", kInstrumentMessage},
        IdentityCase{"Z", "", -1, "", "Unknown Instrument Type: \"Z\""},
        IdentityCase{"ZQ7", "Instrument Type=96\n", -1, "", "Unknown Instrument Type: \"ZQ7\""},
        IdentityCase{"ZQ03", "", -1, "", "Unknown Laser Mode: \"ZQ03\""}));

TEST(InstrumentIdentity, RemembersWhatTheIdentifierSaidButNotWhatPreferencesSaid)
{
    testkit::TempRoot root;
    const std::string prefs = (root / "Preferences.ini").string();
    // Preferences.ini does not exist yet, so the two values read below can only come from this
    // call.
    ASSERT_EQ(identifyInstrument("ZQ12", prefs).type, 1);
    EXPECT_EQ(os::readProfileString("Global Parameters", "Instrument Type", "", prefs.c_str()), "4x96");
    EXPECT_EQ(os::readProfileString("Global Parameters", "Laser Mode", "", prefs.c_str()), "Blue");

    testkit::writeFile(prefs, "[Global Parameters]\nInstrument Type= 48 \nLaser Mode=GREEN\n");
    ASSERT_EQ(identifyInstrument("", prefs).type, 3);
    // The whole text is compared, so rewriting " 48 " or "GREEN" in a tidier form would fail here.
    EXPECT_EQ(testkit::readFile(prefs), "[Global Parameters]\nInstrument Type= 48 \nLaser Mode=GREEN\n");
}

TEST(TavikCommandLine, AcceptsOnlyTheAutomationFlag)
{
    const auto a = tavik::parseTavikCommandLine({"/a"});
    EXPECT_TRUE(a.automation);
    EXPECT_FALSE(a.bad);
    EXPECT_TRUE(tavik::parseTavikCommandLine({"-A"}).automation);

    // A switch character with nothing after it is ignored: no error, no automation.
    const auto lone = tavik::parseTavikCommandLine({"/"});
    EXPECT_FALSE(lone.bad);
    EXPECT_FALSE(lone.automation);

    // A bad option does not stop the parse: /A between two unknown ones still counts, and "-y" is
    // reported with a slash.
    const auto bad = tavik::parseTavikCommandLine({"/x", "/A", "-y"});
    EXPECT_TRUE(bad.bad);
    EXPECT_TRUE(bad.automation);
    EXPECT_EQ(bad.messages,
              (std::vector<std::string>{"Unknown Command Line option: /x\r\nThe only valid option is: /A",
                                        "Unknown Command Line option: /y\r\nThe only valid option is: /A"}));
}

TEST(FrameStartSettings, ReadsOnlyPagesZeroAndOneAndWritesBoth)
{
    testkit::TempRoot root;
    const std::string prefs = (root / "Preferences.ini").string();
    // With no file to read, the defaults apply: tips on, page 0.
    auto settings = tavik::readFrameStartSettings(prefs);
    EXPECT_TRUE(settings.toolTips);
    EXPECT_EQ(settings.instrumentParamPage, 0);

    testkit::writeFile(prefs, "[Global Parameters]\nTool Tips=0\nInstrument Param Page=2\n");
    settings = tavik::readFrameStartSettings(prefs);
    EXPECT_FALSE(settings.toolTips);
    EXPECT_EQ(settings.instrumentParamPage, 0);

    // Page 1 differs from both the default 0 and the stored 2, so reading 1 back proves that the
    // write reached the file.
    settings.instrumentParamPage = 1;
    ASSERT_TRUE(tavik::writeFrameStartSettings(settings, prefs));
    EXPECT_EQ(tavik::readFrameStartSettings(prefs).instrumentParamPage, 1);
    EXPECT_FALSE(tavik::readFrameStartSettings(prefs).toolTips);
}

} // namespace
