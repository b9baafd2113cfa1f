// ZQBandEventList.h -- the band events of a stretch over all channels, and how their peaks are shared out to bases.
#pragma once

#include <seqfit/ZQBandEvent.h>

#include <memory>
#include <vector>

namespace seqfit {

/// Owns copies of the events given to it, chained through their next links in insertion order
/// (ascending within a channel, not across channels). Record arrays it hands out are vectors the
/// caller keeps. A peak is dominant when no other event of the list holds its scan with a higher
/// sample.
class ZQBandEventList {
public:
    ZQBandEventList() = default;
    ZQBandEventList(const ZQBandEventList&) = delete;
    ZQBandEventList& operator=(const ZQBandEventList&) = delete;
    ~ZQBandEventList() = default;

    int getNumEvents() const { return static_cast<int>(events.size()); }
    ZQBandEvent* getFirstPnter() const { return events.empty() ? nullptr : events.front().get(); }

    void addEvent(const ZQBandEvent& event);
    /// Frees a member; a pointer that is not one changes nothing.
    void removeEvent(ZQBandEvent* event);

    int getNumPeaks() const;
    double getMaxHeight() const;
    int getNumHighPeaks(double fraction) const;
    /// Removes the events below fraction x the largest maximum, that threshold taken once.
    void deleteLowEvent(double fraction);
    int arePeaksWellSeprated(double minSpacing) const;
    int getNumDominantPeaks() const;
    int getNumHighDominantPeaks(double minHeight) const;
    /// Peaks strictly between from and to.
    int getNumPeaksIn(double from, double to) const;

    /// Shares the peaks out to numBins expected bases between from and to: counts[i] and, for a
    /// bin with a count, bins[i] (both resized to numBins; empty bins stay empty). A peak at or
    /// beyond to has no bin and is left out.
    void binPeaks(std::vector<std::vector<ZQPeakSequen>>& bins, std::vector<int>& counts, int numBins,
                  double from, double to, double minSpacing, double heightRef) const;
    /// One group per dominant peak higher than minHeight (at most numGroups): the fitted peaks in
    /// its reach above relFraction of its height.
    void groupPeaksByDominance(std::vector<std::vector<ZQPeakSequen>>& groups, std::vector<int>& counts,
                               int numGroups, double relFraction, double minHeight) const;
    /// Takes a clean dividing peak out of the list into out: 1, or 0 with out and the list unchanged.
    int extractDivider(double minHeight, double minSpacing, ZQPeakSequen& out);
    /// Appends every peak of the window (from, to) to out, removing or cutting the events that held them.
    void cleanUpDataIn(double from, double to, std::vector<ZQPeakSequen>& out);
    /// The highest peak with from <= scan <= to; 0 when there is none. width is not read.
    int findHighestPeak(double from, double to, double width, ZQPeakSequen& out) const;

protected:
    int isPointHigherThanOtherEvents(int scan, double height, const ZQBandEvent* self) const;
    void removeSideLobes(double from, double to, double spacing, double heightRef) const;

private:
    void relink();

    std::vector<std::unique_ptr<ZQBandEvent>> events;
};

} // namespace seqfit
