// BandHeightsTest.cpp -- qkprev's read start and end by band heights and its helpers.
#include <older/TraceRoutines.h>
#include <qkcore/TestOptions.h>
#include <qkcore/Wvfm.h>

#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

using namespace qkcore;

namespace {

// A flat trace (1-based) with `count` triangular bands of the given height, 12 rows apart.
std::vector<float> bandTrace(int count, float height, int n)
{
    std::vector<float> d(static_cast<std::size_t>(n + 1), 0.0f);
    for (int b = 0; b < count; ++b) {
        const int centre = 20 + 12 * b;
        for (int k = -4; k <= 4; ++k)
            if (centre + k >= 1 && centre + k <= n)
                d[static_cast<std::size_t>(centre + k)] = height * static_cast<float>(5 - std::abs(k)) / 5.0f;
    }
    return d;
}

// A flat trace (1-based) of triangular bands 12 rows apart from row 20 on, each given by its top
// and its half-width; `n` becomes the trace's length.
std::vector<float> bandsOf(const std::vector<std::pair<float, int>>& bands, int& n)
{
    n = 20 + 12 * static_cast<int>(bands.size()) + 20;
    std::vector<float> d(static_cast<std::size_t>(n + 1), 0.0f);
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const auto [top, half] = bands[b];
        const int centre = 20 + 12 * static_cast<int>(b);
        for (int k = -half; k <= half; ++k)
            d[static_cast<std::size_t>(centre + k)] =
                top * static_cast<float>(half + 1 - std::abs(k)) / static_cast<float>(half + 1);
    }
    return d;
}

} // namespace

TEST(BandHeights, GivenBoundsAreTakenWithoutASearch)
{
    // An end at the last scan line is taken too (basecall would search).
    for (const int end : {5000, 6000}) {
        Wvfm w(6000, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
        w.bgni(100);
        w.endi(end);
        EXPECT_EQ(w.bgnEnd(TestOptions{}), 1);
        EXPECT_EQ(w.obgni(), 100);
        EXPECT_EQ(w.oendi(), end);
        int a = 0, b = 0;
        w.resol(a, b);
        EXPECT_EQ(a, 100);
        EXPECT_EQ(b, (100 + end + 1) / 2);
    }

    // A start of 1 is no start: the search runs, and on an empty trace finds no bands.
    Wvfm empty(6000, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    empty.bgni(1);
    empty.endi(5000);
    EXPECT_EQ(empty.bgnEnd(TestOptions{}), 0);
    EXPECT_EQ(empty.status(), Wvfm::STS_NO_PEAKS);
}

TEST(BandHeights, TwentyNineBandsAreTooFew)
{
    const int n = 20 + 12 * 29 + 20;
    std::vector<float> d = bandTrace(29, 100.0f, n);
    int bgn = 0, end = n;
    EXPECT_EQ(twoDQualify(d.data(), n, bgn, end), -2);
    EXPECT_EQ(bgn, 0);
}

// Narrow low bands (width 4, height 100) are bad beside the high ones (width 6, height about 900):
// each lowers the run of good bands by one. After ten of them, fifty high bands in a row make the
// run of ten, and the start is the dip after the first high band (bands 10 and 11 peak at rows 140
// and 152; rows 145 to 147 are 0, the later wins). Alternating with the high bands, they keep the
// run from ever reaching ten: the end is set at a dip, the start is not, and the search fails.
TEST(BandHeights, TheStartNeedsARunOfTenGoodBands)
{
    const std::pair<float, int> low{150.0f, 2}, high{1500.0f, 4};
    const auto highAt = [&](int i) {
        return std::pair<float, int>{high.first + 10.0f * static_cast<float>(i % 7), 4};
    };
    struct Case {
        const char* name;
        std::function<bool(int)> isLow;
        int result;
        int start;
    };
    const Case cases[] = {
        {"ten low bands, then high ones", [](int i) { return i < 10; }, 0, 147},
        {"low and high bands alternate", [](int i) { return i % 2 == 1; }, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<float, int>> bands;
        for (int i = 0; i < 60; ++i)
            bands.push_back(c.isLow(i) ? low : highAt(i));
        int n = 0;
        const std::vector<float> d = bandsOf(bands, n);
        int bgn = 0, end = n;
        EXPECT_EQ(twoDQualify(d.data(), n, bgn, end), c.result);
        EXPECT_EQ(bgn, c.start);
        // The end is the later row of a dip between two bands.
        ASSERT_GT(end, 20);
        ASSERT_LT(end, n - 20);
        EXPECT_EQ(d[static_cast<std::size_t>(end)], 0.0f);
        EXPECT_GT(d[static_cast<std::size_t>(end + 1)], 0.0f);
    }
}

TEST(BandHeights, ExtremaAndMediansTakeTheDocumentedTies)
{
    const float d[] = {0, 1, 5, 2, 5, 0, 0};
    float v = 0;
    int at = 0;
    vimax(d, 1, 6, v, at);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(at, 4);
    vimin(d, 1, 6, v, at);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(at, 6);

    const int odd[] = {0, 9, 1, 5};
    const int even[] = {0, 4, 1, 8, 2};
    EXPECT_EQ(imedian(odd, 3), 5);
    EXPECT_EQ(imedian(even, 4), 3); // (2 + 4 + 1) / 2
    EXPECT_EQ(odd[1], 9);

    // A band of top 10 at 5 over a floor; the left side rises again at 2.
    const float band[] = {0, 9, 3, 6, 8, 10, 8, 6, 4, 1};
    int left = 0, right = 0;
    fwhm(band, 9, 10, 5, left, right);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 8);
}

// The centred moving average with zeros outside the trace, against scipy's fftconvolve.
TEST(BandHeights, MovingAverageAgreesWithScipy)
{
    if (!testkit::haveTool(testkit::kPython) ||
        testkit::runTool(std::string(testkit::kPython) + " -c 'import scipy.signal' 2>/dev/null", nullptr) !=
            0)
        GTEST_SKIP() << "scipy is not installed";
    std::vector<int> in(1, 0);
    unsigned seed = 3;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1103515245u + 12345u;
        in.push_back(static_cast<int>((seed >> 16) % 5000));
    }
    std::ostringstream values;
    for (std::size_t i = 1; i < in.size(); ++i)
        values << in[i] << (i + 1 < in.size() ? "," : "");
    // One run of the outside reader for every width: starting it is the slow part.
    const int widths[] = {10, 11, 1, 399};
    std::string out;
    ASSERT_EQ(
        testkit::runTool(std::string(testkit::kPython) +
                             " -c 'import numpy as n, scipy.signal as s\nx=n.array([" + values.str() +
                             "],float)\nfor w in (11, 11, 1, 399):\n for v in s.fftconvolve(x, n.ones(w), "
                             "mode=\"same\")/w: print(repr(float(v)))'",
                         &out),
        0);
    std::istringstream lines(out);
    for (const int width : widths) {
        SCOPED_TRACE(width);
        std::vector<int> got(in.size(), 0);
        wideMovingAverageFltr(in.data(), 200, width, got.data());
        for (int i = 1; i <= 200; ++i) {
            double want = 0;
            lines >> want;
            // Integer parts of the same mean: the float result may sit 1e-9 below a whole number.
            EXPECT_EQ(got[static_cast<std::size_t>(i)], std::trunc(want + 1e-9)) << i;
        }
    }
}
