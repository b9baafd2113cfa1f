// BandFilterTest.cpp -- the band-filter procedure: the separation window, scan-rate restoration, the
// end cut, the width profile, restoring removed events, and the whole procedure on a synthetic read.
#include "ClassifyFixture.h"
#include "SynthSample.h"

#include <callplug/adapter/ZQCapSequen.h>
#include <callplug/adapter/ZQSeqDataResolutn.h>

#include <qksynth/SynthTrace.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using callplug::ZQBandEvent;
using callplug::ZQCapSequen;
using callplug::ZQSeqDataResolutn;
using classify_test::Fixture;

namespace {

double resolutionOf(const std::vector<std::vector<double>>& rows, int from, int n)
{
    std::vector<const double*> p;
    for (const auto& r : rows)
        p.push_back(r.data() + from);
    ZQSeqDataResolutn w;
    return w.init(p.data(), static_cast<int>(rows.size()), n);
}

/// Procedures 0 to 2 on the well: baseline, spectral separation and normalisation.
void runToNormalization(ZQCapSequen& well)
{
    float used[16];
    float* rows[4] = {used, used + 4, used + 8, used + 12};
    ASSERT_TRUE(well.baselineRemove());
    ASSERT_TRUE(well.specSep(rows));
    ASSERT_TRUE(well.normalize(-1));
}

/// A clean read: each dye in its own channel, no cross-talk, baseline or noise.
struct CleanRead {
    qksynth::SynthTrace synth;
    std::vector<std::vector<double>> channels;
    std::vector<double*> pointers;

    explicit CleanRead(int scans)
    {
        qksynth::SynthParams p;
        p.scans = scans;
        p.firstBand = 200;
        p.seed = 22;
        for (int d = 0; d < 4; ++d)
            for (int c = 0; c < 4; ++c)
                p.crossTalk[d][c] = d == c ? 1.0 : 0.0;
        synth = qksynth::makeTrace(p);
        channels.assign(4, std::vector<double>(static_cast<std::size_t>(scans)));
        // Tails below 30 cut, so that bands are runs of positive samples.
        for (int t = 0; t < scans; ++t)
            for (int c = 0; c < 4; ++c)
                channels[c][t] = synth.observed[t][c] < 30 ? 0.0 : synth.observed[t][c];
        for (auto& c : channels)
            pointers.push_back(c.data());
    }
};

} // namespace

TEST(BandFilter, SeparationWindow)
{
    // One channel positive per scan, then all four equal.
    std::vector<std::vector<double>> rows(4, std::vector<double>(40, 0.0));
    for (int t = 0; t < 20; ++t)
        rows[t % 4][t] = 10 + t;
    for (int t = 20; t < 40; ++t)
        for (int c = 0; c < 4; ++c)
            rows[c][t] = 5;
    EXPECT_DOUBLE_EQ(resolutionOf(rows, 0, 20), 1.0);
    EXPECT_DOUBLE_EQ(resolutionOf(rows, 20, 20), 0.0);
    // Sliding toward the start gives what a window loaded there gives.
    std::vector<const double*> p;
    for (const auto& r : rows)
        p.push_back(r.data() + 20);
    ZQSeqDataResolutn w;
    w.init(p.data(), 4, 20);
    for (int start = 19; start >= 5; --start) {
        const double scan[4] = {rows[0][start], rows[1][start], rows[2][start], rows[3][start]};
        EXPECT_NEAR(w.pushAtBegining(scan), resolutionOf(rows, start, 20), 1e-12) << start;
    }
}

TEST(BandFilter, RegularTrendContinuesTheRiseToTheFirstMaximum)
{
    double w[6] = {1, 3, 2, 5, 4, 1};
    ZQCapSequen::regularTrend(w, 6);
    const double slope = 4.0 / 3.0;
    const double expected[6] = {1, 3, 2, 5, 5 + slope, 5 + 2 * slope};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(w[i], expected[i]) << i;
}

TEST(BandFilter, UndecimateStaysInsideTheWell)
{
    // 21 scans decimated by 2 into 0..10: the last block would reach scan 21.
    Fixture f(21);
    for (int t = 0; t <= 10; ++t)
        f.channels[0][t] = 10 + t;
    auto& well = f.make(10.0, 2.0);
    well.setSignalEndPnt(10);
    well.undecimateData(2);
    EXPECT_EQ(well.getSignalStartPnt(), 0);
    EXPECT_EQ(well.getSignalEndPnt(), 20);
    EXPECT_EQ(well.getDataEndPnt(), 20);
    EXPECT_DOUBLE_EQ(well.getSampleRate(), 4.0);
    // Every decimated sample lands at the start of its block (h = 0), the scans between are
    // interpolated on the straight line the samples lie on.
    for (int k = 0; k <= 10; ++k)
        EXPECT_NEAR(f.channels[0][2 * k], 10 + k, 1e-9) << k;
    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR(f.channels[0][2 * k + 1], 10.5 + k, 1e-9) << k;
}

TEST(BandFilter, UndecimateLeavesShortOrUndecimatedData)
{
    struct Case {
        const char* name;
        int end;
        short f;
    };
    const Case cases[] = {{"factor 1", 40, 1}, {"five decimated scans", 4, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f(60);
        for (int t = 0; t < 60; ++t)
            f.channels[1][t] = t % 7;
        auto& well = f.make(10.0, 2.0);
        well.setSignalEndPnt(k.end);
        const auto before = f.channels;
        well.undecimateData(k.f);
        EXPECT_EQ(f.channels, before);
        EXPECT_EQ(well.getSignalEndPnt(), k.end);
        EXPECT_DOUBLE_EQ(well.getSampleRate(), 2.0);
    }
}

TEST(BandFilter, ShortRangeIsNotEndCut)
{
    Fixture f(200);
    for (int t = 0; t < 200; ++t)
        for (int c = 0; c < 4; ++c)
            f.channels[c][t] = 50; // no separation at all
    auto& well = f.make();
    well.setSignalEndPnt(100); // 101 scans, one short of the window
    const auto before = f.channels;
    well.cutMessAtEnd(2.55000011);
    EXPECT_EQ(well.getSignalEndPnt(), 100);
    EXPECT_EQ(f.channels, before);
}

// Each channel's noise level as the scan-by-scan walk takes it: the mean of the small strict
// local maxima where the channel does not dominate, then the mean of those above half of it.
std::vector<double> noiseLevelsScanByScan(const ZQCapSequen& w, double level)
{
    std::vector<double> out;
    const int S = w.getSignalStartPnt(), E = w.getSignalEndPnt();
    for (int c = 0; c < w.getNumChnls(); ++c) {
        auto candidate = [&](int t) {
            const double v = w.getValue(c, t);
            return v < level && v > w.getValue(c, t + 1) && v > w.getValue(c, t - 1) &&
                   w.getDominantChnl(t) != c;
        };
        double sum = 0.0;
        int count = 0;
        for (int t = S + 1; t <= E - 1; ++t)
            if (candidate(t)) {
                sum += w.getValue(c, t);
                ++count;
            }
        if (count == 0) {
            out.push_back(-1.0);
            continue;
        }
        const double m = sum / count * 0.500001;
        double sum2 = 0.0;
        int count2 = 0;
        for (int t = S + 1; t <= E - 1; ++t)
            if (candidate(t) && w.getValue(c, t) > m) {
                sum2 += w.getValue(c, t);
                ++count2;
            }
        out.push_back(count2 == 0 ? -1.0 : sum2 / count2 / w.getRefHeight());
    }
    return out;
}

TEST(BandFilter, NoiseLevelsMatchTheScanByScanMeans)
{
    // Noise of few distinct values (ties between neighbours and between channels), negative
    // samples, a channel that is flat (no maximum) and one that dominates a stretch.
    for (const int n : {3, 4, 5}) {
        const int scans = 997;
        std::vector<std::vector<double>> ch(static_cast<std::size_t>(n), std::vector<double>(scans));
        std::uint32_t r = 12345u + static_cast<std::uint32_t>(n);
        for (int c = 0; c < n; ++c)
            for (int t = 0; t < scans; ++t) {
                r = r * 1664525u + 1013904223u;
                const double noise = static_cast<double>(r >> 27) - 6.0;
                // Channel 2 towers over the first third, then draws from channel 0's values.
                ch[c][t] = c == 1   ? 2.0
                           : c == 2 ? (t < scans / 3 ? 500.0 + (r >> 28) : noise)
                                    : noise + 0.1 * c;
            }
        std::vector<double*> p;
        for (auto& v : ch)
            p.push_back(v.data());
        ZQCapSequen well(n, scans, p.data(), 3.0);
        well.setRefHeight(37.5);
        for (const auto& [from, to] :
             {std::pair{0, scans - 1}, std::pair{17, 900}, std::pair{5, 6}, std::pair{9, 9}}) {
            well.setSignalStartPnt(from);
            well.setSignalEndPnt(to);
            for (const double level : {20.0, 11.0, -3.0}) {
                SCOPED_TRACE(testing::Message()
                             << n << " channels, " << from << ".." << to << ", level " << level);
                const auto expect = noiseLevelsScanByScan(well, level);
                well.setNoiseLevelForNormalized(level);
                for (int c = 0; c < n; ++c)
                    EXPECT_EQ(well.getTrace(c).getNoiseLevel(), expect[c]) << "channel " << c;
            }
        }
    }
}

TEST(BandFilter, SyntheticReadBecomesOneBandPerBase)
{
    struct Case {
        const char* name;
        double spacing, sigma;
        int scans;
    };
    // Peaks about 6 scans wide are filtered at full rate; 19 scans wide at half the rate and back.
    const Case cases[] = {{"narrow peaks", 12.0, 2.5, 6000}, {"wide peaks, decimated", 36.0, 8.0, 12000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        callplug::test::SynthSample sample(k.scans, 7, k.spacing, k.sigma);
        const int n = sample.params.scans;
        ZQCapSequen well(4, n, sample.rows, callplug::test::SynthSample::kRate);
        ASSERT_NO_FATAL_FAILURE(runToNormalization(well));
        const auto afterNormalization = sample.data;
        ASSERT_TRUE(well.bandFilter());
        // Written back: the caller's data as procedure 2 left it, damped, plus the bands.
        for (int c = 0; c < 4; ++c)
            for (int t = 0; t < n; ++t) {
                const bool inside = t >= well.getSignalStartPnt() && t <= well.getSignalEndPnt();
                const double expected =
                    inside ? afterNormalization[c][t] * 0.70001 + std::max(well.getValue(c, t), 0.0) : 0.0;
                ASSERT_NEAR(sample.data[c][t], expected, 1e-9) << c << " " << t;
            }
        ASSERT_NE(well.getMobilityModel(), nullptr);
        EXPECT_DOUBLE_EQ(well.getSampleRate(), callplug::test::SynthSample::kRate);
        EXPECT_LE(well.getDataEndPnt(), well.getSignalEndPnt());
        EXPECT_LT(well.getSignalEndPnt(), n);

        // Bases in the middle of the read: one single-peak event of their dye's channel that holds
        // no other base of that dye.
        const auto& pos = sample.trace.positions;
        const std::string& seq = sample.trace.sequence;
        const std::string order = "ACGT";
        const int S = well.getSignalStartPnt(), E = well.getSignalEndPnt();
        const int from = S + (E - S) / 5, to = E - (E - S) / 5;
        const int near = static_cast<int>(k.spacing / 4);
        int total = 0, good = 0;
        for (std::size_t b = 0; b < pos.size(); ++b) {
            const int p = static_cast<int>(std::lround(pos[b]));
            if (p < from || p > to)
                continue;
            ++total;
            const int c = static_cast<int>(order.find(seq[b]));
            ZQBandEvent e;
            if (!well.findChannelEvent(c, p - near, e) || e.getStartScan() > p + near || e.getNumPeaks() != 1)
                continue;
            bool alone = true;
            for (std::size_t o = 0; o < pos.size(); ++o)
                if (o != b && seq[o] == seq[b] && pos[o] >= e.getStartScan() && pos[o] <= e.getEndScan())
                    alone = false;
            good += alone ? 1 : 0;
        }
        ASSERT_GT(total, 100);
        const double share = static_cast<double>(good) / total;
        std::printf("%s: bases in the middle of the read as one band event of their dye: %d of %d (%.3f)\n",
                    k.name, good, total, share);
        EXPECT_GT(share, 0.5);
    }
}

TEST(BandFilter, FewChangesLeaveTheDataRange)
{
    CleanRead read(6000);
    ZQCapSequen well(4, 6000, read.pointers.data(), 5.0);
    well.setRefHeight(600.0);
    // The first pass fits the model and changes fewer than 50 events.
    {
        ZQCapSequen probe(well);
        auto model = std::make_unique<callplug::ZQMobilShift>(4);
        ASSERT_TRUE(model->modelSpacingAndMobShift(probe, 0, probe.getDataEndPnt()));
        probe.setMobilityModel(std::move(model));
        ASSERT_LT(probe.spacingFilter(), 50);
    }
    well.refineBandEvents();
    EXPECT_EQ(well.getDataEndPnt(), 5999);
    EXPECT_EQ(well.getSignalEndPnt(), 5999);
    EXPECT_EQ(well.getRefHeight(), 600.0);
}

TEST(BandFilter, RemovedEventsComeBackOnlyAsSinglePeaks)
{
    // A band taken out of a clean read leaves a gap of two intervals with the band in its middle:
    // put back when it has one peak, never when it has two.
    struct Case {
        const char* name;
        bool twoPeaks;
    };
    const Case cases[] = {{"one peak: put back", false}, {"two peaks: never put back", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CleanRead read(6000);
        ZQCapSequen well(4, 6000, read.pointers.data(), 5.0);
        well.setRefHeight(600.0);
        well.setMobilityModel(std::make_unique<callplug::ZQMobilShift>(4));
        // The first base from the middle on that stands alone in its channel.
        std::size_t b = read.synth.positions.size() / 2;
        int p = 0, c = 0;
        for (;; ++b) {
            ASSERT_LT(b, read.synth.positions.size());
            p = static_cast<int>(std::lround(read.synth.positions[b]));
            c = static_cast<int>(std::string("ACGT").find(read.synth.sequence[b]));
            ZQBandEvent alone;
            if (well.findChannelEvent(c, p, alone) && alone.getNumPeaks() == 1)
                break;
        }
        ZQBandEvent e;
        ASSERT_TRUE(well.findChannelEvent(c, p, e));
        p = e.getSummitLocatn();
        if (k.twoPeaks) {
            read.channels[c][p] *= 0.8;
            ASSERT_TRUE(well.findChannelEvent(c, p, e));
        }
        ASSERT_EQ(e.getNumPeaks(), k.twoPeaks ? 2 : 1);
        const auto before = read.channels;
        well.killEvent(e);
        well.getTrace(c).getRemovedEvents().push_back(e);
        well.restoreRemovedEvents();
        EXPECT_TRUE(well.getTrace(c).getRemovedEvents().empty());
        EXPECT_EQ(read.channels[c][p] == before[c][p], !k.twoPeaks);
        EXPECT_EQ(read.channels[c][p] == 0.0, k.twoPeaks);
    }
}

TEST(BandFilter, TooLittleSignalFailsWithTheCallersArraysUntouched)
{
    // Two bands in one channel only: no peak-width model can be fitted.
    Fixture f(3000);
    f.band(0, 800, 100);
    f.band(0, 1600, 100);
    auto& well = f.make();
    const auto before = f.channels;
    EXPECT_FALSE(well.bandFilter());
    EXPECT_EQ(f.channels, before);
    EXPECT_NE(&well.getTrace(0)[0], f.channels[0].data()); // the well went on over copies
}

// The band filter's whole result on two seeded reads, down to the last bit: the searches behind the
// classification may change how they find events, never which events the rules see. A deliberate
// change of a result updates the recorded digests.
TEST(BandFilter, ResultIsTheRecordedOne)
{
    struct Case {
        const char* name;
        double spacing, sigma;
        int scans;
        std::uint64_t digest;
    };
    const Case cases[] = {{"narrow peaks", 12.0, 2.5, 6000, 0x7431fdb996d3f820},
                          {"wide peaks, decimated", 36.0, 8.0, 12000, 0x57726212942b8285}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        callplug::test::SynthSample sample(k.scans, 11, k.spacing, k.sigma);
        const int n = sample.params.scans;
        ZQCapSequen well(4, n, sample.rows, callplug::test::SynthSample::kRate);
        ASSERT_NO_FATAL_FAILURE(runToNormalization(well));
        ASSERT_TRUE(well.bandFilter());
        // FNV-1a over the range, the reference height and every sample of the well and the caller.
        std::uint64_t h = 14695981039346656037ull;
        auto add = [&h](const void* p, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i) {
                h ^= static_cast<const unsigned char*>(p)[i];
                h *= 1099511628211ull;
            }
        };
        const int ints[3] = {well.getSignalStartPnt(), well.getSignalEndPnt(), well.getDataEndPnt()};
        add(ints, sizeof ints);
        const double ref = well.getRefHeight();
        add(&ref, sizeof ref);
        for (int c = 0; c < 4; ++c) {
            for (int t = 0; t < n; ++t) {
                const double v = well.getValue(c, t);
                add(&v, sizeof v);
            }
            add(sample.data[c].data(), sample.data[c].size() * sizeof(double));
        }
        EXPECT_EQ(h, k.digest) << std::hex << "0x" << h;
    }
}
