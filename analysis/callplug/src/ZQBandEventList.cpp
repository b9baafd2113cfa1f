// ZQBandEventList.cpp -- membership, counts and dominance tests, and the ways peaks are shared out.
#include <callplug/ZQBandEventList.h>

#include <algorithm>
#include <vector>

namespace callplug {

// Owns band events as a singly linked list of heap copies, and counts, compares and hands out
// their peaks. The dominance counts, the grouping and the divider search share one test,
// isPointHigherThanOtherEvents, which asks whether another event dominates a scan at a given
// level. binPeaks trims the events before it sorts their peaks, and extractDivider and
// cleanUpDataIn take peaks out of the list. removeEvent deletes the event it is given, so a walk
// that may remove reads the next pointer first.
ZQBandEventList::~ZQBandEventList()
{
    while (firstPnter) {
        ZQBandEvent* next = firstPnter->getPnterToNext();
        delete firstPnter;
        firstPnter = next;
    }
    lastPnter = nullptr;
    numEvents = 0;
}

void ZQBandEventList::addEvent(const ZQBandEvent& e)
{
    auto* copy = new ZQBandEvent;
    *copy = e;
    // The copy becomes the tail, so its link must be null whatever the assignment left in it;
    // otherwise a walk would run on into another chain.
    copy->setPnterToNext(nullptr);
    if (lastPnter)
        lastPnter->setPnterToNext(copy);
    else
        firstPnter = copy;
    lastPnter = copy;
    ++numEvents;
}

// The event is found by address, not by content, and a pointer that is not in the list changes
// nothing. After a match e is deleted and must not be used again.
void ZQBandEventList::removeEvent(ZQBandEvent* e)
{
    ZQBandEvent* prev = nullptr;
    for (ZQBandEvent* p = firstPnter; p; prev = p, p = p->getPnterToNext()) {
        if (p != e)
            continue;
        if (prev)
            prev->setPnterToNext(p->getPnterToNext());
        else
            firstPnter = p->getPnterToNext();
        // When the tail goes, its predecessor takes over. For the only event prev is null, so both
        // ends become null and addEvent can start afresh.
        if (lastPnter == p)
            lastPnter = prev;
        delete p;
        --numEvents;
        return;
    }
}

int ZQBandEventList::getNumPeaks() const
{
    int n = 0;
    for (const ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext())
        n += e->getNumPeaks();
    return n;
}

double ZQBandEventList::getMaxHeight() const
{
    // Starting at zero makes an empty list report a height of 0.
    double top = 0.0;
    for (const ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext())
        top = std::max(top, e->getMaxHeight());
    return top;
}

int ZQBandEventList::getNumHighPeaks(double frac) const
{
    // The bar is relative to the highest event and must be passed strictly: with a top of 200 and
    // frac 0.5, a peak of 100 is not counted and one of 101 is.
    const double thr = frac * getMaxHeight();
    int n = 0;
    for (const ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext())
        for (int k = 0; k < e->getNumPeaks(); ++k)
            n += e->getPeakHeight(k) > thr ? 1 : 0;
    return n;
}

void ZQBandEventList::deleteLowEvent(double frac)
{
    // Taken once before the walk, so that removals cannot shift the bar for the events that
    // follow.
    const double thr = frac * getMaxHeight();
    for (ZQBandEvent* e = firstPnter; e;) {
        ZQBandEvent* next = e->getPnterToNext();
        if (e->getMaxHeight() < thr)
            removeEvent(e);
        e = next;
    }
}

bool ZQBandEventList::arePeaksWellSeprated(double minSep) const
{
    for (const ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext())
        if (!e->arePeaksWellSeprated(minSep))
            return false;
    return true;
}

int ZQBandEventList::getNumPeaksIn(double lo, double hi) const
{
    int n = 0;
    for (const ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext())
        for (int k = 0; k < e->getNumPeaks(); ++k) {
            const double t = e->getPeakLocatn(k);
            // Both ends are exclusive: a peak exactly at lo or hi is not counted.
            n += lo < t && t < hi ? 1 : 0;
        }
    return n;
}

// The event that own points to is left out of the comparison, so that a peak is not judged against
// its own event.
bool ZQBandEventList::isPointHigherThanOtherEvents(int scan, double level, const ZQBandEvent* own) const
{
    for (const ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext())
        if (e != own && e->dominate(scan, level))
            return false;
    return true;
}

int ZQBandEventList::getNumHighDominantPeaks(double minHeight) const
{
    int n = 0;
    for (const ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext())
        for (int k = 0; k < e->getNumPeaks(); ++k) {
            const double h = e->getPeakHeight(k);
            n += h > minHeight && isPointHigherThanOtherEvents(e->getPeakLocatn(k), h, e) ? 1 : 0;
        }
    return n;
}

// Trims a low first or last peak from events with several peaks. The peak must be low against
// height, hardly separated from its neighbour by a dip, and squeezed between that neighbour and a
// higher peak of the list or the interval's end. At most one peak goes from each side of an event
// per call.
void ZQBandEventList::removeSideLobes(double lo, double hi, double width, double height)
{
    if (numEvents < 2)
        return;
    // With height 100 and width 10 the limits are about 60 and 12. The extra digits settle ties: a
    // peak of exactly 60 and a gap of exactly 12 still qualify, while a dip of exactly 0.7 of the
    // peak does not.
    const double hT = height * 0.6000001;
    const double wT = width * 1.2000001;
    for (ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext()) {
        if (e->getNumPeaks() <= 1)
            continue;
        const double h0 = e->getPeakHeight(0);
        if (h0 < hT && e->getDipHeightAfterPeak(0) > h0 * 0.7000001) {
            const double p1 = e->getPeakLocatn(1);
            // r moves right to the nearest last peak before p1 that is higher than h0. It starts
            // at lo, so a p1 close to the interval's start is enough by itself.
            double r = lo;
            for (const ZQBandEvent* f = firstPnter; f; f = f->getPnterToNext()) {
                const double t = f->getLastPeakLocatn();
                if (t < p1 && t > r && f->getHeight(f->getLastPeakLocatn()) > h0)
                    r = t;
                if (p1 - r < wT) {
                    e->truncatFirstPeak();
                    break;
                }
            }
        }
        // Read again because the first peak may just have been cut, which shifts the peak indices
        // and can leave a single peak.
        const int n = e->getNumPeaks();
        if (n <= 1)
            continue;
        const double hl = e->getPeakHeight(n - 1);
        if (hl < hT && e->getDipHeightAfterPeak(n - 2) > hl * 0.7000001) {
            const double p = e->getPeakLocatn(n - 2);
            // Mirror image of the search above: r moves left from hi to the nearest higher first
            // peak beyond p.
            double r = hi;
            for (const ZQBandEvent* f = firstPnter; f; f = f->getPnterToNext()) {
                const double t = f->getFirstPeakLocatn();
                if (t > p && t < r && f->getHeight(f->getFirstPeakLocatn()) > hl)
                    r = t;
                if (r - p < wT) {
                    e->truncatLastPeak();
                    break;
                }
            }
        }
    }
}

// Sorts the peaks between lo and hi into numBins bins and fills each with fitted peaks. Counting
// comes first, then boundaries may shift to fill an empty bin from a crowded neighbour, and only
// then are the arrays allocated, so that their sizes match the final counts. The events themselves
// are changed by the trimming.
void ZQBandEventList::binPeaks(ZQPeakSequen** bins, int* counts, int numBins, double lo, double hi,
                               double minSep, double height)
{
    if (numBins < 1)
        return;
    // The first and last bins are one and a half widths wide, the inner ones a single width. For
    // lo 0, hi 50 and four bins, w is 10 and the boundaries are 15, 25, 35 and 50.
    const double w = (hi - lo) / (numBins + 1);
    removeSideLobes(lo, hi, w, height);
    std::vector<double> b(static_cast<std::size_t>(numBins));
    for (int i = 0; i < numBins - 1; ++i)
        b[i] = lo + (i + 1.5) * w;
    b[numBins - 1] = hi;
    std::fill(counts, counts + numBins, 0);
    // The bin of a scan: the number of boundaries at or below it; numBins (no bin) at or beyond hi.
    auto binOf = [&](double t) {
        // There is no check against lo: a peak before it falls into bin 0. With a boundary at 15,
        // a peak at 14 is in bin 0 and one at 15 in bin 1.
        int j = numBins;
        while (j > 0 && t < b[j - 1])
            --j;
        return j;
    };
    // Must come before the counting, since it can change the number of peaks an event has.
    for (ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext())
        e->eliminateClosePeaks(minSep);
    for (const ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext())
        for (int k = 0; k < e->getNumPeaks(); ++k) {
            const int j = binOf(e->getPeakLocatn(k));
            if (j < numBins)
                ++counts[j];
        }

    for (int i = 0; i < numBins; ++i) {
        if (counts[i] != 0)
            continue;
        // An empty bin may borrow only from a neighbour with more than one peak, and only if the
        // bin on its other side holds exactly one or does not exist. The two flags exclude each
        // other, because they ask opposite things of bin i - 1.
        const bool right = i + 1 < numBins && counts[i + 1] > 1 && (i == 0 || counts[i - 1] == 1);
        const bool left = i > 0 && counts[i - 1] > 1 && (i == numBins - 1 || counts[i + 1] == 1);
        // Counts how often r moved, not how many peaks there are. Peaks met at 12 and then 8 give
        // one step on the left side, 8 and then 12 give two, and then nothing is borrowed.
        int steps = 0;
        if (left) {
            double r = lo;
            for (const ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext())
                for (int k = 0; k < e->getNumPeaks(); ++k) {
                    const double t = e->getPeakLocatn(k);
                    if (t < b[i - 1] && t >= r) {
                        r = t;
                        ++steps;
                    }
                }
            if (steps == 1) {
                // A peak exactly on a boundary belongs to the bin above it, so moving the boundary
                // onto the peak is enough to bring it into bin i.
                b[i - 1] = r;
                counts[i] = 1;
                --counts[i - 1];
            }
        } else if (right) {
            double r = hi;
            for (const ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext())
                for (int k = 0; k < e->getNumPeaks(); ++k) {
                    const double t = e->getPeakLocatn(k);
                    if (t >= b[i] && t <= r) {
                        r = t;
                        ++steps;
                    }
                }
            if (steps == 1) {
                // Here the boundary has to lie just past the peak; exactly on it, the peak would
                // stay in bin i + 1.
                b[i] = r + 0.1;
                counts[i] = 1;
                --counts[i + 1];
            }
        }
    }
    // The arrays pass to the caller, who must release them with delete[]. For an empty bin bins[i]
    // is not written, so counts[i] has to be looked at first.
    for (int i = 0; i < numBins; ++i)
        if (counts[i] > 0)
            bins[i] = new ZQPeakSequen[counts[i]];
    for (const ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext()) {
        const std::vector<ZQPeakSequen> p = e->fitPeaks();
        for (int k = 0; k < static_cast<int>(p.size()); ++k) {
            // The bin comes from the event's own k-th peak, not from the fitted location, so that
            // it agrees with the counting above. This needs fitPeaks to return its peaks in the
            // event's order.
            const int j = binOf(e->getPeakLocatn(k));
            if (j >= numBins || counts[j] <= 0)
                continue;
            // A slot is taken to be free while its sigma is not positive, so new elements must
            // start that way. Once all slots of the bin are filled, further peaks are dropped.
            for (int slot = 0; slot < counts[j]; ++slot)
                if (bins[j][slot].getSigma() <= 0) {
                    bins[j][slot] = p[static_cast<std::size_t>(k)];
                    break;
                }
        }
    }
}

// Makes one group for each dominant peak above minHeight, in list order. The group covers the
// scans around the peak where its event stays undominated, and it collects fitted peaks of every
// event that fall there, at most one per channel.
void ZQBandEventList::groupPeaksByDominance(ZQPeakSequen** groups, int* counts, int numGroups, double frac,
                                            double minHeight) const
{
    struct Group {
        int min, max;
        double height;
    };
    std::vector<Group> g;
    for (const ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext()) {
        const int n = e->getNumPeaks();
        for (int k = 0; k < n; ++k) {
            const int t = e->getPeakLocatn(k);
            const double h = e->getPeakHeight(k);
            if (!(h > minHeight && isPointHigherThanOtherEvents(t, h, e)))
                continue;
            if (static_cast<int>(g.size()) >= numGroups)
                continue; // no room: the peak is left without a group
            int left = t;
            // Walks left until another event dominates, which leaves that scan out, or until the
            // event's start or the dip before this peak, which is kept in.
            for (int u = t;; --u) {
                if (!isPointHigherThanOtherEvents(u, e->getHeight(u), e)) {
                    left = u + 1;
                    break;
                }
                if (u <= e->getStartScan() || (k > 0 && u == e->getDipLocatnAfterPeak(k - 1))) {
                    left = u;
                    break;
                }
            }
            int right = t;
            for (int u = t;; ++u) {
                if (!isPointHigherThanOtherEvents(u, e->getHeight(u), e)) {
                    right = u - 1;
                    break;
                }
                // Both peaks beside a dip stop at the dip's scan, so two groups of one event can
                // share that scan as a limit; the pass below settles it.
                if (u >= e->getEndScan() || (k < n - 1 && u == e->getDipLocatnAfterPeak(k))) {
                    right = u;
                    break;
                }
            }
            g.push_back({left, right, h});
        }
    }
    const int ng = static_cast<int>(g.size());
    for (int j = 0; j < ng; ++j)
        for (int k = j + 1; k < ng; ++k) {
            // A shared limit scan is given up by the higher group, or by group k on equal heights.
            // Groups of 10 to 20 at height 90 and 20 to 30 at height 40 become 10 to 19 and 20 to
            // 30.
            if (g[j].min == g[k].max) {
                if (g[j].height > g[k].height)
                    ++g[j].min;
                else
                    --g[k].max;
            }
            if (g[k].min == g[j].max) {
                if (g[j].height > g[k].height)
                    --g[j].max;
                else
                    ++g[k].min;
            }
        }
    // Each event is fitted once here, rather than once more for every group.
    std::vector<ZQPeakSequen> all;
    for (const ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext()) {
        const std::vector<ZQPeakSequen> p = e->fitPeaks();
        all.insert(all.end(), p.begin(), p.end());
    }
    for (int i = 0; i < numGroups; ++i) {
        // Past the last group found only the count is written; groups[i] keeps whatever the caller
        // had there.
        counts[i] = 0;
        if (i >= ng)
            continue;
        std::vector<ZQPeakSequen> members;
        const double thr = frac * g[i].height;
        for (const ZQPeakSequen& p : all) {
            // The small addition keeps a location just below a whole scan on that scan: 41.995
            // becomes 42 instead of 41.
            const int at = static_cast<int>(p.getLocatn() + 0.01);
            if (p.getHeight() > thr && at >= g[i].min && at <= g[i].max)
                members.push_back(p);
        }
        // One peak per channel: the higher one stays (the earlier one on equal heights).
        for (std::size_t a = 0; a < members.size(); ++a)
            for (std::size_t b = a + 1; b < members.size();) {
                if (members[a].getChnl() != members[b].getChnl()) {
                    ++b;
                    continue;
                }
                if (members[a].getHeight() < members[b].getHeight()) {
                    // The next member slides into place a, so its comparison with the rest has to
                    // start over at a + 1.
                    members.erase(members.begin() + static_cast<std::ptrdiff_t>(a));
                    b = a + 1;
                } else {
                    members.erase(members.begin() + static_cast<std::ptrdiff_t>(b));
                }
            }
        counts[i] = static_cast<int>(members.size());
        groups[i] = nullptr;
        if (!members.empty()) {
            // Ownership of this array passes to the caller; a group without members gets null
            // instead.
            groups[i] = new ZQPeakSequen[members.size()];
            std::copy(members.begin(), members.end(), groups[i]);
        }
    }
}

// Takes one peak of a dividing event out of the list and returns it in out. The event must be high
// enough, have well separated peaks that are all dominant, and rise above no other event's peak
// within its own scans. The first event that qualifies is used; without one, the list and out stay
// as they were.
bool ZQBandEventList::extractDivider(double minHeight, double minSep, ZQPeakSequen& out)
{
    ZQBandEvent* divider = nullptr;
    for (ZQBandEvent* e = firstPnter; e && !divider; e = e->getPnterToNext()) {
        if (e->getMaxHeight() < minHeight || !e->arePeaksWellSeprated(minSep))
            continue;
        bool ok = true;
        for (int k = 0; k < e->getNumPeaks() && ok; ++k)
            ok = isPointHigherThanOtherEvents(e->getPeakLocatn(k), e->getPeakHeight(k), e);
        for (const ZQBandEvent* f = firstPnter; f && ok; f = f->getPnterToNext()) {
            if (f == e)
                continue;
            for (int k = 0; k < f->getNumPeaks() && ok; ++k) {
                const int t = f->getPeakLocatn(k);
                if (t >= e->getStartScan() && t <= e->getEndScan() && f->getPeakHeight(k) < e->getHeight(t))
                    ok = false;
            }
        }
        if (ok)
            divider = e;
    }
    if (!divider)
        return false;
    const int n = divider->getNumPeaks();
    if (n <= 1) {
        divider->fitSinglePeak(out, false);
        // Its only peak has been handed out, so the whole event goes. divider is dangling from
        // here on.
        removeEvent(divider);
        return true;
    }
    // Fitted before any truncation, so that index i means the same peak in p and in the event.
    const std::vector<ZQPeakSequen> p = divider->fitPeaks();
    for (int i = 0; i < n; ++i) {
        if (!(p[static_cast<std::size_t>(i)].getHeight() >= minHeight))
            continue;
        out = p[static_cast<std::size_t>(i)];
        if (i == 0) {
            divider->truncatFirstPeak();
        } else if (i == n - 1) {
            divider->truncatLastPeak();
        } else {
            // Taking out an inner peak leaves a part on each side. The one handed back in tail
            // joins the end of the list as a new event, so list order need not follow scan order.
            ZQBandEvent tail;
            divider->deletePeakInMiddle(i, tail);
            addEvent(tail);
        }
        break;
    }
    return true;
}

// Moves the peaks between lo and hi into out. With limits 100 and 200, an event with peaks from
// 120 to 180 goes entirely, one from 90 to 210 is cut in two around the interval, and one from 150
// to 220 gives up only its near end.
void ZQBandEventList::cleanUpDataIn(double lo, double hi, ZQPeakSequen* out)
{
    // Counted before any event changes; out must have space for this many peaks.
    const int room = getNumPeaksIn(lo, hi);
    std::vector<ZQPeakSequen> taken;
    for (ZQBandEvent* e = firstPnter; e;) {
        ZQBandEvent* next = e->getPnterToNext();
        const double f = e->getFirstPeakLocatn();
        const double l = e->getLastPeakLocatn();
        if (f > lo && l < hi) {
            const std::vector<ZQPeakSequen> p = e->fitPeaks();
            taken.insert(taken.end(), p.begin(), p.end());
            removeEvent(e);
        } else if (f <= lo && l >= hi) {
            ZQBandEvent tail;
            // The part beyond hi is cut off first, so that the interval lies at one end of what is
            // left and the one-end extraction can serve here too.
            const bool split = e->splitTail(hi, tail);
            e->extractPeaksFromOneEnd(lo, hi, taken);
            // The tail goes to the end of the list, where the walk meets it again unless this
            // event was the last one.
            if (split)
                addEvent(tail);
        } else if ((f > lo && f < hi && l >= hi) || (f <= lo && l > lo && l < hi)) {
            e->extractPeaksFromOneEnd(lo, hi, taken);
        }
        e = next;
    }
    // The caller's array holds the peaks that lay in the interval at the start; a tail visited again
    // could add more, which are left out rather than written past its end.
    const int n = std::min(room, static_cast<int>(taken.size()));
    std::copy(taken.begin(), taken.begin() + n, out);
}

// Returns a rough description of the highest peak, not a fit: the limits are those of the whole
// event, and sigma is 0.4 of its length, or 8 for a length of 20. out is written only when a peak
// is found.
bool ZQBandEventList::findHighestPeak(double lo, double hi, double, ZQPeakSequen& out) const
{
    double best = 0.0;
    bool found = false;
    for (const ZQBandEvent* e = firstPnter; e; e = e->getPnterToNext())
        for (int k = 0; k < e->getNumPeaks(); ++k) {
            const double h = e->getPeakHeight(k);
            const double t = e->getPeakLocatn(k);
            // Unlike getNumPeaksIn, both ends are inclusive. Only heights above zero can win, and
            // on equal heights the peak met first stays.
            if (!(h > best && lo <= t && t <= hi))
                continue;
            out.setStartPnt(e->getStartScan());
            out.setEndPnt(e->getEndScan());
            out.setTraceCode(e->getChnlID());
            out.setQualityLevel(0.0);
            out.setAsymmetryIndex(e->calAsymmetryIndex(k));
            out.setVariance(0.05);
            out.setHeight(h);
            out.setSigma(0.4 * e->getLength());
            out.setLocatn(t);
            out.setBase(0.0);
            best = h;
            found = true;
        }
    return found;
}

} // namespace callplug
