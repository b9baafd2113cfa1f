// StackedBankDipTest.cpp -- the dip search on crafted stacked sums: spans, gaps and sector counts.
#include "capscan/ZQStackedBank.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A stacked sum of `caps` capillaries of `pitch` pixels (a one-pixel dark dip between neighbours)
// from pixel `start`, on a dark line of n pixels. Capillaries listed in `dark` are left out (a
// wide gap in their place).
std::vector<std::uint16_t> craft(int n, int start, int caps, int pitch, std::vector<int> dark = {})
{
    std::vector<std::uint16_t> s(n, 5);
    for (int c = 0; c < caps; ++c) {
        const bool off = std::find(dark.begin(), dark.end(), c) != dark.end();
        for (int i = 0; i < pitch; ++i) {
            const int x = start + c * pitch + i;
            if (x >= n)
                break;
            s[x] = off ? 5 : (i == 0 && c > 0 ? 300 : 4000);
        }
    }
    return s;
}

int search(const std::vector<std::uint16_t>& s, int W, ZQStackedBank& b)
{
    b.init(16);
    b.initData(W, static_cast<int>(s.size()), s.data(), 0, 40);
    return b.initDipLocatn();
}

} // namespace

TEST(StackedBankDips, SixteenEvenCapillariesGiveDipsAtTheirBorders)
{
    ZQStackedBank b;
    const auto s = craft(600, 60, 16, 30);
    ASSERT_EQ(search(s, 480, b), 1) << b.getErrorMessage();
    for (int k = 0; k < 15; ++k)
        EXPECT_NEAR(b.getDip(k).getMin(), 60 + 30 * (k + 1), 1) << k;
    b.determineCapLocatn();
    for (int c = 0; c < 16; ++c)
        EXPECT_NEAR(b.getCapCenters()[c], 60 + 30 * c + 15, 1.5) << c;
}

TEST(StackedBankDips, SpanFarWiderThanTheBankIsRefused)
{
    ZQStackedBank b;
    // Twenty capillaries of the nominal pitch: the span is 1.25 bank widths.
    const auto s = craft(800, 60, 20, 30);
    EXPECT_EQ(search(s, 480, b), 0);
    EXPECT_EQ(b.getErrorMessage(), "Bank Too Wide");
}

TEST(StackedBankDips, DarkCapillariesSplitTheBankIntoSectors)
{
    ZQStackedBank b;
    // Capillaries 5 and 6 dark: sectors of 5 and 9 capillaries around a wide gap.
    const auto s = craft(600, 60, 16, 30, {5, 6});
    const int found = search(s, 480, b);
    // The wide gap is longer than 0.8 pitch and ends the search with its own text.
    EXPECT_EQ(found, 0);
    EXPECT_EQ(b.getErrorMessage(), "Wide Gap Detected Between Caps");
}

TEST(StackedBankDips, NarrowDarkGapEndsASectorAndBecomesItsDip)
{
    ZQStackedBank b;
    auto s = craft(600, 60, 16, 30);
    // A dark run of 9 pixels where capillaries 4 and 5 meet: below the level, shorter than a
    // capillary, so it ends a sector of five capillaries.
    for (int x = 206; x <= 214; ++x)
        s[x] = 5;
    ASSERT_EQ(search(s, 480, b), 1) << b.getErrorMessage();
    EXPECT_LE(b.getDip(4).getMin(), 210);
    EXPECT_GE(b.getDip(4).getMax(), 210);
    for (int k : {0, 3, 5, 10, 14})
        EXPECT_NEAR((b.getDip(k).getMin() + b.getDip(k).getMax()) / 2, 60 + 30 * (k + 1), 5) << k;
}

TEST(StackedBankDips, SectorsThatCannotShareTheMissingCapillariesFailToGroup)
{
    // Thirteen capillaries of 30 pixels and sectors of 42, 42 and 55 pixels: with a pitch of
    // (529 - 15) / 16 = 32.1 the 55-pixel sector holds two capillaries, the 42-pixel ones (1.31
    // pitches) none. One capillary is left for 84 pixels: the first 42-pixel sector takes it and
    // 42 pixels stay unused, so the count cannot be resolved and the search reports the grouping.
    const std::vector<int> widths{30, 30, 30, 30, 30, 30, 42, 42, 55, 30, 30, 30, 30, 30, 30, 30};
    std::vector<std::uint16_t> s(700, 5);
    int x = 60;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        for (int i = 0; i < widths[c]; ++i)
            s[x + i] = (i == 0 && c > 0) ? 300 : 4000;
        x += widths[c];
    }
    ZQStackedBank b;
    EXPECT_EQ(search(s, 512, b), 0);
    EXPECT_EQ(b.getErrorStatus(), 210);
    EXPECT_EQ(b.getErrorMessage(), "Failed in Grouping Caps");
}
