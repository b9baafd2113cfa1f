// BankStackerTest.cpp -- eight strokes of one bank stack up, refuse large jitter, and locate dips.
#include "capscan/ZQBankStacker.h"

#include <gtest/gtest.h>
#include <os/UniqueFile.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "siminstrument/StrokeGenerator.h"

using siminstrument::StrokeConfig;
using siminstrument::StrokeGenerator;

namespace {

// Feeds simulated strokes, cut down to one bank's pixels, to ZQBankStacker and checks stacking,
// refusal of strokes, dip search and the saved text. Two smaller tests give ZQStackedBank fixed
// arrays and status codes. The stacker tests share one call order: init, initData with the first
// stroke, update for each further one, then initDips, which succeeds only once eight strokes are
// held.
constexpr int kLo = 110; // bank 0's pixels with some margin, 3600-pixel strokes
// Both ends are included, so a stroke gives 680 - 110 + 1 = 571 pixels, the count the saved text
// must begin with.
constexpr int kHi = 680;
constexpr int kBankWidth = 471; // round(3152 / (24100 / 3600))

StrokeConfig bankConfig()
{
    StrokeConfig c;
    c.noiseSigma = 3;
    c.maxJitter = 2;
    c.setUniformIntensity(1500, 1200);
    return c;
}

// Channel 0 of a stroke's bank-0 pixels with the background taken off.
std::vector<std::uint16_t> bankPixels(const siminstrument::Stroke& s)
{
    std::vector<std::uint16_t> out;
    // Samples of two channels alternate, so 2 * p picks channel 0. The clamp keeps a sample under
    // the background of 200 from wrapping to a huge unsigned value.
    for (int p = kLo; p <= kHi; ++p)
        out.push_back(static_cast<std::uint16_t>(std::max(0, s.samples[2 * p] - 200)));
    return out;
}

using File = os::UniqueFile;

} // namespace

TEST(BankStacker, EightStrokesLocateTheCapillaryCentres)
{
    StrokeGenerator g(bankConfig());
    ZQBankStacker stacker;
    stacker.init(16);
    double meanJitter = 0;
    for (int k = 0; k < 8; ++k) {
        // The last argument runs 1, 0, 1, -1, 0, 1, -1, 0 over the eight strokes.
        siminstrument::Stroke s = g.make('F', k, k == 0 ? 1 : (k % 3) - 1);
        meanJitter += s.jitter / 8.0;
        const auto px = bankPixels(s);
        if (k == 0) {
            stacker.initData(px.data(), static_cast<int>(px.size()), kBankWidth, 12);
        } else {
            EXPECT_EQ(stacker.update(px.data(), 12), 1) << k;
        }
        // initData and seven updates make the eight strokes needed, so each earlier try must be
        // refused with the same text.
        if (k < 7) {
            EXPECT_EQ(stacker.initDips(), 0);
            EXPECT_EQ(stacker.getErrorMessage(), "No Enough Scans For Analysis");
        }
    }
    // An ASSERT, because the centres and ranges read below mean nothing without the dips.
    ASSERT_EQ(stacker.initDips(), 1) << stacker.getErrorMessage();
    stacker.determineCapLocatn();
    // Centres count from the first pixel handed to the stacker, so kLo is added before comparing
    // with the generator's line positions.
    const int* centres = stacker.getRefCapCenters();
    // Shifts of one pixel are stacked unmoved, so the stack sits at the strokes' mean position.
    for (int c = 0; c < 16; ++c)
        EXPECT_NEAR(centres[c] + kLo, g.centre(c, 'F') + meanJitter, 1.0) << c;
    // Neighbouring ranges meet at one-pixel dips.
    ZQRange ranges[16];
    stacker.peekCapRanges(ranges);
    for (int c = 0; c + 1 < 16; ++c)
        EXPECT_EQ(ranges[c].getMax(), ranges[c + 1].getMin()) << c;
    EXPECT_GT(stacker.getMinBankInnerWidth(), 0);
    EXPECT_GE(stacker.getMaxBankInnerWidth(), stacker.getMinBankInnerWidth());
}

// The small-shift search stops at 10 pixels; a stroke that does not correlate with the stack
// (best correlation below 0.8) is measured as 11 and refused.
TEST(BankStacker, UncorrelatedStrokeIsRefusedAndLeavesTheRing)
{
    StrokeConfig c = bankConfig();
    // Without noise the measured jitter can be compared exactly.
    c.noiseSigma = 0;
    StrokeGenerator g(c);
    ZQBankStacker stacker;
    stacker.init(16);
    const auto first = bankPixels(g.make('F', 0, 0));
    stacker.initData(first.data(), static_cast<int>(first.size()), kBankWidth, 12);
    const auto moved3 = bankPixels(g.make('F', 1, 3));
    ASSERT_EQ(stacker.update(moved3.data(), 12), 1);
    EXPECT_EQ(stacker.getCurrentJitter(), 3);
    std::vector<std::uint16_t> odd(first.size());
    // The values jump 0, 419, 838, 1257, 176 and so on, staying within the signal's range but
    // without its regular peaks.
    for (std::size_t i = 0; i < odd.size(); ++i)
        odd[i] = static_cast<std::uint16_t>((i * 7919) % 1500);
    // A refused stroke must report jitter 0 and must not keep the 3 measured before it.
    EXPECT_EQ(stacker.update(odd.data(), 12), 0);
    EXPECT_EQ(stacker.getCurrentJitter(), 0);
    // A well-correlated stroke moved by 10 is still stacked.
    const auto moved10 = bankPixels(g.make('F', 2, 3 + 10));
    ASSERT_EQ(stacker.update(moved10.data(), 12), 1);
    EXPECT_EQ(stacker.getCurrentJitter(), 10);
    // Six more accepted strokes make seven updates: now the search may run.
    for (int k = 0; k < 4; ++k) {
        const auto px = bankPixels(g.make('F', 3 + k, 0));
        ASSERT_EQ(stacker.update(px.data(), 12), 1);
    }
    EXPECT_EQ(stacker.initDips(), 0);
    EXPECT_EQ(stacker.getErrorStatus(), 1);
    const auto last = bankPixels(g.make('F', 9, 0));
    ASSERT_EQ(stacker.update(last.data(), 12), 1);
    EXPECT_EQ(stacker.initDips(), 1) << stacker.getErrorMessage();
}

TEST(StackedBank, ShiftsAreDampedByOnePixel)
{
    const std::vector<std::uint16_t> px{1, 2, 3, 4, 5, 6};
    // A shift of 3 moves the pixels by only 2, towards index 0 when positive, and fills the free
    // places with zeros.
    struct Case {
        int shift;
        std::vector<std::uint16_t> sum;
    } cases[] = {{0, {1, 2, 3, 4, 5, 6}},
                 {1, {1, 2, 3, 4, 5, 6}},
                 {-1, {1, 2, 3, 4, 5, 6}},
                 {3, {3, 4, 5, 6, 0, 0}},
                 {-3, {0, 0, 1, 2, 3, 4}}};
    for (const Case& c : cases) {
        ZQStackedBank b;
        b.init(16);
        b.initData(6, 6, px.data(), c.shift, 0);
        EXPECT_EQ(b.data(), c.sum) << c.shift;
    }
}

TEST(StackedBank, StatusTexts)
{
    EXPECT_EQ(ZQStackedBank::messageFor(121), "Bank Too Wide");
    // The code is 300 + 16 * first + count with first counted from 0, so 4 and 3 name capillaries
    // 5 to 7. The 600 group is packed the same way.
    EXPECT_EQ(ZQStackedBank::messageFor(300 + 16 * 4 + 3), "Caps 5 to 7 All Together Are Too Narrow");
    EXPECT_EQ(ZQStackedBank::messageFor(600 + 2), "Caps 1 to 2 All Together Are Too Wide");
    EXPECT_EQ(ZQStackedBank::messageFor(220), "Too Many Cap Detected");
    EXPECT_EQ(ZQStackedBank::messageFor(5), "UnKnown Error");
}

TEST(BankStacker, StateTextRoundTripAndRefusals)
{
    StrokeGenerator g(bankConfig());
    ZQBankStacker a;
    a.init(16);
    for (int k = 0; k < 8; ++k) {
        const auto px = bankPixels(g.make('F', k, 0));
        if (k == 0)
            a.initData(px.data(), static_cast<int>(px.size()), kBankWidth, 10 + k);
        else
            a.update(px.data(), static_cast<std::uint16_t>(10 + k));
    }
    char* text = nullptr;
    std::size_t size = 0;
    {
        std::FILE* f = open_memstream(&text, &size);
        ASSERT_TRUE(a.saveCurrentState(f));
        // The stream must be closed before text and size are read, as open_memstream settles them
        // only on a flush or close. The buffer then belongs to the test, which copies and frees
        // it.
        std::fclose(f);
    }
    const std::string saved(text, size);
    std::free(text);
    EXPECT_EQ(
        saved.rfind("571 = Number of pixels of this bank\n8 = Number of scan kept\n\n\n\nScan number 0\n", 0),
        0u);

    ZQBankStacker b;
    b.init(16);
    File in(fmemopen(const_cast<char*>(saved.data()), saved.size(), "r"));
    ASSERT_TRUE(b.loadHistory(in.get(), kBankWidth));
    EXPECT_EQ(b.stackedBank().data(), a.stackedBank().data());
    EXPECT_EQ(b.stackedBank().getLevel(), a.stackedBank().getLevel());
    EXPECT_EQ(b.getCurrentJitter(), a.getCurrentJitter());

    std::string seven = saved;
    // Only the count changes; the text still holds eight scans.
    seven.replace(seven.find("8 = Number of scan kept"), 1, "7");
    std::string cut = saved.substr(0, saved.size() / 2);
    for (std::string* bad : {&seven, &cut}) {
        // A fresh stacker for each text keeps one failed load from affecting the next.
        ZQBankStacker c;
        c.init(16);
        File f(fmemopen(bad->data(), bad->size(), "r"));
        EXPECT_FALSE(c.loadHistory(f.get(), kBankWidth));
    }
}
