// SclHostRecordTest.cpp -- the records of the lines Pelix carries out itself (run, data set, host).
#include "SclTestUtil.h"

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>

using namespace scltest;

namespace {

// Sends the script lines for runs, data sets and host actions through the parser and checks the
// record each one leaves. Single lines go through parse, which hands back the record area along
// with the result code and, where asked for, the message id; tables of lines go through
// expectLines, where each row gives a line, its result code and the fields to compare by offset,
// value and type. The expected offsets are the record layout itself, so moving a field means
// changing these tests too. The helper before the tests recognises generated run identifiers,
// whose exact value cannot be known in advance.
class SclHostRecord : public ::testing::Test {
protected:
    testkit::TempRoot m_root;
};

/// "<computer>-YYYY-MM-DD-hh-mm-ss-<1 to 4 lower-case hex digits>".
bool looksLikeRunId(const std::string& id)
{
    std::size_t dash = id.rfind('-');
    // The stamp takes 19 characters and the dash before it one more, so the last dash cannot sit
    // below index 20. In "LAB7-2002-06-13-10-20-30-3fa7" it is at 24, the stamp starts at 5 and
    // the dash before it is at 4. Without this test the subtractions below would wrap.
    if (dash == std::string::npos || dash < 20)
        return false;
    std::string hex = id.substr(dash + 1);
    if (hex.empty() || hex.size() > 4 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
        return false;
    std::string stamp = id.substr(dash - 19, 19);
    const std::string shape = "dddd-dd-dd-dd-dd-dd";
    // A 'd' in the shape asks for a digit and anything else for a dash. Only the form is checked,
    // so a month of 99 would pass.
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(stamp[i])) : stamp[i] != '-')
            return false;
    return id[dash - 20] == '-';
}

TEST_F(SclHostRecord, RunLength)
{
    // "-12.7" is expected as 12, without sign or fraction, and a line with no number at all leaves
    // -1 in the length field at offset 32.
    expectLines({
        {"RUNLENGTH 30 MINS LCD",
         0,
         {{0, 1, Field::LE32},
          {4, 1, Field::LE32},
          {8, 1, Field::LE32},
          {28, 0, Field::I32},
          {32, 30, Field::I32}}},
        {"RUNLENGTH -12.7", 0, {{0, 0, Field::LE32}, {32, 12, Field::I32}}},
        {"RUNLENGTH SCANS", 0, {{32, -1, Field::I32}}},
    });
}

TEST_F(SclHostRecord, DataSetKeepsTheCaseOfAQuotedName)
{
    int rc = -1, id = 0;
    Area a = parse("DATASET \"My Run\" RAW MINS 5", &rc, &id);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(id, 37);
    EXPECT_EQ(le32(&a[4]), 1u);
    EXPECT_EQ(le32(&a[24]), 1u);
    EXPECT_EQ(le32(&a[12]), 0u);
    EXPECT_EQ(i32(&a[28]), 5);
    EXPECT_EQ(i32(&a[32]), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&a[36]), "My Run");

    // The words inside the quotes are tokens too.
    a = parse("dataset \"Raw Data\" mins 5", &rc);
    EXPECT_EQ(rc, 0);
    // RAW stands only inside the quoted name here, yet the flag at offset 24 is set just as it was
    // by the separate word in the first line.
    EXPECT_EQ(le32(&a[24]), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&a[36]), "Raw Data");

    // An unquoted name comes from the upper-cased line.
    a = parse("DATASET myrun CUR ESD CDERR LCD MINS 2.9", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&a[36]), "MYRUN");
    EXPECT_EQ(le32(&a[8]), 1u);
    EXPECT_EQ(le32(&a[12]), 1u);
    EXPECT_EQ(le32(&a[16]), 1u);
    EXPECT_EQ(le32(&a[20]), 1u);
    // The fraction is dropped, not rounded: 2.9 minutes becomes 2.
    EXPECT_EQ(i32(&a[28]), 2);

    // Intervals below 1: 3 scans or 1 minute, by the units in force when the number is read.
    EXPECT_EQ(i32(&parse("DATASET \"x\" RAW 0 SCANS")[28]), 3);
    // MINS comes before the number, so 0.5 is raised to the minute minimum of 1. The address into
    // the returned area is good only until the end of this statement, which is long enough for i32
    // to read it.
    EXPECT_EQ(i32(&parse("DATASET \"x\" MINS RAW 0.5")[28]), 1);

    // A name longer than its field is cut, never written past it.
    std::string longLine = "DATASET \"" + std::string(2000, 'n') + "\" RAW 5";
    a = parse(longLine.c_str(), &rc);
    EXPECT_EQ(rc, 0);
    // The name starts at offset 36, so 971 characters and the terminator take up offsets 36 to
    // 1007.
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(&a[36])), 971u);
}

TEST_F(SclHostRecord, PauseTimeMarkAndStatus)
{
    // In the row past the limit, 279621 minutes is 16777260 seconds, 45 more than the largest
    // count, and the result is 28. A negative time has its own code, 40.
    expectLines({
        {"PAUSE 2.5 LCD TIMEMARK", 0, {{0, 1, Field::LE32}, {4, 1, Field::LE32}, {8, 2.5, Field::F32}}},
        {"SLEEP 0 LCD", 0, {{0, 0, Field::LE32}, {8, 0.0, Field::F32}}},
        {"SLEEP -1", 40, {}},
        // 279620.25 minutes is exactly 16777215 seconds: the largest LCD count.
        {"SLEEP 279620.25 LCD", 0, {}},
        {"SLEEP 279621 LCD", 28, {}},
        {"TIMEMARK END", 0, {{0, 1, Field::LE32}}},
        {"TIMEMARK BEGIN", 0, {{0, 0, Field::LE32}}},
        {"STATUS ON", 0, {{0, 1, Field::LE32}}},
        {"STATUS OFF", 0, {{0, 0, Field::LE32}}},
    });
}

TEST_F(SclHostRecord, RunInfo)
{
    int rc = -1;
    Area a = parse("RunInfo RunID Run_Seven PlateID Plate7", &rc);
    EXPECT_EQ(rc, 0);
    // All 18 bytes are compared, so the 12 after the six letters of "Plate7" must be zero as well.
    EXPECT_EQ(text(&a[0], 18), std::string("Plate7") + std::string(12, '\0'));
    EXPECT_EQ(text(&a[18], 9), "Run_Seven");
    // Nine characters from offset 18 end at 26, which makes 27 the first byte after the name.
    EXPECT_EQ(a[27], 0);

    // Without a run identifier the generated one stays.
    a = parse("RUNINFO PLATEID P1", &rc);
    EXPECT_EQ(rc, 0);
    // The length is bounded by 40 because an identifier that fills its field has no terminator,
    // and a plain strlen would run on past it.
    std::string runId(reinterpret_cast<const char*>(&a[18]),
                      strnlen(reinterpret_cast<const char*>(&a[18]), 40));
    EXPECT_TRUE(looksLikeRunId(runId)) << runId;

    // Identifiers are cut to their fields.
    a = parse("RUNINFO PLATEID ABCDEFGHIJKLMNOPQRSTUVWXYZ RUNID r", &rc);
    EXPECT_EQ(rc, 0);
    // R is the 18th letter, the last that fits in the plate field.
    EXPECT_EQ(text(&a[0], 18), "ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(a[18], 'r');

    parse("RUNINFO PLATEID", &rc);
    EXPECT_EQ(rc, 42);
}

TEST_F(SclHostRecord, CapillaryAndBankUsage)
{
    int rc = -1;
    Area a = parse("CAPUSE NONE USED 3 5", &rc);
    EXPECT_EQ(rc, 0);
    // There is one byte for each of the 96 capillaries. NONE puts 1 in all of them, and USED then
    // raises the two it names to 2.
    for (int i = 0; i < 96; ++i)
        EXPECT_EQ(a[static_cast<std::size_t>(i)], (i == 3 || i == 5) ? 2 : 1) << i;
    // ALL starts every capillary at 2, and each later word applies to the number behind it: 95
    // drops to 0, 0 becomes 1, and 50, which is not named, keeps its 2.
    a = parse("CAPUSE ALL BAD 95 UNUSED 0", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[95], 0);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[50], 2);

    a = parse("BANKUSE NONE 0 2", &rc);
    EXPECT_EQ(rc, 0);
    const std::int32_t expected[] = {1, 0, 1, 0, 0, 0};
    // Banks are 32-bit values, so bank i lies at offset 4 * i and the last of the six at offset
    // 20.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i32(&a[static_cast<std::size_t>(4 * i)]), expected[i]);
    EXPECT_EQ(i32(&parse("BANKUSE ALL")[20]), 1);
}

TEST_F(SclHostRecord, ScanRateDryRunAndAutoFocus)
{
    // The bare AUTOFOCUS row pins the defaults; the rows after it list just the fields their
    // options affect. Not every option is stored as written: DUMP 2 is expected as 1, while SKIP
    // -4 keeps its sign.
    expectLines({
        {"SCANRATE 0", 0, {{0, 0, Field::I32}, {4, 53, Field::LE16}, {12, 32, Field::LE16}, {20, 30}}},
        {"SCANRATE 2", 0, {{0, 2, Field::I32}, {20, 31}}},
        {"DRYRUN STOP", 0, {{0, 70, Field::LE32}}},
        {"DRYRUN START", 0, {{0, 71, Field::LE32}}},
        {"AUTOFOCUS",
         0,
         {{0, 0, Field::I32},
          {4, 200, Field::I32},
          {8, 0, Field::I32},
          {12, 3, Field::I32},
          {16, 1.0, Field::F64},
          {24, 5, Field::I32},
          {28, 0, Field::I32},
          {32, 0, Field::I32},
          {36, 0, Field::I32},
          {40, 750, Field::I32},
          {44, 750, Field::I32},
          {48, 750, Field::I32},
          {52, 750, Field::I32},
          {56, 0, Field::I32}}},
        {"AUTOFOCUS STEP 50 CYCLE 3000 SCANRATE 1",
         0,
         {{0, 1, Field::I32}, {4, 900, Field::I32}, {12, 3, Field::I32}}},
        {"AUTOFOCUS SUB 0.8 COARSE 3 SKIP -4 GUESS 1200 TEST 7 DUMP 2 PMT1 0 PMT2 1100",
         0,
         {{16, 0.8, Field::F64},
          {24, 3, Field::I32},
          {8, -4, Field::I32},
          {28, 1200, Field::I32},
          {32, 7, Field::I32},
          {36, 1, Field::I32},
          {40, 0, Field::I32},
          {44, 1100, Field::I32}}},
        {"AUTOFOCUS SCANRATE 2", 48, {}},
        {"AUTOFOCUS CYCLE 0", 57, {}},
    });

    int rc = -1;
    Area a;
    // HELP prints to standard output, so capturing has to begin before the line is parsed.
    testing::internal::CaptureStdout();
    a = parse("AUTOFOCUS HELP", &rc);
    std::string usage = testing::internal::GetCapturedStdout();
    // Asking for help counts as a result of its own, 63, and the record area must stay all zero.
    EXPECT_EQ(rc, 63);
    EXPECT_EQ(a, Area{});
    EXPECT_EQ(usage.rfind("autofocus usage:\n    OPTION     DEFAULT   EXPLANATION\n", 0), 0u);
    EXPECT_NE(
        usage.find("    sub          0.8     the width of the fine scan, as a multiple of the FWHM of the "
                   "peak in the coarse scan.\n"),
        std::string::npos);
    const std::string tail = "\nType \"AF$STOP\" to terminate the autofocus process.\n";
    // The size is compared first because substr throws when the start position, wrapped by an
    // unsigned subtraction, lies beyond the end.
    EXPECT_TRUE(usage.size() > tail.size() && usage.substr(usage.size() - tail.size()) == tail);
}

TEST_F(SclHostRecord, AcqPreampOnlySaysItWasCalled)
{
    testing::internal::CaptureStdout();
    int rc = -1;
    Area a = parse("ACQPREAMP 5", &rc);
    // The argument 5 leaves no trace: the line succeeds, prints this text and stores nothing in
    // the record.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Call ParseAcqPreamp\n");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a, Area{});
}

} // namespace
