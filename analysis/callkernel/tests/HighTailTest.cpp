// HighTailTest.cpp -- the end before a high tail on small hand-made channels, in both generations.
#include <callkernel/HighTail.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Channels = std::vector<std::vector<double>>;

std::optional<int> cut(const Channels& x, int a, int b, int end, bool older)
{
    auto at = [&](int c, int s) { return x[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)]; };
    auto peak = [&](int c, int s) {
        const auto& t = x[static_cast<std::size_t>(c)];
        const auto i = static_cast<std::size_t>(s);
        return s > 0 && i + 1 < t.size() && t[i] > t[i - 1] && t[i] > t[i + 1];
    };
    return callkernel::endBeforeHighTail(static_cast<int>(x.size()), a, b, end,
                                         callkernel::TailReference{older}, at, peak);
}

TEST(HighTail, EndsAtTheLastQuietScanBeforeTheClimb)
{
    struct Case {
        const char* what;
        Channels x;
        std::optional<int> want;
    };
    // Scans 0..4 hold the typical peaks (height 10, so the tail is at 30 or more); b is 5, end 11.
    const std::vector<Case> cases = {
        {"no climb to three times the peaks", {{0, 10, 0, 10, 0, 8, 2, 8, 29, 20, 9, 9}}, std::nullopt},
        {"the latest low scan before the climb", {{0, 10, 0, 10, 0, 8, 2, 8, 4, 30, 31, 9}}, 8},
        {"a low scan with another channel above the peaks does not count",
         {{0, 10, 0, 10, 0, 8, 2, 8, 4, 30, 31, 9}, {0, 10, 0, 10, 0, 8, 2, 8, 11, 30, 31, 9}},
         6},
        {"only scans after b are walked: the end stays", {{0, 10, 0, 10, 0, 2, 8, 8, 8, 30, 31, 9}}, 11},
        {"one channel below three times its peaks is no tail",
         {{0, 10, 0, 10, 0, 8, 2, 8, 4, 30, 31, 9}, {0, 10, 0, 10, 0, 8, 2, 8, 4, 29, 29, 9}},
         std::nullopt},
    };
    for (const Case& c : cases)
        for (const bool older : {false, true})
            EXPECT_EQ(cut(c.x, 0, 5, 11, older), c.want) << c.what << (older ? " (older)" : " (newer)");
}

TEST(HighTail, TheGenerationsDifferOnlyAtTheMarginOfTheReference)
{
    // Typical peak 0.3 in both channels. At scan 5 channel 0 is low and channel 1 stands just above
    // the older generation's reference (a third of three times 0.3 rounds below 0.3) but not above
    // the newer one's, so only the newer generation ends there.
    const double v = 0.30000000003;
    const Channels x = {{0, 0.3, 0, 0, 0.29, 0.1, 1, 1}, {0, 0.3, 0, 0, 0.29, v, 1, 1}};
    EXPECT_EQ(cut(x, 0, 4, 8, false), 5);
    EXPECT_EQ(cut(x, 0, 4, 8, true), 8);
}

} // namespace
