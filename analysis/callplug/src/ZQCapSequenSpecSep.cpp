// ZQCapSequenSpecSep.cpp -- procedure 1: spectral separation with a matrix measured from the sample
// itself, and the clean-up of the separated channels.
#include <callplug/adapter/ZQCapSequen.h>

#include "DyeRatios.h"
#include "LocalExtrema.h"
#include "ScanCount.h"

#include <callkernel/TraceCleanup.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callplug {

namespace {

using detail::trunc;

// Damping of the off-diagonal corrections per iteration: bold at first, finer as the estimate settles.
constexpr double kDamping[15] = {0.8, 0.7, 0.6, 0.6, 0.6, 0.5, 0.5, 0.5, 0.4, 0.4, 0.4, 0.3, 0.3, 0.3, 0.3};

// Each channel's samples, read in place by the scan-by-scan loops of the matrix measurement (a
// selection of a few thousand scans walked many times over).
std::vector<double*> columns(ZQCapSequen& well)
{
    std::vector<double*> cols(static_cast<std::size_t>(well.getNumChnls()));
    for (int c = 0; c < well.getNumChnls(); ++c)
        cols[c] = well.getTrace(c).getSamples().getDataAddress(0);
    return cols;
}

// The instrument's four dyes, compared in the same order as the general loop below; the walks
// over every scan of a selection call it with their columns held in locals.
[[gnu::always_inline]] inline int dominantOfFour(const double* const* cols, int i)
{
    // The leader's sample is carried along rather than read again through its column.
    int best = 0;
    double top = cols[0][i];
    if (const double v = cols[1][i]; v > top) {
        best = 1;
        top = v;
    }
    if (const double v = cols[2][i]; v > top) {
        best = 2;
        top = v;
    }
    if (cols[3][i] > top)
        best = 3;
    return best;
}

// The channel with the largest sample at scan i, the lowest on ties, as the well's getDominantChnl.
int dominantAt(const std::vector<double*>& cols, int i)
{
    if (cols.size() == 4)
        return dominantOfFour(cols.data(), i);
    int best = 0;
    for (std::size_t c = 1; c < cols.size(); ++c)
        if (cols[c][i] > cols[best][i])
            best = static_cast<int>(c);
    return best;
}

// The channels' columns and signal range that the cross-talk measurement reads: a well's own, or a
// block of scans the matrix measurement copied out of one.
struct ScanBlock {
    std::vector<double*> cols;
    int S = 0;
    int E = -1;
    int numScans = 0;
    double rate = 1.0;
};

// What a cross-talk measurement writes besides the matrix, kept from round to round of the matrix
// measurement so that no round allocates or clears it again: the selection is written whole before
// it is read, so its storage is never cleared, and the ratio lists keep their room.
struct XTalkBuffers {
    std::vector<int> maxima;
    std::vector<int> picked;
    std::vector<double> pickedNorm;
    std::vector<int> dominated;
    std::vector<std::vector<int>> scansOf;
    std::vector<std::vector<double>> kept;
    std::unique_ptr<double[]> selection;
    std::size_t capacity = 0;

    void reserve(int n, int count)
    {
        const std::size_t need = static_cast<std::size_t>(n) * static_cast<std::size_t>(count);
        if (need <= capacity)
            return;
        selection = std::make_unique_for_overwrite<double[]>(need);
        capacity = need;
    }
};

double crossTalk(const ScanBlock& w, ZQdbMatrix& X, int k, XTalkBuffers& buf);

int nextDominant(const std::vector<double*>& x, int S, int E, bool* done, std::vector<int>* winnerScans,
                 bool* listed, std::vector<std::vector<int>>& scansOf);

ScanBlock blockOf(ZQCapSequen& well)
{
    return {columns(well), well.getSignalStartPnt(), well.getSignalEndPnt(), well.getNumScans(),
            well.getSampleRate()};
}

// The stretches of trace t that narrowing its signal range to from..to clears, in scan order (a
// stretch is empty when a > b). A cleared scan adds +0 to the L1 sum, which leaves a sum that starts
// at +0 as it is, so the sum skips them and reads the trace itself.
struct Narrowing {
    int a1 = 0, b1 = -1, a2 = 0, b2 = -1, size = 0;

    // Calls add(a, b) for each stretch of scans the sum reads, in scan order.
    template <class Add>
    void forKept(Add add) const
    {
        int next = 0;
        if (a1 <= b1) {
            add(next, a1 - 1);
            next = b1 + 1;
        }
        if (a2 <= b2) {
            add(next, a2 - 1);
            next = b2 + 1;
        }
        add(next, size - 1);
    }

    bool operator==(const Narrowing&) const = default;
};

Narrowing narrowing(const ZQTraceSequen& t, int from, int to)
{
    Narrowing k;
    k.size = t.getNumData();
    const int s0 = t.getSignalStartPnt(), e0 = t.getSignalEndPnt();
    if (s0 > 0 && s0 < from) {
        k.a1 = std::max(s0, 0);
        k.b1 = std::min(from - 1, k.size - 1);
    }
    if (e0 < k.size && e0 > to) {
        k.a2 = std::max(to + 1, 0);
        k.b2 = std::min(e0, k.size - 1);
    }
    return k;
}

// The L1 sums of the narrowed copies of the well's channels, each in scan order. Each sum waits on
// its previous addition; four dyes narrowed alike are summed side by side so that they wait on one
// another's no longer.
std::vector<double> narrowedL1Sums(const ZQCapSequen& well, std::span<const Narrowing> kept)
{
    const std::size_t n = kept.size();
    std::vector<double> sums(n, 0.0);
    if (n == 4 && kept[1] == kept[0] && kept[2] == kept[0] && kept[3] == kept[0]) {
        const double* x0 = well.getTrace(0).getSamples().getDataAddress(0);
        const double* x1 = well.getTrace(1).getSamples().getDataAddress(0);
        const double* x2 = well.getTrace(2).getSamples().getDataAddress(0);
        const double* x3 = well.getTrace(3).getSamples().getDataAddress(0);
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        kept[0].forKept([&](int a, int b) {
            for (int i = a; i <= b; ++i) {
                s0 += std::fabs(x0[i]);
                s1 += std::fabs(x1[i]);
                s2 += std::fabs(x2[i]);
                s3 += std::fabs(x3[i]);
            }
        });
        sums = {s0, s1, s2, s3};
        return sums;
    }
    for (std::size_t c = 0; c < n; ++c) {
        const double* x = well.getTrace(static_cast<int>(c)).getSamples().getDataAddress(0);
        double sum = 0.0;
        kept[c].forKept([&](int a, int b) {
            for (int i = a; i <= b; ++i)
                sum += std::fabs(x[i]);
        });
        sums[c] = sum;
    }
    return sums;
}

// Scans first..last of a copy of trace t narrowed (as k says) to the signal range from..to and
// L1-normalised by its sum, written to out; answers the normalisation's scale (1 where it divides
// by nothing).
double narrowedNormalizedCopy(const ZQTraceSequen& t, const Narrowing& k, int from, int to, int first,
                              int last, double sum, double* out)
{
    const double* x = t.getSamples().getDataAddress(0);
    const int a1 = k.a1, b1 = k.b1, a2 = k.a2, b2 = k.b2;
    const int m = last - first + 1;
    std::copy(x + first, x + last + 1, out);
    auto clear = [&](int a, int b) {
        for (int i = std::max(a, first); i <= std::min(b, last); ++i)
            out[i - first] = 0.0;
    };
    clear(a1, b1);
    clear(a2, b2);
    const double scale = sum / (to - from + 1) * 0.001;
    if (scale == 0.0)
        return 1.0;
    for (int j = 0; j <= std::min(to - first, m - 1); ++j)
        out[j] /= scale;
    return scale;
}

} // namespace

bool ZQCapSequen::specSep(float** rows)
{
    const int n = m_numChnls;
    if (n == 0)
        return false;
    // Without rows from the caller the matrix still reaches the applied matrix.
    std::vector<float> storage(static_cast<std::size_t>(n * n));
    std::vector<float*> local(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        local[i] = storage.data() + i * n;
    float** out = rows ? rows : local.data();
    bool ok = tracekit::ZQWell::specSep(0.025000001, out, 4.0000001);
    if (!ok) {
        for (int c = 0; c < n; ++c)
            getTrace(c).deBaselineSeq();
        ok = tracekit::ZQWell::specSep(0.025000001, out, 4.0000001);
        if (!ok)
            return false;
    }
    if (!m_appliedSSM)
        m_appliedSSM = std::make_unique<ZQdbMatrix>(0, n - 1, 0, n - 1);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            (*m_appliedSSM)(i, j) = out[i][j];
    postSpecSepTreatment();
    return true;
}

bool ZQCapSequen::measureSSM(ZQdbMatrix& M, int from, int to, double p1, double p2) const
{
    const int n = m_numChnls;
    if (n == 0)
        return false;
    M = 0.0;
    for (int i = 0; i < n; ++i)
        M(i, i) = 1.0;
    const int len = std::max(trunc(1000 * m_sampleRate), trunc(0.2000001 * m_numScans));
    from = std::clamp(from, 0, m_numScans - 1);
    to = std::clamp(std::min(to, from + len), from, m_numScans - 1);
    const int pw = m_approxPeakWidth;
    const int window = pw > 0 ? trunc(pw * 0.500001 + 0.5) : trunc(m_sampleRate * 2.50001 + 0.5);
    // The measurement reads the scans from one before the signal range to one after it: only
    // their windows are smoothed, which gives them the values a whole-trace smoothing would.
    const int reach = std::max(window / 2 - 1, 0);
    const int first = std::max(from - 1 - reach, 0), last = std::min(to + 1 + reach, m_numScans - 1);
    // Those windows are all the measurement reads of its working copy of the well, so they alone
    // are copied, as the copy would hold them once narrowed to from..to and normalised.
    const int m = last - first + 1;
    const auto storage = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(n) * m);
    std::vector<double*> cols(static_cast<std::size_t>(n));
    std::vector<double> norms(static_cast<std::size_t>(n));
    std::vector<Narrowing> kept(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c)
        kept[c] = narrowing(getTrace(c), from, to);
    const std::vector<double> sums = narrowedL1Sums(*this, kept);
    for (int c = 0; c < n; ++c) {
        cols[c] = storage.get() + static_cast<std::size_t>(c) * m;
        norms[c] = narrowedNormalizedCopy(getTrace(c), kept[c], from, to, first, last, sums[c], cols[c]);
    }
    ZQCapSequen W(n, m, cols.data(), m_sampleRate);
    for (int c = 0; c < n; ++c)
        W.getTrace(c).smoothScans(0, m - 1, window);
#ifndef NDEBUG
    {
        // The whole copy, narrowed, normalised and smoothed, must hold the same numbers.
        ZQCapSequen whole(*this);
        whole.setSignalStartPnt(from);
        whole.setSignalEndPnt(to);
        std::vector<double> wholeNorms(static_cast<std::size_t>(n));
        whole.normalizeL1(wholeNorms.data());
        for (int c = 0; c < n; ++c) {
            whole.getTrace(c).smoothScans(first, last, window);
            assert(std::memcmp(&wholeNorms[c], &norms[c], sizeof(double)) == 0);
            assert(std::memcmp(whole.getTrace(c).getSamples().getDataAddress(first), cols[c],
                               sizeof(double) * static_cast<std::size_t>(m)) == 0);
        }
    }
#endif
    const ScanBlock block{cols, from - first, to - first, m, m_sampleRate};
    XTalkBuffers buffers;

    ZQdbMatrix best;
    bool haveBest = false;
    double bestErr = 1.0;
    bool valid = true;
    ZQdbMatrix X(0, n - 1, 0, n - 1);
    for (int k = 0; k < 15; ++k) {
        const double err = crossTalk(block, X, k, buffers);
        if (err < 0) {
            valid = false;
            break;
        }
        if (err < p1) {
            bestErr = err;
            best = M;
            haveBest = true;
            break;
        }
        ZQdbMatrix A;
        // A partly inverted matrix must never be applied: the measurement has failed.
        if (!A.beInverseOf(X))
            return false;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (i != j)
                    A(i, j) *= kDamping[k];
        if (k == 0)
            M = A;
        else
            M.beProductOf(A, M);
        if (err < bestErr) {
            bestErr = err;
            best = M;
            haveBest = true;
        }
        // The cross-talk measurement reads the signal range and the scan after it: only those
        // scans need separating.
        W.tracekit::ZQWell::specSep(A, block.S, block.E + 1);
    }
    if (!haveBest)
        return false;
    M = best;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            M(i, j) /= norms[j];
    if (!normalizeXTM(M))
        return false;
    return valid && bestErr < p1 * p2;
}

double ZQCapSequen::measureXTalk(ZQdbMatrix& X, int k)
{
    XTalkBuffers buffers;
    return crossTalk(blockOf(*this), X, k, buffers);
}

namespace {

// The mean of the maxima of channel t in from..E that stand above 1.3 times the mean of those
// inside the range's ends; none when either set is empty. maxima is working room.
std::optional<double> tallMaximaLevel(const double* t, int from, int E, int numScans,
                                      std::vector<int>& maxima)
{
    maxima.clear();
    // from is past the signal start by half of at least 100 scans, so every scan but the array's
    // last has both neighbours inside it.
    // Where the noise puts a maximum is not predictable: a block of scans is asked at once.
    const int inner = std::min(E, numScans - 2);
    detail::forEachStrictMax(t, from, inner, [&maxima](int i) { maxima.push_back(i); });
#ifndef NDEBUG
    {
        std::size_t at = 0;
        for (int i = from; i <= inner; ++i)
            if (t[i] > t[i - 1] && t[i] > t[i + 1])
                assert(at < maxima.size() && maxima[at++] == i);
        assert(at == maxima.size());
    }
#endif
    for (int i = inner + 1; i <= E; ++i)
        if (t[i] > t[std::max(i - 1, 0)] && t[i] > t[std::min(i + 1, numScans - 1)])
            maxima.push_back(i);
    double sum1 = 0.0;
    int n1 = 0;
    for (const int i : maxima)
        if (i > from && i < E) {
            sum1 += t[i];
            ++n1;
        }
    if (n1 == 0)
        return std::nullopt;
    const double high = 1.3000001 * (sum1 / n1);
    double sum2 = 0.0;
    int n2 = 0;
    // A select instead of a branch on the noise; adding +0 leaves a sum that is never -0 as it
    // was, so the sum holds to the bit.
    for (const int i : maxima) {
        const bool tall = t[i] > high;
        sum2 += tall ? t[i] : 0.0;
        n2 += tall ? 1 : 0;
    }
    if (n2 == 0)
        return std::nullopt;
    return sum2 / n2;
}

// Each channel's threshold for a scan to stand out, from the tall maxima of the later half of the
// signal range; false when a channel has none. The local maxima are found once for both averages.
bool standOutThresholds(const ScanBlock& w, int k, std::vector<int>& maxima, std::vector<double>& thr)
{
    const int E = w.E;
    const int from = E - trunc((E - w.S + 1) * 0.500000001);
    maxima.reserve(static_cast<std::size_t>(E - from + 1));
    for (std::size_t c = 0; c < w.cols.size(); ++c) {
        const std::optional<double> level = tallMaximaLevel(w.cols[c], from, E, w.numScans, maxima);
        if (!level)
            return false;
        thr[c] = *level * (k == 0 ? 0.200000001 : 0.500000001);
    }
    return true;
}

// The four dyes' tests and squares in the general loop's order, read in registers. Which scans
// pass is the noise's choice, so every scan is written at the lists' end and only those that pass
// are counted.
std::size_t pickStandingOutOfFour(const std::vector<double*>& mine, int S, int E,
                                  const std::vector<double>& thr, int* at, double* squares)
{
    const double* const m0 = mine[0];
    const double* const m1 = mine[1];
    const double* const m2 = mine[2];
    const double* const m3 = mine[3];
    const double t0 = thr[0], t1 = thr[1], t2 = thr[2], t3 = thr[3];
    std::size_t kept = 0;
    for (int i = S; i <= E; ++i) {
        const double v0 = m0[i], v1 = m1[i], v2 = m2[i], v3 = m3[i];
        const bool above = (v0 > t0) | (v1 > t1) | (v2 > t2) | (v3 > t3);
        const double norm = 0.0 + v0 * v0 + v1 * v1 + v2 * v2 + v3 * v3;
        at[kept] = i;
        squares[kept] = norm;
        kept += (above & (norm > 0)) ? 1 : 0;
    }
#ifndef NDEBUG
    std::size_t walked = 0;
    for (int i = S; i <= E; ++i) {
        const double v0 = m0[i], v1 = m1[i], v2 = m2[i], v3 = m3[i];
        const double norm = 0.0 + v0 * v0 + v1 * v1 + v2 * v2 + v3 * v3;
        if ((v0 > t0 || v1 > t1 || v2 > t2 || v3 > t3) && norm > 0) {
            assert(walked < kept && at[walked] == i);
            assert(std::memcmp(&norm, &squares[walked], sizeof norm) == 0);
            ++walked;
        }
    }
    assert(walked == kept);
#endif
    return kept;
}

// The scans of the block where some dye stands out above its threshold, listed in buf.picked with
// their lengths in channel space in buf.pickedNorm; answers how many. They are found before the
// selection is made so that it holds just them.
std::size_t pickStandingOut(const ScanBlock& w, const std::vector<double>& thr, XTalkBuffers& buf)
{
    const int n = static_cast<int>(w.cols.size());
    const int S = w.S, E = w.E;
    // The lists keep room for every scan of the range from call to call (only their first
    // `count` entries are this call's): growing them writes zeros once, not every call.
    const auto L = static_cast<std::size_t>(E - S + 1);
    if (buf.picked.size() < L) {
        buf.picked.resize(L);
        buf.pickedNorm.resize(L);
    }
    int* const at = buf.picked.data();
    // Each picked scan's squared length first; the roots are taken after, over the picked alone.
    double* const squares = buf.pickedNorm.data();
    const std::vector<double*>& mine = w.cols;
    std::size_t kept = n == 4 ? pickStandingOutOfFour(mine, S, E, thr, at, squares) : 0;
    for (int i = n == 4 ? E + 1 : S; i <= E; ++i) {
        bool above = false;
        double norm = 0.0;
        for (int c = 0; c < n; ++c) {
            const double v = mine[static_cast<std::size_t>(c)][i];
            above = above || v > thr[c];
            norm += v * v;
        }
        if (!above || !(norm > 0))
            continue;
        at[kept] = i;
        squares[kept] = norm;
        ++kept;
    }
    for (std::size_t k2 = 0; k2 < kept; ++k2)
        squares[k2] = std::sqrt(squares[k2]);
    return kept;
}

// The picked scans of every channel, each divided by its length, copied into the selection held by
// the buffers; answers the selection's columns.
std::vector<double*> copySelection(const std::vector<double*>& mine, int count, XTalkBuffers& buf)
{
    const std::size_t n = mine.size();
    buf.reserve(static_cast<int>(n), count);
    const int* const picked = buf.picked.data();
    const double* const pickedNorm = buf.pickedNorm.data();
    std::vector<double*> cols(n);
    for (std::size_t c = 0; c < n; ++c) {
        cols[c] = buf.selection.get() + c * static_cast<std::size_t>(count);
        double* to = cols[c];
        const double* from = mine[c];
        int k2 = 0;
#if defined(__SSE2__)
        // Two scans a division instruction: each lane is the scan's own quotient.
        for (; k2 + 1 < count; k2 += 2) {
            const __m128d v = _mm_set_pd(from[picked[k2 + 1]], from[picked[k2]]);
            _mm_storeu_pd(to + k2, _mm_div_pd(v, _mm_loadu_pd(pickedNorm + k2)));
        }
#endif
        for (; k2 < count; ++k2)
            to[k2] = from[picked[k2]] / pickedNorm[k2];
    }
    return cols;
}

// Lists, in scan order, the scans 0..count-1 of the selection that dye d dominates.
void listDominated(const std::vector<double*>& cols, int count, int d, std::vector<int>& dominated)
{
    if (cols.size() == 4) {
        // Each scan is written at the list's end and counted only when d dominates it. The list is
        // sized from the length it has (zeros only for the room it gains).
        const double* const four[4] = {cols[0], cols[1], cols[2], cols[3]};
        dominated.resize(static_cast<std::size_t>(count));
        int* const list = dominated.data();
        std::size_t listedScans = 0;
        for (int i = 0; i < count; ++i) {
            list[listedScans] = i;
            listedScans += dominantOfFour(four, i) == d ? 1 : 0;
        }
        dominated.resize(listedScans);
        return;
    }
    dominated.clear();
    for (int i = 0; i < count; ++i)
        if (dominantAt(cols, i) == d)
            dominated.push_back(i);
}

#ifndef NDEBUG
// Debug builds: the list a round handed over must be the one a walk over the selection gives.
void checkHandedOver(const std::vector<double*>& cols, int count, int d, const std::vector<int>& dominated)
{
    std::vector<int> walked;
    for (int i = 0; i < count; ++i)
        if (dominantAt(cols, i) == d)
            walked.push_back(i);
    assert(walked == dominated);
}

// Debug builds: the ratios read in place must be those of a well of the dominated scans' copies.
void checkRatiosAsCopied(const std::vector<double*>& cols, const std::vector<int>& dominated, int d,
                         const std::vector<double>& ratios, double rate)
{
    const std::size_t n = cols.size();
    std::vector<std::vector<double>> copyOf(n);
    std::vector<double*> copies(n);
    for (std::size_t c = 0; c < n; ++c) {
        for (const int i : dominated)
            copyOf[c].push_back(cols[c][i]);
        copies[c] = copyOf[c].data();
    }
    const tracekit::ZQWell Wtmp(static_cast<int>(n), static_cast<int>(dominated.size()), copies.data(), rate);
    for (std::size_t c = 0; c < n; ++c) {
        if (static_cast<int>(c) == d)
            continue;
        const double r = Wtmp.mostProbableRatioOf(static_cast<int>(c), d, 0.95);
        assert(std::memcmp(&r, &ratios[c], sizeof(double)) == 0);
    }
}
#endif

// Column d of the cross-talk matrix: each other dye's ratio to d, carried back through the
// normalisations of the selection.
void writeRatioColumn(ZQdbMatrix& X, int d, const std::vector<double>& ratios,
                      const std::vector<double>& norms)
{
    const int n = static_cast<int>(ratios.size());
    for (int c = 0; c < n; ++c) {
        X(c, d) = c == d ? 1.0 : ratios[static_cast<std::size_t>(c)];
        if (c != d)
            X(c, d) = X(c, d) * norms[c] / norms[d];
    }
}

// The dye just measured leaves the selection, so the next one is measured without it: the scans
// it dominates are cleared of the other dyes and the selection normalised again. The selection is
// the measurement's own and has no event index to keep current.
void removeMeasuredDye(tracekit::ZQWell& sel, const std::vector<double*>& cols, int d,
                       const std::vector<int>& dominated, std::vector<double>& other,
                       std::vector<double>& norms)
{
    const std::size_t n = cols.size();
    for (std::size_t c = 0; c < n; ++c)
        if (static_cast<int>(c) != d)
            for (const int i : dominated)
                cols[c][i] = 0.0;
    sel.normalizeL1(other.data());
    for (std::size_t c = 0; c < n; ++c)
        norms[c] *= other[c];
}

// The largest off-diagonal entry of X relative to its row's diagonal.
double worstCrossTalk(const ZQdbMatrix& X, int n)
{
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j)
                worst = std::max(worst, std::fabs(X(i, j) / X(i, i)));
    return worst;
}

double crossTalk(const ScanBlock& w, ZQdbMatrix& X, int k, XTalkBuffers& buf)
{
    const int n = static_cast<int>(w.cols.size());
    const int S = w.S, E = w.E;
    if (E - S + 1 < 100 || n == 0 || S < 0 || E >= w.numScans)
        return -1.0;
    std::vector<double> thr(static_cast<std::size_t>(n));
    if (!standOutThresholds(w, k, buf.maxima, thr))
        return -1.0;
    // The scans where some dye stands out, each as a unit direction in channel space.
    const int count = static_cast<int>(pickStandingOut(w, thr, buf));
    if (count == 0)
        return -1.0;
    // The selection lives in the buffers; a well wrapped around it normalises it as a well of its
    // own would.
    std::vector<double*> cols = copySelection(w.cols, count, buf);
    tracekit::ZQWell Wsel(n, count, cols.data(), w.rate);
    std::vector<double> norms2(static_cast<std::size_t>(n)), other(static_cast<std::size_t>(n));
    std::vector<double> ratios(static_cast<std::size_t>(n));
    Wsel.normalizeL1(norms2.data());
    std::unique_ptr<bool[]> done = std::make_unique<bool[]>(static_cast<std::size_t>(n));
    std::vector<int>& dominated = buf.dominated;
    dominated.reserve(static_cast<std::size_t>(count));
    for (int rep = 0; rep < n; ++rep) {
        bool listed = false;
        const int d = nextDominant(cols, 0, count - 1, done.get(), &dominated, &listed, buf.scansOf);
        if (d < 0)
            return -1.0;
        // The scans d dominates give its ratios now and are cleared of the other dyes below; clearing a
        // scan changes no other scan's dominant dye, so they are found once. A round that listed
        // them already (over the same samples, which nothing has written since) handed them over.
        if (!listed)
            listDominated(cols, count, d, dominated);
#ifndef NDEBUG
        else
            checkHandedOver(cols, count, d, dominated);
#endif
        if (dominated.empty())
            return -1.0;
        // The ratios read the dominated scans where they stand, as a well of their copies would.
        detail::ratiosToDye(cols, dominated, d, 0.95, ratios, buf.kept);
#ifndef NDEBUG
        checkRatiosAsCopied(cols, dominated, d, ratios, w.rate);
#endif
        writeRatioColumn(X, d, ratios, norms2);
        if (rep == n - 1)
            break;
        removeMeasuredDye(Wsel, cols, d, dominated, other, norms2);
    }
    return worstCrossTalk(X, n);
}

// With fewer than three dyes pending no measurement is needed: the last of them, if any, is marked
// done and answered (-1 when none is left). None when three or more are pending.
std::optional<int> lastOfFewPending(bool* done, int n)
{
    int pending = 0, lastPending = -1;
    for (int c = 0; c < n; ++c)
        if (!done[c]) {
            ++pending;
            lastPending = c;
        }
    if (pending >= 3)
        return std::nullopt;
    if (lastPending >= 0)
        done[lastPending] = true;
    return lastPending;
}

// Scales scans S..E of the four dyes to unit length in channel space. The sums are in the general
// loop's order; dividing by 1 where a scan has no length leaves it as it is, so the walk has no
// branch.
void unitLengthsOfFour(const std::vector<double*>& x, int S, int E)
{
    double* const x0 = x[0];
    double* const x1 = x[1];
    double* const x2 = x[2];
    double* const x3 = x[3];
    int i = S;
#if defined(__SSE2__)
    // Two scans a step: the same products and sums lane by lane, and a square root rounded as
    // std::sqrt rounds it, taken only where the length is above zero.
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    for (; i + 1 <= E; i += 2) {
        const __m128d v0 = _mm_loadu_pd(x0 + i), v1 = _mm_loadu_pd(x1 + i);
        const __m128d v2 = _mm_loadu_pd(x2 + i), v3 = _mm_loadu_pd(x3 + i);
        __m128d norm = _mm_add_pd(zero, _mm_mul_pd(v0, v0));
        norm = _mm_add_pd(norm, _mm_mul_pd(v1, v1));
        norm = _mm_add_pd(norm, _mm_mul_pd(v2, v2));
        norm = _mm_add_pd(norm, _mm_mul_pd(v3, v3));
        const __m128d positive = _mm_cmpgt_pd(norm, zero);
        const __m128d r = _mm_or_pd(_mm_and_pd(positive, _mm_sqrt_pd(norm)), _mm_andnot_pd(positive, one));
        _mm_storeu_pd(x0 + i, _mm_div_pd(v0, r));
        _mm_storeu_pd(x1 + i, _mm_div_pd(v1, r));
        _mm_storeu_pd(x2 + i, _mm_div_pd(v2, r));
        _mm_storeu_pd(x3 + i, _mm_div_pd(v3, r));
    }
#endif
    for (; i <= E; ++i) {
        const double norm = 0.0 + x0[i] * x0[i] + x1[i] * x1[i] + x2[i] * x2[i] + x3[i] * x3[i];
        const double r = norm > 0 ? std::sqrt(norm) : 1.0;
        x0[i] = x0[i] / r;
        x1[i] = x1[i] / r;
        x2[i] = x2[i] / r;
        x3[i] = x3[i] / r;
    }
}

// Scales scans S..E to unit length in channel space; a scan of no length stays as it is.
void unitLengths(const std::vector<double*>& x, int S, int E)
{
    const int n = static_cast<int>(x.size());
    if (n == 4)
        unitLengthsOfFour(x, S, E);
    for (int i = n == 4 ? E + 1 : S; i <= E; ++i) {
        double norm = 0.0;
        for (int c = 0; c < n; ++c)
            norm += x[c][i] * x[c][i];
        if (norm > 0) {
            norm = std::sqrt(norm);
            for (int c = 0; c < n; ++c)
                x[c][i] = x[c][i] / norm;
        }
    }
}

// Lists scans S..E once per dominant dye, in their order: every candidate dye walks the scans it
// dominates twice, and a scan's dominant channel no longer changes. Each list is given room for
// every scan at once rather than grown and copied as it fills; the lists are the caller's and keep
// that room from round to round, so only the first listedOf entries of each are this round's.
void listScansByDominant(const std::vector<double*>& x, int S, int E, std::vector<std::vector<int>>& scansOf,
                         std::vector<std::size_t>& listedOf)
{
    const std::size_t n = x.size();
    scansOf.resize(n);
    listedOf.assign(n, 0);
    const auto scans = static_cast<std::size_t>(std::max(E - S + 1, 0));
    if (n != 4) {
        for (auto& list : scansOf) {
            list.clear();
            list.reserve(scans);
        }
        for (int i = S; i <= E; ++i)
            scansOf[static_cast<std::size_t>(dominantAt(x, i))].push_back(i);
        for (std::size_t c = 0; c < n; ++c)
            listedOf[c] = scansOf[c].size();
        return;
    }
    // Which list a scan joins is the noise's choice: each scan is written at every list's end and
    // only its dominant dye's list counts it, so no list's end waits on the last one's.
    const double* const four[4] = {x[0], x[1], x[2], x[3]};
    for (auto& list : scansOf)
        if (list.size() < scans)
            list.resize(scans);
    int* const l0 = scansOf[0].data();
    int* const l1 = scansOf[1].data();
    int* const l2 = scansOf[2].data();
    int* const l3 = scansOf[3].data();
    std::size_t n0 = 0, n1 = 0, n2 = 0, n3 = 0;
    for (int i = S; i <= E; ++i) {
        const int d = dominantOfFour(four, i);
        l0[n0] = i;
        l1[n1] = i;
        l2[n2] = i;
        l3[n3] = i;
        n0 += d == 0 ? 1 : 0;
        n1 += d == 1 ? 1 : 0;
        n2 += d == 2 ? 1 : 0;
        n3 += d == 3 ? 1 : 0;
    }
    listedOf = {n0, n1, n2, n3};
#ifndef NDEBUG
    std::vector<std::vector<int>> walked(4);
    for (int i = S; i <= E; ++i)
        walked[static_cast<std::size_t>(dominantAt(x, i))].push_back(i);
    for (std::size_t c = 0; c < 4; ++c)
        assert(std::equal(walked[c].begin(), walked[c].end(), scansOf[c].begin(),
                          scansOf[c].begin() + static_cast<std::ptrdiff_t>(listedOf[c])));
#endif
}

// Over the scans a candidate dye dominates: how often each other dye is the runner-up (the largest
// positive sample but the candidate's), and the sum of those scans per runner-up. The room is
// allocated once and cleared per candidate.
struct RunnerUps {
    std::vector<int> counts;
    std::vector<std::vector<double>> sums;

    explicit RunnerUps(std::size_t n) : counts(n), sums(n, std::vector<double>(n)) { }

    void clear()
    {
        std::fill(counts.begin(), counts.end(), 0);
        for (auto& s : sums)
            std::fill(s.begin(), s.end(), 0.0);
    }
};

// The four dyes' samples of a scan are read once and compared and added in the general loop's
// order.
void tallyRunnerUpsOfFour(const std::vector<double*>& x, int d, std::span<const int> mine, RunnerUps& tally)
{
    const double* const x0 = x[0];
    const double* const x1 = x[1];
    const double* const x2 = x[2];
    const double* const x3 = x[3];
    double* const s4[4] = {tally.sums[0].data(), tally.sums[1].data(), tally.sums[2].data(),
                           tally.sums[3].data()};
    // The other three dyes in channel order. The leader starts at 0 and only rises, so "above 0
    // and above the leader" is "above the leader".
    int others[3];
    for (int c = 0, j = 0; c < 4; ++c)
        if (c != d)
            others[j++] = c;
    const int o0 = others[0], o1 = others[1], o2 = others[2];
    for (const int i : mine) {
        const double v[4] = {x0[i], x1[i], x2[i], x3[i]};
        int e = v[o0] > 0.0 ? o0 : -1;
        double top = v[o0] > 0.0 ? v[o0] : 0.0;
        if (v[o1] > top) {
            top = v[o1];
            e = o1;
        }
        if (v[o2] > top)
            e = o2;
#ifndef NDEBUG
        {
            int walked = -1;
            double high = 0.0;
            for (int c = 0; c < 4; ++c)
                if (c != d && v[c] > 0.0 && v[c] > high) {
                    high = v[c];
                    walked = c;
                }
            assert(walked == e);
        }
#endif
        if (e < 0)
            continue;
        ++tally.counts[static_cast<std::size_t>(e)];
        double* sum = s4[e];
        sum[0] += v[0];
        sum[1] += v[1];
        sum[2] += v[2];
        sum[3] += v[3];
    }
}

// The samples are read through the columns: nothing is written during this walk, so the values
// are those secondChnlAt and getValue would read.
void tallyRunnerUps(const std::vector<double*>& x, int d, std::span<const int> mine, RunnerUps& tally)
{
    const int n = static_cast<int>(x.size());
    tally.clear();
    if (n == 4) {
        tallyRunnerUpsOfFour(x, d, mine, tally);
        return;
    }
    for (const int i : mine) {
        int e = -1;
        double top = 0.0;
        for (int c = 0; c < n; ++c) {
            const double v = x[c][i];
            if (c != d && v > 0.0 && v > top) {
                top = v;
                e = c;
            }
        }
        if (e < 0)
            continue;
        ++tally.counts[e];
        double* sum = tally.sums[static_cast<std::size_t>(e)].data();
        for (int c = 0; c < n; ++c)
            sum[c] += x[c][i];
    }
}

// The squared length of the summed differences between the scans and the unit direction, per
// squared scan count: how far the scans spread around that direction.
double spreadAround(const std::vector<double*>& x, std::span<const int> mine, const std::vector<double>& unit)
{
    const std::size_t n = x.size();
    std::vector<double> acc(n, 0.0);
    if (n == 4) {
        // Each dye's sum adds the same differences in the same order, in a register.
        double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
        const double u0 = unit[0], u1 = unit[1], u2 = unit[2], u3 = unit[3];
        for (const int i : mine) {
            a0 += x[0][i] - u0;
            a1 += x[1][i] - u1;
            a2 += x[2][i] - u2;
            a3 += x[3][i] - u3;
        }
        acc = {a0, a1, a2, a3};
    } else {
        for (const int i : mine)
            for (std::size_t c = 0; c < n; ++c)
                acc[c] += x[c][i] - unit[c];
    }
    double score = 0.0;
    for (double v : acc)
        score += v * v;
    const int dominated = static_cast<int>(mine.size());
    return score / (static_cast<double>(dominated) * dominated);
}

// How far the scans candidate d dominates spread around the direction of their commonest
// runner-up dye's sum; none when that runner-up is too rare over S..E or its sum has no length.
std::optional<double> candidateSpread(const std::vector<double*>& x, int S, int E, int d,
                                      std::span<const int> mine, RunnerUps& tally)
{
    const int n = static_cast<int>(x.size());
    tallyRunnerUps(x, d, mine, tally);
    int eStar = 0;
    for (int e = 1; e < n; ++e)
        if (tally.counts[e] > tally.counts[eStar])
            eStar = e;
    if (tally.counts[eStar] < 0.250000001 * (E - S + 1) / n)
        return std::nullopt;
    const std::vector<double>& sum = tally.sums[static_cast<std::size_t>(eStar)];
    double len = 0.0;
    for (double v : sum)
        len += v * v;
    len = std::sqrt(len);
    if (!(len > 0))
        return std::nullopt;
    // The unit direction is the same quotient at every scan: it is divided out once.
    std::vector<double> unit(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c)
        unit[c] = sum[c] / len;
    return spreadAround(x, mine, unit);
}

// The pending dye whose scans spread least (below 1), or -1.
int leastSpreadDye(const std::vector<double*>& x, int S, int E, const bool* done,
                   const std::vector<std::vector<int>>& scansOf, const std::vector<std::size_t>& listedOf)
{
    const int n = static_cast<int>(x.size());
    int winner = -1;
    double winnerScore = 1.0;
    RunnerUps tally(static_cast<std::size_t>(n));
    for (int d = 0; d < n; ++d) {
        if (done[d])
            continue;
        const auto u = static_cast<std::size_t>(d);
        const std::span<const int> mine(scansOf[u].data(), listedOf[u]);
        const std::optional<double> score = candidateSpread(x, S, E, d, mine, tally);
        if (score && *score < winnerScore) {
            winnerScore = *score;
            winner = d;
        }
    }
    return winner;
}

// The well's nextDominantChnl. When the round lists the scans of each dominant dye (three dyes or
// more still pending), the winner's list, in scan order, is handed back in winnerScans and listed
// is set: the caller needs the same scans of the same samples next.
int nextDominant(const std::vector<double*>& x, int S, int E, bool* done, std::vector<int>* winnerScans,
                 bool* listed, std::vector<std::vector<int>>& scansOf)
{
    if (listed)
        *listed = false;
    if (const std::optional<int> last = lastOfFewPending(done, static_cast<int>(x.size())))
        return *last;
    unitLengths(x, S, E);
    std::vector<std::size_t> listedOf;
    listScansByDominant(x, S, E, scansOf, listedOf);
    const int winner = leastSpreadDye(x, S, E, done, scansOf, listedOf);
    if (winner < 0)
        return winner;
    done[winner] = true;
    if (winnerScans && listed) {
        // The lists end with this round, so the winner's is handed over, not copied.
        const auto u = static_cast<std::size_t>(winner);
        winnerScans->swap(scansOf[u]);
        winnerScans->resize(listedOf[u]);
        *listed = true;
    }
    return winner;
}

} // namespace

int ZQCapSequen::nextDominantChnl(bool* done)
{
    std::vector<std::vector<int>> scansOf;
    return nextDominant(columns(*this), m_signalStartPnt, m_signalEndPnt, done, nullptr, nullptr, scansOf);
}

int ZQCapSequen::secondChnlAt(int i, int d, double level) const
{
    int best = -1;
    double top = 0.0;
    for (int c = 0; c < m_numChnls; ++c) {
        if (c == d)
            continue;
        const double v = getValue(c, i);
        if (v > level && v > top) {
            top = v;
            best = c;
        }
    }
    return best;
}

void ZQCapSequen::postSpecSepTreatment()
{
    deAnomalousNegativePeaks(true);
    clipNegativeResiduals();
    deBaseline(50);
    deAnomalousHighPk();
    deAnomalousNegativePeaks(false);
    deAnomalousHighPkAtBeginning();
}

void ZQCapSequen::clipNegativeResiduals()
{
    const int pw = m_approxPeakWidth;
    if (pw <= 0)
        return;
    for (int c = 0; c < m_numChnls; ++c)
        getTrace(c).clipNegativeResiduals(30 * pw, 3 * pw);
}

void ZQCapSequen::deAnomalousHighPkAtBeginning()
{
    const int s = callkernel::latestFallAfterHighPeaks(
        m_numChnls, m_signalStartPnt, [this](int c) { return getTrace(c).deAnomalousHighPkAtBeginning(); });
    if (s > m_signalStartPnt && s < m_numScans)
        setSignalStartPnt(s);
}

} // namespace callplug
