// GapFilling.cpp -- how a gap between called bases (or between the read's end and the next high
// single band) is filled: the number of missing bases from the expected interval, the peaks of the
// gap's band events shared out into that many bases, null bases where nothing is seen.
#include <callplug/adapter/ZQCapSequen.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace callplug {

namespace {

// The low-peak rule's two thresholds are single-precision values widened to double (0.3F is
// 0.30000001192092896); kept that way so that every comparison, and so every call, stays the same.
constexpr double kLowPeakHeightFraction = static_cast<double>(0.3F); // of the reference height
constexpr double kLowPeakNeighbourSpan = static_cast<double>(1.4F); // expected intervals
// The spread of the height weights: (1 - probFactor)^2 x hMax^2 / 2.3.
constexpr double kHeightSpreadDivisor = 2.3;

double loc(const ZQPeakSequen& p)
{
    return p.getLocatn();
}

// Drops entry i of a peak set the way every reduction does: the last entry takes its place.
void dropPeak(ZQPeakSequen* peaks, int& n, int i)
{
    // The order of the set is lost, and slot i now holds a peak the caller may not have tested.
    // Callers that must test every peak therefore stay on i after a drop instead of stepping on.
    if (i != n - 1)
        peaks[i] = peaks[n - 1];
    --n;
}

} // namespace

void ZQCapSequen::assignProbAccordingHeights(int n, const ZQPeakSequen* peaks, double* probs,
                                             double probFactor) const
{
    if (n <= 0)
        return;
    if (n == 1) {
        probs[0] = 1.0;
        return;
    }
    double hMax = peaks[0].getHeight();
    for (int i = 1; i < n; ++i)
        hMax = std::max(hMax, peaks[i].getHeight());
    const double v = (1 - probFactor) * (1 - probFactor) * hMax * hMax * (1.0 / kHeightSpreadDivisor);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = peaks[i].getHeight() - hMax;
        // With no spread (all heights 0, or a factor of 1) the limit: the highest peaks share all.
        probs[i] = v > 0 ? std::exp(-d * d / v) : (d == 0 ? 1.0 : 0.0);
        sum += probs[i];
    }
    // The highest peak has d = 0 and so weighs 1 in either branch, which keeps sum at 1 or more:
    // the division holds even when every height is 0.
    for (int i = 0; i < n; ++i)
        probs[i] /= sum;
}

// Compares every pair of one channel and keeps the higher peak, or the one at i when they tie. The
// result is the new count; the survivors stand at the front of the array, not necessarily in scan
// order.
int ZQCapSequen::onePeakForOneColor(int n, ZQPeakSequen* peaks) const
{
    if (n < 2)
        return n;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n;) {
            if (peaks[i].getChnl() != peaks[j].getChnl()) {
                ++j;
                continue;
            }
            const int lower = peaks[j].getHeight() <= peaks[i].getHeight() ? j : i;
            const int higher = lower == j ? i : j;
            ZQPeakSequen& H = peaks[higher];
            const ZQPeakSequen& Lp = peaks[lower];
            const int c = H.getChnl();
            const bool lowerAfter = H.getEndPnt() == Lp.getStartPnt();
            const bool lowerBefore = Lp.getEndPnt() == H.getStartPnt();
            const int t = lowerAfter ? H.getEndPnt() : Lp.getEndPnt();
            // Two peaks that share a boundary scan t count as one band with a shallow dip if the
            // trace at t is above 0.7 of the lower height: with a lower peak of 50, a sample of 40
            // joins them and one of 30 does not. The higher peak then takes over the lower one's
            // extent and sigma; otherwise the lower one is dropped with nothing kept. The range
            // tests must come before getValue reads the trace.
            if ((lowerAfter || lowerBefore) && c >= 0 && c < m_numChnls && t >= 0 && t < m_numScans &&
                getValue(c, t) > 0.7000001 * Lp.getHeight()) {
                if (lowerAfter)
                    H.setEndPnt(Lp.getEndPnt());
                else
                    H.setStartPnt(Lp.getStartPnt());
                H.setSigma(H.getSigma() + Lp.getSigma() - 0.4);
            }
            // This comes after the joining above because it may overwrite the slot Lp refers to
            // and, when the higher peak is the last entry, move that peak away from where H
            // refers.
            dropPeak(peaks, n, lower);
            // The slot now holds another peak: test it too, so that one peak per colour remains.
            if (lower == i)
                j = i + 1;
        }
    }
    return n;
}

int ZQCapSequen::eliminateSmallPeaks(int n, ZQPeakSequen* peaks) const
{
    auto area = [](const ZQPeakSequen& p) {
        return (p.getEndPnt() - p.getStartPnt() + 1) * (p.getHeight() - p.getBase()) * 0.5;
    };
    // A and H both come from the peak with the largest triangular area, so H need not be the
    // greatest height in the set. With A = 200 and H = 50, a peak of area 50 and height 40 goes
    // (50 < 60), while one of area 50 and height 55 stays.
    double A = 0.0, H = 0.0;
    for (int i = 0; i < n; ++i)
        if (area(peaks[i]) > A) {
            A = area(peaks[i]);
            H = peaks[i].getHeight();
        }
    for (int i = 0; i < n; ++i) {
        // One pass on purpose: the last peak moved into slot i is not looked at again.
        if (area(peaks[i]) < 0.3000001 * A && peaks[i].getHeight() < H)
            dropPeak(peaks, n, i);
        if (i >= n - 1)
            break;
    }
    return n;
}

// Drops a peak only if it is lower and narrower than the highest peak and its width times height
// is under 0.4 of that peak's. Against a reference 10 scans wide and 100 high, a peak of 6 by 60
// goes (360 < 400) and one of 8 by 60 stays (480). The reference itself fails the h < H test, so
// at least one peak is left.
int ZQCapSequen::resolveAmbiguity(ZQPeakSequen* peaks, int n) const
{
    if (n <= 1)
        return n;
    int ref = 0;
    for (int i = 1; i < n; ++i)
        if (peaks[i].getHeight() > peaks[ref].getHeight())
            ref = i;
    // W and H are copied out because a drop may move the reference peak to another slot, after
    // which ref would no longer point at it.
    const double W = peaks[ref].getEndPnt() - peaks[ref].getStartPnt() + 1;
    const double H = peaks[ref].getHeight();
    for (int i = 0; i < n;) {
        const double w = peaks[i].getEndPnt() - peaks[i].getStartPnt() + 1;
        const double h = peaks[i].getHeight();
        if (w * h >= 0.4000001 * W * H || h >= H || w >= W)
            ++i;
        else
            dropPeak(peaks, n, i);
    }
    return n;
}

// Removes at most one peak: the one of smallest area, and only when a higher peak starts no later
// and ends no earlier than it does. The search stops at the first such peak, since after the drop
// s names a different peak or none.
int ZQCapSequen::reduceAmbiguity(int n, ZQPeakSequen* peaks, double, double) const
{
    if (n <= 1)
        return n;
    int s = 0;
    for (int i = 1; i < n; ++i)
        if (peaks[i].getArea() < peaks[s].getArea())
            s = i;
    for (int k = 0; k < n; ++k)
        if (k != s && peaks[k].getHeight() > peaks[s].getHeight() &&
            peaks[k].getStartPnt() <= peaks[s].getStartPnt() &&
            peaks[k].getEndPnt() >= peaks[s].getEndPnt()) {
            dropPeak(peaks, n, s);
            break;
        }
    return n;
}

// Drops peaks under 0.3 of refHeight that are squeezed between two higher neighbours. With
// refHeight 100 and interval 12, a peak of height 20 at 110 between higher ones at 104 and 118
// goes, since 14 is less than 16.8; with the right one at 122 the distance is 18 and it stays.
// Each drop takes effect at once, so peaks tested later see the remaining neighbours.
int ZQCapSequen::eliminateLowPeaks(double lo, double hi, double interval, ZQPeakSequen* peaks, int n) const
{
    const double thr = refHeight * kLowPeakHeightFraction;
    for (int i = 0; i < n;) {
        const ZQPeakSequen& p = peaks[i];
        const double x = loc(p), h = p.getHeight();
        bool drop = false;
        if (h < thr && lo < x && x < hi) {
            // Where no peak lies on a side, the interval's end stands in for the neighbour, with
            // refHeight as its height, so a low peak close to both ends can be dropped as well.
            double below = lo, above = hi, hBelow = refHeight, hAbove = refHeight;
            for (int k = 0; k < n; ++k) {
                if (k == i)
                    continue;
                const double y = loc(peaks[k]);
                if (y < x && y > below) {
                    below = y;
                    hBelow = peaks[k].getHeight();
                } else if (y > x && y < above) {
                    above = y;
                    hAbove = peaks[k].getHeight();
                }
            }
            drop = above - below < kLowPeakNeighbourSpan * interval && hBelow > h && hAbove > h;
        }
        if (drop)
            dropPeak(peaks, n, i);
        else
            ++i;
    }
    return n;
}

// Makes exactly one base out of the peaks of lo..hi (hi excluded): the tallest of each channel is
// kept, weak ones are removed by resolveAmbiguity, and the rest share the base's probability by
// height. A range without a usable peak gets a null base at its middle.
void ZQCapSequen::packPeaksIn(double lo, double hi, int n, const ZQPeakSequen* peaks, double probFactor,
                              int dir)
{
    ZQPeakSequen held[4];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const ZQPeakSequen& p = peaks[i];
        // The channel test also bounds held: with channels 0 to 3 only and one entry per channel,
        // count cannot pass 4.
        if (!(lo <= loc(p) && loc(p) < hi) || p.getChnl() < 0 || p.getChnl() > 3)
            continue;
        int k = 0;
        while (k < count && held[k].getChnl() != p.getChnl())
            ++k;
        if (k == count)
            held[count++] = p;
        else if (p.getHeight() > held[k].getHeight())
            held[k] = p;
    }
    if (count == 0) {
        insertNullBase((lo + hi) * 0.500001, -dir);
        return;
    }
    count = resolveAmbiguity(held, count);
    double probs[4];
    assignProbAccordingHeights(count, held, probs, probFactor);
    baseList.insert(count, held, probs, -dir, 0.0);
}

// Turns the peaks of one segment into at most as many bases as the segment's length allows. Peaks
// that fit the limit become a base each; too many are first thinned by eliminateLowPeaks and, if
// still too many, grouped into max bases.
void ZQCapSequen::processPeaks(double lo, double hi, double interval, ZQPeakSequen* peaks, int n,
                               double probFactor, int dir)
{
    const int max = determMissingBases(hi - lo, interval).getMax();
    auto inside = [&](const ZQPeakSequen& p) { return lo <= loc(p) && loc(p) < hi; };
    if (std::count_if(peaks, peaks + n, inside) > max)
        n = eliminateLowPeaks(lo, hi, interval, peaks, n);
    std::vector<double> at;
    for (int i = 0; i < n; ++i)
        if (inside(peaks[i]))
            at.push_back(loc(peaks[i]));
    if (static_cast<int>(at.size()) <= max) {
        const double one = 1.0;
        for (int i = 0; i < n; ++i)
            if (inside(peaks[i]))
                baseList.insert(1, &peaks[i], &one, -dir, 0.0);
        return;
    }
    // The peaks outnumber the limit here, so a limit of 0 leaves them all uncalled.
    if (max <= 0)
        return;
    if (max == 1) {
        packPeaksIn(lo, hi, n, peaks, probFactor, dir);
        return;
    }
    // The segment is cut in the middle of the max - 1 widest gaps between neighbouring peaks,
    // which gives max groups. For peaks at 10, 14, 26 and 30 and max = 2, the gaps are 4, 12 and
    // 4: the first is kept, then replaced by the wider second, and the cut falls at about 20. The
    // positions must be sorted first, or the differences would not be gaps between neighbours.
    std::sort(at.begin(), at.end());
    struct Gap {
        double width, mid;
    };
    std::vector<Gap> kept;
    for (std::size_t k = 1; k < at.size(); ++k) {
        const Gap g{at[k] - at[k - 1], (at[k] + at[k - 1]) * 0.500001};
        if (static_cast<int>(kept.size()) < max - 1) {
            kept.push_back(g);
            continue;
        }
        auto narrowest = std::min_element(kept.begin(), kept.end(),
                                          [](const Gap& a, const Gap& b) { return a.width < b.width; });
        if (g.width > narrowest->width)
            *narrowest = g;
    }
    std::vector<double> bounds{lo};
    for (const Gap& g : kept)
        bounds.push_back(g.mid);
    // The kept gaps can be out of scan order once one has been replaced, and packPeaksIn needs
    // rising bounds. The first entry, lo, is left out of the sort.
    std::sort(bounds.begin() + 1, bounds.end());
    bounds.push_back(hi);
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
        packPeaksIn(bounds[k], bounds[k + 1], n, peaks, probFactor, dir);
}

// Fills one stretch between dividers from the peaks it takes out of the events. The case depends
// on the number of peaks m and the expected range: no peak gives min null bases; one peak gives a
// base if it is high or a base is required; several peaks are segmented where more than one base
// may fit, or else merged into a single base if at least one of them is high.
void ZQCapSequen::cleanUpDataIn(double lo, double hi, double interval, double level, double probFactor,
                                ZQBandEventList& events, int dir)
{
    // Room for the peaks that lay in the interval at the start: a tail the clean-up meets again
    // could add more, which are left out.
    std::vector<ZQPeakSequen> peaks(static_cast<std::size_t>(std::max(events.getNumPeaksIn(lo, hi), 0)));
    std::vector<ZQPeakSequen> taken;
    events.cleanUpDataIn(lo, hi, taken);
    std::copy_n(taken.begin(), std::min(taken.size(), peaks.size()), peaks.begin());
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const ZQPeakSequen& a, const ZQPeakSequen& b) { return loc(a) < loc(b); });
    const ZQRange range = determMissingBases(hi - lo, interval);
    const int min = range.getMin(), max = range.getMax();
    const int m = static_cast<int>(peaks.size());
    const int nHigh = static_cast<int>(std::count_if(
        peaks.begin(), peaks.end(), [&](const ZQPeakSequen& p) { return p.getHeight() > level; }));
    // Spaces the least number of bases expected between a and b evenly, leaving both ends free:
    // for a = 100, b = 136 and k = 2 they fall at 112 and 124.
    auto nulls = [&](double a, double b) {
        const int k = determMissingBases(b - a, interval).getMin();
        for (int j = 1; j <= k; ++j)
            insertNullBase(a + j * (b - a) / (k + 1), dir);
    };
    const double one = 1.0;
    if (m == 0) {
        for (int j = 1; j <= min; ++j)
            insertNullBase(lo + j * (hi - lo) / (min + 1), dir);
    } else if (m == 1) {
        int added = 0;
        if (nHigh == 1 || min >= 1) {
            baseList.insert(1, &peaks[0], &one, -dir, 0.0);
            added = 1;
        }
        if (min > added) {
            nulls(lo, loc(peaks[0]));
            nulls(loc(peaks[0]), hi);
        }
    } else if (max > 1) {
        // A cut is made wherever neighbouring peaks, or a peak and an end, lie more than 1.4 mean
        // spacings apart. With lo = 100, hi = 148 and min = 4 the limit is 16.8, so peaks at 110,
        // 130 and 140 are cut once, near 120, and a null base goes there for the band not seen.
        const double step = (hi - lo) / std::max(min, 1) * 1.4000001;
        std::vector<double> bounds{lo};
        double prev = lo;
        for (const ZQPeakSequen& p : peaks) {
            if (loc(p) - prev > step)
                bounds.push_back((loc(p) + prev) * 0.500001);
            prev = loc(p);
        }
        if (hi - prev > step)
            bounds.push_back((prev + hi) * 0.500001);
        bounds.push_back(hi);
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
            // Each segment gets its own copy of the peaks of its range: a reduction in one segment
            // must not hide or repeat a peak in the next.
            std::vector<ZQPeakSequen> own;
            for (const ZQPeakSequen& p : peaks)
                if (bounds[k] <= loc(p) && loc(p) < bounds[k + 1])
                    own.push_back(p);
            processPeaks(bounds[k], bounds[k + 1], interval, own.data(), static_cast<int>(own.size()),
                         probFactor, dir);
            if (k + 2 < bounds.size())
                insertNullBase(bounds[k + 1], dir);
        }
    } else if (nHigh >= 1) {
        // Zeroing the lower peak of a channel takes it below the level, so the next step passes
        // over it and each channel gives the base at most its tallest peak.
        for (int i = 0; i < m; ++i)
            for (int j = i + 1; j < m; ++j)
                if (peaks[i].getChnl() == peaks[j].getChnl())
                    peaks[peaks[j].getHeight() <= peaks[i].getHeight() ? j : i].setHeight(0.0);
        std::vector<ZQPeakSequen> high;
        for (const ZQPeakSequen& p : peaks)
            if (p.getHeight() > level)
                high.push_back(p);
        std::vector<double> probs(high.size());
        assignProbAccordingHeights(static_cast<int>(high.size()), high.data(), probs.data(), probFactor);
        baseList.insert(static_cast<int>(high.size()), high.data(), probs.data(), -dir, 0.0);
    }
}

// Fills a gap whose number of bases n is known exactly. If one event holds n high, well separated
// peaks, each fitted peak is a base. Otherwise the peaks are binned into n slots, each filled slot
// is reduced and called, empty slots get a null base where there is room, and a last pass looks
// for a peak in stretches that stayed too wide.
void ZQCapSequen::fitMultiBases(int n, ZQBandEventList& events, double lo, double hi, double probFactor,
                                double interval, double minSep, int dir)
{
    if (n < 1)
        return;
    const double one = 1.0;
    if (events.getNumEvents() == 1 && events.getNumPeaks() == n && events.getNumHighPeaks(probFactor) == n &&
        events.arePeaksWellSeprated(0.250000001 * interval)) {
        for (const ZQPeakSequen& p : events.getFirstEvent()->fitPeaks())
            baseList.insert(1, &p, &one, -dir, 1.0);
        return;
    }
    std::vector<std::vector<ZQPeakSequen>> binned;
    std::vector<int> counts;
    events.binPeaks(binned, counts, n, lo, hi, minSep, refHeight);
    // These point into the vectors of binned, and the reductions below edit the peaks in place
    // there, so binned must not be resized while bins is in use.
    std::vector<ZQPeakSequen*> bins(static_cast<std::size_t>(n), nullptr);
    for (std::size_t i = 0; i < bins.size(); ++i)
        if (!binned[i].empty())
            bins[i] = binned[i].data();
    // A slot that no fitted peak reached holds no peak: it must not become a base at scan 0.
    for (int i = 0; i < n; ++i) {
        int& c = counts[static_cast<std::size_t>(i)];
        ZQPeakSequen* b = bins[static_cast<std::size_t>(i)];
        int kept = 0;
        for (int k = 0; k < c && b; ++k)
            if (b[k].getSigma() > 0)
                b[kept++] = b[k];
        c = b ? kept : 0;
    }
    auto anchor = [&](int j) {
        const ZQPeakSequen* b = bins[static_cast<std::size_t>(j)];
        double x = loc(b[0]);
        for (int k = 1; k < counts[static_cast<std::size_t>(j)]; ++k)
            if (b[k].getHeight() > b[0].getHeight())
                x = loc(b[k]);
        return x;
    };
    std::vector<double> position(static_cast<std::size_t>(n));
    std::vector<bool> placed(static_cast<std::size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        const auto iu = static_cast<std::size_t>(i);
        if (counts[iu] > 0) {
            ZQPeakSequen* b = bins[iu];
            int m = onePeakForOneColor(counts[iu], b);
            m = eliminateSmallPeaks(m, b);
            if (m > 0)
                m = resolveAmbiguity(b, m);
            // The reduced count has to be stored: a later empty slot looks back through anchor,
            // which reads this many entries, and those beyond it are leftovers of dropped peaks.
            counts[iu] = m;
            if (m == 1) {
                baseList.insert(1, b, &one, -dir, 0.0);
            } else if (m > 1) {
                double first = loc(b[0]), last = loc(b[0]);
                for (int k = 1; k < m; ++k) {
                    first = std::min(first, loc(b[k]));
                    last = std::max(last, loc(b[k]));
                }
                auto oneBase = [&](std::vector<ZQPeakSequen> group) {
                    if (group.empty())
                        return;
                    std::vector<double> probs(group.size());
                    assignProbAccordingHeights(static_cast<int>(group.size()), group.data(), probs.data(),
                                               probFactor);
                    baseList.insert(static_cast<int>(group.size()), group.data(), probs.data(), -dir, 0.0);
                };
                // A slot may yield two bases when its peaks spread over at least 0.3 of an
                // interval and the whole gap spans at least two: with interval 12, that is 3.6
                // scans and 24 scans. The peaks are then split about the middle of their spread,
                // and each side shares its own probabilities.
                if (last - first >= 0.30000001 * interval && hi - lo >= 2.00000001 * interval) {
                    const double mid = (first + last) * 0.500001;
                    std::vector<ZQPeakSequen> a, z;
                    for (int k = 0; k < m; ++k)
                        (loc(b[k]) < mid ? a : z).push_back(b[k]);
                    oneBase(a);
                    oneBase(z);
                } else {
                    oneBase(std::vector<ZQPeakSequen>(b, b + m));
                }
            }
            if (m > 0) {
                position[iu] = loc(b[0]);
                placed[iu] = true;
            }
            continue;
        }
        // The nearest slots with peaks bound the empty one; running off either side of the array
        // means that lo or hi is the bound. If the room between the bounds is 1.75 intervals or
        // less, no null base is added and the slot stays unplaced.
        int left = i - 1, right = i + 1;
        while (left >= 0 && counts[static_cast<std::size_t>(left)] == 0)
            --left;
        while (right < n && counts[static_cast<std::size_t>(right)] == 0)
            ++right;
        const double L = left >= 0 ? anchor(left) : lo;
        const double R = right < n ? anchor(right) : hi;
        if (R - L > 1.750000001 * interval) {
            position[iu] = L + (R - L) / (right - left);
            placed[iu] = true;
            insertNullBase(position[iu], dir);
        }
    }
    std::vector<double> P;
    for (int i = 0; i < n; ++i)
        if (placed[static_cast<std::size_t>(i)])
            P.push_back(position[static_cast<std::size_t>(i)]);
    // With hi as the last entry, the stretch after the final base is examined like the others.
    P.push_back(hi);
    double prev = lo;
    for (std::size_t k = 0; k < P.size(); ++k) {
        const double cur = P[k];
        ZQPeakSequen p;
        // A quarter interval is kept clear at each end so that the flanks of the bases already
        // placed are not found again. With interval 12, prev = 100 and cur = 118, the stretch of
        // 18 exceeds 15.6 and the search covers 103 to 115. A stretch next to one shorter than 0.8
        // of an interval is left alone, as the wide and the tight one may only be an uneven
        // spacing.
        if (cur - prev > 1.30000001 * interval &&
            events.findHighestPeak(prev + 0.250000001 * interval, cur - 0.250000001 * interval, 0.0, p)) {
            // The stretches on either side, where there is one: before prev (from the position
            // before it, or lo) and after cur (to the next position, or hi).
            const bool tightBefore = k > 0 && prev - (k >= 2 ? P[k - 2] : lo) < 0.80000001 * interval;
            const bool tightAfter = k + 1 < P.size() && P[k + 1] - cur < 0.80000001 * interval;
            if (!tightBefore && !tightAfter)
                baseList.insert(1, &p, &one, -dir, 0.0);
        }
        prev = cur;
    }
}

// Chooses how the gap is filled. An exact count of one or more is met directly; a count that is a
// range is settled by the dominant peaks if their number falls within it and they are well
// separated; anything else is split at high divider peaks, and the stretches between them go to
// cleanUpDataIn.
void ZQCapSequen::treatDataInGap(double lo, double hi, double interval, int dir)
{
    const ZQRange range = determMissingBases(hi - lo, interval);
    const int min = range.getMin();
    int max = range.getMax();
    // The gap's events are searched once: the test for a base the count missed reads the same list
    // that is filled from below.
    ZQBandEventList events;
    const bool anyEvent = findEventsInGapIncludingPartial(lo, hi, events);
    // A gap longer than one interval with an event above 0.63 of refHeight may hold a base though
    // the count allows none. Only max is raised, so the base is permitted but not required.
    if (max == 0 && hi - lo > 1.00000001 * interval && anyEvent &&
        events.getMaxHeight() > refHeight * 0.63000001)
        max = 1;
    const double one = 1.0;
    if (min == max && min >= 1) {
        if (min > 1) {
            fitMultiBases(min, events, lo, hi, 0.65000001, interval, 0.30000001 * interval, dir);
        } else if (events.getNumEvents() == 0) {
            insertNullBase((lo + hi) * 0.500001, dir);
        } else {
            events.deleteLowEvent(0.65000001);
            const std::vector<ZQPeakSequen> peaks = events.tallestFittedPeaks();
            // Leaves one peak per channel, the tallest; on a tie the later one stays. The inner
            // loop ends as soon as peak i is itself dropped, so it cannot go on to remove others.
            std::vector<bool> dropped(peaks.size(), false);
            for (std::size_t i = 0; i < peaks.size(); ++i)
                for (std::size_t j = i + 1; j < peaks.size() && !dropped[i]; ++j)
                    if (!dropped[j] && peaks[i].getChnl() == peaks[j].getChnl())
                        dropped[peaks[j].getHeight() >= peaks[i].getHeight() ? i : j] = true;
            std::vector<ZQPeakSequen> kept;
            for (std::size_t i = 0; i < peaks.size(); ++i)
                if (!dropped[i])
                    kept.push_back(peaks[i]);
            const int k = reduceAmbiguity(static_cast<int>(kept.size()), kept.data(), 0.0, 0.0);
            if (k > 0) {
                std::vector<double> probs(static_cast<std::size_t>(k));
                assignProbAccordingHeights(k, kept.data(), probs.data(), 0.65000001);
                baseList.insert(k, kept.data(), probs.data(), -dir, 0.0);
            }
        }
        return;
    }
    const double level = 0.65000001 * refHeight;
    const int d = events.getNumHighDominantPeaks(level);
    // The cast after adding a half rounds to the nearest whole scan: interval 12 gives 4.2 and so
    // 4, interval 13 gives 4.55 and so 5.
    const int sep = static_cast<int>(0.350000001 * interval + 0.500001);
    if (min <= d && d <= max && events.arePeaksWellSeprated(sep)) {
        if (events.getNumPeaks() == 1) {
            // A lone peak of at most a quarter of refHeight is passed over as long as the count
            // does not demand a base.
            if (!(events.getMaxHeight() <= 0.250000001 * refHeight && min < 1)) {
                ZQPeakSequen p;
                events.getFirstEvent()->fitSinglePeak(p, false);
                baseList.insert(1, &p, &one, -dir, 0.0);
            }
        } else if (d > 0) {
            std::vector<std::vector<ZQPeakSequen>> groups;
            std::vector<int> counts;
            events.groupPeaksByDominance(groups, counts, d, 0.65000001, level);
            for (std::vector<ZQPeakSequen>& group : groups) {
                const int c = static_cast<int>(group.size());
                if (c < 1)
                    continue;
                std::vector<double> probs(static_cast<std::size_t>(c));
                assignProbAccordingHeights(c, group.data(), probs.data(), 0.65000001);
                baseList.insert(c, group.data(), probs.data(), -dir, 0.0);
            }
        }
        return;
    }
    // Each divider is called as a base of its own and closes the stretch that began at the
    // previous one, so start moves along the gap. The call after the loop handles what follows the
    // last divider, or the whole gap if there was none.
    double start = lo;
    ZQPeakSequen divider;
    for (;;) {
        // A divider none of whose fitted peaks reaches the level is no divider: the list says so
        // rather than find it again for ever.
        if (!events.extractDivider(level, 0.30000001 * interval, divider))
            break;
        baseList.insert(1, &divider, &one, -dir, 0.0);
        cleanUpDataIn(start, loc(divider), interval, level, 0.65000001, events, dir);
        start = loc(divider);
    }
    cleanUpDataIn(start, hi, interval, level, 0.65000001, events, dir);
}

} // namespace callplug
