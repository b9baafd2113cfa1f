// SequenceBaseline.cpp -- the piecewise-linear baseline under the normalised traces and its anchor points.
#include <seqfit/adapter/ZQCapSequen.h>

#include <algorithm>

namespace seqfit {

bool ZQCapSequen::raiseOtherMax(int chnl, int from, int to, double above, double& otherMax,
                                bool& anyOther) const
{
    if (from > to)
        return false;
    // The first sample taken stands whatever it is (a NaN then stays); after it only a larger one
    // replaces it, and the largest of a set is the same in whatever order it is taken, so each
    // channel runs in four lanes over the samples in place. Equal values may differ in the sign of
    // a zero, which no comparison sees.
    int c0 = 0;
    while (c0 == chnl)
        ++c0;
    if (!anyOther && c0 < numTraces && c0 < 4) {
        otherMax = sample(c0, from);
        anyOther = true;
    }
    // The lanes only grow: once one is above the bar, so is the maximum, whatever follows.
    auto over = [above](const double* lane) {
        return (lane[0] > above) | (lane[1] > above) | (lane[2] > above) | (lane[3] > above);
    };
    const int inside = std::min(to, numData - 1);
    for (int c = 0; c < numTraces && c < 4; ++c) {
        if (c == chnl)
            continue;
        const traceanl::ZQTrace& x = traces[c];
        double lane[4] = {otherMax, otherMax, otherMax, otherMax};
        int s = from;
        while (s + 3 <= inside) {
            const int blockEnd = std::min(s + 32, inside - 3);
            for (; s <= blockEnd; s += 4)
                for (int k = 0; k < 4; ++k)
                    if (x[s + k] > lane[k])
                        lane[k] = x[s + k];
            if (over(lane))
                return true;
        }
        for (; s <= inside; ++s)
            if (x[s] > lane[0])
                lane[0] = x[s];
        for (double v : lane)
            if (v > otherMax)
                otherMax = v;
        // Scans past the samples read 0.0.
        if (to > inside && 0.0 > otherMax)
            otherMax = 0.0;
        if (otherMax > above)
            return true;
    }
    return false;
}

int ZQCapSequen::findAnchorPnt(int chnl, int from, int a, int b, int step) const
{
    if (!validChannel(chnl))
        return signalEndPnt;
    const traceanl::ZQTrace& x = traces[chnl];
    const int E = signalEndPnt;
    auto steepest = [&](int lo, int hi) {
        return std::clamp(x.getSteepestPnt(lo, hi), std::min(lo, hi), std::max(lo, hi));
    };
    const int k = static_cast<int>(1.5 * samplingRate + 0.5);
    // Each window either settles the anchor or hands on to the next one, step scans wider; the
    // windows that handed on then each take the steepest point up to what came back. Walked as a
    // loop: a long trace has thousands of windows.
    long handedOn = 0;
    int result = E;
    // The highest other channel over [from + k, p], kept as p moves on from window to window.
    double otherMax = 0.0;
    bool anyOther = false;
    int scanned = from + k - 1;
    for (long guard = 0; guard < walkLimit(); ++guard) {
        const int p = steepest(a, b);
        const double v = sample(chnl, p);
        // Whether the other channels tower over the anchor is settled by the first sample found
        // above the bar; only a window that hands on needs their full maximum.
        const bool covered = (anyOther && otherMax > 2 * v) ||
                             raiseOtherMax(chnl, std::max(scanned + 1, 0), p, 2 * v, otherMax, anyOther);
        scanned = std::max(scanned, p);
        if (covered) {
            result = E;
            for (int q = p; q < E; ++q) {
                const double xq = sample(chnl, q);
                if (xq > sample(chnl, q - 1) || xq > sample(chnl, q + 1))
                    continue;
                bool over = false;
                for (int c = 0; c < numTraces && c < 4 && !over; ++c)
                    over = sample(c, q) > 1.5000001 * xq;
                if (over) {
                    result = q;
                    break;
                }
            }
            break;
        }
        ++handedOn;
        if (step <= 0 || !(b + step < E)) {
            result = E;
            break;
        }
        a = p;
        b += step;
    }
    // The windows that handed on each take the steepest point up to what came back; the first
    // settles it: the walk up to the steepest point r is the longer walk cut where it last moved,
    // so taking it again up to r gives r.
    if (handedOn > 0)
        result = steepest(from, result);
    return result;
}

void ZQCapSequen::deBaselineSeq()
{
    const int W = static_cast<int>(10.0 * samplingRate);
    const int step = static_cast<int>(W * static_cast<double>(0.4f));
    const int g = static_cast<int>(1.0000001 * samplingRate);
    const int S = std::max(signalStartPnt, 0);
    const int E = std::min(signalEndPnt, numData - 1);
    if (W <= 0 || E <= S)
        return;
    for (int c = 0; c < numTraces && c < 4; ++c) {
        traceanl::ZQTrace& x = traces[c];
        auto inside = [&](int s) { return std::clamp(s, S, E); };
        // Subtracts the line from (p, yp) to (q, yq) over [p, q), negatives becoming 0.
        auto subtractLine = [&](int p, double yp, int q, double yq) {
            for (int s = inside(p); s < inside(q); ++s) {
                const double v = x[s] - (yp + (yq - yp) * (s - p) / (q - p));
                x[s] = v < 0.0 ? 0.0 : v;
            }
        };
        const int a1 = inside(findAnchorPnt(c, S, S + g, S + W / 2, step));
        double m = 0.0;
        for (int s = S; s < a1; ++s)
            m = s == S ? x[s] : std::min(m, x[s]);
        for (int s = S; s < a1; ++s)
            x[s] -= m;
        const int a2 = inside(findAnchorPnt(c, a1, a1 + g, a1 + W, step));
        if (a2 > a1)
            subtractLine(a1, m, a2, x[a2]);
        int A = a2;
        while (E - A > W) {
            const int next = findAnchorPnt(c, A, A + g, A + W, step);
            if (next >= E || next <= A)
                break;
            subtractLine(A, x[A], next, x[next]);
            A = next;
        }
        double low = x[A];
        for (int s = A; s <= E; ++s)
            low = std::min(low, x[s]);
        for (int s = A; s <= E; ++s) {
            const double v = x[s] - low;
            x[s] = v < 0.0 ? 0.0 : v;
        }
    }
}

} // namespace seqfit
