// BandEventList.h -- the band events of a stretch over all channels, and how their peaks are shared
// out to bases: one list for both callers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace callkernel {

/// Where the generations part. Each flag names the newer caller's answer; the older one gives the
/// other, as its results were made with it.
struct BandEventListRules {
    /// A side lobe's stronger neighbour is weighed by the sample at its end peak's scan (its summit
    /// when it has no peak); else by that peak's own height (0 without one).
    bool neighbourBySampleAtPeak = false;
    /// binPeaks gives an empty bin its donor's nearest peak only when the walk over the list met
    /// no other candidate at or nearer after the first it met (so the nearest must come first);
    /// else whenever that peak alone sits nearest.
    bool donorMetFirst = false;
    /// groupPeaksByDominance keeps one peak a channel in each group: the higher, the earlier of
    /// equal ones.
    bool groupOnePerChannel = false;
};

/// Owns copies of the events given to it (Event: a BandEvent over Peak), chained through their
/// next links in insertion order (ascending within a channel, not across channels). A peak is
/// dominant when no other event of the list holds its scan with a higher sample.
template <class Event, class Peak, BandEventListRules rules>
class BandEventList {
public:
    BandEventList() = default;
    BandEventList(const BandEventList&) = delete;
    BandEventList& operator=(const BandEventList&) = delete;
    ~BandEventList() = default;

    int getNumEvents() const { return static_cast<int>(events.size()); }
    Event* getFirstPnter() const { return events.empty() ? nullptr : events.front().get(); }

    /// Appends a copy of e (an unset e gives an unset member).
    void addEvent(const Event& e)
    {
        auto copy = std::make_unique<Event>();
        *copy = e;
        copy->setPnterToNext(nullptr);
        if (!events.empty())
            events.back()->setPnterToNext(copy.get());
        events.push_back(std::move(copy));
    }
    /// Frees a member; a pointer that is not one changes nothing.
    void removeEvent(Event* e)
    {
        const auto it =
            std::find_if(events.begin(), events.end(), [e](const auto& m) { return m.get() == e; });
        if (it == events.end())
            return;
        const auto at = static_cast<std::size_t>(it - events.begin());
        events.erase(it);
        if (at > 0)
            events[at - 1]->setPnterToNext(at < events.size() ? events[at].get() : nullptr);
    }

    int getNumPeaks() const
    {
        int n = 0;
        for (const auto& e : events)
            n += e->getNumPeaks();
        return n;
    }
    double getMaxHeight() const
    {
        double top = 0.0;
        for (const auto& e : events)
            top = std::max(top, e->getMaxHeight());
        return top;
    }
    int getNumHighPeaks(double frac) const
    {
        const double level = frac * getMaxHeight();
        int n = 0;
        for (const auto& e : events)
            for (int k = 0; k < e->getNumPeaks(); ++k)
                n += e->getPeakHeight(k) > level ? 1 : 0;
        return n;
    }
    /// Removes the events below frac x the largest maximum, that threshold taken once.
    void deleteLowEvent(double frac)
    {
        const double threshold = frac * getMaxHeight();
        std::erase_if(events, [threshold](const auto& e) { return e->getMaxHeight() < threshold; });
        for (std::size_t i = 0; i < events.size(); ++i)
            events[i]->setPnterToNext(i + 1 < events.size() ? events[i + 1].get() : nullptr);
    }
    /// Each member's tallest fitted peak (the first of equal ones), in list order; a member whose
    /// fit gives no peak gives none.
    std::vector<Peak> tallestFittedPeaks() const
    {
        std::vector<Peak> tallest;
        for (const auto& e : events) {
            const std::vector<Peak> fitted = e->fitPeaks();
            if (fitted.empty())
                continue;
            std::size_t top = 0;
            for (std::size_t k = 1; k < fitted.size(); ++k)
                if (fitted[k].getHeight() > fitted[top].getHeight())
                    top = k;
            tallest.push_back(fitted[top]);
        }
        return tallest;
    }
    bool arePeaksWellSeprated(double minSep) const
    {
        for (const auto& e : events)
            if (!e->arePeaksWellSeprated(minSep))
                return false;
        return true;
    }
    /// Peaks whose scan lies strictly between lo and hi.
    int getNumPeaksIn(double lo, double hi) const
    {
        int n = 0;
        for (const auto& e : events)
            for (int k = 0; k < e->getNumPeaks(); ++k) {
                const double t = e->getPeakLocatn(k);
                n += lo < t && t < hi ? 1 : 0;
            }
        return n;
    }
    /// False when a member other than own holds scan with a sample above level.
    bool isPointHigherThanOtherEvents(int scan, double level, const Event* own) const
    {
        for (const auto& e : events)
            if (e.get() != own && e->dominate(scan, level))
                return false;
        return true;
    }
    int getNumDominantPeaks() const { return getNumHighDominantPeaks(-HUGE_VAL); }
    int getNumHighDominantPeaks(double minHeight) const
    {
        int n = 0;
        for (const auto& e : events)
            for (int k = 0; k < e->getNumPeaks(); ++k) {
                const double v = e->getPeakHeight(k);
                n += v > minHeight && isPointHigherThanOtherEvents(e->getPeakLocatn(k), v, e.get()) ? 1 : 0;
            }
        return n;
    }

    /// Cuts weak first and last lobes that lie closer than 1.2 spacings to a stronger neighbour.
    void removeSideLobes(double lo, double hi, double spacing, double heightRef)
    {
        if (events.size() < 2)
            return;
        const double hiCut = heightRef * 0.6000001;
        const double gap = spacing * 1.2000001;
        for (const auto& e : events) {
            if (e->getNumPeaks() <= 1)
                continue;
            const double p0 = e->getPeakHeight(0);
            if (p0 < hiCut && e->getDipHeightAfterPeak(0) > p0 * 0.7000001) {
                const double left = e->getPeakLocatn(1);
                double nearest = lo;
                for (const auto& other : events) {
                    if (other.get() == e.get())
                        continue;
                    const double last = other->getLastPeakLocatn();
                    if (last < left && lastPeakWeight(*other) > p0 && last > nearest)
                        nearest = last;
                }
                if (left - nearest < gap)
                    e->truncatFirstPeak();
            }
            const int m = e->getNumPeaks();
            if (m <= 1)
                continue;
            const double pl = e->getPeakHeight(m - 1);
            if (pl < hiCut && e->getDipHeightAfterPeak(m - 2) > pl * 0.7000001) {
                const double right = e->getPeakLocatn(m - 2);
                double nearest = hi;
                for (const auto& other : events) {
                    if (other.get() == e.get())
                        continue;
                    const double first = other->getFirstPeakLocatn();
                    if (first > right && firstPeakWeight(*other) > pl && first < nearest)
                        nearest = first;
                }
                if (nearest - right < gap)
                    e->truncatLastPeak();
            }
        }
    }

    /// Shares the peaks out to numBins expected positions between lo and hi: counts[i] and, for a
    /// bin with a count, bins[i] (both resized to numBins; the other bins empty). A peak at or
    /// beyond hi has no bin and is left out; a bin never receives more peaks than its count, and a
    /// slot no peak reached keeps a default peak (sigma -1).
    void binPeaks(std::vector<std::vector<Peak>>& bins, std::vector<int>& counts, int numBins, double lo,
                  double hi, double minSep, double heightRef)
    {
        if (numBins < 1)
            return;
        const double width = (hi - lo) / (numBins + 1);
        removeSideLobes(lo, hi, width, heightRef);
        std::vector<double> bound(static_cast<std::size_t>(numBins));
        for (int i = 0; i < numBins; ++i)
            bound[static_cast<std::size_t>(i)] = lo + (i + 1.5) * width;
        bound.back() = hi;
        counts.assign(static_cast<std::size_t>(numBins), 0);
        bins.assign(static_cast<std::size_t>(numBins), {});
        // The number of bounds at or below the scan; numBins (no bin) at or beyond hi.
        auto binOf = [&](double t) {
            int j = numBins;
            while (j > 0 && t < bound[static_cast<std::size_t>(j - 1)])
                --j;
            return j;
        };
        for (const auto& e : events) {
            e->eliminateClosePeaks(minSep);
            for (int k = 0; k < e->getNumPeaks(); ++k) {
                const int j = binOf(e->getPeakLocatn(k));
                if (j < numBins)
                    ++counts[static_cast<std::size_t>(j)];
            }
        }
        auto count = [&](int i) { return counts[static_cast<std::size_t>(i)]; };
        for (int i = 0; i < numBins; ++i) {
            if (count(i) != 0)
                continue;
            const bool rightDonor = i < numBins - 1 && count(i + 1) > 1 && (i == 0 || count(i - 1) == 1);
            const bool leftDonor = i > 0 && count(i - 1) > 1 && (i == numBins - 1 || count(i + 1) == 1);
            if (!rightDonor && !leftDonor)
                continue;
            const double from = rightDonor ? bound[static_cast<std::size_t>(i)] : lo;
            const double to = rightDonor ? hi : bound[static_cast<std::size_t>(i - 1)];
            double best = 0.0;
            if (!soleNearestPeak(from, to, rightDonor, best))
                continue;
            if (rightDonor) {
                bound[static_cast<std::size_t>(i)] = best + 0.1;
                --counts[static_cast<std::size_t>(i + 1)];
            } else {
                bound[static_cast<std::size_t>(i - 1)] = best;
                --counts[static_cast<std::size_t>(i - 1)];
            }
            counts[static_cast<std::size_t>(i)] = 1;
        }
        for (int i = 0; i < numBins; ++i)
            if (count(i) > 0)
                bins[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(count(i)), Peak());
        for (const auto& e : events) {
            const std::vector<Peak> fitted = e->fitPeaks();
            for (std::size_t k = 0; k < fitted.size(); ++k) {
                const int j = binOf(e->getPeakLocatn(static_cast<int>(k)));
                if (j >= numBins || count(j) <= 0)
                    continue;
                for (Peak& slot : bins[static_cast<std::size_t>(j)])
                    if (!(slot.getSigma() > 0)) {
                        slot = fitted[k];
                        break;
                    }
            }
        }
    }

    /// One group per dominant peak above minHeight (at most numGroups; further ones are dropped):
    /// the fitted peaks within its reach above frac of its height (see groupOnePerChannel).
    /// groups and counts are resized to numGroups.
    void groupPeaksByDominance(std::vector<std::vector<Peak>>& groups, std::vector<int>& counts,
                               int numGroups, double frac, double minHeight) const
    {
        if (numGroups < 1)
            return;
        struct Reach {
            int min;
            int max;
            double height;
        };
        std::vector<Reach> reach;
        auto dominated = [&](const Event* e, int s) {
            return !isPointHigherThanOtherEvents(s, e->getHeight(s), e);
        };
        for (const auto& e : events) {
            const int numPeaks = e->getNumPeaks();
            for (int k = 0; k < numPeaks && static_cast<int>(reach.size()) < numGroups; ++k) {
                const int p = e->getPeakLocatn(k);
                const double v = e->getPeakHeight(k);
                if (!(v > minHeight) || !isPointHigherThanOtherEvents(p, v, e.get()))
                    continue;
                const int dipBefore = k > 0 ? e->getDipLocatnAfterPeak(k - 1) : e->getStartScan();
                const int dipAfter = k < numPeaks - 1 ? e->getDipLocatnAfterPeak(k) : e->getEndScan();
                int left = p;
                while (left > e->getStartScan() && left != dipBefore && !dominated(e.get(), left - 1))
                    --left;
                int right = p;
                while (right < e->getEndScan() && right != dipAfter && !dominated(e.get(), right + 1))
                    ++right;
                reach.push_back({left, right, v});
            }
        }
        // Two reaches that meet at a scan leave it to the higher peak.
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
        std::vector<Peak> all;
        for (const auto& e : events) {
            const std::vector<Peak> p = e->fitPeaks();
            all.insert(all.end(), p.begin(), p.end());
        }
        groups.assign(static_cast<std::size_t>(numGroups), {});
        counts.assign(static_cast<std::size_t>(numGroups), 0);
        for (std::size_t g = 0; g < reach.size(); ++g) {
            std::vector<Peak>& members = groups[g];
            for (const Peak& p : all) {
                const int at = static_cast<int>(p.getLocatn() + 0.01);
                if (p.getHeight() > frac * reach[g].height && at >= reach[g].min && at <= reach[g].max)
                    members.push_back(p);
            }
            if constexpr (rules.groupOnePerChannel)
                keepOnePerChannel(members);
            counts[g] = static_cast<int>(members.size());
        }
    }

    /// Takes a clean dividing peak out of the list into out: true, or false with out and the list
    /// unchanged when there is no divider or the divider has no peak that reaches minHeight (its
    /// height on a flat top alone).
    bool extractDivider(double minHeight, double minSep, Peak& out)
    {
        Event* divider = nullptr;
        for (const auto& e : events) {
            if (!(e->getMaxHeight() >= minHeight) || !e->arePeaksWellSeprated(minSep))
                continue;
            bool clean = true;
            for (int k = 0; clean && k < e->getNumPeaks(); ++k)
                clean = isPointHigherThanOtherEvents(e->getPeakLocatn(k), e->getPeakHeight(k), e.get());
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
            return false;
        const int numPeaks = divider->getNumPeaks();
        if (numPeaks <= 1) {
            divider->fitSinglePeak(out, false);
            removeEvent(divider);
            return true;
        }
        const std::vector<Peak> fitted = divider->fitPeaks();
        int k = 0;
        while (k < numPeaks && !(fitted[static_cast<std::size_t>(k)].getHeight() >= minHeight))
            ++k;
        if (k == numPeaks)
            return false;
        out = fitted[static_cast<std::size_t>(k)];
        if (k == 0) {
            divider->truncatFirstPeak();
        } else if (k == numPeaks - 1) {
            divider->truncatLastPeak();
        } else {
            Event rest;
            divider->deletePeakInMiddle(k, rest);
            addEvent(rest);
        }
        return true;
    }

    /// Appends every peak strictly between lo and hi to out, removing or cutting the events that
    /// held them. A tail cut off an event goes to the end of the list, where the walk meets it
    /// again unless that event was the last one.
    void cleanUpDataIn(double lo, double hi, std::vector<Peak>& out)
    {
        for (Event* e = getFirstPnter(); e;) {
            Event* next = e->getPnterToNext();
            const double f = e->getFirstPeakLocatn();
            const double l = e->getLastPeakLocatn();
            if (f > lo && l < hi) {
                const std::vector<Peak> fitted = e->fitPeaks();
                out.insert(out.end(), fitted.begin(), fitted.end());
                removeEvent(e);
            } else if (f <= lo && l >= hi) {
                Event tail;
                const bool split = e->splitTail(hi, tail);
                e->extractPeaksFromOneEnd(lo, hi, out);
                if (split)
                    addEvent(tail);
            } else if ((f > lo && f < hi && l >= hi) || (f <= lo && l > lo && l < hi)) {
                e->extractPeaksFromOneEnd(lo, hi, out);
            }
            e = next;
        }
    }

    /// The highest peak with lo <= scan <= hi, fitted over its whole event with quality 0; false
    /// when there is none. The third argument has no effect.
    bool findHighestPeak(double lo, double hi, double, Peak& out) const
    {
        double best = 0.0;
        bool found = false;
        for (const auto& e : events)
            for (int k = 0; k < e->getNumPeaks(); ++k) {
                const double v = e->getPeakHeight(k);
                const int s = e->getPeakLocatn(k);
                if (!(v > best) || s < lo || s > hi)
                    continue;
                out.setStartPnt(e->getStartScan());
                out.setEndPnt(e->getEndScan());
                out.setTraceCode(e->getChnlID());
                out.setQualityLevel(0.0);
                out.setAsymmetryIndex(e->calAsymmetryIndex(k));
                out.setVariance(0.05);
                out.setHeight(v);
                out.setSigma(0.4 * e->getLength());
                out.setLocatn(s);
                out.setBase(0.0);
                best = v;
                found = true;
            }
        return found;
    }

private:
    static double lastPeakWeight(const Event& e)
    {
        return rules.neighbourBySampleAtPeak ? e.getHeight(e.getLastPeakLocatn()) : e.getLastPeakHeight();
    }
    static double firstPeakWeight(const Event& e)
    {
        return rules.neighbourBySampleAtPeak ? e.getHeight(e.getFirstPeakLocatn()) : e.getFirstPeakHeight();
    }

    /// The peak in [from, to] nearest the empty bin (the lowest for a donor on the right, the
    /// highest on the left) into best, when it may move (see donorMetFirst).
    bool soleNearestPeak(double from, double to, bool rightDonor, double& best) const
    {
        int atBest = 0;
        for (const auto& e : events)
            for (int k = 0; k < e->getNumPeaks(); ++k) {
                const double s = e->getPeakLocatn(k);
                if (rules.donorMetFirst) {
                    // Every peak of the donor at or nearer than the nearest met so far counts a step.
                    const double reached = atBest == 0 ? (rightDonor ? to : from) : best;
                    if (s >= from && s <= to && (rightDonor ? s <= reached : s >= reached) &&
                        (rightDonor || s < to)) {
                        best = s;
                        ++atBest;
                    }
                    continue;
                }
                if (!(rightDonor ? (s >= from && s <= to) : (s >= from && s < to)))
                    continue;
                if (atBest == 0 || (rightDonor ? s < best : s > best)) {
                    best = s;
                    atBest = 1;
                } else if (s == best) {
                    ++atBest;
                }
            }
        return atBest == 1;
    }

    /// One peak a channel: the higher stays, the earlier of equal ones.
    static void keepOnePerChannel(std::vector<Peak>& members)
    {
        for (std::size_t a = 0; a < members.size(); ++a)
            for (std::size_t b = a + 1; b < members.size();) {
                if (members[a].getChnl() != members[b].getChnl()) {
                    ++b;
                    continue;
                }
                if (members[a].getHeight() < members[b].getHeight()) {
                    members.erase(members.begin() + static_cast<std::ptrdiff_t>(a));
                    b = a + 1;
                } else {
                    members.erase(members.begin() + static_cast<std::ptrdiff_t>(b));
                }
            }
    }

    std::vector<std::unique_ptr<Event>> events;
};

} // namespace callkernel
