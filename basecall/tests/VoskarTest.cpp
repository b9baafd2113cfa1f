// Tests of the peak state machine and the signal-to-noise zones.
#include <gtest/gtest.h>

#include <qkcore/TraceSteps.h>
#include <qkcore/Wvfm.h>

using namespace qkcore;

TEST(FsmPkdet, PeaksBetweenValleys)
{
    const float xs[] = {5, 1, 4, 4, 2, 6, 3, 3, 7};
    numkit::FVector x(9);
    for (int i = 1; i <= 9; ++i)
        x[i] = xs[i - 1];
    numkit::IVector peaks, valleys;
    int first = 0, last = 0;
    fsmPkdet(x, 1, 9, first, last, peaks, valleys);
    // Peaks at 1 (start), 4 (plateau end), 6, 9 (end); valleys at 2, 5, 8 (plateau end).
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(peaks[2], 4);
    EXPECT_EQ(peaks[3], 6);
    EXPECT_EQ(valleys[3], 8);
    numkit::FVector up(5);
    for (int i = 1; i <= 5; ++i)
        up[i] = static_cast<float>(i);
    fsmPkdet(up, 1, 5, first, last, peaks, valleys);
    EXPECT_EQ(last, 0);
}

namespace {
// Triangular peaks of the given heights in lane 1, every 20 scan lines from scan line 20.
Wvfm peaksTrace(int rows, std::initializer_list<int> heights)
{
    Wvfm w(rows, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    int at = 20;
    for (int h : heights) {
        for (int d = -5; d <= 5; ++d)
            w.sc_la_set(at + d, 1, h * (5 - std::abs(d)) / 5.0);
        at += 20;
    }
    return w;
}
} // namespace

TEST(Voskar, ZoneSignalAndNoise)
{
    Wvfm w = peaksTrace(300, {10, 100, 30, 20, 40});
    w.VoskarMeasurement();
    const ObsInpSpec& s = w.ispec();
    ASSERT_EQ(s.wzzones(), 1);
    EXPECT_EQ(s.wzbgn(0), 1);
    EXPECT_EQ(s.wzend(0), 500); // runs past the read's end
    EXPECT_EQ(s.wzsignal(0, 0), 40);
    EXPECT_EQ(s.wznoise(0, 0), 10);
    EXPECT_EQ(s.wzsignal(1, 0), 0); // an empty lane keeps the defaults
    EXPECT_EQ(s.wznoise(1, 0), 1);
}

TEST(Voskar, ZoneCountAndIncreasingLane)
{
    Wvfm w(1200, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    for (int i = 1; i <= 1200; ++i)
        w.sc_la_set(i, 2, i);
    w.VoskarMeasurement();
    ASSERT_EQ(w.ispec().wzzones(), 2);
    EXPECT_EQ(w.ispec().wzbgn(1), 501);
    EXPECT_EQ(w.ispec().wzend(1), 1000);
    EXPECT_EQ(w.ispec().wzsignal(1, 1), 0);
    EXPECT_EQ(w.ispec().wznoise(1, 1), 1);
}
