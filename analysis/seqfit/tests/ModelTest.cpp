// ModelTest.cpp -- the base-interval and mobility-shift model and the sliding channel resolution.
#include <seqfit/adapter/ZQMobilShift.h>
#include <seqfit/adapter/ZQSeqDataResolutn.h>

#include <math/LegPol.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using seqfit::ZQMobilShift;
using seqfit::ZQSeqDataResolutn;

namespace {

// A model over scans 100..300 of four channels, spacing and shifts of order 1, from a vector.
ZQMobilShift linearModel(const std::vector<double>& v)
{
    ZQMobilShift m(100, 300, 4, 1, 1);
    ZQdbVector solution(0, static_cast<int>(v.size()) - 1);
    for (std::size_t i = 0; i < v.size(); ++i)
        solution(static_cast<int>(i)) = v[i];
    m.registerResult(solution);
    return m;
}

TEST(MobilShift, IntervalAndShifts)
{
    // Interval 10 + 2 P1(t) / P1 scale; channel 2 shifted by a constant, channel 3 by a slope.
    const double p0 = LegPol(0, 0.0);
    const ZQMobilShift m = linearModel({10 / p0, 1, 0, 0, 1.5 / p0, 0, 0, 1});
    EXPECT_NEAR(m.calculateInterval(200), 10.0, 1e-12);
    EXPECT_NEAR(m.calculateInterval(300), 10.0 + LegPol(1, 1.0), 1e-12);
    EXPECT_EQ(m.calculateInterval(1000), m.calculateInterval(300)); // evaluated at the nearest end
    EXPECT_EQ(m.calculateInterval(-5), m.calculateInterval(100));
    EXPECT_NEAR(m.calculateMobShift(150, 2), 1.5, 1e-12);
    EXPECT_NEAR(m.calculateMobShift(300, 3), LegPol(1, 1.0), 1e-12);
    for (double x : {-100.0, 100.0, 250.0, 1e9})
        EXPECT_EQ(m.calculateMobShift(x, 0), 0.0);
    EXPECT_EQ(m.calculateMobShift(200, 4), 0.0); // no such channel
    EXPECT_NEAR(m.maxInterval(), 10.0 + LegPol(1, 1.0), 1e-12);

    // The floor holds inside and outside the range, also for an unfitted model.
    const ZQMobilShift low = linearModel({1.0, -1.0});
    for (double x : {-1e6, 100.0, 180.0, 300.0, 1e6})
        EXPECT_EQ(low.calculateInterval(x), 3.00000001);
    EXPECT_EQ(ZQMobilShift(0, 10, 4, 3, 3).calculateInterval(5), 3.00000001);
    EXPECT_EQ(linearModel({-1.0, 0.2}).maxInterval(), 0.0); // negative everywhere
}

TEST(MobilShift, WhereTheIntervalFallsOff)
{
    // Interval rising toward the end: it is already at the top at the end, so the end is found.
    const ZQMobilShift rising = linearModel({10, 1});
    EXPECT_EQ(rising.locatnAfterWhichIntervalSmallerThan(0.5), 300);
    // Falling toward the end (order 1, s = a - b t): the level 0.6 M is crossed inside.
    const ZQMobilShift falling = linearModel({14.142136, -4.0});
    const double M = falling.maxInterval();
    const int at = falling.locatnAfterWhichIntervalSmallerThan(0.6);
    EXPECT_GE(at, 100);
    EXPECT_LE(at, 300);
    const double t = 2.0 * (at - 100) / 200 - 1;
    EXPECT_GE(14.142136 * LegPol(0, t) - 4.0 * LegPol(1, t), 0.6 * M - 1e-9);
    EXPECT_LT(14.142136 * LegPol(0, t + 2 * M / 200 + 0.01) - 4.0 * LegPol(1, t + 2 * M / 200 + 0.01),
              0.6 * M);
    // A level never reached, and a model without a positive interval: the range start.
    EXPECT_EQ(falling.locatnAfterWhichIntervalSmallerThan(1.5), 100);
    EXPECT_EQ(linearModel({-1.0, 0.2}).locatnAfterWhichIntervalSmallerThan(0.5), 100);
    EXPECT_EQ(ZQMobilShift(50, 50, 4, 3, 3).locatnAfterWhichIntervalSmallerThan(0.5), 50);
}

TEST(SeqDataResolutn, WindowsAndSliding)
{
    struct Case {
        const char* name;
        std::vector<std::vector<double>> data;
        double resolution;
    };
    const Case cases[] = {
        {"one channel per scan", {{3, 0, 0, -1}, {0, 2, 0, 0}, {0, 0, 5, 0}, {-2, 0, 0, 4}}, 1.0},
        {"all zero", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0.0},
        // Channels 0 and 1 both 2 at one scan: total 4, overlap 2 + 2.
        {"two equal", {{2}, {2}, {0}, {0}}, 0.0},
        // 4 against 1: total 5, overlap min(4, 1) + min(1, 4) = 2.
        {"four against one", {{4}, {1}, {0}, {-3}}, 1.0 - 2.0 / 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const double*> rows;
        for (const auto& r : c.data)
            rows.push_back(r.data());
        ZQSeqDataResolutn res;
        EXPECT_NEAR(res.init(rows.data(), 4, static_cast<int>(c.data[0].size())), c.resolution, 1e-15);
    }

    // Ten scans of three channels; the window of the last four slides to the first four.
    const std::vector<std::vector<double>> trace = {
        {1, 0, 3, 2, 0, 5, 1, 0, 2, 4}, {0, 2, 1, 2, 3, 0, 2, 6, 0, 1}, {4, 1, 0, -1, 2, 2, 0, 1, 3, 0}};
    std::vector<const double*> last, first;
    for (const auto& r : trace) {
        last.push_back(r.data() + 6);
        first.push_back(r.data());
    }
    ZQSeqDataResolutn sliding, direct;
    sliding.init(last.data(), 3, 4);
    double r = 0;
    for (int scan = 5; scan >= 2; --scan) {
        const double column[] = {trace[0][scan], trace[1][scan], trace[2][scan]};
        r = sliding.pushAtBegining(column);
    }
    std::vector<const double*> middle;
    for (const auto& row : trace)
        middle.push_back(row.data() + 2);
    EXPECT_NEAR(r, direct.init(middle.data(), 3, 4), 1e-12);

    ZQSeqDataResolutn empty;
    const double column[] = {1, 2, 3};
    EXPECT_EQ(empty.pushAtBegining(column), 0.0);
    EXPECT_EQ(empty.init(nullptr, 3, 4), 0.0);
    const double shortColumn[] = {1.0};
    EXPECT_EQ(sliding.pushAtBegining(shortColumn), r);
}

} // namespace
