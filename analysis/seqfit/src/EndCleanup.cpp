// EndCleanup.cpp -- the end of the run: an ending hump, a high or flat tail, a long raised tail, unresolved peaks.
#include <seqfit/adapter/ZQCapSequen.h>
#include <seqfit/adapter/ZQSeqDataResolutn.h>

#include <callkernel/EndingHump.h>
#include <callkernel/HighTail.h>
#include <callkernel/SignalStart.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace seqfit {

int ZQCapSequen::detectStartOfEndingHump()
{
    const int start = signalStartPnt;
    const int end = signalEndPnt;
    const int hw = static_cast<int>(1.5f * samplingRate + 0.5f);
    const int from = end + hw - static_cast<int>(0.4f * (end - start));
    const int to = end - hw;
    const int n = to - from + 1;
    const int maxW = static_cast<int>(300.0f * samplingRate);
    if (hw < 1 || maxW < 1 || n < 3 * maxW)
        return 0;
    const int spread = static_cast<int>(50.0f * samplingRate + 0.5f);
    std::vector<double> wt(hw);
    for (int k = 1; k < hw; ++k)
        wt[k] = std::cos(k * 1.570796325 / hw);
    std::vector<double> y(n);
    int riseLo = 0, riseHi = 0, fallLo = 0, fallHi = 0;
    for (int c = 0; c < numTraces; ++c) {
        auto smooth = [&](auto read) {
            for (int i = 0; i < n; ++i) {
                double v = read(from + i);
                for (int k = 1; k < hw; ++k)
                    v += (read(from + i - k) + read(from + i + k)) * wt[k];
                y[i] = v;
            }
        };
        // In place when the channel is one of the four and the smoothing's reach lies inside its
        // samples; else through sample(), which reads 0.0 outside.
        if (validChannel(c) && from - hw + 1 >= 0 && to + hw - 1 < std::min(numData, traces[c].getNumData()))
            smooth([&x = std::as_const(traces[c])](int s) { return x[s]; });
        else
            smooth([&](int s) { return sample(c, s); });
        const auto hump = callkernel::clearHump(y, maxW, true);
        if (!hump)
            return 0;
        const int irise = hump->rise, ifall = hump->fall;
        riseLo = c == 0 ? irise : std::min(riseLo, irise);
        riseHi = c == 0 ? irise : std::max(riseHi, irise);
        fallLo = c == 0 ? ifall : std::min(fallLo, ifall);
        fallHi = c == 0 ? ifall : std::max(fallHi, ifall);
        if (riseHi - riseLo > spread || fallHi - fallLo > spread)
            return 0;
    }
    const int humpStart = from + riseLo;
    std::vector<double> ref(numTraces);
    for (int c = 0; c < numTraces; ++c) {
        double sum = 0.0;
        int count = 0;
        for (int s = humpStart - 2 * maxW; s <= humpStart - maxW; ++s, ++count)
            sum += sample(c, s);
        ref[c] = 1.4f * (count > 0 ? sum / count : 0.0);
    }
    int newEnd = humpStart - maxW;
    for (int s = humpStart; s >= humpStart - maxW + 1 && newEnd == humpStart - maxW; --s)
        for (int c = 0; c < numTraces; ++c)
            if (sample(c, s) < ref[c]) {
                newEnd = s;
                break;
            }
    settleEnd(newEnd);
    return 1;
}

int ZQCapSequen::detectStartOfEndingHump2()
{
    const int start = signalStartPnt;
    const int end = signalEndPnt;
    const int from = end - static_cast<int>(0.4f * (end - start));
    int sLo = 0, sHi = 0, eLo = 0, eHi = 0;
    for (int c = 0; c < numTraces; ++c) {
        // The mean of the dips, then the sum and count of the samples below three times it that
        // fall from the scan before and have no 0.0 after.
        double sum = 0.0;
        int n = 0;
        auto lows = [&](auto read, auto dip) {
            double sumMin = 0.0;
            int nMin = 0;
            for (int s = from; s <= end - 1; ++s)
                if (dip(s)) {
                    sumMin += read(s);
                    ++nMin;
                }
            if (nMin == 0)
                return false;
            const double minMean = sumMin / nMin;
            for (int s = from; s <= end - 1; ++s) {
                const double v = read(s);
                if (v < 3 * minMean && read(s + 1) != 0.0 && v < read(s - 1)) {
                    sum += v;
                    ++n;
                }
            }
            return true;
        };
        // In place when the channel is one of the four and every scan read lies inside its
        // samples; else through sample() and dipAt(), which read 0.0 and no dip outside.
        const bool found =
            validChannel(c) && from >= 1 && end < std::min(numData, traces[c].getNumData())
                ? lows([&x = std::as_const(traces[c])](int s) { return x[s]; },
                       [&x = std::as_const(traces[c])](int s) {
                           return (static_cast<int>(x[s] < x[s - 1]) & static_cast<int>(x[s] < x[s + 1])) !=
                                  0;
                       })
                : lows([&](int s) { return sample(c, s); }, [&](int s) { return dipAt(c, s); });
        if (!found || n == 0)
            return 0;
        int es = 0, ee = 0;
        if (!traces[c].findWidestEvent(from, end, 3 * (sum / n), es, ee))
            return 0;
        sLo = c == 0 ? es : std::min(sLo, es);
        sHi = c == 0 ? es : std::max(sHi, es);
        eLo = c == 0 ? ee : std::min(eLo, ee);
        eHi = c == 0 ? ee : std::max(eHi, ee);
    }
    if (numTraces < 1)
        return 0;
    const int tol = static_cast<int>(50 * samplingRate + 0.5);
    const int maxW = static_cast<int>(300 * samplingRate + 0.5);
    const int minW = static_cast<int>(maxW * 0.2f + 0.5);
    if (sHi - sLo > tol || eHi - eLo > tol || eHi - sLo > maxW || eHi - sLo < minW)
        return 0;
    settleEnd(sLo);
    return 1;
}

void ZQCapSequen::deHightTail()
{
    const int start = signalStartPnt;
    const int end = signalEndPnt;
    const int a = start + static_cast<int>((end - start) * 0.3000001f);
    const int b = start + static_cast<int>((end - start) * 0.7000001f);
    const auto newEnd = callkernel::endBeforeHighTail(
        numTraces, a, b, end, callkernel::TailReference{.thirdOfHighLevel = false},
        [this](int c, int s) { return sample(c, s); }, [this](int c, int s) { return peakAt(c, s); });
    if (newEnd)
        settleEnd(*newEnd);
}

void ZQCapSequen::deFlatEnds()
{
    // Each direction reads the range as the one before left it.
    for (int dir : {1, -1}) {
        const int start = signalStartPnt;
        const int end = signalEndPnt;
        const int cut0 = static_cast<int>((end - start) * 0.2000001f);
        const int from = dir == 1 ? start + cut0 : end - cut0;
        const int bw = (end - (start + cut0)) / 10;
        if (bw < 1)
            continue;
        double mean[10];
        // The peaks' heights are packed without branches (peaks of noise are unpredictable) and
        // summed in the order the scans and channels are met; the sum starts at +0.0, so leaving
        // out the other samples' 0.0 changes nothing.
        std::vector<double> kept(static_cast<std::size_t>(bw) *
                                 static_cast<std::size_t>(std::max(numTraces, 0)));
        // The four channels' samples are read in place when every scan walked has both
        // neighbours inside the samples (the walk stays inside the range); else through sample()
        // and peakAt(), which read 0.0 and no peak outside.
        const int first = dir == 1 ? from + 1 : from - 10 * bw + 1;
        const int last = first + 10 * bw - 2;
        bool inPlace = numTraces <= 4 && first >= 1 && last <= numData - 2;
        std::array<const double*, 4> samples{};
        for (int c = 0; c < numTraces && inPlace; ++c) {
            inPlace = last + 1 < traces[c].getNumData();
            samples[static_cast<std::size_t>(c)] = traces[c].sampleAddress(0);
        }
        for (int k = 0; k < 10; ++k) {
            std::size_t n = 0;
            for (int s = from + k * dir * bw + dir; s != from + (k + 1) * dir * bw; s += dir)
                if (inPlace) {
                    for (int c = 0; c < numTraces; ++c) {
                        const double* x = samples[static_cast<std::size_t>(c)] + s;
                        kept[n] = x[0];
                        n += static_cast<std::size_t>((x[0] > x[-1]) & (x[0] > x[1]));
                    }
                } else {
                    for (int c = 0; c < numTraces; ++c) {
                        kept[n] = sample(c, s);
                        n += peakAt(c, s) ? 1 : 0;
                    }
                }
            double sum = 0.0;
            for (std::size_t j = 0; j < n; ++j)
                sum += kept[j];
            mean[k] = n > 0 ? sum / static_cast<int>(n) : 0.0;
        }
        int drop = -1;
        double high = 0.0;
        for (int k = 3; k <= 8 && drop < 0; ++k) {
            const double low = *std::min_element(mean, mean + k);
            high = *std::max_element(mean + k + 1, mean + 10);
            if (3.000001 * high < low)
                drop = k;
        }
        if (drop < 0)
            continue;
        const int inner = from + drop * dir * bw;
        int cut = inner;
        for (int s = from + (drop + 1) * dir * bw; s != inner && cut == inner; s -= dir)
            for (int c = 0; c < numTraces; ++c)
                if (sample(c, s) > 1.2000001 * high) {
                    cut = s;
                    break;
                }
        if (dir == 1)
            settleEnd(cut);
        else
            settleStart(cut);
    }
}

void ZQCapSequen::delLowTail()
{
    const int start = signalStartPnt;
    const int end = std::min(signalEndPnt, numData - 1);
    if (!(1500 * samplingRate <= end - start))
        return;
    const int t = std::max(end - static_cast<int>(250 * samplingRate), start);
    double top = sample(0, t);
    for (int s = t; s <= end; ++s)
        for (int c = 0; c < numTraces; ++c)
            top = std::max(top, sample(c, s));
    const double thr = 0.070001 * top;
    int best = end, len = 0, r = -1;
    for (int s = t; s <= end; ++s) {
        const bool up = minIntensity(s) >= thr;
        if (up && r < 0)
            r = s;
        else if (!up && r >= 0) {
            if (s - r > len) {
                len = s - r;
                best = r;
            }
            r = -1;
        }
    }
    if (r >= 0)
        len = end - best;
    if (len < 100 * samplingRate)
        return;
    const int w = static_cast<int>(len * 0.400001);
    for (int c = 0; c < numTraces; ++c) {
        double hi = 0.0, lo = 0.0;
        for (int s = best; s < best + len; ++s)
            hi += sample(c, s);
        for (int s = best - w; s < best; ++s)
            lo += sample(c, s);
        hi /= len;
        lo = w > 0 ? lo / w : 0.0;
        if (lo > 0.500001 * hi)
            return;
    }
    // The walk ends at the signal start; a tail without a low valley before it keeps the end.
    const auto valley = callkernel::valleyBeforeTail(
        numTraces, best, start, thr, [this](int c, int s) { return sample(c, s); },
        [this](int c, int s) { return isMinimum(c, s); });
    if (valley)
        settleEnd(*valley);
}

void ZQCapSequen::cutMessAtEnd(double unit)
{
    const int start = signalStartPnt;
    const int end = signalEndPnt;
    const double wide = 40.000001 * unit + 0.5;
    // The window is a whole number of scans: a window that fits once truncated is used, though the
    // spacing it came from is a fraction wider than the signal.
    if (!(wide >= 1.0) || !(wide < end - start + 1.0) || numTraces < 1)
        return;
    const int w = static_cast<int>(wide);
    std::vector<const double*> window(numTraces);
    for (int c = 0; c < numTraces; ++c)
        window[c] = &traces[c][end - w + 1];
    ZQSeqDataResolutn res;
    double q = res.init(window.data(), numTraces, w);
    const int stop = std::max(end - w - static_cast<int>((end - start) * 0.25000001), start);
    int p = end - w + 1;
    std::vector<double> column(numTraces);
    while (q < 0.30000001) {
        --p;
        if (p <= stop)
            break;
        for (int c = 0; c < numTraces; ++c)
            column[c] = sample(c, p);
        q = res.pushAtBegining(column);
    }
    const int newEnd = p - 1 + w;
    for (int c = 0; c < numTraces; ++c)
        for (int s = newEnd + 1; s <= end; ++s)
            traces[c][s] = 0.0;
    settleEnd(newEnd);
    normalize(signalEndPnt);
}

} // namespace seqfit
