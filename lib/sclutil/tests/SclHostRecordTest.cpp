// SclHostRecordTest.cpp -- the records of the lines Pelix carries out itself (run, data set, host).
#include "SclTestUtil.h"

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>

using namespace scltest;

namespace {

class SclHostRecord : public ::testing::Test {
protected:
    testkit::TempRoot m_root;
};

double f64(const std::uint8_t* p)
{
    return os::loadLEDouble(os::bytesOf(std::span(p, 8)));
}

/// "<computer>-YYYY-MM-DD-hh-mm-ss-<1 to 4 lower-case hex digits>".
bool looksLikeRunId(const std::string& id)
{
    std::size_t dash = id.rfind('-');
    if (dash == std::string::npos || dash < 20)
        return false;
    std::string hex = id.substr(dash + 1);
    if (hex.empty() || hex.size() > 4 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
        return false;
    std::string stamp = id.substr(dash - 19, 19);
    const std::string shape = "dddd-dd-dd-dd-dd-dd";
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(stamp[i])) : stamp[i] != '-')
            return false;
    return id[dash - 20] == '-';
}

float f32(const std::uint8_t* p)
{
    std::uint32_t bits = le32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST_F(SclHostRecord, RunLength)
{
    int rc = -1;
    Area a = parse("RUNLENGTH 30 MINS LCD", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(le32(&a[0]), 1u);
    EXPECT_EQ(le32(&a[4]), 1u);
    EXPECT_EQ(le32(&a[8]), 1u);
    EXPECT_EQ(i32(&a[28]), 0);
    EXPECT_EQ(i32(&a[32]), 30);

    a = parse("RUNLENGTH -12.7", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(le32(&a[0]), 0u);
    EXPECT_EQ(i32(&a[32]), 12);
    a = parse("RUNLENGTH SCANS", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(i32(&a[32]), -1);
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
    EXPECT_EQ(i32(&a[28]), 2);

    // Intervals below 1: 3 scans or 1 minute, by the units in force when the number is read.
    EXPECT_EQ(i32(&parse("DATASET \"x\" RAW 0 SCANS")[28]), 3);
    EXPECT_EQ(i32(&parse("DATASET \"x\" MINS RAW 0.5")[28]), 1);

    // A name longer than its field is cut, never written past it.
    std::string longLine = "DATASET \"" + std::string(2000, 'n') + "\" RAW 5";
    a = parse(longLine.c_str(), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(&a[36])), 971u);
}

TEST_F(SclHostRecord, PauseTimeMarkAndStatus)
{
    int rc = -1;
    Area a = parse("PAUSE 2.5 LCD TIMEMARK", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(le32(&a[0]), 1u);
    EXPECT_EQ(le32(&a[4]), 1u);
    EXPECT_EQ(f32(&a[8]), 2.5f);

    a = parse("SLEEP 0 LCD", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(le32(&a[0]), 0u);
    EXPECT_EQ(f32(&a[8]), 0.0f);

    a = parse("SLEEP -1", &rc);
    EXPECT_EQ(rc, 40);
    EXPECT_EQ(a, Area{});

    // 279620.25 minutes is exactly 16777215 seconds: the largest LCD count.
    EXPECT_EQ(parse("SLEEP 279620.25 LCD", &rc), parse("SLEEP 279620.25 LCD"));
    EXPECT_EQ(rc, 0);
    parse("SLEEP 279621 LCD", &rc);
    EXPECT_EQ(rc, 28);

    a = parse("TIMEMARK END", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(le32(&a[0]), 1u);
    EXPECT_EQ(le32(&parse("TIMEMARK BEGIN")[0]), 0u);

    EXPECT_EQ(le32(&parse("STATUS ON")[0]), 1u);
    a = parse("STATUS OFF", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(le32(&a[0]), 0u);
}

TEST_F(SclHostRecord, RunInfo)
{
    int rc = -1;
    Area a = parse("RunInfo RunID Run_Seven PlateID Plate7", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(text(&a[0], 18), std::string("Plate7") + std::string(12, '\0'));
    EXPECT_EQ(text(&a[18], 9), "Run_Seven");
    EXPECT_EQ(a[27], 0);

    // Without a run identifier the generated one stays.
    a = parse("RUNINFO PLATEID P1", &rc);
    EXPECT_EQ(rc, 0);
    std::string runId(reinterpret_cast<const char*>(&a[18]),
                      strnlen(reinterpret_cast<const char*>(&a[18]), 40));
    EXPECT_TRUE(looksLikeRunId(runId)) << runId;

    // Identifiers are cut to their fields.
    a = parse("RUNINFO PLATEID ABCDEFGHIJKLMNOPQRSTUVWXYZ RUNID r", &rc);
    EXPECT_EQ(rc, 0);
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
    for (int i = 0; i < 96; ++i)
        EXPECT_EQ(a[static_cast<std::size_t>(i)], (i == 3 || i == 5) ? 2 : 1) << i;
    a = parse("CAPUSE ALL BAD 95 UNUSED 0", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[95], 0);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[50], 2);

    a = parse("BANKUSE NONE 0 2", &rc);
    EXPECT_EQ(rc, 0);
    const std::int32_t expected[] = {1, 0, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i32(&a[static_cast<std::size_t>(4 * i)]), expected[i]);
    EXPECT_EQ(i32(&parse("BANKUSE ALL")[20]), 1);
}

TEST_F(SclHostRecord, ScanRateDryRunAndAutoFocus)
{
    int rc = -1;
    Area a = parse("SCANRATE 0", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(i32(&a[0]), 0);
    EXPECT_EQ(le16(&a[4]), 53u);
    EXPECT_EQ(le16(&a[12]), 32u);
    EXPECT_EQ(a[20], 30);
    a = parse("SCANRATE 2");
    EXPECT_EQ(i32(&a[0]), 2);
    EXPECT_EQ(a[20], 31);

    EXPECT_EQ(le32(&parse("DRYRUN STOP")[0]), 70u);
    EXPECT_EQ(le32(&parse("DRYRUN START")[0]), 71u);

    a = parse("AUTOFOCUS", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(i32(&a[0]), 0);
    EXPECT_EQ(i32(&a[4]), 200);
    EXPECT_EQ(i32(&a[8]), 0);
    EXPECT_EQ(i32(&a[12]), 3);
    EXPECT_EQ(f64(&a[16]), 1.0);
    EXPECT_EQ(i32(&a[24]), 5);
    EXPECT_EQ(i32(&a[28]), 0);
    EXPECT_EQ(i32(&a[32]), 0);
    EXPECT_EQ(i32(&a[36]), 0);
    EXPECT_EQ(i32(&a[40]), 750);
    EXPECT_EQ(i32(&a[44]), 750);
    EXPECT_EQ(i32(&a[48]), 750);
    EXPECT_EQ(i32(&a[52]), 750);
    EXPECT_EQ(i32(&a[56]), 0);

    a = parse("AUTOFOCUS STEP 50 CYCLE 3000 SCANRATE 1", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(i32(&a[0]), 1);
    EXPECT_EQ(i32(&a[4]), 900);
    EXPECT_EQ(i32(&a[12]), 3);

    a = parse("AUTOFOCUS SUB 0.8 COARSE 3 SKIP -4 GUESS 1200 TEST 7 DUMP 2 PMT1 0 PMT2 1100", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(f64(&a[16]), 0.8);
    EXPECT_EQ(i32(&a[24]), 3);
    EXPECT_EQ(i32(&a[8]), -4);
    EXPECT_EQ(i32(&a[28]), 1200);
    EXPECT_EQ(i32(&a[32]), 7);
    EXPECT_EQ(i32(&a[36]), 1);
    EXPECT_EQ(i32(&a[40]), 0);
    EXPECT_EQ(i32(&a[44]), 1100);

    parse("AUTOFOCUS SCANRATE 2", &rc);
    EXPECT_EQ(rc, 48);
    parse("AUTOFOCUS CYCLE 0", &rc);
    EXPECT_EQ(rc, 57);

    testing::internal::CaptureStdout();
    a = parse("AUTOFOCUS HELP", &rc);
    std::string usage = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 63);
    EXPECT_EQ(a, Area{});
    EXPECT_EQ(usage.rfind("autofocus usage:\n    OPTION     DEFAULT   EXPLANATION\n", 0), 0u);
    EXPECT_NE(
        usage.find("    sub          0.8     the width of the fine scan, as a multiple of the FWHM of the "
                   "peak in the coarse scan.\n"),
        std::string::npos);
    const std::string tail = "\nType \"AF$STOP\" to terminate the autofocus process.\n";
    EXPECT_TRUE(usage.size() > tail.size() && usage.substr(usage.size() - tail.size()) == tail);
}

TEST_F(SclHostRecord, AcqPreampOnlySaysItWasCalled)
{
    testing::internal::CaptureStdout();
    int rc = -1;
    Area a = parse("ACQPREAMP 5", &rc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Call ParseAcqPreamp\n");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a, Area{});
}

} // namespace
