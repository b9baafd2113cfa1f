// SeparationWindowTest.cpp -- the channel-separation window on small hand-made scans, in both
// generations' sums.
#include <callkernel/SeparationWindow.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Channels = std::vector<std::vector<double>>;
using callkernel::SeparationSums;
using callkernel::SeparationWindow;

// The rule sets that most tests here run side by side: kNewer keeps the default options, kOlder
// turns both on. Resolution is 1 minus overlap over total signal, and a window reaches it either
// by a full load or by sliding one scan at a time towards the start.
const SeparationSums kNewer{};
const SeparationSums kOlder{.channelByChannel = true, .signalUnlessZero = true};

// Loads scans from..from + length - 1 of each channel. Nothing checks the bounds, so that stretch
// must lie inside every row.
double load(SeparationWindow& w, const Channels& x, int from, int length)
{
    std::vector<const double*> rows;
    for (const auto& r : x)
        rows.push_back(r.data() + from);
    return w.init(rows.data(), static_cast<int>(x.size()), length);
}

TEST(SeparationWindow, ResolutionOfALoadedWindow)
{
    struct Case {
        const char* what;
        Channels x;
        double want;
    };
    // With all channels equal, the overlap equals the total of 18, so 1 - 18 / 18 = 0.
    const std::vector<Case> cases = {
        {"one channel positive per scan", {{5, 0, 0}, {0, 7, 0}, {0, 0, 2}}, 1.0},
        {"all channels equal", {{3, 3}, {3, 3}, {3, 3}}, 0.0},
        // Total 5; overlap min(4, 1) + min(1, 4) = 2; the negative sample adds to neither.
        {"four against one", {{4}, {1}, {0}, {-3}}, 1.0 - 2.0 / 5.0},
        {"no signal", {{0, -1}, {-2, 0}}, 0.0},
    };
    for (const SeparationSums& gen : {kNewer, kOlder})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SeparationWindow w(gen);
            EXPECT_NEAR(load(w, c.x, 0, static_cast<int>(c.x[0].size())), c.want, 1e-15);
        }
}

TEST(SeparationWindow, SlidingGivesWhatALoadHereGivesAndBadInputLeavesItEmpty)
{
    const Channels x = {
        {1, 0, 3, 2, 0, 5, 1, 0, 2, 4}, {0, 2, 1, 2, 3, 0, 2, 6, 0, 1}, {4, 1, 0, -1, 2, 2, 0, 1, 3, 0}};
    for (const SeparationSums& gen : {kNewer, kOlder}) {
        SeparationWindow sliding(gen);
        // Starts on the last four scans, 6..9; each push puts an earlier scan in front and drops
        // the latest, ending on 0..3.
        load(sliding, x, 6, 4);
        for (int scan = 5; scan >= 0; --scan) {
            const double column[] = {x[0][scan], x[1][scan], x[2][scan]};
            const double r = sliding.pushAtBegining(column);
            SeparationWindow direct(gen);
            EXPECT_NEAR(r, load(direct, x, scan, 4), 1e-12) << scan;
        }
        const double before = sliding.resolution();
        const double shortColumn[] = {1.0};
        // One value cannot fill a three-channel column, so the push is refused and the resolution
        // stays put.
        EXPECT_EQ(sliding.pushAtBegining(shortColumn), before);

        SeparationWindow empty(gen);
        const double column[] = {1, 2, 3};
        EXPECT_EQ(empty.pushAtBegining(column), 0.0);
        EXPECT_EQ(empty.init(nullptr, 3, 4), 0.0);
        const double* noRow[] = {x[0].data(), nullptr};
        EXPECT_EQ(empty.init(noRow, 2, 4), 0.0);
        // Neither a null table nor a null row among good ones may leave channels behind.
        EXPECT_EQ(empty.numChannels(), 0);
        EXPECT_EQ(load(empty, x, 0, 0), 0.0);
    }
}

TEST(SeparationWindow, ARunningSumThatDriftsBelowZeroIsNoSignalOnlyForTheNewer)
{
    // 1 is lost beside 1e16 when loaded, and comes off again when it leaves: the window holds only
    // zeros, yet its positive sum is -1.
    const Channels x = {{1, 1e16}};
    const double zero[] = {0.0};
    auto drifted = [&](const SeparationSums& gen) {
        SeparationWindow w(gen);
        load(w, x, 0, 2);
        // The first push drops 1e16 and leaves a sum of 0; the second drops the 1 and leaves -1.
        w.pushAtBegining(zero);
        return w.pushAtBegining(zero);
    };
    EXPECT_EQ(drifted(kNewer), 0.0);
    // Only an exact zero counts as no signal here, so the result is 1 - 0 / -1 = 1.
    EXPECT_EQ(drifted(kOlder), 1.0);
}

} // namespace
