// SpacingPassEndsTest.cpp -- the data and signal ends a read keeps after a round of spacing passes.
#include <callkernel/SpacingPassEnds.h>

#include <gtest/gtest.h>

namespace {

// Answers the share's scan for shares above a quarter and the quarter's scan below.
struct FixedModel {
    double largest;
    int atShare, atQuarter;
    double maxInterval() const { return largest; }
    int locatnAfterWhichIntervalSmallerThan(double share) const { return share > 0.3 ? atShare : atQuarter; }
};

TEST(SpacingPassEnds, EndsFromTheModel)
{
    struct Case {
        const char* what;
        FixedModel model;
        int dataEnd, signalEnd;
    };
    // Scans 100..9999, the data end at 5000 and the signal end at 6000 before the round.
    const Case cases[] = {
        // 4000 + 3900 x 0.5000001 = 5950, then back to the quarter's 5000, past the data end.
        {"falls inside", {10.0, 4000, 5000}, 4000, 5000},
        // No nearer than 300 x 10 past the start: 3100, and 3100 + 1500; the quarter lies before.
        {"300 intervals at least", {10.0, 2000, 3000}, 3100, 4600},
        // Both ends already nearer than what the model draws.
        {"ends kept", {10.0, 5500, 6500}, 5000, 6000},
        // Scans far past the samples are held to the last one, so no end moves and nothing overflows.
        {"wild model", {1e300, 200, 200}, 5000, 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int dataEnd = 5000, signalEnd = 6000;
        callkernel::endsAfterSpacingRound(
            c.model, 0.45, 100, 9999, dataEnd, [&] { return signalEnd; }, [&](int e) { signalEnd = e; });
        EXPECT_EQ(dataEnd, c.dataEnd);
        EXPECT_EQ(signalEnd, c.signalEnd);
    }
}

} // namespace
