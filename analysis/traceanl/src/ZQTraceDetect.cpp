// ZQTraceDetect.cpp -- events, inflexion points, single peaks, wide runs, tails, plateaus and synthetic peaks.
#include <traceanl/ZQTrace.h>

#include <algorithm>
#include <cmath>

namespace traceanl {

// Measures peaks, runs, tails and plateaus in the trace's samples, and can overwrite one section
// with a modelled peak. The searches walk the samples comparing neighbours or levels; getNextEvent
// also calls getInflexionPnt to place points on an event's flanks. getNextEvent, detectPeak and
// findPlateauRegion depend on signalStartPnt and signalEndPnt, while the others work on the range
// they are given. Only synthSinglePeak changes samples, so measurements of the original section
// must come before it.
ZQEvent ZQTrace::getNextEvent(int traceCode, int from, int to, double level, double floorLevel, double width,
                              int direction) const
{
    const int d = direction >= 0 ? 1 : -1;
    ZQEvent event;
    // One step past the signal on the far side of the search: both pairs keep it when no sample
    // exceeds level.
    const int outside = d == 1 ? signalEndPnt + 1 : signalStartPnt - 1;
    int outer[2] = {outside, outside};
    int inner[2] = {outside, outside};
    from = std::max(from, 0);
    to = std::min(to, m_numData - 1);
    if (from > to || m_numData == 0) {
        event.setup(traceCode, outer, inner, level, nullptr);
        return event;
    }
    // Positions along the search: near is where it starts, far where it ends.
    int near = d == 1 ? from : to;
    const int far = d == 1 ? to : from;
    auto before = [&](int p, int q) { return d == 1 ? p <= q : p >= q; };

    const int half = std::min(static_cast<int>(width * 0.5), static_cast<int>((to - from + 1) * 0.3));
    // A start on a falling flank moves down to its valley; the sample at the start is the reference.
    const double ref = at(near);
    for (int k = 1; k <= half - 1; ++k) {
        int j = near + k * d;
        if (!before(j, far))
            break;
        if (at(j) < ref) {
            while (before(j + d, far) && at(j + d) < at(j))
                j += d;
            near = j;
            break;
        }
    }

    int b = near;
    while (before(b, far) && !(at(b) > level))
        b += d;
    if (!before(b, far)) {
        event.setup(traceCode, outer, inner, level, nullptr);
        return event;
    }
    // A trace that keeps rising to the far end has its apex there.
    int a = b;
    while (before(a + d, far) && !(at(a + d) < at(a)))
        a += d;
    event.addApexGlobalLocatn(a);

    const int innerNear = getInflexionPnt(b, a, width * 0.5);
    int outerNear = near;
    // Going back from the first sample above level, the outer limit is the first valley met;
    // without one it stays at near.
    for (int p = b; before(near, p) && p != near; p -= d) {
        if (at(p - d) > at(p)) {
            outerNear = p;
            break;
        }
    }

    int lastTop = a;
    double lastTopValue = at(a);
    bool afterTop = true;
    int innerFar = outside;
    int e = a;
    for (int i = a;; i += d) {
        if (i == far) {
            e = i;
            break;
        }
        if (at(i) > at(i + d)) {
            if (!afterTop) {
                lastTop = i;
                lastTopValue = at(i);
                if (at(i) > level)
                    event.addApexGlobalLocatn(i);
            }
            afterTop = true;
        } else {
            if (afterTop) {
                // A valley ends the event only below floorLevel or below 60% of the latest top:
                // after a top of 100, 59 ends it, while 70 needs a floorLevel above 70. Shallower
                // valleys are crossed, so one event can hold several apexes.
                if (at(i) < floorLevel || at(i) < 0.6 * lastTopValue) {
                    e = i;
                    break;
                }
                if (std::abs(i - lastTop) > width * 0.5)
                    innerFar = getInflexionPnt(i, lastTop, width * 0.5);
            }
            afterTop = false;
        }
    }
    // Coming back from the far limit, the first sample above level replaces any inflexion point
    // kept so far.
    for (int p = e; p != near; p -= d) {
        if (at(p) > level) {
            innerFar = p;
            break;
        }
    }
    if (d == 1) {
        outer[0] = outerNear;
        outer[1] = e;
        inner[0] = innerNear;
        inner[1] = innerFar;
    } else {
        outer[0] = e;
        outer[1] = outerNear;
        inner[0] = innerFar;
        inner[1] = innerNear;
    }
    event.setup(traceCode, outer, inner, level, m_data);
    return event;
}

// Bisects from the foot a towards the top b, on either side, while the rest of the climb is at
// least as steep as the part from a. With a = 0, b = 16 and minDist 2, a steepening flank is tried
// at 8, 12 and 14, and 14 is returned, being within 2 of b. If the first midpoint fails, the
// result is a.
int ZQTrace::getInflexionPnt(int a, int b, double minDist) const
{
    if (a == b)
        return a;
    if (std::fabs(at(b) - at(a)) < 0.01)
        return (a + b) / 2;
    // At least 2, so a span being halved has three or more steps and neither distance used as a
    // divisor is zero.
    const double m = std::max(minDist, 2.0);
    if (std::abs(b - a) <= m)
        return a;
    int p = a;
    for (;;) {
        const int mid = p + (b - p) / 2;
        if ((at(b) - at(mid)) / std::abs(b - mid) < (at(mid) - at(a)) / std::abs(mid - a))
            break;
        p = mid;
        if (std::abs(b - mid) <= m)
            break;
    }
    return p;
}

// Finds the first minimum from i in the given direction, then the next one, and returns the
// highest sample strictly between them, or 0 if none is positive. On -1, s may already have been
// changed.
double ZQTrace::detectPeak(int i, int& s, int& e, int direction)
{
    const int S = signalStartPnt;
    const int E = signalEndPnt;
    const int d = direction >= 0 ? 1 : -1;
    if ((d == -1 && i <= S) || (d == 1 && i >= E))
        return -1.0;
    s = std::clamp(i, S, E);
    double height = 0.0;
    if (S >= 0 && S < E && E < m_numData) {
        // The range lies inside the samples, so a scan strictly between its ends has both
        // neighbours there: the walks and the top read them in place.
        const double* x = m_data;
        auto toMinimum = [&](int k) {
            // A minimum must be strictly below both neighbours, so a flat bottom such as 5, 3, 3,
            // 5 is walked through. Testing S and E first keeps both neighbour reads inside the
            // samples.
            while (k != S && k != E && !(x[k] < x[k + 1] && x[k] < x[k - 1]))
                k += d;
            return k;
        };
        s = toMinimum(s);
        if (s <= S || s >= E)
            return -1.0;
        e = toMinimum(s + d);
        for (int k = std::min(s, e) + 1; k < std::max(s, e); ++k)
            height = std::max(height, x[k]);
    } else {
        while (!scanIsMinimum(s) && s != S && s != E)
            s += d;
        if (s <= S || s >= E)
            return -1.0;
        e = s + d;
        while (!scanIsMinimum(e) && e != S && e != E)
            e += d;
        for (int k = std::min(s, e) + 1; k < std::max(s, e); ++k)
            height = std::max(height, at(k));
    }
    // A leftward search meets the right-hand minimum first, so the limits are put in order, though
    // only for a positive height.
    if (height > 0 && e < s)
        std::swap(s, e);
    return height;
}

// Keeps the widest run at or above level, the earlier one on a tie. A return of 0 leaves s and e
// untouched.
int ZQTrace::findWidestEvent(int a, int b, double level, int& s, int& e) const
{
    if (a >= b)
        return 0;
    int i0 = a;
    while (i0 < b && at(i0) < level)
        ++i0;
    if (i0 >= b)
        return 0;
    bool inEvent = true;
    int start = i0;
    int widest = 0;
    for (int j = i0 + 1; j <= b; ++j) {
        if (!inEvent) {
            if (at(j) >= level) {
                inEvent = true;
                // A later run is counted from the sample before it reaches level: with level 5 and
                // samples 6, 2, 7, 8, 2 from 0, it spans 1 to 3.
                start = j - 1;
            }
        } else if (at(j) < level) {
            inEvent = false;
            if (j - start > widest) {
                widest = j - start;
                s = start;
                e = j - 1;
            }
        }
    }
    if (inEvent && b - start + 1 > widest) {
        s = start;
        e = b;
    }
    return 1;
}

// Finds the largest rise between neighbouring block sums and the largest fall after it, then
// checks the stretch between them against the maxima before the rise. tailStart and tailEnd are
// written even when the stretch is shorter than minLen and 0 is returned.
int ZQTrace::detectBigTail(int a, int b, int minLen, int blockLen, double ratio, int& tailStart,
                           int& tailEnd) const
{
    if (blockLen <= 0)
        return 0;
    const int nb = (b - a + 1) / blockLen;
    if (nb < 10)
        return 0;
    std::vector<double> sums(nb, 0.0);
    for (int k = 0; k < nb; ++k) {
        const int first = a + k * (blockLen - 1);
        for (int i = first; i < first + blockLen; ++i)
            sums[k] += at(i);
    }
    int k1 = 0;
    double rise = sums[1] - sums[0];
    for (int k = 1; k <= nb - 2; ++k)
        if (sums[k + 1] - sums[k] > rise) {
            rise = sums[k + 1] - sums[k];
            k1 = k;
        }
    int k2 = 0;
    double fall = rise;
    // The fall is sought at least minLen / blockLen blocks after the rise. If no step qualifies,
    // k2 stays 0 and the next test gives up.
    for (int k = minLen / blockLen + k1; k <= nb - 2; ++k)
        if (sums[k + 1] - sums[k] < fall) {
            fall = sums[k + 1] - sums[k];
            k2 = k;
        }
    if (k1 >= k2 || k2 >= nb - 1)
        return 0;

    auto meanOfExtrema = [&](int from, int to, bool maxima, double& mean) {
        double sum = 0.0;
        int count = 0;
        for (int i = from; i <= to; ++i) {
            const bool hit =
                maxima ? at(i) > at(i - 1) && at(i) > at(i + 1) : at(i) < at(i - 1) && at(i) < at(i + 1);
            if (hit) {
                sum += at(i);
                ++count;
            }
        }
        if (count > 0)
            mean = sum / count;
        return count > 0;
    };
    double base = 0.0;
    // With k1 at 0 or 1 this range is empty, so a rise that early yields no tail.
    if (!meanOfExtrema(a + 1, a + (k1 - 1) * blockLen - 1, true, base))
        return 0;
    int ts = a + (k1 + 2) * blockLen;
    int te = a + (k2 - 2) * blockLen;
    if (ts >= te)
        return 0;
    double low = 0.0;
    if (!meanOfExtrema(ts, te, false, low) || low < base * ratio)
        return 0;
    // The limits move outward until the trace drops to this level: base 10, ratio 2 and low 60
    // give about 30.
    const double lev = std::max(base * ratio, low * 0.500001);
    while (ts > a && at(ts) > lev)
        --ts;
    while (te < b && at(te) > lev)
        ++te;
    tailStart = ts;
    tailEnd = te;
    return te - ts + 1 >= minLen ? 1 : 0;
}

void ZQTrace::determinePeakWidthForNormalizedData(int a, int b, double level, int& count, double& width) const
{
    count = 0;
    // One walk over the samples through sample(k); each step's earlier sample is the one the step
    // before read.
    const auto walk = [&](auto sample) {
        int i = a;
        // A peak already under way at a has no rising crossing and is skipped; one still open at b
        // is not counted either.
        while (i < b && sample(i) >= level)
            ++i;
        double sum = 0.0;
        double up = 0.0;
        bool above = false;
        double p = i < b ? sample(i) : 0.0;
        for (int k = i + 1; k <= b; ++k) {
            const double q = sample(k);
            if (!above && p < level && level <= q) {
                // Crossings are interpolated: samples 0, 1, 0 at scans 0 to 2 with level 0.5 cross
                // at 0.5 and 1.5, a width of 1.
                up = k - 1 + (level - p) / (q - p);
                above = true;
            } else if (above && p >= level && level > q) {
                sum += k - 1 + (p - level) / (p - q) - up;
                ++count;
                above = false;
            }
            p = q;
        }
        if (count >= 1)
            width = sum / count;
    };
    // Inside the samples they are read in place; at() clamps the rest to the nearest sample.
    if (a >= 0 && b < m_numData)
        walk([x = m_data](int k) { return x[k]; });
    else
        walk([this](int k) { return at(k); });
}

// Takes the mean of the local minima in the middle of the signal as reference, then walks in from
// each end. A short signal, or one without such minima, gives the whole signal range.
void ZQTrace::findPlateauRegion(int& s, int& e) const
{
    const int S = signalStartPnt;
    const int E = signalEndPnt;
    s = S;
    e = E;
    if (getSignalLength() - 1 < 10)
        return;
    const int L = E - S;
    const int p1 = S + static_cast<int>(L * 0.30001f);
    const int p2 = S + static_cast<int>(L * 0.60001f);
    double sum = 0.0;
    int count = 0;
    for (int i = p1; i <= p2; ++i)
        if (at(i) < at(i - 1) && at(i) < at(i + 1)) {
            sum += at(i);
            ++count;
        }
    if (count == 0)
        return;
    const double m = sum / count;
    const int w = static_cast<int>(sampleRate * 3.0001);
    const double hi = m * 1.500001;
    const double lo = m * 0.700001;

    int rises = 0;
    // s follows the samples at or below hi until a valley above lo, a sustained high stretch or
    // the eleventh isolated high sample stops the walk. With a mean of 100, lo is about 70 and hi
    // about 150.
    for (int i = S; i < p1; ++i) {
        if (i != S && at(i) > lo && at(i) < at(i - 1) && at(i) < at(i + 1))
            break;
        if (at(i) <= hi) {
            s = i;
            continue;
        }
        bool held = true;
        for (int k = 1; k <= w - 1 && held; ++k)
            held = at(i + k) >= hi;
        if (held || ++rises >= 11)
            break;
    }
    rises = 0;
    // The same walk from the other end, with the high stretch checked to the left.
    for (int j = E; j > p2; --j) {
        if (j != E && at(j) > lo && at(j) < at(j - 1) && at(j) < at(j + 1))
            break;
        if (at(j) <= hi) {
            e = j;
            continue;
        }
        bool held = true;
        for (int k = 1; k <= w - 1 && held; ++k)
            held = at(j - k) >= hi;
        if (held || ++rises >= 11)
            break;
    }
}

// Replaces the section with a Gaussian as high as its largest sample and centred on its weighted
// mean position. Sample a keeps its old value.
void ZQTrace::synthSinglePeak(int a, int b)
{
    if (a < 0 || b >= m_numData || a >= b)
        return;
    double* x = m_data;
    double weighted = 0.0, total = 0.0, H = x[a];
    int topAt = a;
    for (int i = a; i <= b; ++i) {
        weighted += i * x[i];
        total += x[i];
        if (x[i] > H) {
            H = x[i];
            topAt = i;
        }
    }
    if (total == 0.0)
        return;
    const double c = weighted / total;
    const double half = 0.5 * H;
    double var = 0.0;
    if (x[a] <= half || x[b] <= half) {
        int j = a - 1;
        while (j < b && at(j + 1) < half)
            ++j;
        const double L = at(j) < half && at(j + 1) != at(j) ? j + (half - at(j)) / (at(j + 1) - at(j)) : -1.0;
        j = b + 1;
        while (j > a && at(j - 1) < half)
            --j;
        const double R = at(j) < half && at(j - 1) != at(j) ? j - (half - at(j)) / (at(j - 1) - at(j)) : -1.0;
        double d;
        if (L >= 0 && R >= 0)
            d = (R - L) * 0.5;
        else if (L >= 0)
            d = topAt - L;
        else if (R >= 0)
            d = R - topAt;
        else
            d = (b - a + 1) * 0.5; // no crossing found: half the section, the widest a peak in it can be
        // d is half the width at half height: d = 10 gives var 144.27, and exp(-100 / 144.27) is
        // 0.5, as needed there.
        var = d * d * 1.4426952085639542;
    } else {
        const int t = x[b] < x[a] ? b : a;
        const double d = std::fabs(t - c);
        // Both ends exceed half height, so the curve is fitted through the lower one: H = 100,
        // x[t] = 80 and d = 10 give var 448. An end equal to H makes the logarithm 0, which the
        // check below rejects.
        var = d * d / std::log(H / x[t]);
    }
    // A width of zero (or one the section cannot give) would put no peak there at all.
    if (!(var > 0) || !std::isfinite(var))
        return;
    for (int i = a + 1; i <= b; ++i)
        x[i] = H * std::exp(-(i - c) * (i - c) / var);
}

} // namespace traceanl
