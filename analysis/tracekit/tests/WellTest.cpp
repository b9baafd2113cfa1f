// WellTest.cpp -- wells over caller arrays, copies, cross-channel queries, ordering and separation.
#include <tracekit/ZQWell.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

using tracekit::ZQTrace;
using tracekit::ZQWell;

namespace {

// A well that exposes its protected operations to the tests.
class Well : public ZQWell {
public:
    using ZQWell::findMoreReliableEnd;
    using ZQWell::normalizeXTM;
    using ZQWell::orderTracesInDecreasingMaxHeight;
    using ZQWell::specSep;
    using ZQWell::trippleMexicanHatFilter;
    using ZQWell::ZQWell;
    // Gives the address of the trace object now in channel c, which lets a test check that an
    // ordering moved the object itself and did not copy samples between channels.
    const ZQTrace* trace(int c) const { return m_traces[c].get(); }
    ZQTrace& traceRef(int c) { return *m_traces[c]; }
};

TEST(ZQWell, WrapsCallerArraysAndWritesIntoThem)
{
    std::vector<double> a = {1, 2, 3}, b = {4, 5, 6};
    double* data[] = {a.data(), b.data()};
    {
        Well w(2, 3, data, 3.0);
        EXPECT_EQ(w.getSignalEndPnt(), 2);
        EXPECT_EQ(w.trace(1)->getSignalEndPnt(), 2);
        EXPECT_EQ(w.trace(1)->getSampleRate(), 3.0);
        // The bounds are inclusive, first for rows and then for columns, so this is a 2 x 2
        // matrix. With ones only off the diagonal, each channel receives exactly the other's
        // samples.
        ZQdbMatrix swap(0, 1, 0, 1);
        swap = 0.0;
        swap(0, 1) = 1.0;
        swap(1, 0) = 1.0;
        w.specSep(swap);
        // The arrays checked below are the plain swap, so a smoothing of 1 must leave these
        // samples as they are. The well is gone by then, and the results stay in the caller's
        // arrays.
        w.smoothing(1);
    }
    EXPECT_EQ(a, (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(b, (std::vector<double>{1, 2, 3}));
}

// A part of the scans is separated as the whole array would be there and nowhere else, for four
// dyes (the unrolled sums) and for another count of channels; a range past the ends is held to them.
TEST(ZQWell, SeparatesAPartOfTheScans)
{
    for (int k : {4, 3}) {
        struct Case {
            int from, to;
        };
        // With 7 scans the three cases cover 2..4 inside the trace, -3..1 held to 0..1, and 5..99
        // held to 5..6.
        for (const Case c : {Case{2, 4}, Case{-3, 1}, Case{5, 99}}) {
            std::vector<std::vector<double>> whole(k), part(k);
            std::vector<double*> wp, pp;
            for (int ch = 0; ch < k; ++ch) {
                for (int i = 0; i < 7; ++i)
                    whole[ch].push_back(1.5 * ch - 0.25 * i * i + 3.0);
                part[ch] = whole[ch];
                // The pointers are taken only after the channel is filled, because a vector that
                // grows may move its samples and leave the pointer dangling.
                wp.push_back(whole[ch].data());
                pp.push_back(part[ch].data());
            }
            // The wells overwrite their arrays in place, so the input is kept here as the expected
            // value for scans outside the range.
            const std::vector<std::vector<double>> before = whole;
            ZQdbMatrix m(0, k - 1, 0, k - 1);
            // The matrix is not symmetric: m(0, 1) is 0.1 - 0.07 = 0.03 while m(1, 0) is 0.2. Rows
            // taken for columns would therefore change the result.
            for (int r = 0; r < k; ++r)
                for (int col = 0; col < k; ++col)
                    m(r, col) = r == col ? 1.0 : 0.1 * (r + 1) - 0.07 * col;
            {
                Well all(k, 7, wp.data(), 1.0);
                all.specSep(m);
                Well some(k, 7, pp.data(), 1.0);
                some.specSep(m, c.from, c.to);
            }
            for (int ch = 0; ch < k; ++ch)
                for (int i = 0; i < 7; ++i) {
                    const bool inside = i >= c.from && i <= c.to;
                    EXPECT_EQ(part[ch][i], inside ? whole[ch][i] : before[ch][i])
                        << k << " channels, scans " << c.from << ".." << c.to << ", channel " << ch
                        << " scan " << i;
                }
        }
    }
}

TEST(ZQWell, CopiesOwnTheirSamples)
{
    std::vector<double> a = {1, 2, 3};
    double* data[] = {a.data()};
    Well w(1, 3, data, 2.0);
    w.setApproxiamtePeakWidth(7);
    Well copy(w);
    // The first well still writes into the caller's array, so a copy that shared its samples would
    // turn a[1] into 40 as well.
    copy.setValue(0, 1, 40);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(copy.getApproxiamtePeakWidth(), 7);
    EXPECT_EQ(copy.getSampleRate(), 2.0);
    // The target starts with another shape, so the assignment has to replace the channel count as
    // well as the samples.
    ZQWell assigned(3, 10);
    assigned = copy;
    EXPECT_EQ(assigned.getNumChnls(), 1);
    EXPECT_EQ(assigned(0, 1), 40);
}

TEST(ZQWell, TaperedFilterOfTheWellIsEachTracesOwn)
{
    // The well filters the traces of one signal range together; every trace, one of another range
    // among them included, must come out as it does filtered alone.
    constexpr int n = 300;
    struct Range {
        int start, end;
    };
    // The odd range sits between equal ones, so channels 0, 1 and 3 share a range without being
    // neighbours.
    const Range ranges[] = {{20, 280}, {20, 280}, {35, 250}, {20, 280}};
    std::vector<std::vector<double>> samples;
    for (int c = 0; c < 4; ++c) {
        std::vector<double> v(n);
        for (int i = 0; i < n; ++i)
            v[i] = 30 + 25 * std::sin(i * (0.21 + 0.05 * c)) + 20 * std::cos(i * 0.043 * (c + 1));
        samples.push_back(v);
    }
    // The well filters these arrays in place; samples stays untouched as the input of the lone
    // traces and as the reference for counting changes.
    std::vector<std::vector<double>> arrays = samples;
    std::vector<double*> data;
    for (auto& a : arrays)
        data.push_back(a.data());
    Well w(4, n, data.data(), 3.0);
    for (int c = 0; c < 4; ++c) {
        w.traceRef(c).setSignalEndPnt(ranges[c].end);
        w.traceRef(c).setSignalStartPnt(ranges[c].start);
        w.traceRef(c).setNoiseLevel(2.0 + c);
    }
    w.trippleMexicanHatFilter(2.0, 3.5, 1.0);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        ZQTrace alone(n);
        for (int i = 0; i < n; ++i)
            alone[i] = samples[c][i];
        alone.setSignalEndPnt(ranges[c].end);
        alone.setSignalStartPnt(ranges[c].start);
        alone.setNoiseLevel(2.0 + c);
        alone.trippleMexicanHatFilter(2.0, 3.5, 1.0);
        int changed = 0;
        for (int i = 0; i < n; ++i) {
            // Comparing bit patterns is stricter than comparing doubles: it tells 0.0 from -0.0,
            // and a NaN matches one with the same bits.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(w(c, i)), std::bit_cast<std::uint64_t>(alone[i])) << i;
            changed += w(c, i) != samples[c][i];
        }
        // More than 150 of the 300 scans must differ from the input; otherwise two filters that
        // both did nothing would pass the comparison.
        EXPECT_GT(changed, n / 2);
    }
}

TEST(ZQWell, DominantChannelAndTiesGoToTheLowestIndex)
{
    ZQWell w(4, 2);
    // Channels 1 and 3 tie at 7, and channel 1 must win.
    const double v[] = {3, 7, 2, 7};
    for (int c = 0; c < 4; ++c)
        w.setValue(c, 1, v[c]);
    EXPECT_EQ(w.getDominantChnl(1), 1);
    EXPECT_EQ(w.minIntensity(1), 2);
    EXPECT_EQ(w.getMaxData(0, 1), 7);
}

TEST(ZQWell, OrderingSwapsTracesAndKeepsEqualKeysInOrder)
{
    Well w(4, 3);
    const double keys[] = {5, 9, 9, 1};
    for (int c = 0; c < 4; ++c) {
        w.setValue(c, 1, keys[c]);
        w.setValue(c, 0, c); // remembers the former channel
    }
    // The signal range is narrowed to scan 1, which holds the keys, so the channel markers in scan
    // 0 take no part in the ordering but still travel with their traces.
    w.setSignalEndPnt(1);
    w.setSignalStartPnt(1);
    w.orderTracesInDecreasingMaxHeight();
    // The keys 5, 9, 9, 1 sort to 9, 9, 5, 1, that is former channels 1, 2, 0, 3; the tied
    // channels 1 and 2 keep their order.
    const double former[] = {1, 2, 0, 3};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(w(c, 0), former[c]) << c;
    w.orderTracesInIncreasingL1Norm();
    EXPECT_EQ(w(0, 1), 1);
    EXPECT_EQ(w(3, 1), 9);
}

TEST(ZQWell, L1OrderIsTheScanByScanMeansOrder)
{
    // A channel and its reverse: the same samples, whose scan-by-scan sums round apart by an ulp
    // one way while sums taken four scans abreast round the other way; a third channel well below.
    const int n = 103;
    std::vector<double> a(n);
    std::uint32_t r = 1u;
    for (double& v : a) {
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same samples
        // on each run.
        r = r * 1664525u + 1013904223u;
        // The base value stays below 16778, and samples whose r is divisible by 5 gain 1e7. Mixing
        // such magnitudes makes the rounding of the sum depend on the order of addition.
        v = static_cast<double>(r >> 8) * 0.001 + (r % 5 == 0 ? 1e7 : 0.0);
    }
    Well w(3, n);
    w.setSignalEndPnt(n - 1);
    for (int i = 0; i < n; ++i) {
        w.setValue(0, i, a[i]);
        w.setValue(1, i, a[n - 1 - i]);
        // The absolute sum is about half that of channel 0 and the plain sum is negative, so this
        // channel ranks lowest either way.
        w.setValue(2, i, -0.5 * a[i]);
    }
    const ZQTrace* forward = w.trace(0);
    const ZQTrace* backward = w.trace(1);
    const ZQTrace* low = w.trace(2);
    // The rest of the test relies on this tiny difference. If the two norms were equal, the order
    // expected below would prove nothing, so the test stops here.
    ASSERT_GT(backward->getSamples().getNorm1(0, n - 1), forward->getSamples().getNorm1(0, n - 1));
    w.orderTracesInDecreasingL1Norm();
    EXPECT_EQ(w.trace(0), backward);
    EXPECT_EQ(w.trace(1), forward);
    EXPECT_EQ(w.trace(2), low);
    w.orderTracesInIncreasingL1Norm();
    EXPECT_EQ(w.trace(0), low);
    EXPECT_EQ(w.trace(1), forward);
    EXPECT_EQ(w.trace(2), backward);
}

// The well's L1 normalisation is each trace's own, to the bit: four dyes (their sums taken side by
// side) and three, with a silent channel left unscaled, a signal range inside the array (every scan
// counted, only those up to its end divided) and the noise levels scaled alike.
TEST(ZQWell, NormalizeL1IsEachTracesOwn)
{
    const int n = 37;
    for (int k : {4, 3}) {
        Well w(k, n);
        std::uint32_t r = 7u;
        for (int c = 0; c < k; ++c)
            for (int i = 0; i < n; ++i) {
                r = r * 1664525u + 1013904223u;
                // Samples run from about -8000 to 8777 times c + 1, so both signs occur; channel 1
                // is the silent one.
                w.setValue(c, i, c == 1 ? 0.0 : (static_cast<double>(r >> 8) - 8.0e6) * 1.0e-3 * (c + 1));
            }
        w.setSignalStartPnt(3);
        // The range is 3..32, which leaves scans 33 to 36 past its end.
        w.setSignalEndPnt(n - 5);
        for (int c = 0; c < k; ++c)
            w.traceRef(c).setNoiseLevel(0.5 + c);
        // The copy is made after the range and noise levels are set and before the well is
        // normalised, so both start from the same state with separate samples.
        Well alone(w);
        std::vector<double> norms(static_cast<std::size_t>(k));
        w.normalizeL1(norms.data());
        for (int c = 0; c < k; ++c) {
            const double own = alone.traceRef(c).normalizeL1();
            EXPECT_EQ(std::bit_cast<std::uint64_t>(norms[c]), std::bit_cast<std::uint64_t>(own))
                << k << " " << c;
            EXPECT_EQ(w.trace(c)->getNoiseLevel(), alone.trace(c)->getNoiseLevel()) << k << " " << c;
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(std::bit_cast<std::uint64_t>((*w.trace(c))[i]),
                          std::bit_cast<std::uint64_t>((*alone.trace(c))[i]))
                    << k << " " << c << " " << i;
        }
        // The silent channel reports a norm of 1 rather than 0, so dividing by the reported value
        // is harmless.
        EXPECT_EQ(norms[1], 1.0);
    }
}

TEST(ZQWell, FindMoreReliableEndCutsAFadedTail)
{
    Well w(2, 1501);
    // With a peak width of -1 the given end comes back unchanged.
    w.setApproxiamtePeakWidth(-1);
    EXPECT_EQ(w.findMoreReliableEnd(0, 1500), 1500);
    w.setApproxiamtePeakWidth(3);
    // Both channels drop from 30 to 10 at scan 1200, and that first faded scan is the end expected
    // below.
    for (int i = 0; i <= 1500; ++i) {
        w.setValue(0, i, i < 1200 ? 30.0 : 10.0);
        w.setValue(1, i, i < 1200 ? 30.0 : 10.0);
    }
    EXPECT_EQ(w.findMoreReliableEnd(0, 1500), 1200);
    // Only channel 0 is raised over the tail while channel 1 stays at 10: one strong channel is
    // enough to keep the full end.
    for (int i = 1200; i <= 1500; ++i)
        w.setValue(0, i, 40.0);
    EXPECT_EQ(w.findMoreReliableEnd(0, 1500), 1500);
}

TEST(ZQWell, MostProbableRatio)
{
    Well w(2, 20);
    EXPECT_EQ(w.mostProbableRatioOf(1, 1, 0.5), 1.0);
    w.setSignalEndPnt(19);
    EXPECT_EQ(w.mostProbableRatioOf(0, 1, 0.5), 0.0); // channel 1 never positive
    // The ratio is 0.30 on 15 scans and 0.05 on the other 5. Their mean, 0.2375, lies outside the
    // tolerance, so the result must follow the majority and not the average.
    for (int i = 0; i < 20; ++i) {
        w.setValue(1, i, 100.0);
        w.setValue(0, i, i < 15 ? 30.0 : 5.0);
    }
    EXPECT_NEAR(w.mostProbableRatioOf(0, 1, 0.95), 0.3, 0.02);
}

TEST(ZQWell, NormalizeXtmAndTheBaseMeasurement)
{
    ZQdbMatrix d(0, 2, 0, 2);
    d = 0.0;
    d(0, 0) = 2;
    d(1, 1) = 4;
    d(2, 2) = 0.5;
    EXPECT_TRUE(Well::normalizeXTM(d));
    EXPECT_TRUE(d.isIdentity());

    ZQdbMatrix singular(0, 1, 0, 1);
    // All ones make the determinant 0; the call must report failure and keep the matrix.
    singular = 1.0;
    EXPECT_FALSE(Well::normalizeXTM(singular));
    EXPECT_EQ(singular(0, 1), 1.0);

    Well w(2, 10);
    w.setSignalEndPnt(9);
    w.setValue(0, 3, 8.0);
    // The rows are filled with 9 beforehand so that a write by the refused call would show.
    float row0[2] = {9, 9}, row1[2] = {9, 9};
    float* out[] = {row0, row1};
    EXPECT_FALSE(w.specSep(1.0, out, 1.0));
    EXPECT_EQ(w(0, 3), 8.0);
    EXPECT_EQ(row0[0], 9.0f);
}

} // namespace
