// ScannerSettingsTest.cpp -- the scanner dialogs' range checks and the requests they build.
#include <morvel/ScannerSettings.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace morvel;

// The running flag alone decides between an autofocus line and "abort". In the autofocus line
// scanrate is written even at 0, while skip, pmt1 and pmt2 appear only when set; autofocusDefaults
// ends the line after scanrate.
TEST(ScannerSettings, AutofocusLineByStateAndValues)
{
    struct Case {
        const char* name;
        ScannerSettings s;
        std::string line;
    };
    ScannerSettings byHand;
    byHand.autofocusRunning = 1;
    // Copied after the running flag is set, as are the two below, so each case differs from byHand
    // only in the fields it names.
    ScannerSettings twoHundred = byHand;
    twoHundred.autofocusCycles = 200;
    ScannerSettings defaults = byHand;
    defaults.autofocusDefaults = 1;
    ScannerSettings everything = byHand;
    // The start position goes out under the word skip; cycle and step keep their default values
    // here.
    everything.autofocusRate = 1;
    everything.autofocusStart = 12;
    everything.pmt1 = 400;
    everything.pmt2 = 700;
    const Case cases[] = {
        {"stopped", ScannerSettings{}, "abort"},
        {"the document's values by hand", byHand, "autofocus scanrate 0 cycle 1066 step 3"},
        {"cycles 200, zeros left out", twoHundred, "autofocus scanrate 0 cycle 200 step 3"},
        {"defaults in use", defaults, "autofocus scanrate 0"},
        {"every value", everything, "autofocus scanrate 1 cycle 1066 step 3 skip 12 pmt1 400 pmt2 700"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutofocusLine(c.s), c.line) << c.name;
}

TEST(ScannerSettings, AutofocusFieldsKeepTheStageWithinItsTravel)
{
    ScannerSettings s;
    // The document's own values are never checked as a whole: 3 * 1066 passes the travel.
    EXPECT_EQ(CheckAutofocusCycles(1066, s),
              "Invalid Focusing Period 1066; Start Pos + Move Steps * Focus Cycles <= 2700");
    // These three values land exactly on the limit, so each check passes and one more on a single
    // field fails. Each check puts its first argument in place of its own field and takes the
    // other two from s: a start of 13 gives 2701, and 43 steps give 43 * 64 + 12 = 2764.
    s.focusSteps = 42;
    s.autofocusCycles = 64;
    s.autofocusStart = 12;
    EXPECT_EQ(CheckAutofocusStart(12, s), std::nullopt); // 42 * 64 + 12 = 2700
    EXPECT_EQ(CheckAutofocusSteps(42, s), std::nullopt);
    EXPECT_EQ(CheckAutofocusCycles(64, s), std::nullopt);
    EXPECT_EQ(CheckAutofocusStart(13, s),
              "Invalid Starting Position 13; Start Pos + Move Steps * Focus Cycles <= 2700");
    EXPECT_EQ(CheckAutofocusSteps(43, s),
              "Invalid Focus Step Value 43; Start Pos + Move Steps * Focus Cycles <= 2700");
    // Zero steps would stay within the travel (0 * 64 + 12 = 12), so this is a lower bound of its
    // own that answers with the same text.
    EXPECT_EQ(CheckAutofocusSteps(0, s),
              "Invalid Focus Step Value 0; Start Pos + Move Steps * Focus Cycles <= 2700");
    // Products of huge values do not wrap into range.
    s.autofocusCycles = 2147483647;
    // 2 * 2147483647 + 12 is 4294967306; cut to 32 bits it would be 10 and would pass.
    EXPECT_NE(CheckAutofocusSteps(2, s), std::nullopt);
    EXPECT_EQ(CheckAutofocusPmt(1101), "Invalid PMT Setting 1101; Valid Range:  0 to 1100");
    EXPECT_EQ(CheckAutofocusPmt(1100), std::nullopt);
}

TEST(ScannerSettings, OtherFieldChecks)
{
    EXPECT_EQ(CheckDacPmt(1101), "Bad PMT value 1101; valid PMT voltages:  0 to 1100");
    EXPECT_EQ(CheckDacPmt(-1), "Bad PMT value -1; valid PMT voltages:  0 to 1100");
    // The second argument picks the upper limit, 42 when true and 65535 when false, so 43 is
    // refused only with true.
    EXPECT_EQ(CheckFocusSteps(43, true), "Bad Focus Step value 43; valid Focus Step:  1 to 42");
    EXPECT_EQ(CheckFocusSteps(43, false), std::nullopt);
    EXPECT_EQ(CheckFocusSteps(65536, false), "Bad Focus Step value 65536; valid Focus Step:  1 to 65535");
    EXPECT_EQ(CheckFocusLines(2701), "Bad Focus Line value 2701; valid Focus Lines:  0 to 2700");
    EXPECT_EQ(CheckFocusLines(0), std::nullopt);
    EXPECT_EQ(CheckScans(0), "Bad scans value 0; scans should be larger than 0.");
    EXPECT_EQ(CheckScans(1), std::nullopt);
    EXPECT_EQ(CheckPrefix(std::string(255, 'a')), std::nullopt);
    EXPECT_EQ(CheckPrefix(std::string(256, 'a')), "File name should not be longer than 255 characters.");

    struct Case {
        const char* text;
        int value;
    } numbers[] = {{"42", 42}, {"  -7", -7}, {"12abc", 12},
                   {"abc", 0}, {"", 0},      {"99999999999999", 2147483647}};
    // Leading blanks are skipped and reading stops at the first character that is no digit. Text
    // without a number gives 0, so callers can't tell it from a typed 0; too large a number stops
    // at the largest int.
    for (const Case& c : numbers)
        EXPECT_EQ(FieldNumber(c.text), c.value) << c.text;
}

TEST(ScannerSettings, FocusLines)
{
    ScannerSettings s;
    EXPECT_EQ(FocusLine(s), "FOCUS SCAN FWD STEPS 3 LINES 500");
    s.focusForward = 0;
    s.applyWhileScanning = 0;
    EXPECT_EQ(FocusLine(s), "FOCUS IDLE BACK STEPS 2");
    // Home wins over the direction, step and line settings, none of which reach the line.
    s.home = 1;
    EXPECT_EQ(FocusLine(s), "FOCUS HOME");
}

TEST(ScannerSettings, DacAndAcquisitionBlocks)
{
    // The values fit volts * 255 / 1100 with the fraction dropped: 1099 gives 254.77 and so 254, 4
    // gives 0.93 and so 0. Rounding to nearest would fail both rows.
    struct Pmt {
        int volts;
        std::uint8_t byte;
    } pmts[] = {{1100, 255}, {1099, 254}, {4, 0}, {5, 1}, {0, 0}};
    for (const Pmt& p : pmts)
        EXPECT_EQ(PmtSetting(p.volts), p.byte) << p.volts;

    ScannerSettings s;
    // Two voltages that scale to different bytes, 255 and 254 at the end of the payload, so
    // swapped channels would show.
    s.pmt1 = 1100;
    s.pmt2 = 1099;
    s.dataType = 7;
    s.currentOn = 0;
    s.channels = 2;
    const auto dac = DacParmPayload(s);
    const std::uint8_t expected[14] = {7, 0, 2, 0, 96, 0, 4, 0, 0, 8, 100, 0, 255, 254};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(dac[i], expected[i]) << i;
    EXPECT_EQ(dac[14], 0);

    s.wantCdError = 1;
    s.prefix.clear();
    const ACQU_PARM set = DataSetBlock(s);
    EXPECT_EQ(set.cdErrorWanted, 1u);
    EXPECT_EQ(set.currentWanted + set.esdWanted + set.rawWanted, 0u);
    EXPECT_EQ(set.length, 10u);
    EXPECT_EQ(set.units, 1u);
    EXPECT_STREQ(set.prefix, "default");

    // The same settings still ask for the CD error and have an empty prefix, yet the run length
    // block carries neither the flag nor "default". The amount goes into change, and length stays
    // 0.
    s.updateAmount = 5;
    s.direction = 0;
    const ACQU_PARM update = RunLengthBlock(s);
    EXPECT_EQ(update.direction, 0u);
    EXPECT_EQ(update.units, 1u);
    EXPECT_EQ(update.change, 5u);
    EXPECT_EQ(update.length, 0u);
    EXPECT_EQ(update.cdErrorWanted, 0u);
    EXPECT_EQ(update.prefix[0], '\0');
}
