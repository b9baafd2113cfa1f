// ArrayAnalysisTest.cpp -- extremes, mode, curvature, peaks, correlations and shifts on flat arrays.
#include <math/SeqBaseline.h>
#include <math/ZQdbAry.h>
#include <math/ZQdbAryOptimalShift.h>

#include "MakeArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace {

using mathtest::make;

// Holds the storage a wrapping ZQunAry points at.
struct Scan {
    explicit Scan(std::vector<unsigned short> v)
        : values(std::move(v)), ary(static_cast<int>(values.size()), values.data())
    { }
    std::vector<unsigned short> values;
    ZQunAry ary;
};

std::vector<unsigned short> peak(int n, int centre, double height, double base)
{
    std::vector<unsigned short> v;
    for (int i = 0; i < n; ++i)
        v.push_back(
            static_cast<unsigned short>(base + height * std::exp(-0.5 * (i - centre) * (i - centre) / 4.0)));
    return v;
}

// The largest and smallest value over every range of arrays long enough for the side-by-side walk,
// bit for bit as the walk in index order gives them: the first of +0 and -0 stands, a NaN is
// skipped unless it comes first, and infinities win.
TEST(ZQdbAryAnalysis, ExtremeValuesMatchTheWalkInOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int n = 45;
    std::vector<std::vector<double>> cases(4, std::vector<double>(n));
    for (int i = 0; i < n; ++i) {
        cases[0][i] = std::sin(i * 1.7) * 10.0;
        cases[1][i] = i % 3 == 0 ? 0.0 : (i % 3 == 1 ? -0.0 : -1.0 - i); // zero is the largest
        cases[2][i] = -cases[1][i]; // zero is the smallest
        cases[3][i] = i % 7 == 0 ? nan : static_cast<double>((i * 11) % 13);
    }
    cases[0][30] = inf;
    cases[0][31] = -inf;
    for (const auto& v : cases) {
        const ZQdbAry a = make(v);
        for (int from = 0; from < n; ++from)
            for (int to = from; to < n; ++to) {
                double hi = v[from], lo = v[from];
                for (int i = from + 1; i <= to; ++i) {
                    if (v[i] > hi)
                        hi = v[i];
                    if (v[i] < lo)
                        lo = v[i];
                }
                const double gotHi = a.getMaxData(from, to), gotLo = a.getMinData(from, to);
                ASSERT_EQ(std::memcmp(&gotHi, &hi, sizeof hi), 0) << from << ".." << to;
                ASSERT_EQ(std::memcmp(&gotLo, &lo, sizeof lo), 0) << from << ".." << to;
            }
    }
}

TEST(ZQdbAryAnalysis, ExtremesPositionsAndNorms)
{
    const ZQdbAry a = make({3, -7, 2, 9, 9, -7, 0, 1, 4, 5});
    EXPECT_EQ(a.getMaxData(0, 2), 3);
    EXPECT_EQ(a.getMinData(2, 4), 2);
    EXPECT_EQ(a.getMaxPnt(0, 9), 3); // first of the ties
    EXPECT_EQ(a.getMinPnt(-5, 100), 1);
    EXPECT_EQ(a.getMinPnt(12, 15), 12);
    EXPECT_EQ(a.getMaxPnt(-3, -1), -3);
    EXPECT_DOUBLE_EQ(a.getNorm1(0, 1), 5);
    EXPECT_DOUBLE_EQ(a.norm1(), 47);
}

TEST(ZQdbAryAnalysis, MostProbableValue)
{
    // Bins [1, 2) with 2 values and [2, 3) with 3.
    EXPECT_DOUBLE_EQ(make({1, 1.2, 2.5, 2.6, 2.9}).mostProbableValue(1.0), 2.5);
    // Equal counts: the lowest bin wins, wherever its elements stand in the array.
    EXPECT_DOUBLE_EQ(make({0, 0.1, 5, 5.1}).mostProbableValue(1.0), 0.5);
    EXPECT_DOUBLE_EQ(make({5, 7, 5.5, 7.5, 3, 3.5}).mostProbableValue(1.0), 3.5);
    // NaNs belong to no bin; an infinite element to one of its own.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_DOUBLE_EQ(make({inf, 4.5, std::nan(""), 2.2, 4.6}).mostProbableValue(1.0), 4.7);
    EXPECT_DOUBLE_EQ(make({inf, inf, 1.0}).mostProbableValue(1.0), inf);
    // A very narrow bin over a wide spread needs no table of bins.
    EXPECT_DOUBLE_EQ(make({0, 1e12, 1e12}).mostProbableValue(1e-3), 1e12 + 0.5e-3);
    // Bin numbers beyond any integer type are truncated as they stand.
    EXPECT_EQ(make({0, 1e300, 1e300}).mostProbableValue(1.0), 1e300);
    // The values read in place give the array's mode.
    const std::vector<double> ratios = {0.31, std::nan(""), 0.12, 0.33, 0.05, 0.34};
    EXPECT_DOUBLE_EQ(mostProbableValueOf(ratios, 0.1), 0.3);
    EXPECT_EQ(ZQdbAry().mostProbableValue(1.0), 0);
    EXPECT_EQ(make({4, 2}).mostProbableValue(0.0), 2);
}

// The mode as the definition gives it: the lowest bin of the most values, over the non-NaN values,
// from the smallest of them; bit for bit, whatever lane or table an element is counted in.
TEST(ZQdbAryAnalysis, MostProbableValueMatchesPlainCount)
{
    const auto plain = [](const std::vector<double>& xs, double w) {
        double m = std::numeric_limits<double>::quiet_NaN();
        for (const double x : xs)
            if (!std::isnan(x) && (std::isnan(m) || x < m))
                m = x;
        std::vector<double> bins;
        for (const double x : xs)
            if (!std::isnan(x))
                bins.push_back(std::trunc((x - m) / w));
        std::sort(bins.begin(), bins.end());
        double best = 0;
        std::size_t bestCount = 0;
        for (const double b : bins) {
            const auto n = static_cast<std::size_t>(std::count(bins.begin(), bins.end(), b));
            if (n > bestCount) {
                bestCount = n;
                best = b;
            }
        }
        return (best + 0.5) * w + m;
    };
    const double nan = std::nan("");
    // A crowded bin, alternating and odd-placed NaNs, odd and even lengths, the lowest at either
    // lane, zeros of both signs as the lowest, a tie between bins in different lanes.
    std::vector<std::vector<double>> cases = {
        {0.30, 0.31, 0.32, 0.33, 0.34, 0.05, 0.51, 0.35},
        {nan, 0.2, nan, 0.9, 0.21, nan, 0.22, 0.93, nan},
        {0.8, 0.1, 0.8, 0.81, 0.82, 0.11, 0.12},
        {0.5, -0.0, 0.0, 0.51, 0.7, -0.0},
        {0.0, 0.5, -0.0, 0.51, 0.3},
        {0.41, 0.1, 0.42, 0.11},
        {0.7, nan},
        {nan, nan, 0.25},
    };
    std::vector<double> shaped;
    for (int i = 0; i < 1001; ++i)
        shaped.push_back(i % 17 == 3 ? nan : 0.3 + 0.001 * ((i * 37) % 53) + (i % 5 == 0 ? 0.4 : 0.0));
    cases.push_back(shaped);
    for (const auto& xs : cases)
        for (const double w : {0.02, 0.1, 0.25}) {
            const double got = mostProbableValueOf(xs, w), want = plain(xs, w);
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << xs.size() << " values, width " << w;
        }
    // A width that is not positive answers the smallest value itself, the first of equal zeros.
    EXPECT_TRUE(std::signbit(mostProbableValueOf(std::vector<double>{0.5, -0.0, 0.0, 0.3}, 0.0)));
    EXPECT_FALSE(std::signbit(mostProbableValueOf(std::vector<double>{0.5, 0.0, -0.0, 0.3, -0.0}, 0.0)));
}

TEST(ZQdbAryAnalysis, MaxPnt2ndDerivStopsAfterConsecutiveNegativeCurvatures)
{
    // Steepest fall at 1; curvatures from there: 4, 3, -2, 0, -1, 0, 6.
    const ZQdbAry x = make({10, 5, 4, 6, 6, 6, 5, 4, 9});
    EXPECT_EQ(x.maxPnt2ndDeriv(2), 7);
    EXPECT_EQ(x.maxPnt2ndDeriv(1), 1);
    EXPECT_EQ(make({1, 2}).maxPnt2ndDeriv(1), 1);
    EXPECT_EQ(make({1, 2, 3, 0}).maxPnt2ndDeriv(1), 3); // steepest fall at the last point
}

TEST(ZQdbAryAnalysis, NearestPeak)
{
    struct Case {
        std::vector<double> x;
        int from;
        int expected;
    };
    const std::vector<Case> cases = {
        {{1, 5, 3, 2}, 3, 1},    {{2, 3, 7, 4, 6, 9}, 3, 5}, {{5, 4, 9}, 0, 0},
        {{5, 4, 9}, 2, 2},       {{1, 4, 9}, 0, 2},          {{7}, 0, 0},
        {{1, 3, 2, 3, 1}, 2, 1}, // equal peaks: the left one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(make(c.x).getMaxPntNear(c.from), c.expected);
    }
}

TEST(ZQdbAryAnalysis, CorrelationAndOptimalShift)
{
    // sum(ab) / sqrt(sum(a^2) sum(b^2)) = 11 / sqrt(5 * 25)
    EXPECT_DOUBLE_EQ(corCoef(make({1, 2}), make({3, 4}), 0), 11.0 / std::sqrt(125.0));
    EXPECT_DOUBLE_EQ(corCoef(make({9, 1, 2}), make({0, 3, 4}), 1), 11.0 / std::sqrt(125.0));

    std::vector<double> a(100), b(100);
    for (int i = 0; i < 100; ++i) {
        a[i] = std::exp(-0.5 * (i - 50) * (i - 50) / 9.0);
        b[i] = std::exp(-0.5 * (i - 57) * (i - 57) / 9.0);
    }
    // b lies 7 places right of a: moving it left by 7 matches it exactly.
    const ZQdbAryOptimalShift left(make(a), make(b), 20, 20, 1);
    EXPECT_EQ(left.optimalLeftShift(), 7);
    EXPECT_NEAR(left.corCoefLeftShift(), 1.0f, 1e-6);
    EXPECT_EQ(left.optimalRightShift(), 0);
    // Two Gaussians of sigma 3 seven apart correlate as exp(-7^2 / (4 * 3^2)).
    EXPECT_NEAR(left.corCoefRightShift(), std::exp(-49.0 / 36.0), 1e-4);

    const ZQdbAryOptimalShift right(make(b), make(a), 20, 20, 1);
    EXPECT_EQ(right.optimalRightShift(), 7);
    EXPECT_EQ(right.optimalLeftShift(), 0);

    ZQdbAryCrossCorrel cc(make(a), make(b), -20, 0);
    ZQdbAryCrossCorrel copy;
    copy = cc;
    EXPECT_DOUBLE_EQ(copy.function(-7), cc.function(-7));
    EXPECT_EQ(copy.goldenSearchMax(1), -7);
}

TEST(ZQunAryAnalysis, MinimaCentroidAndSmoothing)
{
    Scan s({0, 10, 10, 0});
    EXPECT_EQ(s.ary.centroid(0, 3), 2); // 1.5 + 0.5 truncated
    EXPECT_EQ(Scan({0, 0, 0}).ary.centroid(0, 2), 1);
    EXPECT_EQ(Scan({5, 3, 8}).ary.getMinData(), 3);
    EXPECT_EQ(Scan({5, 3, 8}).ary.getMinData(2, 2), 8);

    struct Case {
        int width;
        std::vector<unsigned short> expected;
    };
    for (const Case& c : std::vector<Case>{{5, {5, 6, 8}}, {4, {5, 6, 8}}, {3, {3, 6, 9}}, {1, {3, 6, 9}}}) {
        SCOPED_TRACE(c.width);
        Scan t({3, 6, 9});
        t.ary.smoothing(c.width);
        EXPECT_EQ(t.values, c.expected);
    }
}

TEST(ZQunAryAnalysis, NthDeepestMinimum)
{
    // Strict minima at 1 (3), 3 (1), 5 (4), 7 (2), 9 (0).
    const Scan s({5, 3, 6, 1, 7, 4, 8, 2, 9, 0, 9});
    struct Case {
        int from, to, nth;
        unsigned short expected;
    };
    for (const Case& c : std::vector<Case>{{0, 10, 1, 0},
                                           {0, 10, 2, 1},
                                           {0, 10, 3, 2},
                                           {0, 10, 5, 4},
                                           {2, 8, 2, 2},
                                           {2, 8, 3, 4},
                                           {2, 8, 9, 4},
                                           {0, 2, 1, 3}}) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " nth " << c.nth);
        EXPECT_EQ(s.ary.findNthDeepestMin(c.from, c.to, c.nth), c.expected);
    }
    EXPECT_EQ(Scan({1, 2, 3}).ary.findNthDeepestMin(0, 2, 1), 0);
}

TEST(ZQunAryAnalysis, SmallShiftSearch)
{
    const Scan me(peak(40, 20, 1000, 100));
    // x[k] pairs with other[k - s]: a peak at 15 in other is matched by shift 5.
    const std::vector<unsigned short> far = peak(40, 15, 1000, 100);
    EXPECT_EQ(me.ary.optimalSmallShifting(far.data(), 3, 0.5, 100, 100), 3); // rising at 1 and 2
    EXPECT_EQ(me.ary.optimalSmallShifting(far.data(), 8, 0.5, 100, 100), 5);
    const std::vector<unsigned short> near = peak(40, 22, 1000, 100);
    EXPECT_EQ(me.ary.optimalSmallShifting(near.data(), 8, 0.5, 100, 100), -2);
    EXPECT_EQ(me.ary.optimalSmallShifting(near.data(), 8, 1.01, 100, 100), 9); // never that good
    EXPECT_NEAR(me.ary.correlatnCoef(me.values.data(), 0, 100, 100), 1.0, 1e-12);
}

TEST(SingleDigitCeil, RoundsUpToOneSignificantDigit)
{
    struct Case {
        double x, expected;
    };
    for (const Case& c :
         std::vector<Case>{{0.0234, 0.03}, {234, 300}, {-234, -200}, {0.5, 0.5}, {95, 100}, {0, 0}, {7, 7}}) {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(singleDigitCeil(c.x), c.expected);
    }
    EXPECT_TRUE(std::isinf(singleDigitCeil(INFINITY)));
    // A value that already has one significant digit is its own ceiling, whatever its decade.
    for (int digit = 1; digit <= 9; ++digit) {
        for (int power = -12; power <= 12; ++power) {
            const std::string text = std::to_string(digit) + "e" + std::to_string(power);
            const double v = std::stod(text);
            EXPECT_EQ(singleDigitCeil(v), v) << text;
            EXPECT_EQ(singleDigitCeil(-v), -v) << text;
        }
    }
}

TEST(SeqBaseline, SteepestPointPassesOverNaNSlopes)
{
    // From x[0] = 0 the chords are flat except where a point drops; a NaN at the head of a run of
    // slopes must not hide a steeper point behind it, nor may the last few slopes be skipped.
    std::vector<double> x(30, 0.0);
    x[1] = -0.1;
    x[10] = std::numeric_limits<double>::quiet_NaN();
    x[13] = -13.0; // slope -1
    EXPECT_EQ(getSteepestPnt(x, 0, 29), 13);
    x[27] = -30.0; // slope -1.11, among the last slopes
    EXPECT_EQ(getSteepestPnt(x, 0, 29), 27);
    x.assign(30, std::numeric_limits<double>::quiet_NaN());
    x[0] = 0.0;
    EXPECT_EQ(getSteepestPnt(x, 0, 29), 1); // no slope compares: the first point stands
}

TEST(SeqBaseline, SteepestPointMatchesThePlainWalk)
{
    // The chord slopes walked one by one in order, reading through the clamp: the point the
    // search in blocks must find, for windows inside the samples and reaching past either end.
    auto plain = [](std::span<const double> x, int a, int b) {
        if (a == b)
            return b;
        if (a + 2 > b)
            return a + 1;
        const auto at = [&](int i) {
            return x[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(x.size()) - 1))];
        };
        int best = a + 1;
        double bar = (at(a + 1) - at(a)) * 0.99999999;
        for (int q = a + 2; q <= b; ++q)
            if (const double s = (at(q) - at(a)) / (q - a); s <= bar) {
                bar = s * 0.99999999;
                best = q;
            }
        return best;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    unsigned seed = 12345;
    auto noise = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 1000) / 1000.0;
    };
    // Falling with noise (several takes in a block of eight), a straight line (every point takes
    // over), noise of both signs (a negative slope's bar rises), a wave with NaNs of both signs and
    // infinities, and a flat of zeros of both signs (zeros compare equal, so every point takes
    // over) with subnormal and tiny dips.
    std::vector<std::vector<double>> traces(5, std::vector<double>(70));
    for (std::size_t i = 0; i < 70; ++i) {
        const double d = static_cast<double>(i);
        traces[0][i] = 100.0 - 1.3 * d + noise();
        traces[1][i] = 5.0 - 2.0 * d;
        traces[2][i] = 10.0 * noise() - 5.0;
        traces[3][i] = 50.0 * std::sin(0.3 * d) + noise();
        traces[4][i] = i % 3 == 0 ? -0.0 : 0.0;
    }
    for (std::size_t i : {9u, 30u, 31u, 52u})
        traces[3][i] = nan;
    traces[3][40] = -inf;
    traces[3][44] = inf;
    traces[3][47] = inf; // from 44, inf - inf: a NaN with its sign bit set
    traces[4][20] = -std::numeric_limits<double>::denorm_min();
    traces[4][33] = -1e-300;
    traces[4][34] = -2e-300;
    traces[4][61] = std::numeric_limits<double>::denorm_min();
    for (std::size_t t = 0; t < traces.size(); ++t)
        for (int a = -3; a < 70; ++a)
            for (int b : {a, a + 1, a + 2, a + 7, a + 8, a + 9, a + 17, a + 30, a + 66, 69, 72}) {
                SCOPED_TRACE(testing::Message() << "trace " << t << ", " << a << ".." << b);
                EXPECT_EQ(getSteepestPnt(traces[t], a, b), plain(traces[t], a, b));
            }
}

} // namespace
