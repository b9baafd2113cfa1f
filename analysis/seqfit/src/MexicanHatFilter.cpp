// MexicanHatFilter.cpp -- turning the processed traces into band events: the Mexican-hat filter whose width
// follows the read, the repair of peaks it erased, and the noise level of normalised data.
#include <seqfit/adapter/ZQCapSequen.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace seqfit {

int ZQCapSequen::MexicanHatFilter(double narrow, double wide)
{
    const int n = signalEndPnt - signalStartPnt + 1;
    if (n < 2 || signalStartPnt < 0 || signalEndPnt >= numData || numTraces < 1)
        return 0;
    std::vector<std::vector<double>> copies(static_cast<std::size_t>(numTraces));
    std::vector<double*> rows(static_cast<std::size_t>(numTraces));
    for (int c = 0; c < numTraces; ++c) {
        auto& copy = copies[static_cast<std::size_t>(c)];
        const double* from = &traces[c][signalStartPnt];
        copy.assign(from, from + n);
        rows[static_cast<std::size_t>(c)] = copy.data();
    }
    std::vector<double> widths(static_cast<std::size_t>(n), 0.0);
    int ok = 0;
    {
        // The width model is measured on filtered copies; the filter reads the unfiltered copies and
        // writes every sample of the probe's, so those start uninitialised.
        std::vector<std::unique_ptr<double[]>> filtered(static_cast<std::size_t>(numTraces));
        std::vector<double*> frows(static_cast<std::size_t>(numTraces));
        for (int c = 0; c < numTraces; ++c) {
            filtered[static_cast<std::size_t>(c)] =
                std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(n));
            frows[static_cast<std::size_t>(c)] = filtered[static_cast<std::size_t>(c)].get();
        }
        ZQCapSequen probe(numTraces, n, frows.data(), samplingRate);
        probe.ZQCap::setSignalStartPnt(0);
        probe.setSignalEndPnt(n - 1);
        probe.normalizedHeight = normalizedHeight;
        // What the capillary's filter does, channel by channel, from the copies.
        traceanl::FilterKernels kernels;
        for (int c = 0; c < numTraces; ++c)
            probe.traces[c].trippleMexicanHatFilter(narrow, wide, &kernels,
                                                    rows[static_cast<std::size_t>(c)]);
        // One walk from run to run per channel: searched scan by scan, without bit sets.
        ok = probe.modelingPeakWidth(widths.data(), n, 0.36000001, nullptr);
    }
    if (!ok)
        return 0;
    regularTrend(widths.data(), n);
    traceanl::FilterKernels kernels;
    for (int c = 0; c < numTraces; ++c) {
        traces[c].variableWidthMexicanHatFilter(widths.data(), signalStartPnt, signalEndPnt, &kernels);
        // A caller's walk scope stays open across the filter (nothing is searched before it, so this
        // costs nothing); the gap repair below then builds bit sets of the filtered traces that the
        // caller's later walks go on using.
        touched(c, 0, traces[c].getNumData() - 1);
    }
    std::vector<const double*> unfiltered(rows.begin(), rows.end());
    repareGaps(unfiltered.data(), signalStartPnt);
    return 1;
}

void ZQCapSequen::regularTrend(double* widths, int n) const
{
    if (!widths || n < 1)
        return;
    double m = widths[0];
    int j = 0;
    for (int i = 1; i < n; ++i)
        if (widths[i] > m) {
            m = widths[i];
            j = i;
        }
    const double slope = j == 0 ? 0.0 : (m - widths[0]) / j;
    for (int i = j + 1; i < n; ++i)
        widths[i] = m + (i - j) * slope;
}

void ZQCapSequen::repareGaps(const double** unfiltered, int offset)
{
    if (!unfiltered)
        return;
    // Every write below goes through put or is reported by touched, and the spacing model only
    // reads the samples, so the walks may search the bit sets from the model on.
    const WalkIndexScope indexed(*this);
    if (!modelSpacingAndMobShift())
        return;
    // The copies cover the signal range from offset on; nothing outside it is read.
    auto raw = [&](int c, int s) {
        return validChannel(c) && inSignal(s) && s >= offset && s < numData ? unfiltered[c][s - offset] : 0.0;
    };
    // Set by every repair: a step that writes nothing leaves the next step's search as it was.
    bool wrote = false;
    auto tent = [&](int r, int lo, int m, int hi, double p) {
        wrote = true;
        for (int s = lo; s <= m; ++s) {
            const double v = (s - lo + 1) * p / (m - lo + 1);
            if (sample(r, s) < v)
                put(r, s, v);
        }
        for (int s = m + 1; s <= hi; ++s) {
            const double v = (hi - s + 1) * p / (hi - m + 1);
            if (sample(r, s) < v)
                put(r, s, v);
        }
    };
    // A two-peak event whose peaks lie far apart gets a peak between them.
    auto splitTwin = [&](const ZQBandEvent& a, int r) {
        const int F = a.getPeakLocatn(0), L = a.getPeakLocatn(1);
        const int mid = static_cast<int>((F + L) * 0.5);
        if (!(L - F > 1.5000001 * intervalAt(mid)))
            return;
        const double p = raw(r, mid);
        bool crowded = false;
        for (int s = F; s <= L && !crowded; ++s)
            for (int c = 0; c < numTraces && c < 4 && !crowded; ++c)
                crowded = c != r && raw(c, s) > 0.5000001 * p;
        if (crowded || !(p > 0.8000001 * a.getMaxHeight()))
            return;
        tent(r, static_cast<int>((F + mid) * 0.5), mid, static_cast<int>((L + mid) * 0.5), p);
    };
    Cursors cur;
    cur.fill(signalStartPnt);
    // The search for the event after a starts from the cursors the next step starts from, so when
    // the step writes nothing its answer is the next step's event: events[next] holds it and
    // `known` says whether one was found (-1: not known, search).
    ZQBandEvent events[2];
    int next = 0;
    int known = -1;
    for (long step = 0; step < walkLimit(); ++step) {
        ZQBandEvent& a = events[next];
        if (known == 0 || (known < 0 && !findNextEvent(cur, a, 1)))
            break;
        ZQBandEvent& b = events[1 - next];
        wrote = false;
        const int r = a.getChnlID();
        cur[static_cast<std::size_t>(r)] = a.getLastPeakLocatn() + 1;
        const bool found = findNextEvent(cur, b, 1);
        if (found && b.getChnlID() == r) {
            const int last = a.getLastPeakLocatn();
            const double I = intervalAt(last);
            bool covered = false;
            for (int s = a.getEndScan(); s <= b.getStartScan() && !covered; ++s)
                for (int c = 0; c < numTraces && c < 4 && !covered; ++c)
                    covered = c != r && sample(c, s) > sample(r, s);
            const bool wide = b.getFirstPeakLocatn() - last > 1.65000001 * I ||
                              (a.getNumPeaks() == 1 && b.getNumPeaks() == 1 &&
                               b.getCentroid() - a.getCentroid() > 1.4000001 * I);
            if (!covered && wide) {
                if (b.getStartScan() - a.getEndScan() > 5) {
                    const int u = a.getEndScan() + 2, v = b.getStartScan() - 2;
                    const int m = static_cast<int>((u + v) * 0.5 + 0.5);
                    wrote = true;
                    put(r, m, raw(r, m));
                    traces[r].replaceWithParabola(u, m, 0.0);
                    traces[r].replaceWithParabola(m, v, 0.0);
                    touched(r, u, v);
                } else {
                    const int f = b.getFirstPeakLocatn();
                    const int m = static_cast<int>((f + last) * 0.5 + 0.5);
                    tent(r, static_cast<int>((m + last) * 0.5 + 0.5), m,
                         static_cast<int>((m + f) * 0.5 + 0.5), raw(r, m));
                }
            }
        }
        if (a.getNumPeaks() == 2)
            splitTwin(a, r);
        known = -1;
        if (!wrote) {
            known = found ? 1 : 0;
            next = 1 - next;
        }
    }
}

void ZQCapSequen::setNoiseLevelForNormalized(double cut)
{
    const int first = signalStartPnt + 1;
    const int last = signalEndPnt - 1;
    // Scans whose neighbours are samples are read in place; those near the array's ends go through
    // sample, which reads 0.0 outside it.
    const int lo = std::max(first, 1);
    const int hi = std::min(last, numData - 2);
    std::vector<double> small;
    for (int c = 0; c < numTraces; ++c) {
        small.clear();
        auto consider = [&](int s) {
            const double v = sample(c, s);
            if (v < cut && v > sample(c, s - 1) && v > sample(c, s + 1) && getDominantTraceCode(s) != c)
                small.push_back(v);
        };
        if (validChannel(c)) {
            for (int s = first; s <= std::min(last, lo - 1); ++s)
                consider(s);
            // The small maxima of a noisy trace are unpredictable: a block's are packed without
            // branches, then those of scans another channel dominates are kept, in scan order.
            for (int from = lo; from <= hi; from += 256) {
                const int len = std::min(hi, from + 255) - from + 1;
                const double* y = &traces[c][from];
                // 64-bit marks are the width of the comparisons, which the compiler takes several at once.
                std::int64_t marked[256];
                for (int j = 0; j < len; ++j)
                    marked[j] = (y[j] < cut) & (y[j] > y[j - 1]) & (y[j] > y[j + 1]);
                int scans[256];
                int k = 0;
                for (int j = 0; j < len; ++j) {
                    scans[k] = from + j;
                    k += static_cast<int>(marked[j]);
                }
                for (int j = 0; j < k; ++j)
                    if (getDominantTraceCode(scans[j]) != c)
                        small.push_back(y[scans[j] - from]);
            }
            for (int s = std::max(lo, hi + 1); s <= last; ++s)
                consider(s);
        }
        double level = -1.0;
        if (!small.empty()) {
            double mean = 0.0;
            for (double v : small)
                mean += v;
            mean /= static_cast<double>(small.size());
            double sum = 0.0;
            int count = 0;
            for (double v : small)
                if (v > 0.5 * mean) {
                    sum += v;
                    ++count;
                }
            if (count > 0)
                level = sum / count;
        }
        traces[c].setNoiseLevel(level);
    }
}

} // namespace seqfit
