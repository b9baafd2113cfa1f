// Tests of ObsInpSpec: width regions, zone table bounds, copy and print.
#include <gtest/gtest.h>

#include <qkcore/ObsInpSpec.h>

using namespace qkcore;

// Fills an ObsInpSpec through its setters and checks it through its getters and the text debug()
// prints, so the column layout of that text is pinned down too. Indices outside the tables are
// dropped by the zone setter and read as 0 by the getters. Each test builds its own object, and
// the stdout capture has to enclose the debug() call.
TEST(ObsInpSpec, WidthRegionsAndPrintedProfile)
{
    ObsInpSpec s;
    s.laneOrder("ACGT");
    s.widthDataPt(100, 7.9f); // region 1, truncated to 7
    s.widthDataPt(400, 5.0f); // region 3
    s.widthDataPt(401, 9.0f); // region 4
    s.rateChgAction(ObsInpSpec::RC_DECIMATE, 2);
    testing::internal::CaptureStdout();
    s.debug();
    const std::string out = testing::internal::GetCapturedStdout();
    // A region includes its upper bound: 400 counts in 201-400, while 401 opens the last region,
    // whose missing end prints as 0. The region without data, 101-200, prints width 0 and count 0.
    EXPECT_NE(out.find("        1   100       7            1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("      101   200       0            0\n"), std::string::npos);
    EXPECT_NE(out.find("      201   400       5            1\n"), std::string::npos);
    EXPECT_NE(out.find("      401     0       9            1\n"), std::string::npos);
    EXPECT_NE(out.find("    action taken:    Decimate (by 2)\n"), std::string::npos);
    EXPECT_NE(out.find("        A    C    G    T   freq  uAngl\n"), std::string::npos);
}

TEST(ObsInpSpec, ZoneTableIgnoresOutOfRangeAndCopiesDeep)
{
    ObsInpSpec s;
    s.setWZTblLen(2);
    s.setWZTblBndry(1, 501, 1000);
    // The arguments are channel, zone, signal and noise. Channels and zones count from 0, so a
    // length of 2 gives zones 0 and 1.
    s.setWZTblEntry(3, 1, 40, 10);
    s.setWZTblEntry(4, 1, 99, 99); // channel 4 does not exist
    s.setWZTblEntry(0, 2, 99, 99); // zone equal to the count
    EXPECT_EQ(s.wzsignal(3, 1), 40);
    EXPECT_EQ(s.wznoise(0, 1), 0);
    // The copy is taken before the source drops its table, so the later checks on c hold only if
    // it owns its zones.
    ObsInpSpec c = s;
    s.setWZTblLen(0);
    EXPECT_EQ(s.wzzones(), 0);
    EXPECT_EQ(s.wzbgn(1), 0);
    EXPECT_EQ(c.wzzones(), 2);
    EXPECT_EQ(c.wzend(1), 1000);
    testing::internal::CaptureStdout();
    c.debug();
    const std::string out = testing::internal::GetCapturedStdout();
    // Channel 3 prints 40 / 10 = 4; channels without noise print 0/0 instead of a quotient.
    EXPECT_NE(out.find("       501 1000     0    0 0/0     0    0 0/0     0    0 0/0    40   10   4  \n"),
              std::string::npos)
        << out;
}

TEST(ObsInpSpec, RatiosAndCorrelationPrint)
{
    ObsInpSpec s;
    const float r[4][4] = {{1, 0.2f, 0.1f, 0}, {0.3f, 1, 0.2f, 0.1f}, {0, 0.2f, 1, 0.4f}, {0.1f, 0, 0.3f, 1}};
    for (int d = 0; d < 4; ++d)
        for (int c = 0; c < 4; ++c)
            s.ratio(d, c, r[d][c], 120, 30 + d, 45 * d);
    EXPECT_FLOAT_EQ(s.xtalk(2, 3), 0.4f);
    EXPECT_EQ(s.angle(3), 135);
    EXPECT_EQ(s.xtalk(4, 0), 0.0f);
    testing::internal::CaptureStdout();
    s.debug();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("    #ratios used: 120\n"), std::string::npos);
    // Row d = 2 shows its four ratios, then 30 + 2 = 32 and 45 * 2 = 90.
    EXPECT_NE(out.find("      0.00 0.20 1.00 0.40   32     90\n"), std::string::npos) << out;
    // Row 3 of numpy.corrcoef of the four ratio rows: -0.641, -0.378, 1, 0.240.
    EXPECT_NE(out.find("     -0.64 -0.38  1.00  0.24 \n"), std::string::npos) << out;
}
