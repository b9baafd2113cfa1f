// EnvelopeTest.cpp -- basecall's rough read from the cumulative envelope, the flat-stretch search
// behind it, and the walk over the bands that places the read start.
#include <older/TraceRoutines.h>
#include <qkcore/Wvfm.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace qkcore;

namespace {

// A trace of 250 blocks of s lines whose block maxima (in hundredths of their total) are given
// from block 1 on, each at its block's middle line; the rest of the trace is 0.
std::vector<float> blockTrace(int s, const std::vector<float>& maxima)
{
    std::vector<float> d(static_cast<std::size_t>(250 * s + 1), 0.0f);
    for (std::size_t k = 0; k < maxima.size(); ++k)
        d[k * static_cast<std::size_t>(s) + static_cast<std::size_t>(s / 2) + 1] = maxima[k];
    return d;
}

// A read of `bands` gently rising blocks (1 each) after an empty block and a bright one (15), then
// fifteen steep blocks that bring the envelope to its top, then nothing: the fit follows the read,
// and the rough read runs from the block before the bright one to the last read block.
std::vector<float> roughRead(int s, int bands)
{
    std::vector<float> maxima{0.0f, 15.0f};
    maxima.insert(maxima.end(), static_cast<std::size_t>(bands), 1.0f);
    maxima.insert(maxima.end(), 15, static_cast<float>(100 - 15 - bands) / 15.0f);
    return blockTrace(s, maxima);
}

} // namespace

TEST(Envelope, RoughReadMustSpanThreeHundredLines)
{
    struct Case {
        int s, bands, result, start, end;
    };
    // 23 blocks of 13 lines are 299 lines; 25 blocks of 12 lines are 300.
    for (const Case c : {Case{13, 22, -3, 13, 312}, Case{12, 24, 0, 12, 312}}) {
        const std::vector<float> d = roughRead(c.s, c.bands);
        int start = 0, end = 0;
        EXPECT_EQ(upperBound(d.data(), 250 * c.s, start, end), c.result) << c.s;
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

TEST(Envelope, NoFitWithoutARisingEnvelope)
{
    int start = 0, end = 0;
    // The envelope stays below a tenth until block 248: three blocks rise to the top.
    std::vector<float> late(250, 0.0f);
    late[247] = late[248] = late[249] = 5.0f;
    EXPECT_EQ(upperBound(blockTrace(4, late).data(), 1000, start, end), -2);
    // No signal, and fewer lines than blocks.
    const std::vector<float> empty(1001, 0.0f);
    EXPECT_EQ(upperBound(empty.data(), 1000, start, end), -2);
    const std::vector<float> shortTrace(250, 1.0f);
    EXPECT_EQ(upperBound(shortTrace.data(), 249, start, end), -2);
}

TEST(Envelope, FlatStretchSearch)
{
    // 1-based. Stretches of low slope: 2..4 (closed by the steep 5, gaining 0.3), then 6..9 closed
    // at the last index (gaining 0.6). The longer with the larger gain wins; the point that closes a
    // stretch does not open one.
    const float c[] = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 1.0f, 1.1f, 1.2f};
    const float s[] = {0, 0.5f, 0.01f, 0.02f, 0.01f, 0.5f, 0.01f, 0.01f, 0.01f, 0.01f};
    int low = -1, high = -1;
    fsm(c, s, 1, 9, 0.03f, 0.03f, low, high);
    EXPECT_EQ(low, 6);
    EXPECT_EQ(high, 9);
    // A second stretch shorter than the first does not replace it, though it gains more (0.4).
    fsm(c, s, 1, 7, 0.03f, 0.03f, low, high);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 4);
    // A flat curve gains nothing: no stretch.
    const float flat[] = {0, 1, 1, 1, 1};
    const float low4[] = {0, 0, 0, 0, 0};
    fsm(flat, low4, 1, 4, 0.03f, 0.03f, low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);

    const float coef[] = {0, 1, 2, 3, 0.5f, -1};
    EXPECT_FLOAT_EQ(evalPoly(2.0f, coef, 5), 1 + 4 + 12 + 4 - 16);
}

namespace {

// Bands 12 rows apart in lane 1 (peaks at 10, 22, ...; dips half way between), each three rows
// above half its height; the other lanes are empty.
struct BandRow {
    Wvfm w;
    std::vector<int> pk, dip;
    int np = 0;
};

BandRow bandRow(const std::vector<double>& heights)
{
    const int np = static_cast<int>(heights.size());
    BandRow r{Wvfm(12 * np + 10, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL),
              std::vector<int>(static_cast<std::size_t>(np + 2), 0),
              std::vector<int>(static_cast<std::size_t>(np + 2), 0), np};
    for (int j = 1; j <= np; ++j) {
        const int p = 10 + 12 * (j - 1);
        const double h = heights[static_cast<std::size_t>(j - 1)];
        r.pk[static_cast<std::size_t>(j)] = p;
        r.w.sc_la_set(p, 1, h);
        r.w.sc_la_set(p - 1, 1, h / 2);
        r.w.sc_la_set(p + 1, 1, h / 2);
    }
    for (int j = 1; j <= np + 1; ++j)
        r.dip[static_cast<std::size_t>(j)] = 4 + 12 * (j - 1);
    return r;
}

} // namespace

TEST(Envelope, ScoreWalk)
{
    // A band passes with 75 above its edges and a resolution of 24 / (3 x 2) = 4. The walk runs
    // over bands 2 .. np - 1.
    struct Case {
        std::vector<double> heights;
        int score, start, j0;
    };
    const Case cases[] = {
        {{200, 200, 200, 200, 200}, 6, -1, 2}, // three passing bands
        {{200, 200, 200, 200, 100, 200}, 5, -1, 2}, // then one failing
        // Five passing bands over evenly bright ones: the start is four bands back.
        {{200, 200, 200, 200, 200, 200, 200, 200, 200, 200}, 10, 16, 2},
        // Five passing bands, but the trace holds half as much after them: not a start.
        {{200, 200, 200, 200, 200, 200, 200}, 9, -1, 2},
    };
    for (const Case& c : cases) {
        const BandRow r = bandRow(c.heights);
        int j0 = 2, start = -1;
        EXPECT_EQ(scoreWalk(r.w, r.pk.data(), r.dip.data(), r.np, j0, start), c.score) << c.heights.size();
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(j0, c.j0);
    }
}

TEST(Envelope, ResolutionWaxesAndWanes)
{
    // 70 bands 12 rows apart in lane 1: narrow ones (7 rows above half their height: 24 / 14 per
    // band) up to band 39, wide ones (13 rows: 24 / 26) from band 40 on. Counted from band 2, the
    // running resolution last rises at band 39 (the 38th) and, having fallen below 2.2, is taken to
    // wane at the first band 50 on (the 51st).
    const int np = 70;
    Wvfm w(12 * np + 10, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    std::vector<int> pk(np + 2, 0), dip(np + 2, 0);
    const double narrow[] = {1.0, 0.9, 0.7, 0.3}, wide[] = {1.0, 0.92, 0.84, 0.76, 0.68, 0.6, 0.25};
    for (int j = 1; j <= np; ++j) {
        const int p = 10 + 12 * (j - 1);
        pk[static_cast<std::size_t>(j)] = p;
        const double* shape = j < 40 ? narrow : wide;
        const int reach = j < 40 ? 3 : 6;
        for (int k = -reach; k <= reach; ++k)
            w.sc_la_set(p + k, 1, 1000.0 * shape[std::abs(k)]);
    }
    for (int j = 1; j <= np + 1; ++j)
        dip[static_cast<std::size_t>(j)] = 4 + 12 * (j - 1);

    Wvfm target(w);
    target.resRpt(w, pk.data(), dip.data(), np, 2);
    int waxes = 0, wanes = 0;
    target.resol(waxes, wanes);
    EXPECT_EQ(waxes, 38);
    EXPECT_EQ(wanes, 51);
    testing::internal::CaptureStdout();
    target.ispec().debug();
    const std::string listing = testing::internal::GetCapturedStdout();
    EXPECT_NE(listing.find("    waxes @   38\n    wanes @   51\n"), std::string::npos) << listing;

    // Resolution that only grows never wanes: the pair keeps the count of bands after j0.
    Wvfm steady(w);
    for (int i = 1; i <= w.scanl(); ++i)
        steady.sc_la_set(i, 1, 0.0);
    for (int j = 1; j <= np; ++j)
        for (int k = -3; k <= 3; ++k)
            steady.sc_la_set(pk[static_cast<std::size_t>(j)] + k, 1, 1000.0 * narrow[std::abs(k)]);
    target.resRpt(steady, pk.data(), dip.data(), np, 2);
    target.resol(waxes, wanes);
    EXPECT_EQ(waxes, 68);
    EXPECT_EQ(wanes, 68);
}
