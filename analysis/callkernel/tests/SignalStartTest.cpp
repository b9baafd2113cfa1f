// SignalStartTest.cpp -- the start rules on small hand-made channels.
#include <callkernel/SignalStart.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Channels = std::vector<std::vector<double>>;

bool dipIn(const Channels& x, int c, int s)
{
    const auto& t = x[static_cast<std::size_t>(c)];
    const auto i = static_cast<std::size_t>(s);
    return s > 0 && i + 1 < t.size() && t[i] < t[i - 1] && t[i] < t[i + 1];
}

std::optional<int> restart(const Channels& x, int start, int a, int b, double top)
{
    return callkernel::restartAfterHighPeaks(
        static_cast<int>(x.size()), start, a, b, top,
        [&](int c, int s) { return x[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)]; },
        [&](int c, int s) { return dipIn(x, c, s); });
}

TEST(SignalStart, RestartAfterHighPeaksTakesTheFirstLowDipAfterTheLatestHighScan)
{
    struct Case {
        const char* what;
        Channels x;
        std::optional<int> want;
    };
    // top 10: high means above 18, low means at most 7; the stretch a..b is scans 6..9.
    const std::vector<Case> cases = {
        {"no peak above 1.8 top before a", {{5, 17, 5, 4, 6, 3, 10, 9, 8, 10}}, std::nullopt},
        {"dip after the peak, every channel low", {{5, 19, 6, 4, 6, 3, 10, 9, 8, 10}}, 3},
        {"the latest high scan counts", {{19, 5, 19, 6, 4, 6, 10, 9, 8, 10}}, 4},
        {"a dip in one channel while another is high",
         {{5, 19, 6, 4, 6, 5, 10, 9, 8, 10}, {0, 0, 0, 8, 0, 0, 0, 0, 0, 0}},
         5},
        {"exactly 0.7 top is not high, exactly 1.8 top is no peak",
         {{19, 18, 7, 7.5, 7, 8, 10, 9, 8, 10}},
         2},
        {"no low dip up to b - 1", {{5, 19, 8, 9, 9, 9, 10, 9, 8, 10}}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(restart(c.x, 0, 6, 9, 10.0), c.want) << c.what;
}

TEST(SignalStart, PlateauUnionOnlyWidensTheRange)
{
    const std::vector<std::pair<int, int>> plateaus = {{40, 300}, {25, 280}, {60, 310}};
    auto plateauOf = [&](int c, int& a, int& b) { std::tie(a, b) = plateaus[static_cast<std::size_t>(c)]; };
    EXPECT_EQ(callkernel::plateauUnion(3, 100, 200, plateauOf), std::make_pair(25, 310));
    // Without channels the crossed ends come back as they went in.
    EXPECT_EQ(callkernel::plateauUnion(0, 100, 200, plateauOf), std::make_pair(200, 100));
}

TEST(SignalStart, PrimerLevelClimbsBackInBoundedSteps)
{
    // mid 4, searchEnd 6: the stretch's top is 10; walking back, 14 < 15 is taken, 30 is not
    // (above 1.5 x 14); the second walk's cap is 3 x 14 = 42, so 30 is taken then.
    const std::vector<double> x = {30, 50, 14, 9, 10, 2, 3};
    auto read = [&](int s) { return x[static_cast<std::size_t>(s)]; };
    EXPECT_EQ(callkernel::primerLevel(0, 4, 6, read), 30.0);
    EXPECT_EQ(callkernel::primerLevel(2, 4, 6, read), 14.0);
    EXPECT_DOUBLE_EQ(callkernel::primerThreshold(5.0, 30.0), 5.0 + 25.0 * 0.20000001);
}

TEST(SignalStart, PrimerLevelMatchesTheScanByScanWalkOnNoise)
{
    // The walk as first written, one scan at a time.
    auto plain = [](int start, int mid, int end, const std::vector<double>& x) {
        double level = 0.0;
        for (int s = mid; s <= end; ++s)
            level = std::max(level, x[static_cast<std::size_t>(s)]);
        for (int s = mid - 1; s >= start; --s) {
            const double v = x[static_cast<std::size_t>(s)];
            if (v > level && v < level * 1.500001)
                level = v;
        }
        const double cap = 3.00000001 * level;
        for (int s = mid - 1; s >= start; --s) {
            const double v = x[static_cast<std::size_t>(s)];
            if (v > level && v < cap)
                level = v;
        }
        return level;
    };
    // Noise of up to twice the level on a curve that rises towards the start, so both walks take
    // many scans and pass over many, several of either in one block; a stretch of negative and
    // zero samples keeps the level at its +0 start.
    std::vector<double> x(300);
    unsigned seed = 12345;
    for (std::size_t i = 0; i < x.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        x[i] = std::exp((300.0 - static_cast<double>(i)) * 0.02) *
               (1.0 + static_cast<double>(seed >> 16 & 1023u) / 1024.0);
    }
    for (std::size_t i = 250; i < 270; ++i)
        x[i] = i % 3 == 0 ? -0.0 : -static_cast<double>(i);
    const std::vector<std::array<int, 3>> ranges = {
        {0, 150, 299}, {0, 200, 230},   {3, 11, 14},     {5, 12, 12},   {7, 8, 40},  {0, 1, 2},
        {40, 60, 61},  {100, 255, 268}, {250, 258, 269}, {0, 299, 299}, {10, 10, 20}};
    for (const auto& [start, mid, end] : ranges) {
        auto read = [&](int s) { return x[static_cast<std::size_t>(s)]; };
        const double got = callkernel::primerLevel(start, mid, end, read);
        const double want = plain(start, mid, end, x);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << start << " " << mid << " " << end;
    }
}

TEST(SignalStart, EarlyStretchIsLowOnlyBelowTheTypicalHeightEverywhereAndHalfOfItSomewhere)
{
    EXPECT_TRUE(callkernel::earlyStretchIsLow(0.9, 0.4));
    EXPECT_TRUE(callkernel::earlyStretchIsLow(1.0, 0.5)); // the margins take in exactly 1 and 1/2
    EXPECT_FALSE(callkernel::earlyStretchIsLow(1.01, 0.4));
    EXPECT_FALSE(callkernel::earlyStretchIsLow(0.9, 0.51));
}

TEST(SignalStart, ValleyBeforeTailIsTheLatestLowMinimumFromTheTailBack)
{
    // level 10: a valley counts below 3.0001.
    const Channels x = {{5, 2, 5, 4, 5, 3.0001, 5, 8}, {5, 5, 5, 5, 1, 5, 5, 8}};
    auto valley = [&](int from, int start) {
        return callkernel::valleyBeforeTail(
            2, from, start, 10.0,
            [&](int c, int s) { return x[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)]; },
            [&](int c, int s) { return dipIn(x, c, s); });
    };
    EXPECT_EQ(valley(7, 0), 4); // channel 1's valley; channel 0's at 5 is not below
    EXPECT_EQ(valley(3, 0), 1); // from 3 back, channel 0's valley at 1 (4 at 3 is too high)
    EXPECT_EQ(valley(3, 2), std::nullopt); // the walk ends at the start
}

TEST(SignalStart, LongestQuietStretchEndsBeforeTheSignalThatClosesIt)
{
    struct Case {
        const char* what;
        Channels x;
        int minLength;
        std::optional<int> want;
    };
    // Quiet means no channel above 5, scans 0..9.
    const std::vector<Case> cases = {
        {"the longer of two closed stretches", {{9, 1, 1, 9, 1, 1, 1, 9, 9, 9}}, 2, 6},
        {"at exactly 5 a scan is quiet", {{9, 5, 5, 5, 9, 9, 9, 9, 9, 9}}, 2, 3},
        {"one loud channel breaks the quiet",
         {{9, 1, 1, 1, 9, 9, 9, 9, 9, 9}, {9, 1, 7, 1, 9, 9, 9, 9, 9, 9}},
         0,
         1},
        {"a stretch no longer than the least length is too short",
         {{9, 1, 1, 9, 9, 9, 9, 9, 9, 9}},
         2,
         std::nullopt},
        {"a stretch still quiet at the end does not count",
         {{9, 9, 9, 9, 1, 1, 1, 1, 1, 1}},
         0,
         std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = callkernel::longestQuietStretchEnd(
            static_cast<int>(c.x.size()), 0, 9, 5.0, c.minLength,
            [&](int ch, int s) { return c.x[static_cast<std::size_t>(ch)][static_cast<std::size_t>(s)]; });
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(SignalStart, LatestMinimumWalksBackToTheStart)
{
    const Channels x = {{5, 3, 5, 5, 5, 5}, {5, 5, 5, 4, 5, 5}};
    auto minimum = [&](int c, int s) { return dipIn(x, c, s); };
    EXPECT_EQ(callkernel::latestMinimum(2, 5, 0, minimum), 3);
    EXPECT_EQ(callkernel::latestMinimum(2, 2, 0, minimum), 1);
    EXPECT_EQ(callkernel::latestMinimum(2, 2, 2, minimum), std::nullopt);
}

} // namespace
