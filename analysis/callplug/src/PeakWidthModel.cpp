// PeakWidthModel.cpp -- the expected width of a clean single band along the run (a quadratic Legendre
// fit to isolated single-peak events of ordinary height) and the removal of much broader events.
#include <callplug/adapter/ZQBandEvent.h>
#include <callplug/adapter/ZQCapSequen.h>

#include "ForwardWalk.h"

#include "ChannelRun.h"
#include "ChannelRunHeight.h"
#include "RunWalk.h"
#include "EventPosition.h"

#include <math/LegPol.h>
#include <math/ZQdbTensor.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace callplug {

namespace {
#ifndef NDEBUG
constexpr bool kCheckWidthMemo = true;
#else
constexpr bool kCheckWidthMemo = false;
#endif
constexpr bool kCheckRuns = kCheckWidthMemo;

// Debug builds hold the width model's in-place reading of a run against the band event's own
// measures: its height, its peak count and width, and so whether it is sampled.
void checkRunShape(const ZQCapSequen& well, const tracekit::ZQTrace& t, int c, const ChannelRun& run,
                   double h, bool sample, int prevEnd, int nextStart)
{
    ZQBandEvent ev;
    ev.set(run.start, run.end, static_cast<char>(c), t);
    const double lo = 0.7500001 * well.getRefHeight(), hi = 1.3000001 * well.getRefHeight();
    const bool expect = ev.getNumPeaks() == 1 && lo < ev.getMaxHeight() && ev.getMaxHeight() < hi &&
                        ev.getStartScan() - prevEnd > 5 && (nextStart < 0 || nextStart - ev.getEndScan() > 5);
    const double* x = t.getSamples().getDataAddress(0);
    if (ev.getMaxHeight() != h || expect != sample ||
        (sample && ev.getWidthAtHalfHeight() != channelRunHalfWidth(x, run, h))) {
        std::fprintf(stderr, "the width model read a run unlike its band event\n");
        std::abort();
    }
}
} // namespace

bool ZQCapSequen::modelingPeakWidth(std::vector<double>& out, int n, double factor) const
{
    if (n < 2)
        return false;
    // The basis depends on n alone, and the classification steps ask for the same n again and
    // again (it changes only with dataEndPnt): it is computed once per n.
    std::array<std::vector<double>, 3>& P = widthBasis;
    if (P[0].size() != static_cast<std::size_t>(n)) {
        for (auto& p : P)
            p.resize(static_cast<std::size_t>(n));
        // Each place's abscissa once, for the three degrees; the closed forms are the values
        // LegPol gives for these degrees, and inline they let the loop run in vector lanes.
        double* p0 = P[0].data();
        double* p1 = P[1].data();
        double* p2 = P[2].data();
        for (int i = 0; i < n; ++i) {
            const double x = 2.0 * i / (n - 1) - 1;
            p0[i] = closedLegPol(0, x);
            p1[i] = closedLegPol(1, x);
            p2[i] = closedLegPol(2, x);
        }
    }
    // The normal equations are summed in plain arrays, term by term as the matrix and vector
    // operations would add them (each sum's terms in the same order).
    double sumA[3][3] = {}, sumB[3] = {};
    auto add = [&](double w, int i) {
        const double v[3] = {P[0][static_cast<std::size_t>(i)], P[1][static_cast<std::size_t>(i)],
                             P[2][static_cast<std::size_t>(i)]};
        for (int j = 0; j < 3; ++j) {
            sumB[j] += w * v[j];
            for (int k = 0; k < 3; ++k)
                sumA[j][k] += v[j] * v[k];
        }
    };
    const double lo = 0.7500001 * refHeight, hi = 1.3000001 * refHeight;
    const int S = m_signalStartPnt;
    // Inside a classification pass every edit is noted with its channel, and a channel's terms
    // depend on its own samples alone: a channel unedited since its last reading adds the terms
    // kept from it, in their order, instead of being read again (debug builds read it and compare).
    const bool keep = walkRec.active && eventIndex != nullptr && m_numChnls <= 4;
    const std::array<double, 4> key = {static_cast<double>(S), static_cast<double>(dataEndPnt), refHeight,
                                       static_cast<double>(n)};
    if (keep && std::memcmp(key.data(), widthRunsKey.data(), sizeof(double) * key.size()) != 0) {
        forgetWidthRuns();
        widthRunsKey = key;
    }
    std::vector<std::pair<double, int>> scanned;
    for (int c = 0; c < m_numChnls; ++c) {
        WidthRunTerms* kept = keep ? &widthRuns[static_cast<std::size_t>(c)] : nullptr;
        const bool reuse =
            kept != nullptr && kept->valid && walkRec.chnlEdits[static_cast<std::size_t>(c)] <= kept->asOf;
        if (reuse && !kCheckWidthMemo) {
            for (const auto& [w, i] : kept->terms)
                add(w, i);
            if (kept->terms.size() <= 2)
                return false;
            continue;
        }
        std::vector<std::pair<double, int>>& terms = kept != nullptr && !reuse ? kept->terms : scanned;
        terms.clear();
        if (kept != nullptr && !reuse)
            kept->valid = false;
        const tracekit::ZQTrace& trace = *m_traces[c];
        const double* x = trace.getSamples().getDataAddress(0);
        int prevEnd = -6;
        // Most events fail the height test: they are read in place, never copied out as events.
        ChannelRun e, f;
        double h = 0.0, hNext = 0.0;
        RunWalk runs(trace, S, dataEndPnt);
        if (!runs.next(e, h)) {
            if (reuse) {
                std::fprintf(stderr, "the width model kept terms of a channel with no run\n");
                std::abort();
            }
            return false;
        }
        for (bool more = true; more;) {
            const bool hasNext = runs.next(f, hNext);
            // Isolated by more than five scans on both sides.
            const bool sample = lo < h && h < hi && e.start - prevEnd > 5 &&
                                (!hasNext || f.start - e.end > 5) && channelRunHasOnePeak(x, e);
            if (kCheckRuns)
                checkRunShape(*this, trace, c, e, h, sample, prevEnd, hasNext ? f.start : -1);
            if (sample) {
                const double w = channelRunHalfWidth(x, e, h);
                int i = static_cast<int>((e.start + e.end) * 0.5 + static_cast<double>(0.500001f)) - S;
                // A table shorter than the usable data is the caller's slip; stay inside it.
                i = std::clamp(i, 0, n - 1);
                terms.emplace_back(w, i);
            }
            prevEnd = e.end;
            more = hasNext;
            e = f;
            h = hNext;
        }
        if (reuse &&
            (terms.size() != kept->terms.size() ||
             !std::equal(terms.begin(), terms.end(), kept->terms.begin(), [](const auto& a, const auto& b) {
                 return std::memcmp(&a.first, &b.first, sizeof a.first) == 0 && a.second == b.second;
             }))) {
            std::fprintf(stderr, "the width model kept terms unlike its channel's samples\n");
            std::abort();
        }
        if (kept != nullptr && !reuse) {
            kept->valid = true;
            kept->asOf = sampleEdits;
        }
        for (const auto& [w, i] : terms)
            add(w, i);
        if (terms.size() <= 2)
            return false;
    }
    ZQdbMatrix A(0, 2, 0, 2);
    ZQdbVector b(0, 2);
    for (int j = 0; j < 3; ++j) {
        b(j) = sumB[j];
        for (int k = 0; k < 3; ++k)
            A(j, k) = sumA[j][k];
    }
    // A small ridge keeps A invertible when every sample sits at one place.
    const double ridge = (A(0, 0) + A(1, 1) + A(2, 2)) * 0.3333333333333333 * 0.0001000001;
    for (int k = 0; k < 3; ++k)
        A(k, k) += ridge;
    ZQdbMatrix inverse(0, 2, 0, 2);
    (void)inverse.beInverseOf(A);
    ZQdbVector coef(0, 2);
    coef.beProductOf(inverse, b);
    // The coefficients and the basis are held in locals: read through the vector and the matrix
    // class, each store to out might have changed them, so every place loaded them again and the
    // loop could not run in vector lanes.
    const double c0 = coef(0), c1 = coef(1), c2 = coef(2);
    const double* p0 = P[0].data();
    const double* p1 = P[1].data();
    const double* p2 = P[2].data();
    assert(out.size() >= static_cast<std::size_t>(n));
    double* w = out.data();
    for (int i = 0; i < n; ++i)
        w[i] = factor * (c0 * p0[i] + c1 * p1[i] + c2 * p2[i]);
    return true;
}

void ZQCapSequen::forgetWidthRuns() const
{
    for (auto& r : widthRuns)
        r.valid = false;
}

namespace {
// What the width table is fitted from: the signal start, dataEndPnt, signal end, reference height
// and number of channels, then each channel's number of samples; debug builds add every channel's
// samples from the signal start to dataEndPnt, to check that an unmoved edit count means unchanged
// samples.
constexpr std::size_t kWidthHead = 5;

void widthSourceHead(const ZQCapSequen& well, double* head)
{
    head[0] = well.getSignalStartPnt();
    head[1] = well.getDataEndPnt();
    head[2] = well.getSignalEndPnt();
    head[3] = well.getRefHeight();
    head[4] = well.getNumChnls();
}

// The samples of channel c the table reads: from and count.
const double* widthSourceSamples(const ZQCapSequen& well, int c, std::size_t& count)
{
    const tracekit::ZQTrace& trace = well.getTrace(c);
    const int lo = std::max(well.getSignalStartPnt(), 0);
    const int hi = std::min(well.getDataEndPnt(), trace.getNumData() - 1);
    count = hi >= lo ? static_cast<std::size_t>(hi - lo + 1) : 0;
    return count > 0 ? trace.getSamples().getDataAddress(lo) : nullptr;
}

// The head and the sample counts, compared bit for bit.
bool sameWidthSource(const ZQCapSequen& well, const std::vector<double>& memo)
{
    double head[kWidthHead];
    widthSourceHead(well, head);
    const std::size_t chnls = static_cast<std::size_t>(std::max(well.getNumChnls(), 0));
    if (memo.size() < kWidthHead + chnls || std::memcmp(head, memo.data(), sizeof head) != 0)
        return false;
    for (std::size_t c = 0; c < chnls; ++c) {
        const double numData = well.getTrace(static_cast<int>(c)).getNumData();
        if (std::memcmp(&numData, &memo[kWidthHead + c], sizeof numData) != 0)
            return false;
    }
    return true;
}

// Debug builds: the samples too, after the head and counts.
bool sameWidthSamples(const ZQCapSequen& well, const std::vector<double>& memo)
{
    std::size_t at = kWidthHead + static_cast<std::size_t>(well.getNumChnls());
    for (int c = 0; c < well.getNumChnls(); ++c) {
        std::size_t count = 0;
        const double* s = widthSourceSamples(well, c, count);
        if (memo.size() < at + count || (count > 0 && std::memcmp(s, &memo[at], count * sizeof(double)) != 0))
            return false;
        at += count;
    }
    return at == memo.size();
}

void storeWidthSource(const ZQCapSequen& well, std::vector<double>& memo)
{
    double head[kWidthHead];
    widthSourceHead(well, head);
    memo.assign(head, head + kWidthHead);
    for (int c = 0; c < well.getNumChnls(); ++c)
        memo.push_back(well.getTrace(c).getNumData());
    if (!kCheckWidthMemo)
        return;
    for (int c = 0; c < well.getNumChnls(); ++c) {
        std::size_t count = 0;
        const double* s = widthSourceSamples(well, c, count);
        memo.insert(memo.end(), s, s + count);
    }
}
} // namespace

bool ZQCapSequen::expectedWidthTable(std::vector<double>& W) const
{
    // Inside a classification pass every edit moves the count, so with the count unmoved and the
    // range the same the samples are those of the memo.
    const bool inPass = walkRec.active && eventIndex != nullptr;
    if (widthMemoValid && inPass && widthMemoInPass && widthMemoStamp == sampleEdits &&
        sameWidthSource(*this, widthMemoFrom)) {
        if (kCheckWidthMemo && !sameWidthSamples(*this, widthMemoFrom)) {
            std::fprintf(stderr, "the width table's samples changed without an edit being counted\n");
            std::abort();
        }
        W = widthMemoTable;
        return !W.empty();
    }
    // Anywhere else the samples are fitted again rather than kept and compared: a moved count
    // means an edit, and between passes the traces are renormalised, so a kept copy of every sample
    // cost more than the fits it saved (it never matched on the reads of the digest).
    const bool ok = fitExpectedWidthTable(W);
    storeWidthSource(*this, widthMemoFrom);
    widthMemoTable = ok ? W : std::vector<double>();
    widthMemoValid = true;
    widthMemoStamp = sampleEdits;
    widthMemoInPass = inPass;
    return !widthMemoTable.empty();
}

bool ZQCapSequen::fitExpectedWidthTable(std::vector<double>& W) const
{
    const int n = dataEndPnt - m_signalStartPnt + 1;
    W.assign(static_cast<std::size_t>(std::max(m_signalEndPnt - m_signalStartPnt + 1, std::max(n, 0))), 0.0);
    if (!modelingPeakWidth(W, n, 1.0))
        return false;
    // The width beyond the usable data is held constant.
    std::fill(W.begin() + n, W.end(), W[static_cast<std::size_t>(n - 1)]);
    return true;
}

double ZQCapSequen::expectedWidthAt(const std::vector<double>& W, double x) const
{
    const int k = std::clamp(static_cast<int>(x + 0.500001), m_signalStartPnt, m_signalEndPnt);
    const std::size_t i = static_cast<std::size_t>(k - m_signalStartPnt);
    return i < W.size() ? W[i] : W.back();
}

int ZQCapSequen::removeBroadPeaks()
{
    std::vector<double> W;
    if (!expectedWidthTable(W))
        return 0;
    int count = 0;
    ForwardWalk walk(*this);
    while (const ZQBandEvent* found = walk.next()) {
        const ZQBandEvent& e = *found;
        if (eventIsBroadPeak(e, W)) {
            killEvent(e);
            if (e.getStartScan() <= dataEndPnt)
                ++count;
        }
    }
    return count;
}

bool ZQCapSequen::eventIsBroadPeak(const ZQBandEvent& e, const std::vector<double>& W) const
{
    if (e.getNumPeaks() > 1)
        return false;
    const int p = e.getFirstPeakLocatn();
    const int i = static_cast<int>(p + 0.50001) - m_signalStartPnt;
    if (i < 0 || i >= static_cast<int>(W.size()))
        return false;
    const double r = e.getWidthAtHalfHeight() / W[static_cast<std::size_t>(i)];
    if (r < 2.00001 || !(r > 2.50001))
        return false;
    const double h = 0.500001 * refHeight;
    ZQBandEvent before, after;
    const int b = p - 1, a = e.getLastPeakLocatn() + 1;
    const int posB[4] = {b, b, b, b}, posA[4] = {a, a, a, a};
    if (!findNextHighEvent(posB, before, h, -1) || !findNextHighEvent(posA, after, h, 1))
        return false;
    const ZQMobilShift& mm = model();
    const double xs = p - mm.calculateMobShift(p, e.getChnlID());
    const double pB = positionBefore(before) - mm.calculateMobShift(xs, before.getChnlID());
    const double pA = positionAfter(after) - mm.calculateMobShift(xs, after.getChnlID());
    if (!((pA - pB) / mm.calculateInterval(xs) < 1.10001))
        return false;
    const double hN =
        xs - pB <= pA - xs ? before.getPeakHeight(before.getNumPeaks() - 1) : after.getPeakHeight(0);
    return hN / refHeight > 0.68001;
}

} // namespace callplug
