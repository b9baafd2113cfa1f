// BaseCallingTest.cpp -- extending the called sequence, base confidences and the overall quality.
#include <callplug/adapter/ZQCapSequen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using callplug::ZQBandEvent;
using callplug::ZQBase;
using callplug::ZQCapSequen;
using callplug::ZQPeakSequen;

namespace {

// A clean read: one band every 12 scans from scan 100, dyes cycling.
struct Read {
    static constexpr int kScans = 1500;
    std::vector<std::vector<double>> channels;
    std::vector<double*> pointers;
    std::vector<int> centres;
    Read() : channels(4, std::vector<double>(kScans, 0.0))
    {
        for (auto& c : channels)
            pointers.push_back(c.data());
        const double shape[7] = {0.1, 0.45, 0.85, 1.0, 0.85, 0.45, 0.1};
        for (int k = 0, t = 100; t + 4 < kScans - 50; ++k, t += 12) {
            centres.push_back(t);
            for (int j = 0; j < 7; ++j)
                channels[static_cast<std::size_t>(k % 4)][static_cast<std::size_t>(t - 3 + j)] =
                    1000 * shape[j] * (1 + 0.02 * (k % 3));
        }
    }
};

class Well : public ZQCapSequen {
public:
    explicit Well(Read& r) : ZQCapSequen(4, Read::kScans, r.pointers.data(), 2.89)
    {
        setRefHeight(1000);
        mobilityModel = std::make_unique<callplug::ZQMobilShift>(4);
    }
    callplug::ZQMobilShift& model() { return *mobilityModel; }
};

TEST(BaseCalling, ExtensionNeedsFifteenBases)
{
    for (int seeds : {12, 16}) {
        SCOPED_TRACE(seeds);
        Read r;
        Well well(r);
        ASSERT_TRUE(well.model().modelSpacingAndMobShift(well, 0, Read::kScans - 1));
        ASSERT_NEAR(well.model().calculateInterval(1000), 12.0, 0.5);
        const double one = 1.0;
        // Seeds in the middle of the read, where the model was fitted.
        for (int k = 60; k < 60 + seeds; ++k) {
            ZQBandEvent e;
            ASSERT_TRUE(well.findChannelEvent(k % 4, r.centres[static_cast<std::size_t>(k)], e));
            ZQPeakSequen p;
            e.fitSinglePeak(p, false);
            well.getBaseList().insert(1, &p, &one, -1, 1.0);
        }
        well.extendSequence(650, -1);
        well.extendSequence(650, 1);
        // Fewer than 15 bases are not extended; from 15 on every band of the read is reached.
        int dye = 0, nulls = 0;
        for (ZQBase* b = well.getBaseList().firstBasePnter(1); b; b = b->pnterToNext(1))
            ++(b->getTraceCode(0) < 4 ? dye : nulls);
        EXPECT_EQ(dye, seeds < 15 ? seeds : static_cast<int>(r.centres.size()));
        EXPECT_LE(nulls, seeds < 15 ? 0 : 5);
    }
}

// A read whose channel holds too few clean bands for the width along the read to be fitted (a
// short read may hold two) has no width table to fill its gaps by: it is not called.
TEST(BaseCalling, TooFewCleanBandsInAChannelForTheWidthFitLeaveTheReadUncalled)
{
    for (const bool fewInChannel3 : {false, true}) {
        SCOPED_TRACE(fewInChannel3);
        Read r;
        if (fewInChannel3)
            std::fill(r.channels[3].begin() + 200, r.channels[3].end(), 0.0);
        Well well(r);
        well.setApproxiamtePeakWidth(7);
        ASSERT_TRUE(well.model().modelSpacingAndMobShift(well, 0, Read::kScans - 1));
        std::vector<double> widths(Read::kScans);
        ASSERT_EQ(well.modelingPeakWidth(widths, Read::kScans, 1.0), !fewInChannel3);
        if (fewInChannel3) {
            EXPECT_EQ(well.callBase(), 0.0);
        } else {
            EXPECT_GT(well.callBase(), 0.0);
        }
    }
}

TEST(BaseCalling, ConfidencesAndTheQualityOfTheRead)
{
    Read r;
    Well well(r);
    const double one = 1.0;
    // 700 bases of the seeded span, with some scatter of spacing, height and width.
    for (int k = 0; k < 700; ++k) {
        ZQPeakSequen p;
        p.setTraceCode(k % 4);
        p.setLocatn(100 + 12.0 * k + 0.3 * (k % 3));
        p.setHeight(1000 + 15 * (k % 5));
        p.setSigma(2.5 + 0.05 * (k % 4));
        p.setAsymmetryIndex(0.01 * (k % 2));
        well.getBaseList().insert(1, &p, &one, -1, 0.0);
    }
    well.getBaseList().setSpanLimits();
    // A null base beyond the span gets at most 0.25, so it cannot lift a window on its own.
    well.insertNullBase(100 + 12.0 * 700, 1);
    well.assignBaseConfidence();
    EXPECT_LE(well.getBaseList().firstBasePnter(-1)->getConfidence(), 0.25);
    for (ZQBase* b = well.getBaseList().firstBasePnter(1); b->pnterToNext(1); b = b->pnterToNext(1)) {
        ASSERT_GT(b->getConfidence(), 0.5);
        ASSERT_LE(b->getConfidence(), 1.0);
        b->setConfidence(1.0);
    }
    // A 700-base window of confident bases: 0.7 of the full quality, scaled by 0.85.
    EXPECT_NEAR(well.getBaseList().assignOverallQuality(1000, 0.96) * 0.85, 0.595, 1e-12);
}

// Bands of given channels, centres and heights on a blank read of n scans.
struct Bands {
    std::vector<std::vector<double>> channels;
    std::vector<double*> pointers;
    explicit Bands(int n) : channels(4, std::vector<double>(static_cast<std::size_t>(n), 0.0))
    {
        for (auto& c : channels)
            pointers.push_back(c.data());
    }
    void band(int c, int t, double h)
    {
        const double shape[5] = {0.3, 0.7, 1.0, 0.7, 0.3};
        for (int k = 0; k < 5; ++k)
            channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(t - 2 + k)] = h * shape[k];
    }
};

TEST(BaseCalling, LongestCleanRegionIsTheEarlierOfEqualRuns)
{
    Bands d(400);
    for (int k = 0; k < 3; ++k) {
        d.band(k, 100 + 12 * k, 800);
        d.band(k, 160 + 12 * k, 800);
    }
    d.band(0, 140, 800); // two channels competing: neither event is clean
    d.band(3, 140, 700);
    ZQCapSequen well(4, 400, d.pointers.data(), 2.89);
    EXPECT_EQ(well.findLongestNonoverlappingRegion(), ZQRange(100, 124));
    Bands blank(400);
    ZQCapSequen none(4, 400, blank.pointers.data(), 2.89);
    EXPECT_EQ(none.findLongestNonoverlappingRegion(), ZQRange(0, 0));
}

TEST(BaseCalling, SeedsAreHighOrClearOfOtherChannels)
{
    Bands d(400);
    d.band(0, 100, 500); // as high as the threshold: a seed whatever else is there
    d.channels[1][100] = 3;
    d.band(2, 150, 425); // 0.85 of it with another channel above 0 over its extent: no seed
    d.channels[3][151] = 2;
    d.band(1, 200, 425); // 0.85 of it alone: a seed
    d.band(3, 250, 390); // below 0.8 of it: no seed
    ZQCapSequen well(4, 400, d.pointers.data(), 2.89);
    well.setRefHeight(1000);
    // Too few bands for the width model: false, the seeds stay.
    EXPECT_FALSE(well.initiateSeq(ZQRange(50, 350), 500));
    std::vector<int> seeds;
    for (ZQBase* b = well.getBaseList().firstBasePnter(1); b; b = b->pnterToNext(1)) {
        seeds.push_back(static_cast<int>(b->getLocatn(0) + 0.5));
        EXPECT_EQ(b->getConfidence(), 1.0);
    }
    EXPECT_EQ(seeds, (std::vector<int>{100, 200}));
}

TEST(BaseCalling, NothingToCallFails)
{
    Bands d(400);
    ZQCapSequen well(4, 400, d.pointers.data(), 2.89);
    EXPECT_EQ(well.callBase(), 0.0); // no mobility model: the band filter never ran
    well.setMobilityModel(std::make_unique<callplug::ZQMobilShift>(4));
    well.setRefHeight(1000);
    EXPECT_EQ(well.callBase(), 0.0);
    EXPECT_EQ(well.getBaseList().getNumBases(), 0);
}

} // namespace
