// DecimationTest.cpp -- the band filter's decimation, the peak width it is based on and the restored resolution.
#include <seqfit/ZQCapSequen.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Data = std::vector<std::vector<double>>;

class Decimator : public seqfit::ZQCapSequen {
public:
    Decimator(Data& run, double height, double rate = 4.0)
        : seqfit::ZQCapSequen(4, static_cast<int>(run[0].size()), pointers(run), rate)
    {
        normalizedHeight = height;
    }
    int peakWidth() const { return approxPeakWidth; }
    using ZQCapSequen::decimateData;
    using ZQCapSequen::undecimateData;

private:
    static double** pointers(Data& run)
    {
        static thread_local std::array<double*, 4> p;
        for (std::size_t c = 0; c < 4; ++c)
            p[c] = run[c].data();
        return p.data();
    }
};

// Flat-topped bands of the given width (height 10) every 40 scans in channel 1.
Data bands(int n, int width)
{
    Data run(4, std::vector<double>(static_cast<std::size_t>(n), 0.0));
    for (int s = 20; s + width < n; s += 40)
        for (int i = 0; i < width; ++i)
            run[1][static_cast<std::size_t>(s + i)] = 10.0;
    return run;
}

TEST(Decimation, FactorFollowsThePeakWidth)
{
    struct Case {
        const char* name;
        int width;
        double height; // normalised height
        int factor;
    };
    const Case cases[] = {
        {"not yet normalised", 24, 0.0, 1},
        {"peaks 15 scans wide", 15, 10.0, 1},
        {"peaks 16 scans wide", 16, 10.0, 2},
        {"peaks 24 scans wide", 24, 10.0, 3},
    };
    for (const Case& k : cases) {
        Data run = bands(1200, k.width);
        const Data before = run;
        Decimator d(run, k.height);
        EXPECT_EQ(d.decimateData(), k.factor) << k.name;
        if (k.factor == 1) {
            EXPECT_EQ(run, before) << k.name;
            EXPECT_EQ(d.getSignalEndPnt(), 1199) << k.name;
            continue;
        }
        EXPECT_EQ(d.getSignalEndPnt(), 1199 / k.factor) << k.name;
        // Lowered to the new end and then divided once more; the band filter sets it afresh.
        EXPECT_EQ(d.getSeqEndPnt(), 1199 / k.factor / k.factor) << k.name;
        EXPECT_DOUBLE_EQ(d.getSamplingRate(), 4.0 / k.factor) << k.name;
        EXPECT_EQ(d.peakWidth(), k.width / k.factor) << k.name;
        // Each decimated sample is the mean of its block.
        const std::size_t j = 21;
        double mean = 0.0;
        for (int i = 0; i < k.factor; ++i)
            mean += before[1][j * static_cast<std::size_t>(k.factor) + static_cast<std::size_t>(i)];
        EXPECT_DOUBLE_EQ(run[1][j], mean / k.factor) << k.name;
    }
}

TEST(Decimation, RestoredResolutionInterpolatesBetweenDecimatedSamples)
{
    // 100 decimated samples on a straight line: the restored trace is the same line at the full
    // resolution, the decimated sample landing on scan half of each block.
    for (short factor : {2, 3}) {
        SCOPED_TRACE(factor);
        const int n = 100 * factor;
        Data run(4, std::vector<double>(static_cast<std::size_t>(n), 0.0));
        for (int i = 0; i < 100; ++i)
            run[2][static_cast<std::size_t>(i)] = 1.0 + 0.02 * i;
        Decimator d(run, 10.0, 2.0);
        d.setSignalEndPnt(99);
        d.undecimateData(factor);
        EXPECT_EQ(d.getSignalEndPnt(), n - 1);
        EXPECT_EQ(d.getSeqEndPnt(), n - 1);
        EXPECT_DOUBLE_EQ(d.getSamplingRate(), 2.0 * factor);
        const int half = (factor - 1) / 2;
        for (int s = 0; s < n; ++s)
            ASSERT_NEAR(run[2][static_cast<std::size_t>(s)], 1.0 + 0.02 * (s - half) / factor, 1e-9) << s;
        for (int s = 0; s < n; ++s)
            ASSERT_EQ(run[0][static_cast<std::size_t>(s)], 0.0) << s;
    }
}

} // namespace
