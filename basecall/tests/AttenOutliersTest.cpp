// Tests of outlier attenuation: peak finding, the histogram cut-off and which lanes are damped.
#include <gtest/gtest.h>

#include <qkcore/AttenOutliers.h>
#include <qkcore/Wvfm.h>

using namespace qkcore;

namespace {

// Single-row spikes every 10 scan lines on a zero background: 40 ordinary ones of heights 40..59
// (each twice), rotating through lanes, then an outlier (lane 4 = 99, lane 2 = 80, lane 1 = 5) and
// a spike of 30 whose smoothed height equals the cut-off.
struct SpikeTrace {
    Wvfm w{460, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL};
    int outlierRow = 0, exactRow = 0;
    SpikeTrace()
    {
        int row = 10;
        for (int k = 0; k < 40; ++k, row += 10)
            w.sc_la_set(row, k % 4 + 1, 40 + k / 2);
        outlierRow = row;
        w.sc_la_set(row, 4, 99);
        w.sc_la_set(row, 2, 80);
        w.sc_la_set(row, 1, 5);
        exactRow = row + 10;
        w.sc_la_set(exactRow, 3, 30);
    }
};

} // namespace

TEST(AttenOutliers, CutOffFromHistogramAndOnlyCarryingLanesDamped)
{
    SpikeTrace t;
    AttenOutliers a(t.w, 0);
    EXPECT_EQ(a.status(), 2);
    EXPECT_EQ(a.npk(), 42);
    // hi 99, lo 0, scale 1; filled bins: 0 and 40..59 (bin 99 takes bin 100's 0), so 79 sparse
    // bins and a cut-off of 0.75 x (99 - 79) = 15.
    EXPECT_EQ(a.cutOffHt(), 15);
    // The outlier's smoothed height is 49.5, truncated 49: factor 15 / 49 on lanes 4 and 2 only.
    const double f = 15.0 / 49.0;
    EXPECT_DOUBLE_EQ(t.w.sc_la(t.outlierRow, 4), 99 * f);
    EXPECT_DOUBLE_EQ(t.w.sc_la(t.outlierRow, 2), 80 * f);
    EXPECT_EQ(t.w.sc_la(t.outlierRow, 1), 5);
    // Smoothed height exactly at the cut-off: not damped.
    EXPECT_EQ(t.w.sc_la(t.exactRow, 3), 30);
    // An ordinary spike of 59 (smoothed 29) is above the cut-off too.
    EXPECT_DOUBLE_EQ(t.w.sc_la(400, 4), 59 * 15.0 / 29.0);
}

TEST(AttenOutliers, AllChannelsScalesEveryLaneOfTheWindow)
{
    SpikeTrace t;
    AttenOutliers a(t.w, 1);
    const double f = 15.0 / 49.0;
    EXPECT_DOUBLE_EQ(t.w.sc_la(t.outlierRow, 1), 5 * f);
    EXPECT_DOUBLE_EQ(t.w.sc_la(t.outlierRow, 2), 80 * f);
}

TEST(AttenOutliers, PlateauIsNoPeakAndDegenerateReadsAreSafe)
{
    Wvfm w(8, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    w.sc_la_set(4, 1, 10);
    w.sc_la_set(5, 1, 10);
    AttenOutliers a(w, 0);
    EXPECT_EQ(a.npk(), 0);
    EXPECT_EQ(a.status(), 2);

    // One peak only, all values rounding alike, indices past the samples: no crash, status 2.
    Wvfm one(5, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    one.sc_la_set(3, 1, 7);
    one.sc_la_set(3, 2, 7);
    one.sc_la_set(3, 3, 7);
    one.sc_la_set(3, 4, 7);
    one.endi(50);
    AttenOutliers b(one, 0);
    EXPECT_EQ(b.npk(), 1);
    EXPECT_EQ(b.status(), 2);
    b.resolution();
    EXPECT_EQ(b.resolvedCount(), 0);

    // Every value negative: the cut-off is not positive and nothing is flipped.
    Wvfm neg(20, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    for (int i = 1; i <= 20; ++i)
        for (int c = 1; c <= 4; ++c)
            neg.sc_la_set(i, c, i % 5 == 0 ? -1 : -10);
    AttenOutliers n(neg, 1);
    EXPECT_EQ(neg.sc_la(5, 1), -1);
}

TEST(AttenOutliers, ResolutionCountsSharpPeaks)
{
    SpikeTrace t;
    AttenOutliers a(t.w, 1);
    a.resolution();
    EXPECT_GT(a.resolvedCount(), 0);
    EXPECT_LE(a.resolvedCount(), a.npk() - 2);
    AttenOutliers copy = a;
    EXPECT_EQ(copy.npk(), a.npk());
    EXPECT_EQ(copy.peak(3), a.peak(3));
}
