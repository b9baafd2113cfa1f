// Tests of the autofocus analysis on hand-made scan packets, and of its report files.
#include <pelix/FocusAnalysis.h>
#include <pelix/PelixAutoFocusThread.h>

#include <os/ByteOrder.h>
#include <testkit/TempRoot.h>
#include <vfstore/ZQDebug.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

struct AutoFocusTestAccess {
    static void SetFinal(PelixAutoFocusThread& thread, int final) { thread.m_final = final; }
};

namespace {

/// A scan packet with every capillary found and the given signal per capillary.
std::vector<std::byte> packet(char direction, const std::function<int(int)>& signal)
{
    std::vector<std::byte> bytes(29024);
    std::span<std::byte> span(bytes);
    os::storeLE16(span, 30, 1000);
    bytes[74] = static_cast<std::byte>(direction);
    bytes[75] = std::byte{0};
    for (int c = 0; c < 96; ++c) {
        os::storeLE16(span, 665 + 2 * static_cast<std::size_t>(c), 1);
        os::storeLE16(span, 281 + 4 * static_cast<std::size_t>(c), static_cast<std::uint16_t>(signal(c)));
    }
    return bytes;
}

/// Feeds one line (a forward and a reverse stroke) with the signal at the stage position.
unsigned feedLine(FocusAnalysis& a, const std::function<int(int)>& signal)
{
    a.OnScanPacket(packet('F', signal));
    return a.OnScanPacket(packet('R', signal));
}

double gaussian(double x, double best, double height)
{
    const double d = (x - best) / 250.0;
    return height * std::exp(-d * d);
}

/// Runs a fine scan over a focus model where capillary c is best at best(c).
int fineScan(FocusAnalysis& a, const std::function<double(int)>& best, int start = 1200, int step = 3,
             int lines = 100)
{
    a.SetGeometry(step, start, 21);
    a.ClearScanData();
    a.PrepareScan(lines, true);
    for (int k = 0; k < lines; ++k) {
        const double x = start + step * k;
        feedLine(a, [&](int c) { return static_cast<int>(gaussian(x, best(c), 3000 + 10 * (c % 7))); });
    }
    a.RatePeakHeights();
    return a.FindFocus(0);
}

} // namespace

TEST(FocusAnalysis, CoarseWidthIsAlwaysOdd)
{
    EXPECT_EQ(CoarseWidth(2), 11);
    EXPECT_EQ(CoarseWidth(3), 7);
    EXPECT_EQ(CoarseWidth(5), 5);
    EXPECT_EQ(CoarseWidth(1), 21);
    EXPECT_EQ(CoarseWidth(21), 1);
}

TEST(FocusAnalysis, WidthOneKeepsTheAccumulatorAsMovingSum)
{
    FocusAnalysis a(96);
    a.SetGeometry(10, 0, 1);
    a.PrepareScan(20, true);
    for (int k = 0; k < 8; ++k)
        feedLine(a, [k](int c) { return 100 + c + 7 * k; });
    // After a few full packets the forward value lands in the accumulator and the reverse stroke
    // adds the same values once more.
    for (int c : {0, 50, 95})
        EXPECT_DOUBLE_EQ(a.Cap(c).movingSum, static_cast<double>(a.Cap(c).accumulator)) << c;
    EXPECT_EQ(a.Cap(5).accumulator, 2u * (100 + 5 + 7 * 7));
}

TEST(FocusAnalysis, FineScanFindsTheBestFocusAndAMisalignedArray)
{
    FocusAnalysis a(96);
    const int final = fineScan(a, [](int) { return 1350.0; });
    EXPECT_NEAR(final, 1350, 3);
    EXPECT_EQ(a.GoodCount(), 96);
    EXPECT_EQ(a.Misaligned(), 0);
    EXPECT_LT(a.AllSdev(), 1.0);

    FocusAnalysis off(96);
    const int shifted = fineScan(off, [](int c) { return c / 16 == 1 ? 1410.0 : 1350.0; });
    EXPECT_NEAR(shifted, 1350, 3);
    EXPECT_EQ(off.Misaligned(), 1);
    EXPECT_FALSE(off.Arrays()[1].aligned);
    EXPECT_NEAR(off.Arrays()[1].mean - shifted, 60, 5);
}

TEST(FocusAnalysis, InterquartileRanksAndNearestHalf)
{
    FocusAnalysis a(96);
    for (int c = 0; c < 96; ++c)
        a.Cap(c).position = 1000 + c; // ranks equal indices
    const double q = a.InterquartileMean();
    for (int c = 0; c < 96; ++c)
        EXPECT_EQ(a.Cap(c).inRange, c >= 24 && c <= 71) << c;
    EXPECT_DOUBLE_EQ(q, 1000 + (24 + 71) / 2.0);
    a.NearestHalfMean(1047);
    int used = 0;
    for (int c = 0; c < 96; ++c)
        used += a.Cap(c).used;
    EXPECT_EQ(used, 48);

    // A capillary that is not good takes no part; with none good the mean is undefined.
    for (int c = 0; c < 96; ++c)
        a.Cap(c).status = kFocusImpossible;
    EXPECT_TRUE(std::isnan(a.InterquartileMean()));
}

TEST(FocusAnalysis, FortyEightCapillariesMakeArraysOfEight)
{
    FocusAnalysis a(48);
    for (int c = 0; c < 48; ++c) {
        a.Cap(c).position = c < 8 ? 1500 : 1350;
        a.Cap(c).focusValue = a.Cap(c).position;
    }
    a.ArrayStatistics(1350, 0);
    EXPECT_DOUBLE_EQ(a.Arrays()[0].mean, 1500);
    EXPECT_DOUBLE_EQ(a.Arrays()[1].mean, 1350);
    EXPECT_EQ(a.Arrays()[0].bad, 0);
    EXPECT_EQ(a.Misaligned(), 1);
}

TEST(FocusAnalysis, PeakWidthLevels)
{
    struct Case {
        const char* name;
        std::vector<double> totals;
        double stop;
        double left, right; // in steps, with S = 10 and start 0
    };
    const Case cases[] = {
        // Half level 50 crosses at 2.5 and 5.5.
        {"one peak at half its height", {0, 0, 20, 80, 100, 80, 20, 0, 0}, 0.0, 25.0, 55.0},
        // The stop value 60 raises the level above the single peak's half: two thirds of 100 instead.
        {"a level above the peak", {0, 0, 20, 80, 100, 90, 20, 0, 0}, 200.0, 0, 0},
    };
    for (const Case& c : cases) {
        FocusAnalysis a(96);
        a.SetGeometry(10, 0, 1);
        a.PrepareScan(static_cast<int>(c.totals.size()), false);
        a.Totals() = c.totals;
        a.FirstIndex() = 1;
        a.StoredCount() = static_cast<int>(c.totals.size());
        a.StopValue() = c.stop;
        a.FindTotalPeak();
        if (c.stop == 0.0) {
            EXPECT_NEAR(a.Left(), c.left, 1e-9) << c.name;
            EXPECT_NEAR(a.Right(), c.right, 1e-9) << c.name;
        } else {
            // Level 66.67: crossings at 2 + 46.67/60 and 5 + 46.67/70.
            const double lv = 100 * 0.6666666666666666;
            const double left = 2 + (lv - 20) / 60, right = 6 - (lv - 20) / 70;
            EXPECT_NEAR(a.Right() - a.Left(), 10 * (right - left), 1e-9) << c.name;
        }
    }
}

TEST(FocusAnalysis, ADropOfExactlyAFifthIsNoPassedPeak)
{
    // Coarse scan with W = 1: the passed-peak window holds the last two line totals. A line's total
    // is 96 capillaries x twice the forward sample. The peak line (sample 60) is two lines before
    // the last; the last line's sample 50 falls by exactly a fifth of its own total.
    for (auto [last, passed] : {std::pair{50, false}, std::pair{51, true}}) {
        FocusAnalysis a(96);
        a.SetGeometry(3, 0, 1);
        a.PrepareScan(40, false);
        unsigned action = 0;
        for (int sample : {0, 10, 20, 30, 60, 55})
            action |= feedLine(a, [sample](int) { return sample; });
        ASSERT_EQ(action, 0u);
        // Only a packet that has lost capillaries may stop the scan.
        auto lost = packet('R', [last = last](int) { return last; });
        for (int c = 0; c < 96; ++c)
            os::storeLE16(std::span<std::byte>(lost), 665 + 2 * static_cast<std::size_t>(c), 0);
        a.OnScanPacket(packet('F', [last = last](int) { return last; }));
        const unsigned stop = a.OnScanPacket(lost);
        EXPECT_EQ(stop, passed ? unsigned{FocusAnalysis::kStopScan} : 0u) << last;
        EXPECT_EQ(a.ScanRunning(), !passed);
        if (passed) {
            EXPECT_DOUBLE_EQ(a.StopValue(), 96.0 * 2 * last);
        }
    }
}

TEST(AutoFocusReport, LayoutOfTheLogAndTheDump)
{
    testkit::TempRoot root;
    PelixAutoFocusThread thread(1, 1, nullptr, SclPort{});
    {
        auto lock = thread.Lock();
        FocusAnalysis& a = thread.Analysis();
        fineScan(a, [](int c) { return c / 16 == 2 ? 1700.0 : 1350.0; });
    }
    AutoFocusTestAccess::SetFinal(thread, 1350);
    thread.WriteReport();
    const std::string log = testkit::readFile(VfstoreLogFolder() / "AutoFocusLog.txt");
    EXPECT_NE(log.find("\nFinal Focus Position = 1350 steps from home\n\n"), std::string::npos);
    EXPECT_NE(log.find("\nPossibly 16 Bad Capillaries:\n"), std::string::npos) << log;
    // Capillary 33 is bank 3's first capillary.
    EXPECT_NE(log.find(" 33         1       3 "), std::string::npos) << log;
    EXPECT_NE(log.find("Possibly 1 Misaligned Arrays:\n"), std::string::npos);
    // The third array has no good capillary: 0 mean, -1000 - F and 1000 - F.
    EXPECT_NE(log.find("  3    -1350.0      0.0        16\n"), std::string::npos) << log;
    EXPECT_NE(log.find("-2350.0"), std::string::npos);
    EXPECT_NE(log.find(" -350.0"), std::string::npos);
    EXPECT_NE(log.find("\n............................................................. 1350\n"),
              std::string::npos);

    thread.WriteReport();
    const std::string dump = testkit::readFile(VfstoreLogFolder() / "AutoFocusDump.txt");
    std::istringstream lines(dump);
    std::string line;
    int rows = 0, blanks = 0;
    while (std::getline(lines, line)) {
        if (line.size() > 40 && line[3] != '#' && line.find("---") == std::string::npos &&
            line.find("(*") == std::string::npos)
            ++rows;
        if (line.empty())
            ++blanks;
    }
    EXPECT_EQ(rows, 2 * 96) << dump;
}
