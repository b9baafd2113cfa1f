// SclKeywordTableTest.cpp -- every keyword through the line parser: message ids, results and error texts.
#include <sclutil/Scl.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

// Drives ParseSCL with one line per case and compares its return code, the message id and the text
// FormatSCLError gives for that code. Two tables hold the cases, one of lines that must parse and
// one of lines that must fail, and runCases walks either of them. Further tests cover what a table
// row cannot express: which keyword row wins when several share a prefix, the record bytes, null
// arguments, codes outside the error table, and the switch that permits INDEXING. That switch
// outlasts a single call, so the tests that turn it on also turn it off.
struct LineCase {
    const char* line;
    int result;
    int messageId;
    const char* errorText; // the text FormatSCLError gives for the result
};

std::string errorText(int code)
{
    // FormatSCLError is given no length, so this buffer has to be large enough for the longest
    // text in the error table.
    char text[80] = {};
    FormatSCLError(code, text);
    return text;
}

class SclLineTable : public ::testing::Test {
protected:
    // INDEXING is refused with 60 while the switch is off. With it on, the rows of the tables can
    // reach their own results: 0 for "INDEXING 3" and 59 for "INDEXING 5".
    void SetUp() override { SetNeedIndexPosition(1); }
    // GoogleTest calls this after each test of the fixture, also when a check has failed, so the
    // switch does not stay on for the tests that follow.
    void TearDown() override { SetNeedIndexPosition(0); }
    testkit::TempRoot m_root;
};

// One valid line per row of the keyword table, in table order.
const LineCase kValidLines[] = {
    {"ACQCHAN 4", 0, 17, "Parse OK"},
    {"ACQPREAMP", 0, 17, "Parse OK"},
    {"ACQPARM 100000 PREAMP1 EXT2 BOTH", 0, 17, "Parse OK"},
    {"ANOPRINT1 \"hello\"", 0, 17, "Parse OK"},
    {"ANOPRINT2 \"hello\"", 0, 17, "Parse OK"},
    {"ANOSTAGE LOWER", 0, 17, "Parse OK"},
    {"CLAMP OPEN", 0, 17, "Parse OK"},
    {"BOTTLEP", 0, 17, "Parse OK"},
    {"CHECKB", 0, 17, "Parse OK"},
    {"CHECKPR", 0, 17, "Parse OK"},
    {"INTCSTATUS", 0, 17, "Parse OK"},
    {"SENSOR", 0, 17, "Parse OK"},
    {"STATUSINTC", 0, 17, "Parse OK"},
    {"UPDATEIN", 0, 17, "Parse OK"},
    {"SRVCDOOR OPEN", 0, 17, "Parse OK"},
    {"CATPRINT1 \"hello\"", 0, 17, "Parse OK"},
    {"CATPRINT2 \"hello\"", 0, 17, "Parse OK"},
    {"CATSTAGE RAISE TANK", 0, 17, "Parse OK"},
    {"SETINDEXPOS 2", 0, 17, "Parse OK"},
    {"INDEXING 3", 0, 17, "Parse OK"},
    {"RAISECAP", 0, 17, "Parse OK"},
    {"LOWERCAP", 0, 17, "Parse OK"},
    {"HIPRES ON", 0, 17, "Parse OK"},
    {"HV 5000", 0, 17, "Parse OK"},
    {"LASER BLUE RUN", 0, 17, "Parse OK"},
    {"LCDPRINT CAT \"hello\"", 0, 17, "Parse OK"},
    {"LOPRES 600", 0, 17, "Parse OK"},
    {"OVEN ON", 0, 17, "Parse OK"},
    {"PMT 500 PMT2 600", 0, 17, "Parse OK"},
    {"SCANMODE SYNC", 0, 17, "Parse OK"},
    {"TMPR 37.5", 0, 17, "Parse OK"},
    {"TIMER DOWN 90 PRINT \"Ready\"", 0, 17, "Parse OK"},
    {"USER CAT TANK 30", 0, 17, "Parse OK"},
    {"PRESSV ON", 0, 17, "Parse OK"},
    {"PRESSUREV OFF", 0, 17, "Parse OK"},
    {"VENTP", 0, 17, "Parse OK"},
    {"ECHN ADAQ", 0, 17, "Parse OK"},
    {"NODE SCAN", 0, 17, "Parse OK"},
    {"BEAM1 BLUE", 0, 17, "Parse OK"},
    {"BEAM2 POSA", 0, 17, "Parse OK"},
    {"FLTR1 POSA", 0, 17, "Parse OK"},
    {"FLTR2 POSB", 0, 17, "Parse OK"},
    {"FLTR HOME", 0, 17, "Parse OK"},
    {"SHTR GREEN", 0, 17, "Parse OK"},
    {"RAMPDAC SCAN START", 0, 17, "Parse OK"},
    {"SCANFLTR1 POSA", 0, 17, "Parse OK"},
    {"SCANFLTR2 POSB", 0, 17, "Parse OK"},
    {"SCANSHTR POSB", 0, 17, "Parse OK"},
    {"SCANBEAM1 DYN", 0, 17, "Parse OK"},
    {"SCANBEAM2 POSA", 0, 17, "Parse OK"},
    {"SCANSTAGE MOVE", 0, 17, "Parse OK"},
    {"FOCUS STATIC STEP 100", 0, 17, "Parse OK"},
    // MACRO and MACROABORT (rows 52, 53) are answered before the table: see the dispatch cases.
    {"WORKFLOW RINSE", 0, 17, "Parse OK"},
    {"DACPARM", 0, 13, "Parse OK"},
    {"RUNLENGTH 30 MINS LCD", 0, 48, "Parse OK"},
    {"SCANRATE 2", 0, 42, "Parse OK"},
    {"CAPUSE ALL", 0, 43, "Parse OK"},
    {"BANKUSE NONE 0 2", 0, 44, "Parse OK"},
    {"DATASET \"My Run\" RAW MINS 5", 0, 37, "Parse OK"},
    {"STOPRUN", 0, 38, "Parse OK"},
    {"RUNINFO RUNID R1 PLATEID P1", 0, 45, "Parse OK"},
    {"DBINIT", 0, 47, "Parse OK"},
    {"STARTSCAN", 0, 14, "Parse OK"},
    {"STOPSCAN", 0, 15, "Parse OK"},
    {"PAUSE 5", 0, 28, "Parse OK"},
    {"SLEEP 0 LCD", 0, 28, "Parse OK"},
    {"TIMEMARK END", 0, 30, "Parse OK"},
    {"STATUS ON", 0, 69, "Parse OK"},
    {"DRYRUN START", 0, 71, "Parse OK"},
    {"ABORT", 0, 27, "Parse OK"},
    {"# a comment", 0, 0, "Parse OK"},
    {"AUTOFOCUS STEP 50 CYCLE 3000 SCANRATE 1", 0, 64, "Parse OK"},
    {"AF$STOP", 0, 63, "Parse OK"},
    {"// another comment", 0, 0, "Parse OK"},
};

// The error cases the parsers name, with their exact texts.
const LineCase kErrorLines[] = {
    {"ACQCHAN 3", 7, 17, "Bad Number of ES Channels"},
    {"ACQPARM 37 PREAMP1 EXT2 BOTH", 1, 17, "Bad Sampling Rate"},
    {"ACQPARM 38 PREAMP1 EXT2 BOTH", 1, 17, "Bad Sampling Rate"}, // divisor 65789 does not fit 16 bits
    {"ACQPARM 100000 EXT2 BOTH", 2, 17, "Bad Channel 1 Source"},
    {"ACQPARM 100000 EXT1 BOTH", 3, 17, "Bad Channel 2 Source"},
    {"ACQPARM 100000 EXT1 EXT2", 4, 17, "Bad Channels to Convert"},
    {"PMT 500", 6, 17, "Bad PMT2 Voltage"},
    {"PMT PMT2 500", 5, 17, "Bad PMT1 Voltage"},
    {"SCANMODE FAST", 8, 17, "Bad Scan Mode"},
    {"TMPR 16", 9, 17, "Bad Temperature Value"},
    {"TMPR 55", 9, 17, "Bad Temperature Value"},
    {"OVEN", 10, 17, "Bad Oven Setting"},
    {"HV 25000", 11, 17, "Bad High Voltage Control"},
    {"HV RT", 12, 17, "Bad HV Running Time"},
    {"HV RT 65535", 12, 17, "Bad HV Running Time"},
    {"HV TS 5", 13, 17, "Bad HV Step Time"},
    {"HV VS 2000", 14, 17, "Bad HV Step Volt Ramp"},
    {"ANOSTAGE", 15, 17, "Bad Anode Stage Command"},
    {"CATSTAGE", 16, 17, "Bad Cathode Stage Command"},
    {"CATSTAGE RAISE", 17, 17, "Bad Tank Type"},
    {"HIPRES", 18, 17, "Bad Pressure Control"},
    {"HIPRES 0", 20, 17, "Bad Pressure Apply Period"},
    {"LASER BLUE ON", 21, 17, "Bad Laser Control"},
    {"LASER GREEN IDLE", 21, 17, "Bad Laser Control"},
    {"LASER ON", 22, 17, "Bad Laser Device"},
    {"CLAMP", 23, 17, "Bad Clamp Lock Control"},
    {"SRVCDOOR CLOSE", 26, 17, "Bad Service Door Control"},
    {"TIMER 10", 27, 17, "Bad Timer Control"},
    {"TIMER DOWN", 28, 17, "Bad Timer Count"},
    {"TIMER 0", 28, 17, "Bad Timer Count"},
    {"LCDPRINT \"x\"", 31, 17, "Bad Display Side"},
    {"USER TANK 30", 32, 17, "Anode/Cathode Side Not Defined"},
    {"USER CAT 30", 17, 17, "Bad Tank Type"},
    {"USER CAT TANK", 28, 17, "Bad Timer Count"},
    {"NODE", 33, 17, "Bad Echelon Node Variable"},
    {"NOSUCHSCRIPT", 35, 24, "SCL Script Not Found"},
    {"", 35, 24, "SCL Script Not Found"},
    {" HV 5000", 35, 24, "SCL Script Not Found"},
    {"MACRO", 35, 24, "SCL Script Not Found"},
    {"DATASET \"x\" 5", 36, 37, "Data Type Not Defined"},
    {"DATASET \"x\" RAW", 37, 37, "Invalid Acquisition Units"},
    {"DATASET RAW 0 SCANS", 39, 37, "Invalid Data Set Name"},
    {"DATASET \"x\" RAW 5 LCD", 38, 37, "Acq Units Has to be in Mins for LCD"},
    {"RUNLENGTH 30 LCD", 38, 48, "Acq Units Has to be in Mins for LCD"},
    {"SLEEP -1", 40, 28, "Invalid Sleep Period"},
    {"SLEEP 300000 LCD", 28, 28, "Bad Timer Count"},
    {"TIMEMARK", 41, 30, "Invalid Time Mark Request"},
    {"RUNINFO RUNID X", 42, 45, "Plate ID Not Specified"},
    {"CAPUSE USED 3", 45, 43, "Unknown Capillary Usage"},
    {"CAPUSE NONE USED 96", 44, 43, "Invalid Capillary Index"},
    {"CAPUSE 3", 45, 43, "Unknown Capillary Usage"},
    {"BANKUSE 6", 46, 44, "Invalid Bank Index"},
    {"BANKUSE 0 2", 47, 44, "Unknown Bank Usage"},
    {"SCANRATE 4", 48, 42, "Invalid Scan Head Moving Rate"},
    {"STATUS", 50, 69, "Invalid Arguments"},
    {"AUTOFOCUS 5", 50, 64, "Invalid Arguments"},
    {"AUTOFOCUS SUB 0", 57, 64, "Invalid AutoFocus Setting"},
    {"AUTOFOCUS HELP", 63, 64, "AutoFocus Usage Notes"},
    {"AUTOFOCUS PMT1 1200", 5, 64, "Bad PMT1 Voltage"},
    {"BEAM2 BLUE", 50, 17, "Invalid Arguments"},
    {"FLTR", 51, 17, "Insufficient Arguments"},
    {"FLTR POSA", 52, 17, "Invalid Filter ID"},
    {"RAMPDAC START", 51, 17, "Insufficient Arguments"},
    {"SCANFLTR2", 50, 17, "Invalid Arguments"},
    {"SHTR", 50, 17, "Invalid Arguments"},
    {"SCANSTAGE", 50, 17, "Invalid Arguments"},
    {"FOCUS STEP 5", 50, 17, "Invalid Arguments"},
    {"FOCUS SCAN STEP 50 LINE 10", 50, 17, "Invalid Arguments"},
    {"DRYRUN", 54, 71, "Unknown Dry Run Request"},
    {"WORKFLOW FOO", 55, 17, "Unknown Work Flow Symbol"},
    {"INDEXING 5", 59, 17, "Invalid Index Position"},
    {"DACPARM PMT1 1200", 5, 13, "Bad PMT1 Voltage"},
    {"DACPARM CHAN 3", 7, 13, "Bad Number of ES Channels"},
};

// The range is half open: end points one past the last case and is never read.
void runCases(const LineCase* begin, const LineCase* end)
{
    for (const LineCase* c = begin; c != end; ++c) {
        // Adds the script line to the message of a failed check; the source position alone would
        // be the same for all rows.
        SCOPED_TRACE(c->line);
        // Each line is parsed without and with an output area. Leaving out the area must not
        // change the code or the id, so a caller can check a line without storing its record.
        for (bool withOutput : {false, true}) {
            std::array<std::uint8_t, kSclOutputSize> out{};
            // The tables hold no negative id, so -1 shows up as a failure if the parser returns
            // without setting it.
            int id = -1;
            int rc = ParseSCL(c->line, &id, withOutput ? out.data() : nullptr, nullptr);
            EXPECT_EQ(rc, c->result);
            EXPECT_EQ(id, c->messageId);
            // The text is looked up from the code just returned, not from the expected one, which
            // ties the parser's codes to the wording of the error table. For "HV 25000" the code
            // is 11 and the text must be "Bad High Voltage Control".
            EXPECT_EQ(errorText(rc), c->errorText);
        }
    }
}

TEST_F(SclLineTable, EveryKeywordParsesAValidLine)
{
    // An added keyword needs a line here, or nothing in this table exercises it. Many rows share
    // message id 17, so this test cannot tell those keywords apart; the record bytes do that in
    // the prefix test below.
    runCases(std::begin(kValidLines), std::end(kValidLines));
}

TEST_F(SclLineTable, ErrorCasesGiveTheirCodesAndTexts)
{
    // A failing line still reports the message id of its keyword: "SLEEP 300000 LCD" gives code 28
    // with id 28, "HV 25000" code 11 with id 17. Where no keyword matches, the result is 35 with
    // id 24. That holds for an empty line and for " HV 5000" too, since a match has to begin at
    // the first character and leading blanks are not skipped.
    runCases(std::begin(kErrorLines), std::end(kErrorLines));
}

TEST_F(SclLineTable, MatchingIsOnTheUpperCasedLineByPrefixInTableOrder)
{
    std::array<std::uint8_t, kSclOutputSize> lower{}, upper{};
    int idLower = 0, idUpper = 0;
    EXPECT_EQ(ParseSCL("hv 5000", &idLower, lower.data(), nullptr), 0);
    EXPECT_EQ(ParseSCL("HV 5000", &idUpper, upper.data(), nullptr), 0);
    // The whole areas are compared, so the case of the input may not show in any byte of the
    // record.
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(idLower, idUpper);

    // HVX is the HV row by prefix.
    std::array<std::uint8_t, kSclOutputSize> out{};
    // The message id pointer may be null; the record is filled all the same.
    EXPECT_EQ(ParseSCL("HVX 10", nullptr, out.data(), nullptr), 0);
    EXPECT_EQ(out[0], 45);
    // FLTR1 POSA is row 40 (filter 1: code 4), not row 42 (FLTR: error 52).
    out = {};
    EXPECT_EQ(ParseSCL("FLTR1 POSA", nullptr, out.data(), nullptr), 0);
    EXPECT_EQ(out[16], 4);
    // STATUSINTC is row 12 (an INTC command), not row 69 (STATUS, message id 69).
    int id = 0;
    // Cleared again so that bytes left by the FLTR1 line cannot satisfy the checks below.
    out = {};
    EXPECT_EQ(ParseSCL("STATUSINTC", &id, out.data(), nullptr), 0);
    // The id tells which row answered: 17 belongs to the longer keyword, while 69 would mean that
    // STATUS had taken the line. Placing a short keyword before a longer one that starts with it
    // would break this.
    EXPECT_EQ(id, 17);
    EXPECT_EQ(out[0], 51);
    EXPECT_EQ(out[16], 16);
}

TEST_F(SclLineTable, DispatchAnswersOfItsOwn)
{
    std::array<std::uint8_t, kSclOutputSize> out{};
    int id = 0;
    EXPECT_EQ(ParseSCL("MACROABORT", &id, out.data(), nullptr), 0);
    EXPECT_EQ(id, 23);
    // The command is carried by the id alone, and the record stays untouched.
    EXPECT_EQ(out, (std::array<std::uint8_t, kSclOutputSize>{}));

    EXPECT_EQ(ParseSCL("# comment", &id, out.data(), nullptr), 0);
    // The variable still held 23 from the line before, so 0 proves that a comment sets the id and
    // does not just leave it.
    EXPECT_EQ(id, 0);
    EXPECT_EQ(out, (std::array<std::uint8_t, kSclOutputSize>{}));

    // The cast gives both entries the same pointer type; a bare nullptr next to out.data() would
    // leave the loop's list without a common type.
    for (std::uint8_t* area : {static_cast<std::uint8_t*>(nullptr), out.data()}) {
        // For this keyword the id depends on the argument, 70 for STOP and 71 for START, and it
        // must come out right even when there is no area to write the request to.
        EXPECT_EQ(ParseSCL("DRYRUN STOP", &id, area, nullptr), 0);
        EXPECT_EQ(id, 70);
        EXPECT_EQ(ParseSCL("DRYRUN START", &id, area, nullptr), 0);
        EXPECT_EQ(id, 71);
    }
    EXPECT_EQ(ParseSCL("DRYRUN STOP", nullptr, out.data(), nullptr), 0);
    // The START line before it left 71 in this byte, so 70 can only come from the call above.
    EXPECT_EQ(out[0], 70);
}

TEST(SclErrorTexts, FormatAndPrintCoverTheTableAndNothingElse)
{
    char text[80];
    // The return value is the length of the text: "Parse OK" has 8 characters.
    EXPECT_EQ(FormatSCLError(0, text), 8);
    EXPECT_STREQ(text, "Parse OK");
    FormatSCLError(63, text);
    EXPECT_STREQ(text, "AutoFocus Usage Notes");
    // 63 is the last code with a text, so 64 is the first one past the table; -1 and 1000 try both
    // sides further out. Their shared text carries its own line break.
    for (int code : {64, -1, 1000}) {
        FormatSCLError(code, text);
        EXPECT_STREQ(text, "Scl error message not found.\n");
    }
    testing::internal::CaptureStdout();
    // Printing a known code returns 1 and adds a full stop and a line break to the text. An
    // unknown code returns 0 and prints the fallback text as it is.
    EXPECT_EQ(PrintSCLError(35), 1);
    EXPECT_EQ(PrintSCLError(64), 0);
    EXPECT_EQ(PrintSCLError(-3), 0);
    // One capture spans the three calls, so their order and the exact line endings are checked
    // together.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SCL Script Not Found.\nScl error message not found.\nScl error message not found.\n");
}

TEST(SclIndexSwitch, IndexingIsRefusedWhileTheSwitchIsOff)
{
    EXPECT_EQ(SetNeedIndexPosition(0), 0);
    EXPECT_EQ(GetNeedIndexPosition(), 0);
    // With the switch off the line is refused with 60, and all three pointers can be null.
    EXPECT_EQ(ParseSCL("INDEXING 3", nullptr, nullptr, nullptr), 60);
    SetNeedIndexPosition(1);
    std::array<std::uint8_t, kSclOutputSize> out{};
    EXPECT_EQ(ParseSCL("INDEXING 3", nullptr, out.data(), nullptr), 0);
    EXPECT_EQ(out[16], 49);
    // The requested position, 3, is stored in a byte of its own, apart from the command code at
    // offset 16.
    EXPECT_EQ(out[21], 3);
    // This test does not use the fixture, so it has to turn the switch off itself. The EXPECT
    // checks above do not end the test when they fail, so this line is still reached.
    SetNeedIndexPosition(0);
}

} // namespace
