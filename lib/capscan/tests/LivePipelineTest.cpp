// LivePipelineTest.cpp -- generated strokes read by the intensity reader and corrected for delay.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PacketFixture.h"
#include "capscan/ZQCapReader.h"
#include "capscan/ZQDelayCorrectn.h"

TEST(LivePipeline, DelayCorrectionTakesReverseReadingsBackToTheForwardTime)
{
    siminstrument::StrokeConfig c = cleanConfig();
    // No background: a reading is then proportional to the signal height.
    c.backgroundStart = c.backgroundEnd = 0;
    c.noiseSigma = 2;
    c.maxJitter = 0;
    c.driftPerRecord = 0.05; // every capillary brightens by 5 % of its start height per record
    siminstrument::StrokeGenerator g(c);
    ZQCapReader reader;
    const int all[6] = {1, 1, 1, 1, 1, 1};
    int record = 0;
    bool located = false;
    for (; record < 20 && !located; ++record) {
        const auto f = toPacket(g.make('F', record, 0));
        reader.Initiate(*f, all, 1);
        const auto r = toPacket(g.make('R', record, 0));
        located = reader.Initiate(*r, all, 1) != 0;
    }
    ASSERT_TRUE(located) << reader.getErrorMessage();

    // Five stroke pairs, forward at even places and reverse at odd places, as the data-file task
    // keeps them.
    RawCapInfo records[10];
    RawCapInfo* window[10];
    std::uint32_t out0[96], out1[96];
    for (int k = 0; k < 5; ++k) {
        for (char dir : {'F', 'R'}) {
            auto pkt = toPacket(g.make(dir, record + k, 0));
            reader.GetIntensity(*pkt, out0, out1);
            RawCapInfo& rec = records[2 * k + (dir == 'R')];
            for (int i = 0; i < 96; ++i) {
                rec.intensity0[i] = static_cast<std::uint32_t>(out0[i]);
                rec.intensity1[i] = static_cast<std::uint32_t>(out1[i]);
            }
        }
    }
    for (int k = 0; k < 10; ++k)
        window[k] = &records[k];
    const RawCapInfo middleReverse = records[5];
    ZQDelayCorrectn correction;
    correction.InitDelayForCaps(static_cast<float>(capscan::delayValueOf(1)));
    RawCapInfo corrected0, corrected1;
    correction.DoCorrectn(window, &corrected0, &corrected1);

    const double t = record + 2; // the middle forward stroke's time
    // The reverse reading of the middle pair was taken at t + delay; corrected, it is the reading
    // at t, so the ratio of the two is the ratio of the signal heights at those times. Single
    // readings move by about a percent from stroke to stroke (each window settles on one pixel or
    // the next, and five-point interpolation adds to it), so the check is on all capillaries
    // together: the mean ratio, and that the ratios follow each capillary's own delay.
    std::vector<double> measured, expected;
    for (int i = 0; i < 96; ++i) {
        EXPECT_EQ(corrected0.intensity0[i], records[4].intensity0[i]);
        // Bank-end capillaries have an edge re-found on every stroke: their readings wander more.
        if (i % 16 == 0 || i % 16 == 15)
            continue;
        measured.push_back(static_cast<double>(corrected1.intensity0[i]) / middleReverse.intensity0[i]);
        expected.push_back(g.heightAt(i, 0, t) / g.heightAt(i, 0, t + g.delayOf(i)));
    }
    const double n = static_cast<double>(measured.size());
    double mm = 0, me = 0;
    for (std::size_t k = 0; k < measured.size(); ++k) {
        mm += measured[k] / n;
        me += expected[k] / n;
    }
    EXPECT_NEAR(mm, me, 0.01);
    EXPECT_LT(me, 0.985);
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t k = 0; k < measured.size(); ++k) {
        sxy += (measured[k] - mm) * (expected[k] - me);
        sxx += (measured[k] - mm) * (measured[k] - mm);
        syy += (expected[k] - me) * (expected[k] - me);
    }
    const double correlation = sxy / std::sqrt(sxx * syy);
    EXPECT_GT(correlation, 0.8) << "each capillary must get its own delay, not its mirror's";
}
