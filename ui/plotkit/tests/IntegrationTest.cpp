// IntegrationTest.cpp -- noise, peaks, baseline, edits and integration templates.
#include "ProfileFixture.h"

#include <plotkit/LineData.h>

#include <os/Profile.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <array>
#include <numeric>

using plotkit::test::peakValues;

namespace {

CLineData* lineSeries(const std::vector<double>& values)
{
    const int n = static_cast<int>(values.size());
    auto* y = new double[values.size()];
    std::copy(values.begin(), values.end(), y);
    return new CLineData(n, y, 1, new CXSegment[1]{CXSegment(0, 1, 0, n - 1)}, "trace", "scan", "rfu", 1);
}

} // namespace

TEST(Noise, RoundsToOneSignificantDigit)
{
    const double cases[][2] = {{0.00037, 0.001}, {0.0123, 0.01}, {0.26, 0.3},
                               {3.5, 4},         {0.0, 0.001},   {27.4, 27}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_DOUBLE_EQ(CNoise::dRound(c[0]), c[1]);
    }
    EXPECT_DOUBLE_EQ(CNoise({5.0, 9.0}), 0.001); // too few points to measure a spread
}

TEST(Integration, FlatSeriesHasNoPeaksAndABasePointEverywhere)
{
    std::unique_ptr<CLineData> series(lineSeries(std::vector<double>(12, 7.5)));
    CSlopeInteg params;
    EXPECT_EQ(series->bIntegrate(params), 1);
    EXPECT_FALSE(series->bHasPeaks());
    const CDblPtVect base = series->GetBaselineValues();
    ASSERT_EQ(base.iGetNumPts(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(base[i], CDblPt(i, 7.5));
}

TEST(Integration, NoiseOfZeroOrLessAsksForTheEstimate)
{
    const auto y = peakValues(200, 10, {{50, 100, 3}});
    for (double noise : {0.0, -1.0, 2.5}) {
        std::unique_ptr<CLineData> series(lineSeries(y));
        CSlopeInteg params;
        params.vSetNoise(noise);
        params.vSetAutoNoise(0);
        series->bIntegrate(params);
        EXPECT_EQ(params.bGetAutoNoise(), noise <= 0 ? 1 : 0) << noise;
        if (noise > 0)
            EXPECT_EQ(params.dGetNoise(), noise);
        else
            EXPECT_GT(params.dGetNoise(), 0.0) << noise;
    }
}

TEST(Integration, FindsSeparatePeaksWithTheirAreas)
{
    const auto y = peakValues(200, 10, {{50, 100, 3}, {140, 40, 4}});
    std::unique_ptr<CLineData> series(lineSeries(y));
    CSlopeInteg params;
    params.vSetNoise(-1); // negative noise: estimated from the data
    params.vSetAutoNoise(0);
    series->bIntegrate(params);
    EXPECT_TRUE(params.bGetAutoNoise());
    EXPECT_GT(params.dGetNoise(), 0.0);
    EXPECT_EQ(series->GetSlopeInteg().dGetNoise(), params.dGetNoise());
    const CPeakList peaks = series->GetPeaks();
    ASSERT_EQ(peaks.GetSize(), 2);
    EXPECT_EQ(peaks[0]->iGetApex(), 50);
    EXPECT_EQ(peaks[1]->iGetApex(), 140);
    // A Gaussian's area is height x width x sqrt(2 pi); the tails beyond the peak ends are lost.
    EXPECT_NEAR(peaks[0]->dGetArea(), 100 * 3 * std::sqrt(2 * M_PI), 25);
    EXPECT_NEAR(peaks[1]->dGetArea(), 40 * 4 * std::sqrt(2 * M_PI), 25);
    EXPECT_NEAR(peaks[0]->dGetHeight(), 100, 1.5);

    // A minimum area equal to a peak's area keeps it; one above drops it.
    const double smaller = peaks[1]->dGetArea();
    CSlopeInteg limits = params;
    limits.vSetMinArea(smaller);
    series->bIntegrate(limits);
    EXPECT_EQ(series->GetPeaks().GetSize(), 2);
    limits.vSetMinArea(smaller + 1);
    series->bIntegrate(limits);
    EXPECT_EQ(series->GetPeaks().GetSize(), 1);
}

TEST(Integration, NoiselessBandsOnASteepSlopeKeepTheSlopeOutOfTheirAreas)
{
    // No noise at all, so the noise estimate is its floor, far below the slope per point. The
    // baseline must still follow the slope, not a flat line below it: each area is the band's
    // own (a Gaussian's height x width x sqrt(pi) here, the tails beyond the peak's ends cut).
    struct Band {
        double centre, height, width;
    };
    constexpr Band bands[] = {{60, 800, 5}, {150, 500, 6}, {240, 900, 4}, {330, 300, 7}};
    for (double slope : {0.05, 0.5, -0.5, 2.0}) {
        SCOPED_TRACE(slope);
        std::vector<double> y(400);
        for (int i = 0; i < 400; ++i) {
            y[i] = 1000 + slope * i;
            for (const Band& b : bands)
                y[i] += b.height * std::exp(-std::pow((i - b.centre) / b.width, 2));
        }
        std::unique_ptr<CLineData> series(lineSeries(y));
        CSlopeInteg params;
        series->bIntegrate(params);
        const CPeakList peaks = series->GetPeaks();
        ASSERT_EQ(peaks.GetSize(), 4);
        for (int k = 0; k < 4; ++k) {
            const CPeak& p = *peaks[k];
            const Band& b = bands[k];
            EXPECT_EQ(p.iGetApex(), static_cast<int>(b.centre)) << k;
            const double analytic = b.height * b.width * std::sqrt(M_PI);
            EXPECT_NEAR(p.dGetArea(), analytic, 0.05 * analytic) << k;
            // The baseline at both ends of a peak is the slope's line there.
            EXPECT_NEAR(p.dGetBaseAtStart(), 1000 + slope * p.iGetStart(), 0.02 * b.height) << k;
            EXPECT_NEAR(p.dGetBaseAtEnd(), 1000 + slope * p.iGetEnd(), 0.02 * b.height) << k;
        }
    }
}

TEST(Integration, KernelLargerThanTheSeriesIsReduced)
{
    std::unique_ptr<CLineData> series(lineSeries(peakValues(9, 1, {{4, 50, 1}})));
    CSlopeInteg params;
    params.vSetKernel(40);
    series->bIntegrate(params);
    EXPECT_EQ(params.iGetKernel(), 9);
    CSlopeInteg few;
    std::unique_ptr<CLineData> two(lineSeries({1, 2}));
    two->bIntegrate(few);
    EXPECT_FALSE(two->bHasPeaks());
    EXPECT_FALSE(two->bHasBaseline()); // two points: the baseline is not touched
}

TEST(Integration, EditsKeepTheirBounds)
{
    const auto y = peakValues(200, 10, {{50, 100, 3}, {140, 40, 4}});
    std::unique_ptr<CLineData> series(lineSeries(y));
    CSlopeInteg params;
    series->bIntegrate(params);
    const int bases = series->GetBaseline().GetSize();
    EXPECT_EQ(series->bDeleteBaselinePt(0), 0);
    EXPECT_EQ(series->bDeleteBaselinePt(bases - 1), 0);
    EXPECT_EQ(series->bDeletePeak(2), 0);
    EXPECT_EQ(series->bDeletePeak(-1), 0);
    EXPECT_EQ(series->iGetPeakIndex(50), 0);
    EXPECT_EQ(series->iGetPeakIndex(140), 1);
    EXPECT_EQ(series->iGetPeakIndex(100), -1);
    EXPECT_EQ(series->iGetPeakIndex(500), -1);

    // A base point on an index that already has one is refused (it would divide by zero).
    const int occupied = series->GetBaseline()[1]->iGetIndex();
    EXPECT_EQ(series->bInsertBaselinePt(CDblPt(occupied, 3)), 0);

    const CPeak before = *series->GetPeaks()[0];
    EXPECT_EQ(series->bSplitPeak(before.iGetStart()), 0); // not strictly inside
    ASSERT_EQ(series->bSplitPeak(52), 1);
    CPeakList split = series->GetPeaks();
    ASSERT_EQ(split.GetSize(), 3);
    EXPECT_EQ(split[0]->iGetEnd(), 52);
    EXPECT_EQ(split[1]->iGetStart(), 52); // adjacent peaks share their point
    EXPECT_EQ(split[1]->iGetEnd(), before.iGetEnd());
    EXPECT_NEAR(split[0]->dGetArea() + split[1]->dGetArea(), before.dGetArea(), 1e-9);

    EXPECT_EQ(series->bInsertPeak(80, 100), 1);
    EXPECT_EQ(series->GetPeaks().GetSize(), 4);
    EXPECT_EQ(series->GetPeaks()[2]->iGetStart(), 80);
    EXPECT_EQ(series->bInsertPeak(100, 80), 0);
    EXPECT_EQ(series->bDeletePeak(2), 1);
    EXPECT_EQ(series->GetPeaks().GetSize(), 3);
}

TEST(Templates, WriteReadAndNormalise)
{
    testkit::TempRoot root;
    const std::string path = (root / "areas.tpa").string();
    CSlopeInteg params;
    params.vSetSensitivity(12.6);
    params.vSetAutoNoise(0);
    params.vSetNoise(0.012344);
    params.vSetBaselineType(2);
    ASSERT_EQ(params.bSaveFile(path), 1);
    char text[64];
    GetPrivateProfileString("integration_params", "sensitivity", "", text, sizeof text, path.c_str());
    EXPECT_STREQ(text, "12.6"); // the digits it needs, so a load gives the same value back
    GetPrivateProfileString("integration_params", "noise", "", text, sizeof text, path.c_str());
    EXPECT_STREQ(text, "0.01234");
    CSlopeInteg loaded;
    loaded.bLoadFile(path);
    EXPECT_EQ(loaded.dGetSensitivity(), 12.6);
    EXPECT_EQ(loaded.iGetBaselineType(), 2);
    EXPECT_EQ(loaded.bGetAutoNoise(), 0);
    EXPECT_EQ(loaded.GetTemplateName(), path);

    params.vSetSensitivity(8);
    params.bSaveFile(path);
    GetPrivateProfileString("integration_params", "sensitivity", "", text, sizeof text, path.c_str());
    EXPECT_STREQ(text, "8");

    const std::string old = (root / "old.tpa").string();
    testkit::writeFile(old, "[integration_params]\nsensitivity=6\nbaseline_type=Manual\nkernel=7\n");
    loaded.bLoadFile(old);
    EXPECT_EQ(loaded.iGetBaselineType(), 1);
    GetPrivateProfileString("integration_params", "baseline_type", "", text, sizeof text, old.c_str());
    EXPECT_STREQ(text, "Lowest Point"); // a valid template is rewritten in today's names

    const std::string partial = (root / "partial.tpa").string();
    const std::string partialText = "[integration_params]\nsensitivity=6\n";
    testkit::writeFile(partial, partialText);
    loaded.bLoadFile(partial);
    EXPECT_EQ(loaded.iGetKernel(), 5);
    EXPECT_EQ(loaded.GetTemplateName(), "");
    EXPECT_EQ(testkit::readFile(partial), partialText); // not a template: left as it was
}
