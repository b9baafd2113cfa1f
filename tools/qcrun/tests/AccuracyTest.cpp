// AccuracyTest.cpp -- accuracy lengths, difference counts and windows on hand-worked alignments.
#include <qcrun/Accuracy.h>

#include <gtest/gtest.h>

#include <string>

using namespace qcrun;

namespace {

// Match flags from a picture: 'm' a match, anything else not; "40m" repeats.
std::vector<std::uint8_t> flags(std::initializer_list<std::pair<int, char>> pieces)
{
    std::vector<std::uint8_t> out;
    for (const auto& [count, c] : pieces)
        out.insert(out.end(), static_cast<std::size_t>(count), c == 'm' ? 1 : 0);
    return out;
}

} // namespace

TEST(Accuracy, LengthsGrowFromTheLongestRunTowardsTheDenserNeighbour)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> matches;
        AccuracyLengths want;
    };
    const Case cases[] = {
        {"fifty positions measure nothing", flags({{50, 'm'}}), {0, 0, 0, 0, 0}},
        {"fifty-one matches", flags({{51, 'm'}}), {51, 51, 51, 51, 0}},
        {"no match at all", flags({{80, 'x'}}), {0, 0, 0, 0, 0}},
        {"one miss in 200 is 99.5 per cent",
         flags({{100, 'm'}, {1, 'x'}, {99, 'm'}}),
         {100, 200, 200, 200, 0}},
        // Right: 288*288/289 beats left: 249*249/250; then the left joins at 298 of 300.
        {"the denser side first",
         flags({{10, 'm'}, {1, 'x'}, {239, 'm'}, {1, 'x'}, {49, 'm'}}),
         {239, 289, 300, 300, 0}},
        // Equal sides: the left joins (70 of 71); the right would bring 80 of 82, below 98.
        {"ties go left", flags({{10, 'm'}, {1, 'x'}, {60, 'm'}, {1, 'x'}, {10, 'm'}}), {60, 60, 71, 71, 0}},
        {"below 98 per cent stops",
         flags({{5, 'x'}, {100, 'm'}, {10, 'x'}, {5, 'm'}}),
         {100, 100, 100, 100, 5}},
        // 299 of 301: 99.3 per cent, yet 0.995 x 301 rounds to 299, which the matches reach.
        {"the final region's span lends L99.5",
         flags({{150, 'm'}, {1, 'x'}, {99, 'm'}, {1, 'x'}, {50, 'm'}}),
         {150, 299, 301, 301, 0}},
        {"equal longest runs: the first",
         flags({{3, 'x'}, {60, 'm'}, {30, 'x'}, {60, 'm'}}),
         {60, 60, 60, 60, 3}},
    };
    for (const Case& c : cases) {
        const AccuracyLengths got = accuracyThresholds(c.matches);
        EXPECT_EQ(got.l100, c.want.l100) << c.what;
        EXPECT_EQ(got.l995, c.want.l995) << c.what;
        EXPECT_EQ(got.l985, c.want.l985) << c.what;
        EXPECT_EQ(got.l98, c.want.l98) << c.what;
        EXPECT_EQ(got.start, c.want.start) << c.what;
    }
}

TEST(Accuracy, MatchFlagsAndCountsSortEveryAlignedPosition)
{
    //                 0123456789
    const std::string ref = "ACGT*ACGTAN";
    const std::string hit = "ACGTTA*-TCN";
    const std::vector<std::uint8_t> m = matchFlags(ref, hit);
    EXPECT_EQ(m, (std::vector<std::uint8_t>{1, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1}));
    // An undetermined base never matches, even against "-" in the reference.
    EXPECT_EQ(matchFlags("A-", "A-"), (std::vector<std::uint8_t>{1, 0}));

    const CallCounts all = countCalls(ref, hit, m, 0);
    EXPECT_EQ(all.bgn, 0);
    EXPECT_EQ(all.cnt, 11);
    EXPECT_EQ(all.same, 7);
    EXPECT_EQ(all.ins, 1);
    EXPECT_EQ(all.del, 1);
    EXPECT_EQ(all.amb, 1);
    EXPECT_EQ(all.mis, 1);

    const CallCounts tail = countCalls(ref, hit, m, 6);
    EXPECT_EQ(tail.bgn, 6);
    EXPECT_EQ(tail.cnt, 5);
    EXPECT_EQ(tail.same, 2);
    EXPECT_EQ(tail.del, 1);
    EXPECT_EQ(tail.amb, 1);
    EXPECT_EQ(tail.mis, 1);
    EXPECT_EQ(tail.ins, 0);
}

TEST(Accuracy, WindowsFollowTheReferencePositions)
{
    // Reference positions 8, 9, 9 (the gap stays on 9), 10, 11.
    const std::string ref = "AC*GT";
    const std::vector<std::uint8_t> m{1, 0, 1, 1, 1};
    auto w = windowCounts(ref, m, 8);
    EXPECT_EQ(w[0].counted, 3);
    EXPECT_EQ(w[0].matches, 2);
    EXPECT_EQ(w[1].counted, 2);
    EXPECT_EQ(w[1].matches, 2);
    for (std::size_t i = 2; i < w.size(); ++i)
        EXPECT_EQ(w[i].counted, 0) << i;

    // Windows before the start hold nothing; positions past 700 fall off the end.
    w = windowCounts(ref, m, 698);
    for (std::size_t i = 0; i < 69; ++i)
        EXPECT_EQ(w[i].counted, 0) << i;
    EXPECT_EQ(w[69].counted, 3);
    EXPECT_EQ(w[69].matches, 2);

    // A gap before the first reference character counts with the start.
    w = windowCounts("*A", std::vector<std::uint8_t>{0, 1}, 20);
    EXPECT_EQ(w[2].counted, 2);
    EXPECT_EQ(w[2].matches, 1);
}
