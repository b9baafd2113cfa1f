// ZQBandEventList.cpp -- owning list of band events: counts, dominance, side lobes, binning, grouping and the divider.
#include <seqfit/ZQBandEventList.h>

#include <algorithm>
#include <cmath>

namespace seqfit {

// Rebuilds the raw next pointers from the order of the vector, which owns the events. It has to
// run after events are erased, or a remaining event could still point at a destroyed one and a
// walk such as the one in cleanUpDataIn would follow it.
void ZQBandEventList::relink()
{
    for (std::size_t i = 0; i < events.size(); ++i)
        events[i]->setPnterToNext(i + 1 < events.size() ? events[i + 1].get() : nullptr);
}

// Stores a copy, so the caller keeps its own event and may pass a local one, as extractDivider and
// cleanUpDataIn do.
void ZQBandEventList::addEvent(const ZQBandEvent& event)
{
    auto copy = std::make_unique<ZQBandEvent>();
    *copy = event;
    // The old last event is linked before the push, because afterwards back() would be the copy
    // itself. No full relink is needed for an append.
    if (!events.empty())
        events.back()->setPnterToNext(copy.get());
    events.push_back(std::move(copy));
}

// Matches by address, not by content, and does nothing when the pointer is not in the list. On a
// match the event is destroyed, so the caller must read what it needs, including the next pointer,
// beforehand.
void ZQBandEventList::removeEvent(ZQBandEvent* event)
{
    const auto it =
        std::find_if(events.begin(), events.end(), [event](const auto& e) { return e.get() == event; });
    if (it == events.end())
        return;
    events.erase(it);
    relink();
}

int ZQBandEventList::getNumPeaks() const
{
    int n = 0;
    for (const auto& e : events)
        n += e->getNumPeaks();
    return n;
}

double ZQBandEventList::getMaxHeight() const
{
    // Starting from zero means an empty list gives 0 and the result is never negative.
    double m = 0.0;
    for (const auto& e : events)
        if (e->getMaxHeight() > m)
            m = e->getMaxHeight();
    return m;
}

// The level is relative to the highest event in the list, and a peak must be strictly above it.
// With a maximum of 1000 and a fraction of 0.2, a peak of exactly 200 is not counted.
int ZQBandEventList::getNumHighPeaks(double fraction) const
{
    const double level = fraction * getMaxHeight();
    int n = 0;
    for (const auto& e : events)
        for (int k = 0; k < e->getNumPeaks(); ++k)
            if (e->getPeakHeight(k) > level)
                ++n;
    return n;
}

// Drops whole events, judged by their maximum alone. With a maximum of 1000 and a fraction of 0.1,
// an event of 99 goes and one of 100 stays.
void ZQBandEventList::deleteLowEvent(double fraction)
{
    const double threshold = fraction * getMaxHeight();
    std::erase_if(events, [threshold](const auto& e) { return e->getMaxHeight() < threshold; });
    relink();
}

// Spacing is tested inside each event by itself, not between events. An empty list passes.
int ZQBandEventList::arePeaksWellSeprated(double minSpacing) const
{
    for (const auto& e : events)
        if (!e->arePeaksWellSeprated(minSpacing))
            return 0;
    return 1;
}

// The point fails as soon as one other event's dominate() reports true for it. The event that owns
// the point is passed as self and skipped, so that it is not compared with itself.
int ZQBandEventList::isPointHigherThanOtherEvents(int scan, double height, const ZQBandEvent* self) const
{
    for (const auto& e : events)
        if (e.get() != self && e->dominate(scan, height))
            return 0;
    return 1;
}

int ZQBandEventList::getNumDominantPeaks() const
{
    // Minus infinity lets every finite height through the strict comparison, which leaves
    // dominance as the only test.
    return getNumHighDominantPeaks(-HUGE_VAL);
}

int ZQBandEventList::getNumHighDominantPeaks(double minHeight) const
{
    int n = 0;
    for (const auto& e : events)
        for (int k = 0; k < e->getNumPeaks(); ++k) {
            const double v = e->getPeakHeight(k);
            if (v > minHeight && isPointHigherThanOtherEvents(e->getPeakLocatn(k), v, e.get()))
                ++n;
        }
    return n;
}

// Both ends are exclusive: between 100 and 200, peaks at 101 and 199 count, but peaks at 100 and
// 200 do not.
int ZQBandEventList::getNumPeaksIn(double from, double to) const
{
    int n = 0;
    for (const auto& e : events)
        for (int k = 0; k < e->getNumPeaks(); ++k) {
            const double s = e->getPeakLocatn(k);
            if (s > from && s < to)
                ++n;
        }
    return n;
}

// Trims a weak first or last peak from events with several peaks when there is too little room for
// it beside a stronger neighbouring event. The method is const, yet it changes the events, since
// constness of the list does not reach through the owning pointers.
void ZQBandEventList::removeSideLobes(double from, double to, double spacing, double heightRef) const
{
    if (events.size() < 2)
        return;
    // With heightRef 100 and spacing 10, a lobe must be lower than about 60, and the room it sits
    // in must be narrower than about 12 scans.
    const double hiCut = 0.6000001 * heightRef;
    const double gap = 1.2000001 * spacing;
    for (const auto& e : events) {
        if (e->getNumPeaks() <= 1)
            continue;
        const double p0 = e->getPeakHeight(0);
        const double d0 = e->getDipHeightAfterPeak(0);
        // The lobe must also be shallow, its dip lying above 70 percent of its height. A first
        // peak of 50 followed by a dip of 40 qualifies, as 35 is below 40; with a dip of 30 it
        // stays.
        if (p0 < hiCut && p0 * 0.7000001 < d0) {
            const double left = e->getPeakLocatn(1);
            double nearest = from;
            // Finds the closest higher last peak of another event to the left of this event's
            // second peak, with the range start as fallback. The distance from there to the second
            // peak is the room the first peak would have to fit into.
            for (const auto& other : events) {
                if (other.get() == e.get())
                    continue;
                const double last = other->getLastPeakLocatn();
                if (last < left && other->getLastPeakHeight() > p0 && last > nearest)
                    nearest = last;
            }
            if (left - nearest < gap)
                e->truncatFirstPeak();
        }
        // The count is read again because the first peak may just have been cut, and an event must
        // keep at least one peak.
        const int m = e->getNumPeaks();
        if (m <= 1)
            continue;
        const double pl = e->getPeakHeight(m - 1);
        const double dl = e->getDipHeightAfterPeak(m - 2);
        if (pl < hiCut && pl * 0.7000001 < dl) {
            // Mirror image of the first-peak test: room is measured from the last peak but one to
            // the nearest higher first peak of another event, or to the range end.
            const double right = e->getPeakLocatn(m - 2);
            double nearest = to;
            for (const auto& other : events) {
                if (other.get() == e.get())
                    continue;
                const double first = other->getFirstPeakLocatn();
                if (first > right && other->getFirstPeakHeight() > pl && first < nearest)
                    nearest = first;
            }
            if (nearest - right < gap)
                e->truncatLastPeak();
        }
    }
}

// Sorts peaks into numBins intervals, lets an empty bin borrow one peak from a crowded neighbour
// by moving the bound between them, then fills the bins with fitted peaks. Side lobes and close
// peaks are removed from the events themselves, so the list is changed after the call.
void ZQBandEventList::binPeaks(std::vector<std::vector<ZQPeakSequen>>& bins, std::vector<int>& counts,
                               int numBins, double from, double to, double minSpacing, double heightRef) const
{
    if (numBins < 1)
        return;
    // The first and last bins are one and a half widths wide, the others one. For 0 to 110 with 10
    // bins the width is 10 and the bounds are 15, 25 and so on up to 95, with the last set to 110.
    const double width = (to - from) / (numBins + 1);
    removeSideLobes(from, to, width, heightRef);
    std::vector<double> bound(static_cast<std::size_t>(numBins));
    for (int i = 0; i < numBins; ++i)
        bound[static_cast<std::size_t>(i)] = from + (i + 1.5) * width;
    bound.back() = to;
    counts.assign(static_cast<std::size_t>(numBins), 0);
    bins.resize(static_cast<std::size_t>(numBins));
    // The number of bounds at or below the scan; numBins (no bin) at or beyond to.
    auto binOf = [&](double s) {
        // A scan equal to a bound belongs to the bin above it: with bounds 15 and 25, scan 14
        // gives bin 0 and scan 15 gives bin 1. Nothing is tested against from, so scans before it
        // also fall into bin 0.
        int t = numBins;
        while (t > 0 && bound[static_cast<std::size_t>(t - 1)] > s)
            --t;
        return t;
    };
    for (const auto& e : events) {
        e->eliminateClosePeaks(minSpacing);
        for (int k = 0; k < e->getNumPeaks(); ++k) {
            const int b = binOf(e->getPeakLocatn(k));
            if (b < numBins)
                ++counts[static_cast<std::size_t>(b)];
        }
    }
    auto count = [&](int i) { return counts[static_cast<std::size_t>(i)]; };
    for (int i = 0; i < numBins; ++i) {
        if (count(i) != 0)
            continue;
        // A neighbour may give a peak only if it holds more than one, and only if the bin on the
        // other side holds exactly one or does not exist. When both sides qualify, the right one
        // is used.
        const bool rightDonor = i < numBins - 1 && count(i + 1) > 1 && (i == 0 || count(i - 1) == 1);
        const bool leftDonor = i > 0 && count(i - 1) > 1 && (i == numBins - 1 || count(i + 1) == 1);
        if (!rightDonor && !leftDonor)
            continue;
        // The donor's peak nearest bin i, taken only when one peak alone sits at that scan.
        double best = 0.0;
        int atBest = 0;
        for (const auto& e : events)
            for (int k = 0; k < e->getNumPeaks(); ++k) {
                const double s = e->getPeakLocatn(k);
                const bool inDonor = rightDonor ? (s >= bound[static_cast<std::size_t>(i)] && s <= to)
                                                : (s >= from && s < bound[static_cast<std::size_t>(i - 1)]);
                if (!inDonor)
                    continue;
                // From the right donor the smallest scan is wanted, from the left donor the
                // largest. A tie raises atBest, and the move is then given up because no bound
                // could separate peaks at the same scan.
                if (atBest == 0 || (rightDonor ? s < best : s > best)) {
                    best = s;
                    atBest = 1;
                } else if (s == best) {
                    ++atBest;
                }
            }
        if (atBest != 1)
            continue;
        if (rightDonor) {
            // Peak scans are whole numbers and a bound belongs to the bin above it, so the extra
            // 0.1 puts this peak below the bound and into bin i. On the left side the bound can
            // sit on the peak itself.
            bound[static_cast<std::size_t>(i)] = best + 0.1;
            --counts[static_cast<std::size_t>(i + 1)];
        } else {
            bound[static_cast<std::size_t>(i - 1)] = best;
            --counts[static_cast<std::size_t>(i - 1)];
        }
        counts[static_cast<std::size_t>(i)] = 1;
    }
    // Each used bin gets as many blank slots as its final count, after all borrowing is done.
    for (int i = 0; i < numBins; ++i)
        if (count(i) > 0)
            bins[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(count(i)), ZQPeakSequen());
    for (const auto& e : events) {
        const std::vector<ZQPeakSequen> fitted = e->fitPeaks();
        for (std::size_t k = 0; k < fitted.size(); ++k) {
            // Record k of the fit is taken to belong to peak k of the event. The lookup sees the
            // moved bounds, so borrowed peaks land in their new bin.
            const int b = binOf(e->getPeakLocatn(static_cast<int>(k)));
            if (b >= numBins || count(b) <= 0)
                continue;
            // A slot without a positive sigma counts as free, so peaks fill a bin in list order.
            for (ZQPeakSequen& slot : bins[static_cast<std::size_t>(b)])
                if (!(slot.getSigma() > 0)) {
                    slot = fitted[k];
                    break;
                }
        }
    }
}

// Takes the first numGroups dominant peaks above minHeight in list order, finds the scan range
// each one rules, and collects the fitted peaks of all events within it. Groups without a dominant
// peak stay empty with a count of 0.
void ZQBandEventList::groupPeaksByDominance(std::vector<std::vector<ZQPeakSequen>>& groups,
                                            std::vector<int>& counts, int numGroups, double relFraction,
                                            double minHeight) const
{
    if (numGroups < 1)
        return;
    struct Group {
        int min;
        int max;
        double height;
    };
    std::vector<Group> reach;
    auto dominated = [&](const ZQBandEvent* e, int s) {
        return !isPointHigherThanOtherEvents(s, e->getHeight(s), e);
    };
    for (const auto& e : events) {
        const int numPeaks = e->getNumPeaks();
        for (int k = 0; k < numPeaks && static_cast<int>(reach.size()) < numGroups; ++k) {
            const int p = e->getPeakLocatn(k);
            const double v = e->getPeakHeight(k);
            if (!(v > minHeight) || !isPointHigherThanOtherEvents(p, v, e.get()))
                continue;
            // The range may not pass the dips beside the peak; at the outer peaks the ends of the
            // event take their place.
            const int dipBefore = k > 0 ? e->getDipLocatnAfterPeak(k - 1) : e->getStartScan();
            const int dipAfter = k < numPeaks - 1 ? e->getDipLocatnAfterPeak(k) : e->getEndScan();
            int left = p;
            // Walks outward one scan at a time and looks one scan ahead, so the range ends on the
            // last scan that no other event dominates.
            while (left > e->getStartScan() && left != dipBefore && !dominated(e.get(), left - 1))
                --left;
            int right = p;
            while (right < e->getEndScan() && right != dipAfter && !dominated(e.get(), right + 1))
                ++right;
            reach.push_back({left, right, v});
        }
    }
    // Two ranges may meet on one scan, which would put a fitted peak there into both groups. The
    // higher peak gives the scan up: 100 to 120 at height 80 against 80 to 100 at height 50
    // becomes 101 to 120.
    for (std::size_t g = 0; g < reach.size(); ++g)
        for (std::size_t o = g + 1; o < reach.size(); ++o) {
            if (reach[g].min == reach[o].max) {
                if (reach[g].height > reach[o].height)
                    ++reach[g].min;
                else
                    --reach[o].max;
            }
            if (reach[o].min == reach[g].max) {
                if (reach[g].height > reach[o].height)
                    --reach[g].max;
                else
                    ++reach[o].min;
            }
        }
    // Each event is fitted once here rather than once per group.
    std::vector<std::vector<ZQPeakSequen>> fitted;
    for (const auto& e : events)
        fitted.push_back(e->fitPeaks());
    groups.assign(static_cast<std::size_t>(numGroups), {});
    counts.assign(static_cast<std::size_t>(numGroups), 0);
    for (std::size_t g = 0; g < reach.size(); ++g) {
        for (const auto& records : fitted)
            for (const ZQPeakSequen& r : records) {
                // The small offset keeps a location just under a whole scan from being cut down to
                // the one before: 119.995 becomes 120, while 119.98 still becomes 119.
                const int s = static_cast<int>(r.getLocatn() + 0.01);
                if (r.getHeight() > relFraction * reach[g].height && s >= reach[g].min && s <= reach[g].max)
                    groups[g].push_back(r);
            }
        counts[g] = static_cast<int>(groups[g].size());
    }
}

// Takes one peak out of the first event that is high enough, well separated and clear of all
// others. Returns 1 with the fitted peak in out and removed from the list, or 0 with out
// unchanged.
int ZQBandEventList::extractDivider(double minHeight, double minSpacing, ZQPeakSequen& out)
{
    ZQBandEvent* divider = nullptr;
    for (const auto& e : events) {
        if (!(e->getMaxHeight() >= minHeight) || !e->arePeaksWellSeprated(minSpacing))
            continue;
        bool clean = true;
        for (int k = 0; clean && k < e->getNumPeaks(); ++k)
            clean = isPointHigherThanOtherEvents(e->getPeakLocatn(k), e->getPeakHeight(k), e.get());
        // Dominance at its own peaks is not enough: the candidate is also refused when another
        // event has a peak inside its scan range that lies lower than the candidate's signal
        // there.
        for (const auto& other : events) {
            if (!clean)
                break;
            if (other.get() == e.get())
                continue;
            for (int k = 0; clean && k < other->getNumPeaks(); ++k) {
                const int s = other->getPeakLocatn(k);
                if (s >= e->getStartScan() && s <= e->getEndScan() &&
                    e->getHeight(s) > other->getPeakHeight(k))
                    clean = false;
            }
        }
        if (clean) {
            divider = e.get();
            break;
        }
    }
    if (!divider)
        return 0;
    const int numPeaks = divider->getNumPeaks();
    if (numPeaks <= 1) {
        // The fit must come before the removal, which destroys the event.
        divider->fitSinglePeak(out, 0);
        removeEvent(divider);
        return 1;
    }
    const std::vector<ZQPeakSequen> fitted = divider->fitPeaks();
    int k = 0;
    // The first fitted peak that reaches minHeight is chosen, not the highest.
    while (k < numPeaks && !(fitted[static_cast<std::size_t>(k)].getHeight() >= minHeight))
        ++k;
    // A divider that reaches minHeight only on a flat top has no peak to hand out.
    if (k == numPeaks)
        return 0;
    out = fitted[static_cast<std::size_t>(k)];
    if (k == 0) {
        divider->truncatFirstPeak();
    } else if (k == numPeaks - 1) {
        divider->truncatLastPeak();
    } else {
        // Taking out an inner peak leaves two pieces: the divider keeps one, and the other comes
        // back in rest and joins the list as an event of its own.
        ZQBandEvent rest;
        divider->deletePeakInMiddle(k, rest);
        addEvent(rest);
    }
    return 1;
}

// Moves the fitted peaks between from and to into out. For 100 to 200, an event with peaks from
// 120 to 180 is taken whole, one from 80 to 250 is split first, and one reaching over a single end
// is handled by extractPeaksFromOneEnd.
void ZQBandEventList::cleanUpDataIn(double from, double to, std::vector<ZQPeakSequen>& out)
{
    ZQBandEvent* e = getFirstPnter();
    while (e) {
        // Read before any change, because removeEvent may destroy e.
        ZQBandEvent* next = e->getPnterToNext();
        const double f = e->getFirstPeakLocatn();
        const double l = e->getLastPeakLocatn();
        if (f > from && l < to) {
            const std::vector<ZQPeakSequen> fitted = e->fitPeaks();
            out.insert(out.end(), fitted.begin(), fitted.end());
            removeEvent(e);
        } else if (f <= from && l >= to) {
            ZQBandEvent tail;
            // Cutting off the part beyond to leaves an event that crosses only the from end, which
            // the one-end extraction can then handle.
            e->splitTail(to, tail);
            e->extractPeaksFromOneEnd(from, to, out);
            // A negative end scan means there is no tail to keep. An added tail goes to the end of
            // the list, so the walk still reaches it unless e was the last event.
            if (tail.getEndScan() >= 0)
                addEvent(tail);
        } else if ((f > from && f < to && l >= to) || (f <= from && l < to && l > from)) {
            e->extractPeaksFromOneEnd(from, to, out);
        }
        e = next;
    }
}

// Both range ends are inclusive, a peak must be above zero, and of equal peaks the first in the
// list wins. When nothing is found, out is left untouched.
int ZQBandEventList::findHighestPeak(double from, double to, double, ZQPeakSequen& out) const
{
    double best = 0.0;
    int found = 0;
    for (const auto& e : events)
        for (int k = 0; k < e->getNumPeaks(); ++k) {
            const int s = e->getPeakLocatn(k);
            const double v = e->getPeakHeight(k);
            if (!(v > best) || s < from || s > to)
                continue;
            best = v;
            found = 1;
            // The record is estimated from the event without a fit. Start and end are those of the
            // whole event, and sigma is 0.4 of its length, so a length of 50 gives 20.
            out.setQualityLevel(0.0);
            out.setStartPnt(e->getStartScan());
            out.setEndPnt(e->getEndScan());
            out.setTraceCode(e->getChnlID());
            out.setAsymmetryIndex(e->calAsymmetryIndex(k));
            out.setVariance(0.05);
            out.setHeight(v);
            out.setSigma(0.4 * e->getLength());
            out.setLocatn(s);
            out.setBase(0.0);
        }
    return found;
}

} // namespace seqfit
