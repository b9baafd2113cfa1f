// The whole caller (preprocessing, reader passes, editing, beautifying) on synthetic reads whose
// bases are known, and the calling passes' own rules on small hand-made inputs.
#include "../src/QRNQKWrapImpl.h"
#include "SynthRows.h"

#include <numkit/Fft.h>
#include <qkcore/QRNQKWrap.h>
#include <qkcore/RdrOut.h>
#include <qkcore/SW.h>
#include <qkcore/SegRead.h>
#include <qkcore/TestOptions.h>
#include <qkcore/Zvm.h>
#include <qksynth/SynthTrace.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

using namespace qkcore;
using qkcore::test::cleanRead;
using qkcore::test::rowsOf;

namespace {

struct Called {
    int result = 0;
    std::string seq;
    std::vector<int> posn;
    std::vector<float> qual;
    int left = 0, right = 0;
    bool operator==(const Called&) const = default;
};

Called call(QRNQKWrap& w, const std::vector<QRNDataRow>& rows, const char* order = "ACGT")
{
    w.setTrace(rows.data(), static_cast<int>(rows.size()));
    w.setLaneOrder(order);
    Called c;
    c.result = w.doBaseCalling();
    const int n = w.getNumBases();
    if (n > 0) {
        c.seq = w.getSequence();
        c.posn.assign(w.getPeakPosn(), w.getPeakPosn() + n);
        c.qual.assign(w.getQualVec(), w.getQualVec() + n);
    }
    c.left = w.getLeftClip();
    c.right = w.getRightClip();
    return c;
}

Called call(const std::vector<QRNDataRow>& rows, const char* order = "ACGT")
{
    QRNQKWrap w(Wvfm::QVTX, QRNQKWrap::RAW);
    return call(w, rows, order);
}

/// Truth bases matched by the calls in a free-end-gap alignment.
int matched(const std::string& truth, const std::string& calls)
{
    const SW a(truth.c_str(), calls.c_str());
    const std::string v = a.vout() ? a.vout() : "", h = a.hout() ? a.hout() : "";
    int m = 0;
    for (std::size_t i = 0; i < v.size() && i < h.size(); ++i)
        m += v[i] == h[i] && v[i] != a.gapchar();
    return m;
}

} // namespace

TEST(Caller, CleanReadAlignsToTheTruth)
{
    const qksynth::SynthTrace t = cleanRead(3);
    const Called c = call(rowsOf(t));
    ASSERT_EQ(c.result, 1);
    ASSERT_GT(c.seq.size(), 300u);
    EXPECT_GT(matched(t.sequence, c.seq), static_cast<int>(t.sequence.size() * 9 / 10));
    for (std::size_t i = 1; i < c.posn.size(); ++i)
        EXPECT_GT(c.posn[i], c.posn[i - 1]) << i;
    for (float q : c.qual) {
        EXPECT_GE(q, 0.0f);
        EXPECT_LE(q, 1.0f);
    }
    EXPECT_GE(c.left, 1);
    EXPECT_LE(c.left, c.right);
    EXPECT_LE(c.right, static_cast<int>(c.seq.size()));
}

TEST(Caller, DeterministicAcrossRunsAndThreads)
{
    const std::vector<QRNDataRow> a = rowsOf(cleanRead(5)), b = rowsOf(cleanRead(6, 7000));
    QRNQKWrap w(Wvfm::QVTX, QRNQKWrap::RAW);
    const Called a1 = call(w, a), a2 = call(w, a), b1 = call(b);
    EXPECT_EQ(a1, a2);
    Called ta, tb;
    std::thread x([&] { ta = call(a); }), y([&] { tb = call(b); });
    x.join();
    y.join();
    EXPECT_EQ(ta, a1);
    EXPECT_EQ(tb, b1);
}

TEST(Caller, LaneOrderFollowsTheDyes)
{
    // The same dyes handed over in "GATC" channel order give the same calls.
    const qksynth::SynthTrace t = cleanRead(7);
    static constexpr int kGATC[4] = {2, 0, 3, 1}; // channel j holds dye kGATC[j] of "ACGT"
    const Called acgt = call(rowsOf(t)), gatc = call(rowsOf(t, kGATC), "GATC");
    ASSERT_EQ(acgt.result, 1);
    EXPECT_EQ(gatc.seq, acgt.seq);
    EXPECT_EQ(gatc.posn, acgt.posn);
}

TEST(Caller, TraceOfUnknownSourceIsNotCalled)
{
    // Source 0 and a value outside the known sources alike: refused before any preprocessing.
    const qksynth::SynthTrace t = cleanRead(9);
    for (const int source : {static_cast<int>(Wvfm::UNKNOWN), 12}) {
        QRNQKWrap w(source, QRNQKWrap::RAW);
        const Called c = call(w, rowsOf(t));
        EXPECT_EQ(c.result, 0) << source;
        EXPECT_EQ(w.getStatusMsg(), std::string("WF_INITD")) << source;
        QRNQKWrapImpl& d = w.impl();
        ASSERT_EQ(d.prepareWork(), 1);
        const int bgni = d.work.bgni(), rows = d.work.rows();
        RdrOut out(d.work);
        TestOptions opt;
        EXPECT_EQ(d.work.nfeeder(out, opt, -99), 0) << source;
        EXPECT_EQ(d.work.bgni(), bgni);
        EXPECT_EQ(d.work.rows(), rows);
    }
    // The same trace from a known source is called.
    QRNQKWrap known(Wvfm::QVTX, QRNQKWrap::RAW);
    EXPECT_EQ(call(known, rowsOf(t)).result, 1);
}

TEST(Caller, FeederPassesAndVerbosity)
{
    const qksynth::SynthTrace t = cleanRead(9, 9000);
    QRNQKWrap w(Wvfm::QVTX, QRNQKWrap::RAW);
    w.setTrace(rowsOf(t).data(), static_cast<int>(t.observed.size()));
    w.setLaneOrder("ACGT");
    QRNQKWrapImpl& d = w.impl();
    ASSERT_EQ(d.prepareWork(), 1);
    {
        RdrOut out(d.work);
        TestOptions opt;
        Wvfm copy = d.work;
        EXPECT_EQ(copy.nfeeder(out, opt, -99), 1);
        EXPECT_EQ(out.qualctrl().nseg(), 0);
        EXPECT_EQ(out.bandstat().len(), 0);
    }
    RdrOut out(d.work);
    TestOptions opt;
    opt.bits |= 0x8;
    ASSERT_EQ(d.work.nfeeder(out, opt, 1), 1);
    const int N = d.work.endi() - d.work.bgni() + 1;
    const int passes = N < 2048 ? 1 : static_cast<int>(std::ceil((N - 2048) / 1900.0)) + 1;
    EXPECT_LE(out.qualctrl().nseg(), passes);
    EXPECT_GE(out.qualctrl().nseg(), 2);
    EXPECT_EQ(opt.bits & 0x8, 0u) << "cleared before pass 3";
    EXPECT_EQ(out.iS1(), d.work.bgni());
    EXPECT_EQ(out.wvfm().getAnnotation(), nullptr);
}

TEST(Caller, SegmentStartsAndPassCount)
{
    struct Case {
        int bgni, endi;
        std::vector<int> starts;
    };
    // 2048 usable lines: one pass; 2049: two, the second pulled back onto the first window.
    for (const Case& k :
         {Case{1, 2047, {1}}, Case{1, 2048, {1}}, Case{300, 2348, {300, 300}},
          Case{101, 8100, {101, 2001, 3901, 5801, 6052}}, Case{1, 2048 + 1900, {1, 1900}},
          Case{1, 2049 + 1900, {1, 1901, 1901}},
          Case{1, 40000, {1, 1901, 3801, 5701, 7601, 9501, 11401, 13301, 15201, 17101, 19001, 20901}}})
        EXPECT_EQ(segmentStarts(k.bgni, k.endi), k.starts) << k.bgni << ".." << k.endi;
}

TEST(Caller, FailureInALaterPassKeepsTheEarlierOnes)
{
    qksynth::SynthParams p;
    p.scans = 9600;
    p.firstBand = 400;
    p.spacing = 13;
    p.spacingEnd = 11;
    p.sigma = 2.3;
    p.sigmaEnd = 3.0;
    p.noise = 5;
    p.baseline = 50;
    p.seed = 21;
    const qksynth::SynthTrace t = qksynth::makeTrace(p);
    QRNQKWrap w(Wvfm::QVTX, QRNQKWrap::RAW);
    w.setTrace(rowsOf(t).data(), static_cast<int>(t.observed.size()));
    w.setLaneOrder("ACGT");
    QRNQKWrapImpl& d = w.impl();
    ASSERT_EQ(d.prepareWork(), 1);
    TestOptions opt;
    ASSERT_EQ(d.work.preproc(opt), 1);
    const std::vector<int> starts = segmentStarts(d.work.bgni(), d.work.endi());
    ASSERT_EQ(starts.size(), 5u);

    Wvfm whole = d.work;
    RdrOut all(whole);
    TestOptions o1 = opt;
    ASSERT_EQ(whole.readSegments(all, o1, 1), 1);
    EXPECT_EQ(all.qualctrl().nseg(), 5);

    // The trace from the third window on replaced by fill(k, lane), k counting from that window's
    // start: the run keeps what the first two passes called, and says nothing; bands before `same`
    // are those of the whole run.
    auto cutAt3 = [&](auto fill, int same, RdrOut& out) {
        Wvfm cut = d.work;
        for (int r = starts[2]; r <= cut.rows(); ++r)
            for (int l = 1; l <= 4; ++l)
                cut.sc_la_set(r, l, fill(r - starts[2], l));
        TestOptions o = opt;
        testing::internal::CaptureStderr();
        EXPECT_EQ(cut.readSegments(out, o, 1), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "only first-pass failures are reported";
        ASSERT_GT(out.bandstat().len(), 100);
        EXPECT_LT(out.bandstat().posn(out.bandstat().len() - 1), starts[1] + 2048);
        for (int i = 0; i < out.bandstat().len() && out.bandstat().posn(i) < same; ++i)
            ASSERT_EQ(out.bandstat().posn(i), all.bandstat().posn(i)) << i;
        EXPECT_LT(out.bandstat().len(), all.bandstat().len());
    };

    // A read that fails in pass 3: a sawtooth seven lines long in every lane makes bands too narrow
    // for the shape template's fit, so the calling read fails and two passes stay on record. Pass 2
    // reaches 148 lines into the sawtooth, which moves its levels: pass 1's bands stay as they were.
    RdrOut failed(d.work);
    cutAt3([](int k, int l) { return 1000.0 * ((3 * k + 5 * (l - 1)) % 7); }, starts[1], failed);
    EXPECT_EQ(failed.qualctrl().nseg(), 2);

    // A pass the output refuses: silence calls only rounding noise, which joins no band of pass 2.
    // The output still holds two passes; its pass record keeps the refused third.
    RdrOut refused(d.work);
    cutAt3([](int, int) { return 0.0; }, starts[2] - 20, refused);
    EXPECT_EQ(refused.qualctrl().nseg(), 3);
}

TEST(Caller, TinyAndFlatTracesFailCleanly)
{
    // A flat trace has no bands: the first pass fails and the run returns 0.
    std::vector<QRNDataRow> flat(3000);
    for (std::size_t r = 0; r < flat.size(); ++r)
        for (int j = 0; j < 4; ++j)
            flat[r].v[j] = 100.0f + static_cast<float>((r * 7 + static_cast<std::size_t>(j) * 3) % 5);
    testing::internal::CaptureStderr();
    const Called c = call(flat);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.result, 0);
    EXPECT_TRUE(c.seq.empty());
}

TEST(SegReadParts, IubCodeCountsASecondDyePeakingInside)
{
    // Band of A with a C hump that peaks inside it: 30 % of the A area makes "M", 20 % stays "A".
    for (auto [share, expect] : {std::pair{0.3, 'M'}, std::pair{0.2, 'A'}}) {
        Wvfm w(21, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
        for (int s = 1; s <= 21; ++s) {
            const double g = std::exp(-0.5 * (s - 11) * (s - 11) / 4.0);
            w.sc_la_set(s, 1, g);
            w.sc_la_set(s, 2, share * g);
        }
        float q[4];
        EXPECT_EQ(iubCode(w, 1, 11, 21, 'A', q), expect) << share;
        EXPECT_NEAR(q[1], share, 1e-6);
    }
}

TEST(SegReadParts, InsMetricAndCentroid)
{
    numkit::IVector x(1, 6), y(1, 6), t(1, 6);
    for (int i = 1; i <= 6; ++i) {
        x[i] = 10 * i;
        y[i] = 10;
    }
    EXPECT_EQ(insMetric(x, y, t, 6), 0) << "equal gaps do not vary";
    EXPECT_EQ(insMetric(x, y, t, 3), 0);
    for (int i = 1; i <= 6; ++i)
        y[i] = 10 + (i % 2);
    ASSERT_EQ(insMetric(x, y, t, 6), 1);
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(t[i] == 10 || t[i] == 11) << t[i];

    SegRead rd(1, 0);
    Wvfm w(40, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    for (int s = 1; s <= 40; ++s)
        w.sc_la_set(s, 1, s >= 20 && s <= 30 ? 5.0 - std::abs(s - 24) * 0.5 : 0.0);
    rd.wvfm(w);
    rd.wvfm()->envelope(ShftVect());
    EXPECT_EQ(rd.centroid_(20, 30), 24);
    EXPECT_EQ(rd.centroid_(1, 11), 6) << "flat: the middle line";
    EXPECT_EQ(rd.centroid_(7, 7), 7);
}

TEST(SegReadParts, HiddenBandsInLongGaps)
{
    // Expected spacing 10 after a peak at line 100: gaps of 1.2, 1.3, 1.5 and 2.5 spacings hide 0,
    // 1, 1 and 2 bands, centred at the halves and thirds of the gap.
    struct Case {
        int gap;
        std::vector<std::pair<int, int>> spans;
    };
    std::vector<std::pair<int, int>> spans;
    for (const Case& k : {Case{12, {}}, Case{13, {{103, 110}}}, Case{15, {{104, 111}}},
                          Case{25, {{104, 113}, {113, 121}}}, Case{3, {}}}) {
        ASSERT_EQ(hiddenBands(100, k.gap, 10, spans), 1) << k.gap;
        EXPECT_EQ(spans, k.spans) << k.gap;
    }
    EXPECT_EQ(hiddenBands(100, 2, 10, spans), 0) << "too short for even one part";
    EXPECT_EQ(hiddenBands(100, 25, 0, spans), 0);
}

TEST(SegReadParts, BlindDeconvolutionScalesEachLane)
{
    // Lane 1 is all zeros (its bins become 2^-52 before the logarithm); the others are bands of
    // different strength. Every output is finite, and each lane's largest value is either left at
    // 0.5 or below, or divided down to exactly 0.5 (largest under 1) or 1.
    SegRead rd(1, 0);
    Wvfm w(2048, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    for (int s = 1; s <= 2048; ++s)
        for (int l = 2; l <= 4; ++l)
            w.sc_la_set(s, l, std::exp(-0.5 * std::pow((s % 40) - 20, 2) / 4.0) * (l == 2 ? 3.0 : 0.8));
    TestOptions opt;
    rd.blindeconv(w, 40, opt);
    for (int l = 1; l <= 4; ++l) {
        double top = -1e300;
        for (int s = 1; s <= 2048; ++s) {
            ASSERT_TRUE(std::isfinite(w.sc_la(s, l))) << l << " " << s;
            top = std::max(top, w.sc_la(s, l));
        }
        EXPECT_TRUE(top <= 0.5 + 1e-12 || std::abs(top - 1.0) < 1e-12) << l << " " << top;
    }
    EXPECT_EQ(rd.zvm()->gaussBw(), 40);
    for (auto [top, divisor] : {std::pair{0.3, 1.0}, std::pair{0.5, 1.0}, std::pair{0.8, 1.6},
                                std::pair{1.0, 1.0}, std::pair{3.0, 3.0}})
        EXPECT_EQ(deconvDivisor(top), divisor) << top;
    rd.blindeconv(w, 30, opt);
    EXPECT_EQ(rd.zvm()->gaussBw(), 30);
}

TEST(SegReadParts, BlindDeconvolutionMatchesAPlainPerLaneComputation)
{
    // Four lanes of bands of their own strength and spacing over a small seeded noise floor, so
    // that no spectrum falls to rounding level. The reference sharpens each lane on its own, with
    // one complex transform per step: log spectrum, cepstrum times the lifter, back, the lane's
    // phase put back, times the Gaussian, and scaled by the same divisor.
    constexpr int N = Zvm::kPoints;
    SegRead rd(1, 0);
    Wvfm w(N, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    std::uint64_t state = 12345;
    const auto noise = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
    };
    const int spacing[4] = {37, 41, 29, 53};
    const double height[4] = {1.0, 2.5, 0.6, 1.7};
    for (int s = 1; s <= N; ++s)
        for (int l = 1; l <= 4; ++l) {
            const double d = (s % spacing[l - 1]) - spacing[l - 1] / 2.0;
            w.sc_la_set(s, l, height[l - 1] * std::exp(-0.5 * d * d / 5.0) + 0.01 * noise());
        }
    const Wvfm input = w;
    TestOptions opt;
    rd.blindeconv(w, 40, opt);
    const Zvm& z = *rd.zvm();
    const numkit::DVector& G = rd.zvm()->gauss();

    for (int l = 1; l <= 4; ++l) {
        SCOPED_TRACE(l);
        numkit::DVector A(1, 2 * N), C(1, 2 * N);
        for (int r = 1; r <= N; ++r) {
            double v = input.sc_la(r, l);
            if (r >= 2004)
                v = 0;
            else if (r >= 1989)
                v *= static_cast<float>((std::cos(2 * std::numbers::pi * (r - 1989) / 30) + 1) / 2);
            A[2 * r - 1] = v;
            A[2 * r] = 0;
        }
        numkit::fft(A, N, 1);
        std::vector<double> phase(N);
        for (int k = 0; k < N; ++k) {
            std::complex<double> x(A[2 * k + 1], A[2 * k + 2]);
            if (x == 0.0)
                x = 2.220446049250313e-16;
            C[2 * k + 1] = std::log(std::abs(x));
            C[2 * k + 2] = 0;
            phase[k] = std::arg(x);
        }
        numkit::fft(C, N, -1);
        for (int k = 1; k <= N; ++k) {
            C[2 * k - 1] *= z.lifter()[k] / N;
            C[2 * k] *= z.lifter()[k] / N;
        }
        numkit::fft(C, N, 1);
        for (int k = 0; k < N; ++k) {
            const int m = (N - k) % N;
            const std::complex<double> s =
                std::exp(std::complex<double>(0.5 * (C[2 * k + 1] + C[2 * m + 1]), phase[k]));
            A[2 * k + 1] = G[k + 1] * s.real();
            A[2 * k + 2] = G[k + 1] * s.imag();
        }
        numkit::fft(A, N, -1);
        double top = -1e300;
        for (int r = 1; r <= N; ++r)
            top = std::max(top, A[2 * r - 1] / N);
        const double divisor = deconvDivisor(top);
        double worst = 0;
        for (int r = 1; r <= N; ++r)
            worst = std::max(worst, std::abs(w.sc_la(r, l) - A[2 * r - 1] / N / divisor));
        EXPECT_LT(worst, 1e-9);
    }
}

TEST(RdrOutEdit, ClipsAndSummaries)
{
    // No clip: the summary figures are 0.
    RdrOut empty;
    EXPECT_EQ(empty.avgqual(), 0);
    EXPECT_EQ(empty.percentN(), 0);

    const Called c = call(rowsOf(cleanRead(11)));
    ASSERT_EQ(c.result, 1);
    QRNQKWrap w(Wvfm::QVTX, QRNQKWrap::RAW);
    call(w, rowsOf(cleanRead(11)));
    RdrOut& out = *w.impl().out;
    // Re-check the chosen clip against moving averages computed directly over the padded series.
    const int n = out.bandstat().len();
    int N = 1;
    while (N < n)
        N *= 2;
    const SSNODE cut = out.qualctrl().cutdata();
    ASSERT_GT(cut.fltwid(), 0);
    const int F = cut.fltwid();
    auto avg = [&](int k, bool thr) {
        double s = 0;
        for (int j = -(F - 1) / 2; j <= (F - 1) / 2; ++j) {
            const int i = ((k - 1 + j) % N + N) % N;
            if (i < n)
                s += thr ? cut.thresh() : out.bandstat().qual(i);
        }
        return s;
    };
    for (int k = cut.start() + 1; k <= cut.finish(); ++k)
        EXPECT_GE(avg(k, false) + 1e-6, avg(k, true)) << k;
    if (cut.finish() < n) {
        EXPECT_LT(avg(cut.finish() + 1, false), avg(cut.finish() + 1, true) + 1e-6);
    }
    EXPECT_GT(out.avgqual(), 0);

    // Reads of one to four bases get no clip at all.
    for (int len = 1; len <= 4; ++len) {
        RdrOut small = out;
        while (small.bandstat().len() > len)
            small.bandstat().declen();
        small.qualctrl().cutdata(SSNODE());
        small.Edit(nullptr);
        EXPECT_EQ(small.qualctrl().cutdata().start(), 0) << len;
        EXPECT_EQ(small.qualctrl().cutdata().finish(), 0) << len;
    }
}

TEST(RdrOutBeautify, SpacingStepsAndResizing)
{
    QRNQKWrap w(Wvfm::QVTX, QRNQKWrap::RAW);
    w.setBeautifyOptions(0, 0, 0, 0, 0);
    ASSERT_EQ(call(w, rowsOf(cleanRead(13))).result, 1);
    const RdrOut& base = *w.impl().out;
    ASSERT_GT(base.bandstat().len(), 101);
    struct Case {
        int bases, spacing, expectLen;
    };
    // 101 bases get a spacing step (phredify2 drops the last base); 100 none; spacing 4 none.
    for (const Case k : {Case{101, 2, 100}, Case{100, 2, 100}, Case{101, 4, 101}, Case{101, 3, 100}}) {
        RdrOut out = base;
        while (out.bandstat().len() > k.bases)
            out.bandstat().declen();
        SSNODE whole;
        whole.start(1);
        whole.finish(k.bases);
        out.qualctrl().cutdata(whole);
        out.setXOverCut(k.bases);
        const int rows = out.wvfm().rows();
        out.Beautify(0, 0, 1, k.spacing, 0);
        EXPECT_EQ(out.bandstat().len(), k.expectLen) << k.bases << " " << k.spacing;
        EXPECT_EQ(out.qualctrl().cutdata().finish(), k.expectLen) << "the right clip follows a dropped base";
        EXPECT_EQ(out.getXOverCut(), k.expectLen);
        if (k.spacing == 4) {
            EXPECT_EQ(out.wvfm().rows(), rows) << "spacing 4 still blocks resizing";
        }
        for (int i = 1; i < out.bandstat().len(); ++i)
            ASSERT_GT(out.bandstat().posn(i), out.bandstat().posn(i - 1));
        EXPECT_EQ(out.wvfm().bgni(), k.spacing == 4 ? base.wvfm().bgni() : out.wvfm().bgni());
    }
    // phredify on the whole read: bases after the first 150 gaps move together.
    RdrOut out = base;
    const int total0 = out.bandstat().posn(200) - out.bandstat().posn(151);
    out.Beautify(0, 0, 0, 1, 0);
    EXPECT_EQ(out.bandstat().posn(200) - out.bandstat().posn(151), total0);
    EXPECT_EQ(out.bandstat().bbgn(150), out.bandstat().bend(149));

    // The crossover option alone: a cut within the read; minNegSwing leaves dips at -0.02.
    RdrOut x = base;
    x.Beautify(0, 1, 0, 0, 1);
    EXPECT_GT(x.getXOverCut(), 0);
    EXPECT_LE(x.getXOverCut(), x.bandstat().len());
    for (int c = 1; c <= 4; ++c)
        for (int r = x.wvfm().bgni(); r <= x.wvfm().endi(); ++r)
            ASSERT_GE(x.wvfm().sc_la(r, c), -0.02 - 1e-12);
    RdrOut none = base;
    none.Beautify(0, 0, 0, 0, 0);
    EXPECT_EQ(none.getXOverCut(), 0);
}

namespace {

// The crossover cut worked out directly: each band's top-of-lanes profile less half its height is
// fitted with a parabola by least squares (the normal equations solved by Cramer's rule), the
// parabola's two zeros give the band's width at half height, and the spacing over that width is
// the band's ratio. Windows of 25 ratios walk along the read; the first whose upper median reaches
// 1.15 places the cut, and eight failing windows after a good one end the walk.
int directCrossoverCut(const RdrOut& out)
{
    const BandStatArray& bands = out.bandstat();
    const Wvfm& w = out.wvfm();
    const int n = bands.len();
    if (n < 100)
        return n;
    const int S = (bands.posn(n / 2) - bands.posn(n / 8)) / (n / 2 - n / 8) + 1;
    std::vector<std::pair<float, int>> cands;
    for (int i = 1; i <= n - 2; ++i) {
        const int a = ((bands.posn(i) - bands.posn(i - 1)) + (bands.posn(i + 1) - bands.posn(i))) / 2;
        const int b = bands.bbgn(i), e = bands.bend(i), width = e - b + 1;
        if (a < 4 || a > 2 * S || width < 4 || width > 2 * S || b < 1 || e > w.rows())
            continue;
        // Sums of x^k (k = 0..4) and x^k y (k = 0..2) over x = 1..width.
        double sx[5] = {}, sy[3] = {};
        for (int r = b; r <= e; ++r) {
            double top = w.sc_la(r, 1);
            for (int c = 2; c <= 4; ++c)
                top = std::max(top, w.sc_la(r, c));
            const double x = r - b + 1, y = top - bands.hght(i) / 2;
            double p = 1;
            for (int k = 0; k <= 4; ++k, p *= x) {
                sx[k] += p;
                if (k <= 2)
                    sy[k] += p * y;
            }
        }
        const auto det3 = [](double m00, double m01, double m02, double m10, double m11, double m12,
                             double m20, double m21, double m22) {
            return m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) +
                   m02 * (m10 * m21 - m11 * m20);
        };
        const double d = det3(sx[0], sx[1], sx[2], sx[1], sx[2], sx[3], sx[2], sx[3], sx[4]);
        if (d == 0)
            continue;
        const float c0 =
            static_cast<float>(det3(sy[0], sx[1], sx[2], sy[1], sx[2], sx[3], sy[2], sx[3], sx[4]) / d);
        const float c1 =
            static_cast<float>(det3(sx[0], sy[0], sx[2], sx[1], sy[1], sx[3], sx[2], sy[2], sx[4]) / d);
        const float c2 =
            static_cast<float>(det3(sx[0], sx[1], sy[0], sx[1], sx[2], sy[1], sx[2], sx[3], sy[2]) / d);
        const float D = c1 * c1 - 4 * c2 * c0;
        if (!(D >= 0 && c2 < 0))
            continue;
        const float h = std::abs((-c1 + std::sqrt(D)) / (2 * c2) - (-c1 - std::sqrt(D)) / (2 * c2));
        if (h == 0)
            continue;
        const float ratio = static_cast<float>(a) / h;
        if (ratio >= 0.5f && ratio <= 2.0f)
            cands.emplace_back(ratio, i);
    }
    int cut = n;
    std::vector<std::pair<float, int>> win;
    const auto good = [&] {
        const std::size_t m = win.size();
        std::vector<std::pair<float, int>> byRatio = win;
        std::stable_sort(byRatio.begin(), byRatio.end(), [](auto& p, auto& q) { return p.first < q.first; });
        if (byRatio[m / 2 + 1].first < 1.15f)
            return false;
        std::stable_sort(byRatio.begin(), byRatio.end(),
                         [](auto& p, auto& q) { return p.second < q.second; });
        cut = static_cast<int>(m / 2) + byRatio[m / 2 + 1].second;
        return true;
    };
    bool found = false;
    int misses = 0;
    for (const auto& c : cands) {
        if (win.size() == 25) {
            if (good()) {
                found = true;
                misses = 0;
            } else if (found && ++misses == 8) {
                win.clear();
                break;
            }
            win.clear();
        }
        win.push_back(c);
    }
    if (win.size() > 12)
        good();
    return std::min(cut, n);
}

} // namespace

TEST(RdrOutBeautify, CrossoverCutMatchesADirectFitOnSeveralReads)
{
    int windowsFound = 0;
    for (std::uint64_t seed : {13u, 21u, 34u}) {
        SCOPED_TRACE(seed);
        QRNQKWrap w(Wvfm::QVTX, QRNQKWrap::RAW);
        w.setBeautifyOptions(0, 0, 0, 0, 0);
        ASSERT_EQ(call(w, rowsOf(cleanRead(seed))).result, 1);
        RdrOut out = *w.impl().out;
        const int expected = directCrossoverCut(out);
        out.Beautify(0, 0, 0, 0, 1);
        EXPECT_EQ(out.getXOverCut(), expected);
        windowsFound += expected < out.bandstat().len();
    }
    EXPECT_GT(windowsFound, 0) << "no read placed a cut before its end: the comparison proves little";
}

TEST(RdrOutBeautify, FlatteningDividesByTheSmoothedEnvelope)
{
    QRNQKWrap w(Wvfm::QVTX, QRNQKWrap::RAW);
    w.setBeautifyOptions(0, 0, 0, 0, 0);
    ASSERT_EQ(call(w, rowsOf(cleanRead(13))).result, 1);
    RdrOut out = *w.impl().out;
    const Wvfm before = out.wvfm();
    before.envelope(ShftVect());
    const int b = before.bgni(), e = before.endi(), R = e - b + 1;
    ASSERT_GT(R, 300);
    out.Beautify(1, 0, 0, 0, 0);
    // Each row is divided by the mean envelope of the 257 rows around it (rows outside the read
    // count as zero, the sum is over 129), and what then exceeds 1 is bent down by atan(1.5574 v).
    double worst = 0;
    for (int k = 1; k <= R; ++k) {
        double sum = 0;
        for (int d = -128; d <= 128; ++d)
            if (k + d >= 1 && k + d <= R)
                sum += before.envv(b + k + d - 1);
        const double gain = 129.0 / sum;
        for (int c = 1; c <= 4; ++c) {
            double v = before.sc_la(b + k - 1, c) * gain;
            if (v > 1.0)
                v = std::atan(1.5574 * v);
            worst =
                std::max(worst, std::abs(out.wvfm().sc_la(b + k - 1, c) - v) / std::max(1.0, std::abs(v)));
        }
    }
    EXPECT_LT(worst, 1e-9);
}

TEST(RdrOutJoin, NearestBandAndTies)
{
    // Previous segment: bands every 4 lines from 100; the new one (same start) every 4 lines from
    // 102. Its fifth band (check order starts there) carries to 118, halfway between 116 and 120:
    // the later band wins, and the joined table follows the new segment from there, moved by 2.
    auto segment = [](int first, int n) {
        SegRead s(1, 0);
        s.wvfm(Wvfm(300, 4, "ACGT", Wvfm::QVTX, Wvfm::MAX_INTEGRAL));
        s.bandStats().init(n);
        for (int i = 0; i < n; ++i) {
            s.bandStats().posn(i, first + 4 * i);
            s.bandStats().call(i, "ACGT"[i % 4]);
        }
        return s;
    };
    Wvfm trace(4000, 4, "ACGT-", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    RdrOut out(trace);
    out.iS1(1); // where the feeder starts the first segment
    const SegRead a = segment(100, 30), b = segment(102, 30);
    ASSERT_EQ(out.add(1, 90, 12, a), 1);
    EXPECT_EQ(out.bandstat().len(), 30);
    ASSERT_EQ(out.add(2, 90, 12, b), 1);
    EXPECT_EQ(out.accIndex(), 6);
    EXPECT_EQ(out.segIndex(), 5);
    EXPECT_EQ(out.bandstat().len(), 5 + 26);
    EXPECT_EQ(out.bandstat().posn(4), 116);
    EXPECT_EQ(out.bandstat().posn(5), 120);
    EXPECT_EQ(out.qualctrl().nseg(), 2);

    // A segment whose bands all lie 4 or more lines from every earlier band is not taken.
    RdrOut other(trace);
    other.iS1(1);
    const SegRead c = segment(100, 30);
    SegRead far = segment(100, 30);
    for (int i = 0; i < 30; ++i)
        far.bandStats().posn(i, 2 + 4 * i + 1000);
    ASSERT_EQ(other.add(1, 90, 12, c), 1);
    EXPECT_EQ(other.add(2, 90, 12, far), 0);
    EXPECT_EQ(other.qualctrl().nseg(), 2);
    EXPECT_EQ(other.bandstat().len(), 30);
}
