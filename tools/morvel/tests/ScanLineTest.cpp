// ScanLineTest.cpp -- assembling scan lines from strokes built in the test.
#include <morvel/ScanLine.h>

#include <hoststate/ZQStatus.h>
#include <os/ByteOrder.h>

#include <gtest/gtest.h>

#include <vector>

using namespace morvel;
using Result = ScanLineAssembler::Result;

namespace {

/// An instrument record holding one stroke of `n` points: the first channel's point k is
/// base + k, the second's base + 1000 + k.
std::vector<std::byte> strokeRecord(char direction, int n, int base, bool reverseOrder = false)
{
    std::vector<std::byte> r(kInstStatusSize);
    os::storeLE16(r, stroke::kLength, static_cast<std::uint16_t>(249 + 4 * n));
    r[stroke::kDirection] = static_cast<std::byte>(direction);
    r[stroke::kReverseOrder] = reverseOrder ? std::byte{1} : std::byte{0};
    for (int k = 0; k < n; ++k) {
        os::storeLE16(r, stroke::kPoints + 4 * k, static_cast<std::uint16_t>(base + k));
        os::storeLE16(r, stroke::kPoints + 4 * k + 2, static_cast<std::uint16_t>(base + 1000 + k));
    }
    return r;
}

std::vector<int> channels(const ScanLineAssembler& a)
{
    std::vector<int> out;
    for (const auto& g : a.Line())
        out.push_back(g.channel);
    return out;
}

} // namespace

TEST(ScanLine, ForwardThenReverseMakesFourGraphsAndASecondForwardWaits)
{
    ScanLineAssembler a;
    EXPECT_EQ(a.Take(strokeRecord('F', 5, 10)), Result::Held);
    EXPECT_EQ(a.Take(strokeRecord('F', 5, 99)), Result::Ignored);
    EXPECT_EQ(a.Take(strokeRecord('R', 5, 20)), Result::LineReady);
    ASSERT_EQ(channels(a), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(a.Line()[0].points, (std::vector<double>{10, 11, 12, 13, 14})); // not the ignored 99s
    EXPECT_EQ(a.Line()[1].points[0], 1010);
    EXPECT_EQ(a.Line()[2].points[4], 24);
    EXPECT_EQ(a.Line()[3].points[0], 1020);
    // Channels 3 and 4 trade colours.
    EXPECT_EQ(a.Line()[2].colour, 3);
    EXPECT_EQ(a.Line()[3].colour, 2);
    EXPECT_EQ(a.YCaption(), "Intensity (Auto)");
    // The next line starts over from either direction.
    EXPECT_EQ(a.Take(strokeRecord('R', 5, 0)), Result::Held);
}

TEST(ScanLine, HiddenChannelsGiveNoGraphs)
{
    ScanLineAssembler a;
    a.ToggleChannel(0);
    a.ToggleChannel(0); // twice: shown again
    a.ToggleChannel(1);
    a.ToggleChannel(3);
    a.Take(strokeRecord('F', 3, 0));
    ASSERT_EQ(a.Take(strokeRecord('R', 3, 0)), Result::LineReady);
    EXPECT_EQ(channels(a), (std::vector<int>{1, 3}));
}

TEST(ScanLine, StrokesOfUnequalLengthDropTheLine)
{
    ScanLineAssembler a;
    a.Take(strokeRecord('F', 4, 0));
    a.Take(strokeRecord('R', 4, 0));
    ASSERT_EQ(a.Line().size(), 4u);
    a.Take(strokeRecord('F', 4, 0));
    EXPECT_EQ(a.Take(strokeRecord('R', 5, 0)), Result::LineDropped);
    // The line shown before stays; nothing is held for the next one.
    EXPECT_EQ(a.Line()[0].points.size(), 4u);
    EXPECT_EQ(a.Take(strokeRecord('R', 5, 0)), Result::Held);
}

TEST(ScanLine, FixedScaleClipsAndPinsTheFirstPoint)
{
    ScanLineAssembler a;
    a.SetFixedScale(true);
    a.Take(strokeRecord('F', 3, 5000));
    a.Take(strokeRecord('R', 3, 1));
    ASSERT_EQ(a.Line().size(), 4u);
    for (const auto& g : a.Line()) {
        EXPECT_EQ(g.points[0], 4095) << g.channel;
        for (double p : g.points)
            EXPECT_LE(p, 4095);
    }
    EXPECT_EQ(a.Line()[2].points, (std::vector<double>{4095, 2, 3}));
    EXPECT_EQ(a.YCaption(), "Intensity (Fixed)");
}

TEST(ScanLine, ReverseOrderFlagMirrorsTheStroke)
{
    ScanLineAssembler a;
    a.Take(strokeRecord('F', 4, 0));
    a.Take(strokeRecord('R', 4, 100, true));
    EXPECT_EQ(a.Line()[2].points, (std::vector<double>{103, 102, 101, 100}));
}

TEST(ScanLine, HostileLengthsNeverReadPastTheRecord)
{
    ScanLineAssembler a;
    // Below the empty block: no stroke at all.
    auto shortBlock = strokeRecord('F', 0, 0);
    os::storeLE16(shortBlock, stroke::kLength, 100);
    EXPECT_EQ(a.Take(shortBlock), Result::Ignored);
    // The largest length: points are cut to what the record holds.
    auto huge = strokeRecord('F', 0, 0);
    os::storeLE16(huge, stroke::kLength, 0xFFFF);
    EXPECT_EQ(a.Take(huge), Result::Held);
    auto hugeReverse = huge;
    hugeReverse[stroke::kDirection] = std::byte{'R'};
    ASSERT_EQ(a.Take(hugeReverse), Result::LineReady);
    EXPECT_EQ(a.Line()[0].points.size(), static_cast<std::size_t>(stroke::kMaxPoints));
    // A record cut short of its points: only whole points within it count.
    auto whole = strokeRecord('F', 10, 0);
    std::vector<std::byte> cut(whole.begin(), whole.begin() + 281 + 4 * 3 + 1);
    EXPECT_EQ(a.Take(cut), Result::Held);
    auto r = strokeRecord('R', 3, 0);
    EXPECT_EQ(a.Take(r), Result::LineReady);
}
