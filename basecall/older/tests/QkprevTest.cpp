// QkprevTest.cpp -- qkprev's preprocessing by data source and its Savitzky-Golay smoothing, the
// latter against scipy's coefficients.
#include <qkcore/TestOptions.h>
#include <qkcore/Wvfm.h>

#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace qkcore;

namespace {

Wvfm constantTrace(int rows, Wvfm::DATASRC ds, double value)
{
    Wvfm w(rows, 4, "ACGT", ds, Wvfm::MAX_INTEGRAL);
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= 4; ++j)
            w.sc_la_set(i, j, value);
    w.bgni(1);
    w.endi(rows);
    return w;
}

} // namespace

TEST(Qkprev, PreprocessingFollowsTheDataSource)
{
    // No source: the running-minimum baseline takes a constant trace to zero, which then becomes
    // the smallest positive step; the bounds close in by one row.
    Wvfm plain = constantTrace(120, Wvfm::UNKNOWN, 37.5);
    TestOptions opt;
    ASSERT_EQ(plain.preproc(opt), 1);
    EXPECT_EQ(plain.bgni(), 2);
    EXPECT_EQ(plain.endi(), 119);
    EXPECT_EQ(plain.sc_la(60, 3), 2.220446049250313e-16);

    // The gray-scale source is corrected, not baselined: every value equal gives zeros as well,
    // and a raw 255 row among raw 63 rows keeps the gray difference.
    Wvfm gray = constantTrace(120, Wvfm::DAr3, 63);
    gray.sc_la_set(50, 1, 255);
    ASSERT_EQ(gray.preproc(opt), 1);
    EXPECT_NEAR(gray.sc_la(60, 1), 0.20448620579893417, 1e-12);
    EXPECT_EQ(gray.sc_la(60, 2), 2.220446049250313e-16);
}

TEST(Qkprev, SavitzkyGolayAgreesWithScipy)
{
    if (testkit::runTool(std::string(testkit::kPython) + " -c 'import scipy.signal' 2>/dev/null", nullptr) !=
        0)
        GTEST_SKIP() << "scipy is not installed";
    const int rows = 80;
    Wvfm w(rows, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    std::vector<double> x;
    unsigned seed = 9;
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= 4; ++j) {
            seed = seed * 1103515245u + 12345u;
            const double v = static_cast<double>((seed >> 16) % 1000);
            w.sc_la_set(i, j, v);
            if (j == 2)
                x.push_back(v);
        }
    // Smoothing only rows 11..70: the rows outside stay, and count as 0 inside the window.
    w.bgni(11);
    w.endi(70);
    w.peakSpacing(9); // a window of 2 x 6 + 1 rows
    ASSERT_EQ(w.savitzkyGolay(), 0);

    std::ostringstream values;
    for (int i = 10; i < 70; ++i)
        values << x[static_cast<std::size_t>(i)] << (i + 1 < 70 ? "," : "");
    std::string out;
    ASSERT_EQ(testkit::runTool(std::string(testkit::kPython) +
                                   " -c 'import numpy as n, scipy.signal as s\nx=n.array([" + values.str() +
                                   "],float)\nfor v in n.convolve(x, s.savgol_coeffs(13, 4), mode=\"same\"): "
                                   "print(repr(float(v)))'",
                               &out),
              0);
    std::istringstream lines(out);
    for (int i = 11; i <= 70; ++i) {
        double want = 0;
        lines >> want;
        EXPECT_NEAR(w.sc_la(i, 2), want, 1e-9) << i;
    }
    EXPECT_EQ(w.sc_la(10, 2), x[9]);
    EXPECT_EQ(w.sc_la(71, 2), x[70]);

    // Too narrow a window for a fourth-degree polynomial: the coefficient routine refuses it.
    w.peakSpacing(2);
    EXPECT_NE(w.savitzkyGolay(), 0);
}

TEST(Qkprev, DecStatsMeasuresTheSpacingOfRisingEdges)
{
    // Bands three rows wide every ten rows in lane 3: edges at 11, 21, ..., 91 once the level has
    // fallen after the band the read starts on.
    Wvfm w = constantTrace(100, Wvfm::QVTX, 5);
    for (int i = 1; i <= 100; ++i)
        w.sc_la_set(i, 3, (i - 1) % 10 < 3 ? 105 : 5);
    float mean = -1, sd = -1;
    int count = -1;
    w.decStats(1, 100, mean, sd, count);
    EXPECT_EQ(count, 8);
    EXPECT_FLOAT_EQ(mean, 10);
    EXPECT_FLOAT_EQ(sd, 0);

    // Without two edges there is nothing to measure.
    Wvfm flat = constantTrace(50, Wvfm::QVTX, 5);
    flat.decStats(1, 50, mean, sd, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(mean, 0);
    EXPECT_EQ(sd, 0);
}

TEST(Qkprev, EqualizerBringsTheBandsOfEachSegmentToOneSpacing)
{
    // Bands 4 rows apart up to row 50, then 2 apart: converted to 4 apart throughout, the first
    // segment unchanged and the second twice as long.
    Wvfm w = constantTrace(100, Wvfm::QVTX, 0.0);
    for (int p = 5; p <= 49; p += 4)
        w.sc_la_set(p, 1, 100.0);
    for (int p = 52; p <= 98; p += 2)
        w.sc_la_set(p, 2, 100.0);
    const float first[] = {1.0f, 4.0f}, second[] = {51.0f, 2.0f};
    const float* segments[] = {first, second};
    testing::internal::CaptureStdout();
    ASSERT_EQ(w.equalizer(segments, 2, 4), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "    1..   50    50\n   51..  100   150\n");
    EXPECT_EQ(w.rows(), 150);
    EXPECT_EQ(w.bgni(), 1);
    EXPECT_EQ(w.endi(), 150);
    std::vector<int> peaks;
    for (int i = 2; i < 150; ++i)
        for (int lane = 1; lane <= 2; ++lane)
            if (w.sc_la(i, lane) > w.sc_la(i - 1, lane) && w.sc_la(i, lane) > w.sc_la(i + 1, lane))
                peaks.push_back(i);
    ASSERT_EQ(peaks.size(), 36u);
    for (std::size_t i = 1; i < peaks.size(); ++i)
        EXPECT_EQ(peaks[i] - peaks[i - 1], 4) << peaks[i];

    // Segments out of order, beyond the read or without a spacing change nothing.
    Wvfm plain = constantTrace(100, Wvfm::QVTX, 5.0);
    const float late[] = {60.0f, 2.0f}, early[] = {10.0f, 2.0f}, flat[] = {1.0f, 0.0f},
                beyond[] = {101.0f, 2.0f};
    const float* disorder[] = {late, early};
    const float* noSpacing[] = {flat};
    const float* outside[] = {beyond};
    testing::internal::CaptureStdout();
    EXPECT_EQ(plain.equalizer(disorder, 2, 4), 0);
    EXPECT_EQ(plain.equalizer(noSpacing, 1, 4), 0);
    EXPECT_EQ(plain.equalizer(outside, 1, 4), 0);
    EXPECT_EQ(plain.equalizer(segments, 2, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(plain.rows(), 100);
}
