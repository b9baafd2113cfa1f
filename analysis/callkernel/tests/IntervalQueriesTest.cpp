// IntervalQueriesTest.cpp -- the largest interval of a series and the scan past which it stays
// below a share of it, in both generations' rules.
#include <callkernel/IntervalQueries.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using callkernel::IntervalQueryRules;
using callkernel::locatnAfterWhichIntervalSmallerThan;
using callkernel::maxInterval;

const IntervalQueryRules kNewerIntervals{.newer = true};
const IntervalQueryRules kOlderIntervals{.newer = false};

TEST(IntervalQueries, LargestValueOnTheGrid)
{
    const auto falling = [](double t) { return 8.0 - 4.0 * t; };
    const auto negative = [](double) { return -1.0; };
    for (const IntervalQueryRules rules : {kNewerIntervals, kOlderIntervals}) {
        EXPECT_EQ(maxInterval(falling, 3, rules), 12.0); // t = -1 is a grid point
        EXPECT_EQ(maxInterval(negative, 3, rules), 0.0);
    }
}

TEST(IntervalQueries, WhereTheIntervalFallsBelowItsShare)
{
    using Series = std::function<double(double)>;
    struct Case {
        const char* what;
        Series series;
        int from, to;
        double fraction;
        int newer, older;
    };
    // Over 0..256 the walk's steps are exact binary fractions, so the answers are exact too.
    const Series falling = [](double t) { return 8.0 - 4.0 * t; }; // 12 at the start, 4 at the end
    const Case cases[] = {
        // Steps of 24 / 256: t = 1 - 6 x 3 / 32 is the first at or above 6, scan 184.
        {"crossed inside", falling, 0, 256, 0.5, 184, 184},
        {"never reached", falling, 0, 256, 2.0, 0, 0},
        {"reached at the end", falling, 0, 256, 0.25, 256, 256},
        // A largest interval of 2e-9 would step 1.6e-11 at a time: the walk goes a scan at a time.
        {"tiny interval", [](double t) { return 1e-9 * (1.0 - t); }, 0, 256, 0.5, 128, 128},
        {"reversed range", falling, 60, 50, 0.5, 50, 60},
        {"no positive interval", [](double) { return -1.0; }, 0, 256, 0.5, 256, 0},
        // Positive before the middle only: a share of 0 is a level the older rules walk down to.
        {"share of 0", [](double t) { return -t; }, 0, 256, 0.0, 256, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(locatnAfterWhichIntervalSmallerThan(c.series, 3, c.from, c.to, c.fraction, kNewerIntervals),
                  c.newer);
        EXPECT_EQ(locatnAfterWhichIntervalSmallerThan(c.series, 3, c.from, c.to, c.fraction, kOlderIntervals),
                  c.older);
    }
}

} // namespace
