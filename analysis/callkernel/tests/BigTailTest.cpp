// BigTailTest.cpp -- the end before a big tail and the start after the primer's gap, with the
// generations' differences.
#include <callkernel/BigTail.h>
#include <callkernel/PrimerGap.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct Tail {
    bool found;
    int a, b;
};

struct Seen {
    int from, to, minLength, block;
};

std::optional<int> bigTail(const std::vector<Tail>& tails, bool older, Seen* seen = nullptr)
{
    return callkernel::endBeforeBigTail(
        static_cast<int>(tails.size()), 100, 1100, 20000, 1.0, callkernel::BigTailBlocks{older},
        [&](int c, int from, int to, int minLength, int block, int& a, int& b) {
            if (seen)
                *seen = {from, to, minLength, block};
            const Tail& t = tails[static_cast<std::size_t>(c)];
            a = t.a;
            b = t.b;
            return t.found;
        });
}

TEST(BigTail, TheGenerationsSwapBlockAndShortestTail)
{
    // A window of 200 scans (a hundredth of 20000 is more than 100 seconds at one scan a second).
    Seen seen{};
    bigTail({{true, 700, 1000}}, false, &seen);
    EXPECT_EQ(seen.from, 600);
    EXPECT_EQ(seen.to, 1100);
    EXPECT_EQ(seen.minLength, 200);
    EXPECT_EQ(seen.block, 80);
    bigTail({{true, 700, 1000}}, true, &seen);
    EXPECT_EQ(seen.minLength, 80);
    EXPECT_EQ(seen.block, 200);
}

TEST(BigTail, ChannelsMustAgreeOnTheTail)
{
    struct Case {
        const char* what;
        std::vector<Tail> tails;
        std::optional<int> want;
    };
    // The common length is the earliest end less the latest start; each spread below a fifth of it.
    const std::vector<Case> cases = {
        {"one channel", {{true, 700, 1000}}, 700},
        {"close starts and ends: the earliest start", {{true, 700, 1000}, {true, 720, 990}}, 700},
        {"starts too far apart", {{true, 700, 1000}, {true, 760, 1000}}, std::nullopt},
        {"ends too far apart", {{true, 700, 1000}, {true, 700, 940}}, std::nullopt},
        {"a channel without a tail", {{true, 700, 1000}, {false, 0, 0}}, std::nullopt},
        {"no channels", {}, std::nullopt},
    };
    for (const auto& c : cases)
        for (bool older : {false, true})
            EXPECT_EQ(bigTail(c.tails, older), c.want) << c.what;
}

TEST(PrimerGap, StartsBehindTheRiseOfTheFirstHighSample)
{
    using Channels = std::vector<std::vector<double>>;
    auto run = [](const Channels& x, bool fromZero) {
        return callkernel::startAfterPrimerGap(
            static_cast<int>(x.size()), 0, 4, callkernel::PrimerGapReference{fromZero},
            [&](int c, int s) { return x[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)]; });
    };
    // w = 4: the reference is the highest of scans 4..11, the first window is 0..3.
    const Channels quiet = {{1, 1, 1, 1, 6, 8, 6, 4, 2, 4, 6, 4}};
    const Channels risen = {{1, 0, 3, 5, 6, 8, 6, 4, 2, 4, 6, 4}};
    const Channels twoChannels = {{1, 0, 3, 5, 6, 8, 6, 4, 2, 4, 6, 4}, {5, 1, 1, 1, 6, 8, 6, 4, 2, 4, 6, 4}};
    const Channels negative = {{-9, -9, -0.5, -9, -2, -2, -2, -2, -2, -2, -2, -2}};
    for (bool fromZero : {false, true}) {
        EXPECT_EQ(run(quiet, fromZero), 4) << "nothing above half the reference";
        EXPECT_EQ(run(risen, fromZero), 1) << "the dip behind the rise";
        EXPECT_EQ(run(twoChannels, fromZero), 0) << "a high first sample keeps the start";
    }
    // Only below zero do the generations differ: the older reference stays at 0.
    EXPECT_EQ(run(negative, false), 0);
    EXPECT_EQ(run(negative, true), 4);
}

} // namespace
