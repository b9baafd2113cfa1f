// ZQBandEventList.h -- the owned band events of one region, and how base calling shares out their peaks.
#pragma once

#include <callplug/ZQBandEvent.h>

namespace callplug {

/// The band events of a region across all channels, in the order they were added. The list owns
/// its events (linked through their next pointers). Arrays it hands out (bins, groups) are new[]
/// arrays of sequencing peaks owned by the caller.
class ZQBandEventList {
public:
    ZQBandEventList() = default;
    ZQBandEventList(const ZQBandEventList&) = delete;
    ZQBandEventList& operator=(const ZQBandEventList&) = delete;
    ~ZQBandEventList();

    int getNumEvents() const { return numEvents; }
    ZQBandEvent* getFirstEvent() const { return firstPnter; }

    /// Appends a copy of e (an empty e gives an empty member).
    void addEvent(const ZQBandEvent& e);
    /// Unlinks and deletes a member; anything else leaves the list unchanged.
    void removeEvent(ZQBandEvent* e);

    int getNumPeaks() const;
    double getMaxHeight() const;
    int getNumHighPeaks(double frac) const;
    void deleteLowEvent(double frac);
    bool arePeaksWellSeprated(double minSep) const;
    /// Peaks whose scan lies strictly between lo and hi.
    int getNumPeaksIn(double lo, double hi) const;
    /// False when a member other than own holds scan with a sample above level.
    bool isPointHigherThanOtherEvents(int scan, double level, const ZQBandEvent* own) const;
    int getNumHighDominantPeaks(double minHeight) const;

    /// Cuts weak first and last lobes that lie closer than 1.2 widths to a stronger neighbour.
    void removeSideLobes(double lo, double hi, double width, double height);
    /// Shares the peaks out to numBins expected positions between lo and hi: counts[i] and, for a
    /// filled bin, bins[i] (a new array). A peak at or beyond hi has no bin and is left out; a bin
    /// never receives more peaks than its count.
    void binPeaks(ZQPeakSequen** bins, int* counts, int numBins, double lo, double hi, double minSep,
                  double height);
    /// One group per dominant peak (at most numGroups; further ones are dropped): the fitted peaks
    /// within its range above frac of its height, one per channel.
    void groupPeaksByDominance(ZQPeakSequen** groups, int* counts, int numGroups, double frac,
                               double minHeight) const;
    /// Takes a clean dividing peak out of the list into out; false when there is no divider.
    bool extractDivider(double minHeight, double minSep, ZQPeakSequen& out);
    /// Moves every peak strictly between lo and hi into out (room for getNumPeaksIn(lo, hi) peaks;
    /// never more are written), removing or cutting the events that held them.
    void cleanUpDataIn(double lo, double hi, ZQPeakSequen* out);
    /// The highest peak with lo <= scan <= hi; false when there is none. x has no effect.
    bool findHighestPeak(double lo, double hi, double x, ZQPeakSequen& out) const;

private:
    int numEvents = 0;
    ZQBandEvent* firstPnter = nullptr;
    ZQBandEvent* lastPnter = nullptr;
};

} // namespace callplug
