// SpectraTest.cpp -- real FFT against numpy, round trips and the band filter's bins.
#include <math/ZQdbAry.h>
#include <math/ZQdbSpectra.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

std::vector<double> series(int n)
{
    std::vector<double> x;
    for (int j = 0; j < n; ++j)
        x.push_back(std::sin(0.3 * j) + 0.1 * j + (j % 7) * 0.2);
    return x;
}

std::complex<double> bin(const ZQdbSpectra& s, int k)
{
    return {s.getData()[2 * k], s.getData()[2 * k + 1]};
}

TEST(ZQdbSpectra, ForwardTransformMatchesNumpy)
{
    // /usr/bin/python3 -c "import numpy as np; print(np.fft.rfft([1,2,0.5,-1,3,0,0,0]))"
    const double x[] = {1, 2, 0.5, -1, 3};
    ZQdbSpectra s;
    s.FFTforward(x, 5);
    ASSERT_EQ(s.getSize(), 10); // N = 8: five bins
    const std::complex<double> expected[] = {{5.5, 0},
                                             {0.12132034355964283, -1.2071067811865475},
                                             {3.5, -3},
                                             {-4.121320343559643, -0.20710678118654757},
                                             {3.5, 0}};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(bin(s, k).real(), expected[k].real(), 1e-14);
        EXPECT_NEAR(bin(s, k).imag(), expected[k].imag(), 1e-14);
    }
    EXPECT_EQ(bin(s, 0).imag(), 0);
    EXPECT_EQ(bin(s, 4).imag(), 0);

    // n = 50, x_j = sin(0.3 j) + 0.1 j + (j % 7) * 0.2, padded to 64:
    // /usr/bin/python3 -c "import numpy as np; j=np.arange(50); x=np.sin(0.3*j)+0.1*j+(j%7)*0.2;
    //     F=np.fft.rfft(np.concatenate([x,np.zeros(14)])); print([repr(F[k]) for k in (0,1,7,16,31,32)])"
    const std::vector<double> y = series(50);
    s.FFTforward(y.data(), 50);
    ASSERT_EQ(s.getSize(), 66);
    struct Bin {
        int k;
        std::complex<double> value;
    };
    for (const Bin& b : std::vector<Bin>{{0, {157.39642412827692, 0}},
                                         {1, {-60.35075445431816, 14.907577793456273}},
                                         {7, {2.8545008271327648, -10.468224463307303}},
                                         {16, {3.2879753001925067, -3.6403449190726036}},
                                         {31, {-0.07828343204693766, 2.643941698177895}},
                                         {32, {-2.3581193282908117, 0}}}) {
        SCOPED_TRACE(b.k);
        EXPECT_NEAR(bin(s, b.k).real(), b.value.real(), 1e-12);
        EXPECT_NEAR(bin(s, b.k).imag(), b.value.imag(), 1e-12);
    }
}

TEST(ZQdbSpectra, InverseReproducesTheSeries)
{
    for (int n : {1, 2, 3, 4, 5, 17, 64, 1000}) {
        SCOPED_TRACE(n);
        const std::vector<double> x = series(n);
        std::vector<double> back(static_cast<std::size_t>(n), -1.0);
        ZQdbSpectra s;
        s.FFTforward(x.data(), n);
        s.FFTinverse(back.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(back[i], x[i], 1e-12);
    }
    ZQdbSpectra empty;
    double untouched = 5;
    empty.FFTinverse(&untouched, 1);
    EXPECT_EQ(untouched, 5);
    empty.FFTforward(&untouched, 1);
    empty.cleanUpSpectra();
    EXPECT_EQ(empty.getSize(), 0);
}

// Filters a spectrum of 64 bins and returns each bin's factor relative to the unfiltered one.
std::vector<double> factors(double p1, double p2, double p3, double p4, TAPPER_TYPE taper)
{
    std::vector<double> x(64);
    for (int j = 0; j < 64; ++j)
        x[j] = (j * 37 % 11) - 5.0 + (j == 3 ? 40 : 0); // every bin non-zero
    ZQdbSpectra before, after;
    before.FFTforward(x.data(), 64);
    after.FFTforward(x.data(), 64);
    after.bandPass(p1, p2, p3, p4, taper);
    std::vector<double> f;
    for (int k = 0; k <= 32; ++k)
        f.push_back(bin(after, k).real() / bin(before, k).real());
    return f;
}

TEST(ZQdbSpectra, ShortPeriodCutTapersBetweenItsBins)
{
    // p1 = 4, p2 = 8, N = 64: bins 8..16 tapered, 17..32 removed.
    const std::vector<double> lin = factors(4, 8, 1e9, 1e9, LINEAR_TAPPER);
    const std::vector<double> cos = factors(4, 8, 1e9, 1e9, COSINE_TAPPER);
    for (int k = 0; k <= 32; ++k) {
        SCOPED_TRACE(k);
        const double l = k < 8 ? 1.0 : k <= 16 ? (16.0 - k) / 8.0 : 0.0;
        const double c = k < 8 ? 1.0 : k <= 16 ? std::cos((k - 8) / 8.0 * std::numbers::pi / 2) : 0.0;
        EXPECT_NEAR(lin[k], l, 1e-12);
        EXPECT_NEAR(cos[k], c, 1e-12);
    }

    // p1 = 8, p2 = 4: kHi (8) below kLo (16): only bin 8 halved, the bins above removed.
    const std::vector<double> half = factors(8, 4, 1e9, 1e9, LINEAR_TAPPER);
    for (int k = 0; k <= 32; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(half[k], k < 8 ? 1.0 : k == 8 ? 0.5 : 0.0, 1e-12);
    }

    // p2 below 2 disables the cut.
    for (double f : factors(4, 1.5, 1e9, 1e9, LINEAR_TAPPER))
        EXPECT_NEAR(f, 1.0, 1e-12);
}

TEST(ZQdbSpectra, LongPeriodCutTapersUpwards)
{
    // p3 = 16, p4 = 32: kA = 4, kB = 2: bins 0, 1 removed, 2..4 rising, the rest kept.
    const std::vector<double> lin = factors(1e9, 1, 16, 32, LINEAR_TAPPER);
    const std::vector<double> cos = factors(1e9, 1, 16, 32, COSINE_TAPPER);
    for (int k = 0; k <= 32; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(lin[k], k < 2 ? 0.0 : k <= 4 ? (k - 2) / 2.0 : 1.0, 1e-12);
        EXPECT_NEAR(cos[k],
                    k < 2    ? 0.0
                    : k <= 4 ? std::cos((k - 4) / -2.0 * std::numbers::pi / 2)
                             : 1.0,
                    1e-12);
    }
    // kB not below kA: bin kB halved.
    const std::vector<double> half = factors(1e9, 1, 32, 16, LINEAR_TAPPER);
    for (int k = 0; k <= 32; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(half[k], k < 4 ? 0.0 : k == 4 ? 0.5 : 1.0, 1e-12);
    }
}

TEST(ZQdbSpectra, PeriodsOutsideTheSpectrumStayInsideIt)
{
    // Zero, negative and NaN periods clamp to the spectrum's ends instead of indexing past them:
    // N / p beyond the top bin (p = 0, a tiny p) is the top bin; a negative or NaN quotient is bin 0.
    // N = 64, so the bins run 0..32.
    auto taperTo32 = [](int k) { return k < 8 ? 1.0 : (32.0 - k) / 24.0; }; // short cut from bin 8 to 32
    auto onlyBin0Halved = [](int k) { return k == 0 ? 0.5 : 0.0; }; // short cut at bin 0
    auto everyBinRemoved = [](int) { return 0.0; }; // long cut beyond the top
    auto bin0Halved = [](int k) { return k == 0 ? 0.5 : 1.0; }; // long cut at bin 0
    auto untouched = [](int) { return 1.0; }; // no long cut at all
    struct Case {
        double period;
        double (*shortCut)(int); // p1 = period, p2 = 8
        double (*longCut)(int); // p3 = p4 = period
    };
    const Case cases[] = {
        {0.0, taperTo32, everyBinRemoved},
        {1e-300, taperTo32, everyBinRemoved},
        {-3.0, onlyBin0Halved, bin0Halved},
        {std::nan(""), onlyBin0Halved, untouched}, // a NaN period is not below N + 2: no long cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        const std::vector<double> shortCut = factors(c.period, 8, 1e9, 1e9, LINEAR_TAPPER);
        const std::vector<double> longCut = factors(1e9, 1, c.period, c.period, LINEAR_TAPPER);
        ASSERT_EQ(shortCut.size(), 33u);
        for (int k = 0; k <= 32; ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(shortCut[k], c.shortCut(k), 1e-12);
            EXPECT_NEAR(longCut[k], c.longCut(k), 1e-12);
        }
    }
}

TEST(ZQdbSpectra, LowPassMatchesNumpyFilter)
{
    // /usr/bin/python3 -c "import numpy as np; j=np.arange(50); x=np.sin(0.3*j)+0.1*j+(j%7)*0.2;
    //     F=np.fft.rfft(np.concatenate([x,np.zeros(14)])); w=np.ones(33);
    //     w[8:17]=(16-np.arange(8,17))/8; w[17:]=0; print(np.fft.irfft(F*w,64)[[0,1,10,25,49]])"
    std::vector<double> x = series(50);
    ZQdbAry a(50, x.data());
    a.lowPass(4, 8, LINEAR_TAPPER);
    EXPECT_NEAR(x[0], 0.14920776136468294, 1e-12);
    EXPECT_NEAR(x[1], 0.5351344929808055, 1e-12);
    EXPECT_NEAR(x[10], 1.7483101904258005, 1e-12);
    EXPECT_NEAR(x[25], 4.347038763866728, 1e-12);
    EXPECT_NEAR(x[49], 4.357456721745102, 1e-12);

    // p2 below 2: the series comes back as it was, apart from rounding.
    std::vector<double> y = series(37);
    ZQdbSpectra s;
    s.lowPass(y.data(), 37, 4, 1, COSINE_TAPPER);
    const std::vector<double> z = series(37);
    for (int i = 0; i < 37; ++i)
        EXPECT_NEAR(y[i], z[i], 1e-12);
}

TEST(ZQdbSpectra, SixteenBitResultsBelowZeroAreStoredAsZero)
{
    std::vector<unsigned short> raw(32, 0);
    raw[16] = 1000;
    std::vector<double> asDouble(raw.begin(), raw.end());
    ZQdbAry d(32, asDouble.data());
    d.lowPass(4, 8, LINEAR_TAPPER);
    ZQunAry u(32, raw.data());
    u.lowPass(4, 8, LINEAR_TAPPER);
    int negatives = 0;
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        if (asDouble[i] <= 0) {
            ++negatives;
            EXPECT_EQ(raw[i], 0);
        } else {
            EXPECT_EQ(raw[i], static_cast<unsigned short>(asDouble[i]));
        }
    }
    EXPECT_GT(negatives, 0); // the filter rings below zero next to the spike
}

} // namespace
