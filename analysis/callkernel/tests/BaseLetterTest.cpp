// BaseLetterTest.cpp -- the letters of called bases from one to four peaks' trace codes, in both
// generations' readings of a base order.
#include <callkernel/BaseLetter.h>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using callkernel::baseLetter;
using callkernel::BaseOrderLetters;

// The two settings differ only in fourSlotPadding, which shows only when a code points past the
// end of the order.
const BaseOrderLetters kNewerOrder{};
const BaseOrderLetters kOlderOrder{.fourSlotPadding = true};

TEST(BaseLetter, KnownLettersForOneToFourPeaks)
{
    struct Case {
        std::vector<int> codes;
        std::string_view order;
        char letter;
    };
    // Codes index into the order: {0, 1} is A and C in "ACGT", so M, but C and T in "CTGA", so Y.
    // The sequence of peaks doesn't matter. A repeated channel gives N rather than collapsing, so
    // {0, 0, 1} is not M.
    const Case cases[] = {
        {{}, "ACGT", 'N'},           {{0}, "ACGT", 'A'},       {{3}, "ACGT", 'T'},
        {{2}, "CTGA", 'G'},          {{4}, "ACGT", 'N'}, // a null peak
        {{-1}, "ACGT", 'N'},         {{0, 1}, "ACGT", 'M'},    {{1, 0}, "ACGT", 'M'},
        {{0, 2}, "ACGT", 'R'},       {{3, 0}, "ACGT", 'W'},    {{1, 2}, "ACGT", 'S'},
        {{1, 3}, "ACGT", 'Y'},       {{2, 3}, "ACGT", 'K'},    {{0, 1}, "CTGA", 'Y'},
        {{2, 2}, "ACGT", 'N'}, // one channel twice
        {{0, 4}, "ACGT", 'N'},       {{0, 1, 2}, "ACGT", 'V'}, {{2, 0, 1}, "ACGT", 'V'},
        {{0, 1, 3}, "ACGT", 'H'},    {{0, 2, 3}, "ACGT", 'D'}, {{1, 2, 3}, "ACGT", 'B'},
        {{3, 2, 1}, "ACGT", 'B'},    {{0, 0, 1}, "ACGT", 'N'}, {{0, 1, 1}, "ACGT", 'N'},
        {{0, 1, 2, 3}, "ACGT", 'N'},
    };
    // Each order here fills four slots, so both generations must agree, even on codes -1 and 4.
    for (const Case& c : cases)
        for (const BaseOrderLetters gen : {kNewerOrder, kOlderOrder})
            EXPECT_EQ(baseLetter(c.codes, c.order, gen), c.letter)
                << c.order << " peaks " << c.codes.size() << " older " << gen.fourSlotPadding;
}

TEST(BaseLetter, ChannelPastAShortOrder)
{
    const std::vector<int> third{2};
    EXPECT_EQ(baseLetter(third, "AC", kNewerOrder), 'N');
    // Slot 2 of "AC" is padding here, and a single peak returns its null character unchanged.
    EXPECT_EQ(baseLetter(third, "AC", kOlderOrder), '\0');
    EXPECT_EQ(baseLetter(third, "", kNewerOrder), 'N');
    const std::vector<int> pair{0, 3};
    EXPECT_EQ(baseLetter(pair, "ACG", kNewerOrder), 'N');
    // With two peaks the padded slot 3 matches no letter pair, so the null character doesn't
    // surface and N results.
    EXPECT_EQ(baseLetter(pair, "ACG", kOlderOrder), 'N');
    const std::vector<int> first{0};
    EXPECT_EQ(baseLetter(first, "AC", kOlderOrder), 'A');
}

} // namespace
