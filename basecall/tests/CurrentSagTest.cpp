// Tests of the current-sag repair: the refusals, the repair of a deep sag, shallow and short dips
// left alone, and the limit of fifteen sags.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <qkcore/Wvfm.h>
#include <qksynth/SynthTrace.h>
#include <vector>

using namespace qkcore;

namespace {

// Lane 1 holds the row number, so compaction shows in where rows end up; the current is given.
Wvfm withCurrent(int rows, const std::function<float(int)>& current)
{
    Wvfm w(rows, 4, "ACTG", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    for (int r = 1; r <= rows; ++r) {
        for (int lane = 1; lane <= 4; ++lane)
            w.sc_la_set(r, lane, lane == 1 ? r : 7.0);
        w.setCurr(r, current(r));
    }
    return w;
}

// A slowly falling current with dips to a fraction of it.
float falling(int r)
{
    return 100.0f - 0.001f * static_cast<float>(r);
}

} // namespace

TEST(FixCurrent, RefusalsLeaveTheTraceAlone)
{
    struct Case {
        const char* name;
        std::function<float(int)> current;
        int code;
    };
    const Case cases[] = {
        {"no positive current early", [](int) { return 0.0f; }, 164},
        {"rising straight line", [](int r) { return 50.0f + 0.01f * static_cast<float>(r); }, 233},
        {"convex, ending higher",
         [](int r) { return 50.0f + 1e-5f * static_cast<float>((r - 500) * (r - 500)); }, 217},
        {"noisy", [](int r) { return r % 2 ? 40.0f : 100.0f; }, 247},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wvfm w = withCurrent(2000, c.current);
        EXPECT_EQ(w.fixCurrent(), c.code);
        EXPECT_EQ(w.rows(), 2000);
        EXPECT_EQ(w.sc_la(1500, 1), 1500.0);
    }
}

TEST(FixCurrent, DeepSagIsResampledToTheChargeThatFlowed)
{
    // A flat current at half for 200 rows from row 1001 (a flat trend is fitted with a rounding-sized
    // curvature, which must not read as a rising current).
    Wvfm w = withCurrent(3000, [](int r) { return r > 1000 && r <= 1200 ? 50.0f : 100.0f; });
    w.annotate(1);
    EXPECT_EQ(w.fixCurrent(), 0);
    EXPECT_NEAR(w.rows(), 2900, 3);
    EXPECT_EQ(w.endi(), w.rows());
    const int shrink = 3000 - w.rows();
    // Rows before the sag stay; rows after it move up by what the sag lost.
    EXPECT_EQ(w.sc_la(1000, 1), 1000.0);
    EXPECT_EQ(w.sc_la(2000 - shrink, 1), 2000.0);
    EXPECT_EQ(w.sc_la(w.rows(), 1), 3000.0);
    // Inside, the current reads the trend and the lane runs through the sag's rows in order.
    for (int r = 1001; r < 1200 - shrink; ++r) {
        EXPECT_NEAR(w.getCurr(r), 100.0f, 0.5) << r;
        EXPECT_GT(w.sc_la(r + 1, 1), w.sc_la(r, 1)) << r;
    }
    EXPECT_NEAR(w.sc_la(1050, 2), 7.0, 1e-5);
    EXPECT_EQ(w.getAnnotation()->getNumCurrFix(), 5);
}

TEST(FixCurrent, ShallowOrShortDipsAreNotRepaired)
{
    // 80 % for 60 rows is a sag, but it would shrink by less than a quarter.
    Wvfm shallow =
        withCurrent(3000, [](int r) { return r > 1000 && r <= 1060 ? falling(r) * 0.8f : falling(r); });
    EXPECT_EQ(shallow.fixCurrent(), 0);
    EXPECT_EQ(shallow.rows(), 3000);
    EXPECT_FLOAT_EQ(shallow.getCurr(1030), falling(1030) * 0.8f);
    // Under 45 rows is never a sag.
    Wvfm brief = withCurrent(3000, [](int r) { return r > 1000 && r <= 1040 ? falling(r) / 2 : falling(r); });
    EXPECT_EQ(brief.fixCurrent(), 0);
    EXPECT_EQ(brief.rows(), 3000);
}

TEST(FixCurrent, AtMostFifteenSagsAreRepaired)
{
    // Sixteen 60-row dips, one every 300 rows from row 500.
    Wvfm w = withCurrent(6000, [](int r) {
        return r >= 500 && (r - 500) % 300 < 60 && r < 500 + 16 * 300 ? falling(r) / 2 : falling(r);
    });
    w.annotate(1);
    EXPECT_EQ(w.fixCurrent(), 0);
    EXPECT_EQ(w.getAnnotation()->getNumCurrFix(), 15 * 5);
    // The sixteenth dip is still there.
    const int middle = 500 + 15 * 300 + 30;
    EXPECT_NEAR(w.getCurr(w.rows() - (6000 - middle)), falling(middle) / 2, 0.5);
}

TEST(FixCurrent, SagInASyntheticReadIsUndone)
{
    // Bands that slowed to half speed for 200 scan lines: after the repair the read lies where a
    // run at the full current would have put it.
    qksynth::SynthParams p;
    p.scans = 3000;
    p.firstBand = 150;
    p.baseline = 50;
    p.current = 100;
    qksynth::SynthParams sagged = p;
    sagged.sags.push_back({1001, 200, 0.5});
    const Wvfm truth = qksynth::toWvfm(qksynth::makeTrace(p));
    Wvfm w = qksynth::toWvfm(qksynth::makeTrace(sagged));
    EXPECT_EQ(w.getCurr(1100), 50.0f);
    ASSERT_EQ(w.fixCurrent(), 0);
    EXPECT_NEAR(w.rows(), 2900, 3);
    auto lane = [](const Wvfm& x, int from, int to, int c) {
        std::vector<double> v;
        for (int r = from; r <= to; ++r)
            v.push_back(x.sc_la(r, c));
        return v;
    };
    // The repaired rows match the full-current read to within a few scan lines: each of the five
    // parts of a sag rounds its new length half up, and the sag is found ending a line late.
    for (const auto& [from, to] : {std::pair{1010, 1090}, {1300, 2800}}) {
        SCOPED_TRACE(from);
        int bestLag = 99;
        double best = -1;
        for (int lag = -5; lag <= 5; ++lag) {
            double r = 0;
            for (int c = 1; c <= 4; ++c)
                r += qksynth::correlation(lane(w, from + lag, to + lag, c), lane(truth, from, to, c)) / 4;
            if (r > best)
                best = r, bestLag = lag;
        }
        EXPECT_LE(std::abs(bestLag), 3);
        EXPECT_GT(best, 0.9);
    }
}
