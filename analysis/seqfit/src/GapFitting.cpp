// GapFitting.cpp -- null bases, probabilities from heights, the candidate filters and the multi-base fit of a gap.
#include <seqfit/adapter/ZQCapSequen.h>

#include <algorithm>
#include <cmath>

namespace seqfit {

namespace {

// Both end points belong to the peak, so one that starts and ends on the same sample has width 1.
int width(const ZQPeakSequen& p)
{
    return p.getEndPnt() - p.getStartPnt() + 1;
}

// Keeps the candidates whose flag is set, in their order.
int keepFlagged(std::vector<ZQPeakSequen>& peaks, const std::vector<bool>& keep)
{
    // Reads one flag for each candidate, so keep must be at least as long as peaks.
    std::vector<ZQPeakSequen> kept;
    for (std::size_t i = 0; i < peaks.size(); ++i)
        if (keep[i])
            kept.push_back(peaks[i]);
    peaks = std::move(kept);
    return static_cast<int>(peaks.size());
}

} // namespace

ZQBase* ZQCapSequen::addBase(std::span<const ZQPeakSequen> peaks, std::span<const double> probs,
                             double confidence, int dir)
{
    // The direction changes sign on its way to the list; callers pass dir as they received it and
    // must not negate it themselves.
    return baseList.insert(peaks, probs, -dir, confidence);
}

ZQBase* ZQCapSequen::insertNullBase(double location, int dir)
{
    // A null base goes in like any other: one placeholder candidate with trace code 4, probability
    // 1 and confidence 0. Only its code, location and asymmetry index are set here.
    ZQPeakSequen placeholder;
    placeholder.setTraceCode(4);
    placeholder.setLocatn(location);
    placeholder.setAsymmetryIndex(0.0);
    const double one = 1.0;
    return addBase(std::span<const ZQPeakSequen>(&placeholder, 1), std::span<const double>(&one, 1), 0.0,
                   dir);
}

// Turns heights into weights that fall off as a bell curve below the highest peak, then scales
// them to sum to 1. Fewer than two peaks skip the formula.
std::vector<double> ZQCapSequen::assignProbAccordingHeights(std::span<const ZQPeakSequen> peaks, double hf)
{
    std::vector<double> probs(peaks.size(), 1.0);
    if (peaks.size() < 2)
        return probs;
    double H = peaks[0].getHeight();
    for (const ZQPeakSequen& p : peaks)
        H = std::max(H, p.getHeight());
    // The 2.3 fixes the weight at height hf * H to exp(-2.3), about 0.1. With hf 0.65, heights 100
    // and 65 give d of about 533 and weights 1 and 0.1, hence probabilities of about 0.91 and
    // 0.09. The spread is 0 when H is 0 or hf is 1.
    const double d = H * H * (1 - hf) * (1 - hf) / 2.3;
    double sum = 0.0;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        const double dh = peaks[i].getHeight() - H;
        // Where the spread is 0 the highest peaks share alike.
        probs[i] = d > 0 ? std::exp(-dh * dh / d) : (dh == 0.0 ? 1.0 : 0.0);
        sum += probs[i];
    }
    // The highest peak has dh 0 and so weight 1 in either case, which keeps the sum from being 0.
    for (double& p : probs)
        p /= sum;
    return probs;
}

// Leaves one candidate per trace code by comparing pairs. The lower of a pair goes in any case; if
// the two touch and the trace stays high where they meet, the higher one first takes over its
// span. The order of the survivors can change.
int ZQCapSequen::onePeakForOneColor(std::vector<ZQPeakSequen>& peaks) const
{
    const std::size_t n = peaks.size();
    std::vector<bool> alive(n, true);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n && alive[i]; ++j) {
            if (!alive[j] || peaks[i].getTraceCode() != peaks[j].getTraceCode())
                continue;
            // On equal heights the earlier peak wins.
            const bool iHigher = peaks[i].getHeight() >= peaks[j].getHeight();
            ZQPeakSequen& hi = iHigher ? peaks[i] : peaks[j];
            const ZQPeakSequen& lo = iHigher ? peaks[j] : peaks[i];
            // Stays -1 unless one peak ends on the very sample where the other starts.
            int shared = -1;
            if (lo.getEndPnt() == hi.getStartPnt())
                shared = lo.getEndPnt();
            else if (hi.getEndPnt() == lo.getStartPnt())
                shared = hi.getEndPnt();
            // A shallow dip means one split peak: with a lower height of 100, the trace at the
            // shared sample must exceed about 70.
            if (shared >= 0 && sample(hi.getTraceCode(), shared) > 0.7000001 * lo.getHeight()) {
                // The wider span counts in later comparisons, so a peak of 10 to 20 that absorbs
                // 20 to 30 can go on to absorb 30 to 40.
                hi.setStartPnt(std::min(hi.getStartPnt(), lo.getStartPnt()));
                hi.setEndPnt(std::max(hi.getEndPnt(), lo.getEndPnt()));
                hi.setSigma(hi.getSigma() + lo.getSigma() - 0.4);
            }
            alive[iHigher ? j : i] = false;
        }
    // Each hole from the front takes the last survivor behind it.
    std::size_t end = n;
    for (std::size_t k = 0; k < end; ++k) {
        if (alive[k])
            continue;
        while (end > k + 1 && !alive[end - 1])
            --end;
        // Nothing alive is left behind this hole, so the list ends just before it.
        if (end <= k + 1) {
            end = k;
            break;
        }
        // With five peaks of which the second and fifth are dead, the fourth moves into the second
        // place and the result is first, fourth, third.
        peaks[k] = peaks[end - 1];
        alive[k] = true;
        --end;
    }
    peaks.resize(end);
    return static_cast<int>(end);
}

// A peak is removed only if its area is under 0.3 of the largest and it is also lower than the
// peak with that area. That peak can't be lower than itself, so a list with peaks never becomes
// empty.
int ZQCapSequen::eliminateSmallPeaks(std::vector<ZQPeakSequen>& peaks)
{
    if (peaks.empty())
        return 0;
    std::size_t top = 0;
    for (std::size_t i = 1; i < peaks.size(); ++i)
        if (peaks[i].getApproximateArea() > peaks[top].getApproximateArea())
            top = i;
    const double A = peaks[top].getApproximateArea();
    const double H = peaks[top].getHeight();
    std::size_t n = peaks.size();
    for (std::size_t k = 0; k < n; ++k)
        if (peaks[k].getApproximateArea() < 0.3000001 * A && peaks[k].getHeight() < H) {
            peaks[k] = peaks[n - 1];
            --n;
        }
    peaks.resize(n);
    return static_cast<int>(n);
}

// Compares each peak's width times height with that of the highest peak. At 20 wide and 100 high
// the limit is about 800, so 15 by 50 goes and 17 by 50 stays. A peak as wide as the highest stays
// however low it is.
int ZQCapSequen::resolveAmbiguity(std::vector<ZQPeakSequen>& peaks)
{
    if (peaks.size() <= 1)
        return static_cast<int>(peaks.size());
    std::size_t top = 0;
    for (std::size_t i = 1; i < peaks.size(); ++i)
        if (peaks[i].getHeight() > peaks[top].getHeight())
            top = i;
    const double H = peaks[top].getHeight();
    const int W = width(peaks[top]);
    std::vector<bool> keep(peaks.size());
    // The test against H always keeps the highest peak, so callers with a non-empty list get one
    // back.
    for (std::size_t i = 0; i < peaks.size(); ++i)
        keep[i] = width(peaks[i]) * peaks[i].getHeight() >= W * H * 0.4000001 || peaks[i].getHeight() >= H ||
                  width(peaks[i]) >= W;
    return keepFlagged(peaks, keep);
}

// Removes at most one peak per call: the one with the smallest area, and only if a higher peak
// spans it completely.
int ZQCapSequen::reduceAmbiguity(std::vector<ZQPeakSequen>& peaks)
{
    if (peaks.size() <= 1)
        return static_cast<int>(peaks.size());
    std::size_t s = 0;
    for (std::size_t i = 1; i < peaks.size(); ++i)
        if (peaks[i].getArea() < peaks[s].getArea())
            s = i;
    for (std::size_t o = 0; o < peaks.size(); ++o)
        if (o != s && peaks[o].getHeight() > peaks[s].getHeight() &&
            peaks[o].getStartPnt() <= peaks[s].getStartPnt() &&
            peaks[o].getEndPnt() >= peaks[s].getEndPnt()) {
            // The last peak fills the free place, so order can change. The loop must stop here
            // because s may now lie past the end.
            peaks[s] = peaks.back();
            peaks.pop_back();
            break;
        }
    return static_cast<int>(peaks.size());
}

// Drops a low peak only when it sits strictly inside the bounds, is lower than both neighbours,
// and those neighbours are less than 1.4 spacings apart. Peaks on or outside the bounds are kept.
int ZQCapSequen::eliminateLowPeaks(double from, double to, double spacing,
                                   std::vector<ZQPeakSequen>& peaks) const
{
    // The float constants are widened on purpose of value: 0.3f is slightly above 0.3 and 1.4f
    // slightly below 1.4, so plain double constants would move both limits.
    const double low = static_cast<double>(0.3f) * normalizedHeight;
    const double near = static_cast<double>(1.4f) * spacing;
    std::vector<bool> keep(peaks.size(), true);
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        const double x = peaks[i].getLocatn();
        if (peaks[i].getHeight() >= low || !(x > from && x < to))
            continue;
        // Where no peak lies between this one and a bound, the bound acts as a neighbour of normal
        // height.
        double left = from, leftH = normalizedHeight, right = to, rightH = normalizedHeight;
        for (const ZQPeakSequen& o : peaks) {
            const double y = o.getLocatn();
            if (y < x && y > from && y > left) {
                left = y;
                leftH = o.getHeight();
            }
            if (y > x && y < to && y < right) {
                right = y;
                rightH = o.getHeight();
            }
        }
        // With spacing 10, neighbours at 100 and 112 are 12 apart, under 14, so a low peak at 105
        // goes. Removal is only flagged, so each peak is judged against the full list.
        if (right - left < near && peaks[i].getHeight() < leftH && peaks[i].getHeight() < rightH)
            keep[i] = false;
    }
    return keepFlagged(peaks, keep);
}

// Takes the peaks as they are when one event already holds exactly k clear ones. Otherwise it
// sorts them into k bins, makes bases or null bases from each bin, and finally looks for strong
// peaks in stretches still too wide.
void ZQCapSequen::fitMultiBases(int k, ZQBandEventList& events, double from, double to, double hf,
                                double step, double minSep, int dir)
{
    if (k < 1)
        return;
    const ZQBandEvent* only = events.getFirstPnter();
    // The event count must be tested first, since only is dereferenced right after it. Bases from
    // this branch get confidence 1, those made further down get 0.
    if (events.getNumEvents() == 1 && only->getNumPeaks() == k && events.getNumHighPeaks(hf) == k &&
        only->arePeaksWellSeprated(0.250000001 * step)) {
        const double one = 1.0;
        for (const ZQPeakSequen& p : only->fitPeaks())
            addBase(std::span<const ZQPeakSequen>(&p, 1), std::span<const double>(&one, 1), 1.0, dir);
        return;
    }
    std::vector<std::vector<ZQPeakSequen>> bins;
    std::vector<int> counts;
    events.binPeaks(bins, counts, k, from, to, minSep, normalizedHeight);
    // Needs a bin with at least one peak, so callers check filled first.
    auto highestIn = [&](int u) {
        const std::vector<ZQPeakSequen>& b = bins[static_cast<std::size_t>(u)];
        std::size_t top = 0;
        for (std::size_t i = 1; i < b.size(); ++i)
            if (b[i].getHeight() > b[top].getHeight())
                top = i;
        return b[top].getLocatn();
    };
    auto filled = [&](int u) {
        return counts[static_cast<std::size_t>(u)] > 0 && !bins[static_cast<std::size_t>(u)].empty();
    };
    std::vector<double> recorded;
    for (int u = 0; u < k; ++u) {
        if (!filled(u)) {
            double left = from, right = to;
            int li = u - 1, ri = u + 1;
            for (int v = u - 1; v >= 0; --v)
                if (filled(v)) {
                    left = highestIn(v);
                    li = v;
                    break;
                }
            for (int v = u + 1; v < k; ++v)
                if (filled(v)) {
                    right = highestIn(v);
                    ri = v;
                    break;
                }
            // An empty bin gets a null base only if its surroundings leave room. With neighbours
            // at 100 and 130 and step 12, 30 exceeds 21 and the base goes to 115.
            if (right - left > 1.750000001 * step) {
                const double at = left + (right - left) / (ri - li);
                insertNullBase(at, dir);
                recorded.push_back(at);
            }
            continue;
        }
        // Filters a copy, because later empty bins still look up the highest peak of the
        // unfiltered bin.
        std::vector<ZQPeakSequen> c = bins[static_cast<std::size_t>(u)];
        // Merging comes first, as it widens spans that resolveAmbiguity then measures.
        onePeakForOneColor(c);
        eliminateSmallPeaks(c);
        resolveAmbiguity(c);
        if (c.empty())
            continue;
        double lo = c[0].getLocatn(), hi = lo;
        for (const ZQPeakSequen& p : c) {
            lo = std::min(lo, p.getLocatn());
            hi = std::max(hi, p.getLocatn());
        }
        // Candidates close together, or in a gap of less than two steps, compete for one base;
        // otherwise they are spread over two.
        if (c.size() == 1 || hi - lo < 0.30000001 * step || to - from < 2.00000001 * step) {
            addBase(c, assignProbAccordingHeights(c, hf), 0.0, dir);
        } else {
            // With step 12, peaks at 100, 102 and 106 spread over 6, more than 3.6, so the middle
            // 103 puts two in the first base and one in the second. Each half gets its own
            // probabilities.
            const double middle = (lo + hi) / 2;
            std::vector<ZQPeakSequen> first, second;
            for (const ZQPeakSequen& p : c)
                (p.getLocatn() >= middle ? second : first).push_back(p);
            addBase(first, assignProbAccordingHeights(first, hf), 0.0, dir);
            addBase(second, assignProbAccordingHeights(second, hf), 0.0, dir);
        }
        recorded.push_back(c[0].getLocatn());
    }
    // The gap's bounds frame the recorded positions, so the stretches before the first and after
    // the last are searched too.
    std::vector<double> pos;
    pos.push_back(from);
    pos.insert(pos.end(), recorded.begin(), recorded.end());
    pos.push_back(to);
    for (std::size_t i = 0; i + 1 < pos.size(); ++i) {
        const double a = pos[i], b = pos[i + 1];
        if (!(b - a > 1.30000001 * step))
            continue;
        ZQPeakSequen best;
        if (!events.findHighestPeak(a + 0.250000001 * step, b - 0.250000001 * step, 0, best) ||
            best.getHeight() < 0.80000001 * normalizedHeight)
            continue;
        // With step 10 the peak must lie about 8 from both ends, so a stretch of 15 passes the
        // first test but can't gain a base.
        if (best.getLocatn() - a < 0.80000001 * step || b - best.getLocatn() < 0.80000001 * step)
            continue;
        const double one = 1.0;
        addBase(std::span<const ZQPeakSequen>(&best, 1), std::span<const double>(&one, 1), 0.0, dir);
    }
}

} // namespace seqfit
