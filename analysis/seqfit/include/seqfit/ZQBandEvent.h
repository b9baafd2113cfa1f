// ZQBandEvent.h -- one run of positive samples of one dye trace, with its peaks, dips and shape measures.
#pragma once

#include <seqfit/EventSamples.h>
#include <seqfit/ZQPeakSequen.h>

#include <traceanl/ZQTrace.h>

#include <span>
#include <vector>

namespace seqfit {

/// The event keeps its own copy of the samples, so reshaping it never touches the trace. Scans
/// are absolute unless a name says "relative". Peaks are strict: the first sample when above the
/// second, every interior sample above both neighbours, the last sample when above the one before;
/// a one-sample event is one peak. Nothing is cached but the maximum height, so no edit can leave
/// a stale peak behind. An unset event has start and end -1 and no samples.
class ZQBandEvent {
public:
    ZQBandEvent() = default;
    /// A copy of other, not linked.
    ZQBandEvent(const ZQBandEvent& other);
    /// Copies range, channel, maximum height and samples; the link stays. An unset source
    /// (negative end) leaves the target as it was.
    ZQBandEvent& operator=(const ZQBandEvent& other);
    ~ZQBandEvent() = default;

    /// The trace's samples at startScan..endScan; a range that is reversed or leaves the trace
    /// changes nothing.
    void set(int startScan, int endScan, int chnlID, const traceanl::ZQTrace& trace);

    int getNumPeaks() const;
    /// Start scan - 1 when there is no peak k.
    int getPeakLocatn(int k) const;
    /// 0 when there is no peak k.
    double getPeakHeight(int k) const;
    /// The first (last) peak; the earliest highest sample when the event has none.
    int getFirstPeakLocatn() const;
    int getLastPeakLocatn() const;
    /// The same answers for the samples of a run beginning at scan start, without an event made of
    /// them (the walkers ask them of runs they mostly do not keep).
    static int firstPeakOf(std::span<const double> run, int start);
    static int lastPeakOf(std::span<const double> run, int start);
    double getFirstPeakHeight() const { return getPeakHeight(0); }
    /// The height of the last peak (getPeakHeight(getNumPeaks() - 1)).
    double getLastPeakHeight() const;
    int getSummitLocatn() const;
    /// The lowest sample between peaks k and k + 1, of equal ones the nearest to the middle of
    /// that stretch (the earlier of two); the end scan after the last peak (and for larger k),
    /// the start scan for negative k.
    int getDipLocatnAfterPeak(int k) const;
    double getDipHeightAfterPeak(int k) const { return getHeight(getDipLocatnAfterPeak(k)); }
    /// The dip over the lower of its two peaks; 1.0 for k outside 0 .. peaks - 2 and when the
    /// lower peak is 0.
    double getRelativeDepthOfDipAfterPeak(int k) const;

    double getCentroid() const;
    double calAsymmetryIndex(int k) const;
    /// Width of the stretch above half the maximum height, plus 2.
    double getWidthAtHalfHeight() const;
    double getFirstLobeWidth() const;
    double getLastLobeWidth() const;
    double getArea() const;
    /// The sample at a scan, 0 outside the event.
    double getHeight(int scan) const;
    int getLength() const { return static_cast<int>(samples.size()); }
    int getStartScan() const { return startScan; }
    int getEndScan() const { return endScan; }
    double getMaxHeight() const { return maxHeight; }
    char getChnlID() const { return chnlID; }

    int arePeaksWellSeprated(double minSpacing) const;
    int dominate(int scan, double height) const;
    int enclose(double height, int scan) const;
    int enclose(const ZQBandEvent& other) const;
    int isGoodEvent(double minHeight, double maxHeight, int minLength) const;

    /// One record for the whole event.
    void fitSinglePeak(ZQPeakSequen& peak, int useCentroid) const;
    /// One record per peak, as many as both the span and the peaks allow.
    void fitMultiPeaks(std::span<ZQPeakSequen> peaks) const;
    /// The records the list operations share out: fitSinglePeak (peak scan) for one peak,
    /// fitMultiPeaks for more, none without a peak.
    std::vector<ZQPeakSequen> fitPeaks() const;

    void truncatFirstPeak();
    void truncatLastPeak();
    /// For 0 < k < peaks - 1: rest takes the part after peak k, this event the part before it.
    void deletePeakInMiddle(int k, ZQBandEvent& rest);
    /// Splits at the dip after the nearest peak at or before scan. Nothing happens for a scan
    /// outside the event or an event of one sample.
    void splitTail(double scan, ZQBandEvent& tail);
    void eliminateClosePeaks(double minSpacing);
    /// Appends the fitted peaks located strictly between from and to to out and cuts them off
    /// the end of the event that holds them; the number appended.
    int extractPeaksFromOneEnd(double from, double to, std::vector<ZQPeakSequen>& out);

    void setPnterToNext(ZQBandEvent* e) { next = e; }
    ZQBandEvent* getPnterToNext() const { return next; }

protected:
    /// Relative centroid over relative indices from..to; (from + to) x 0.5 without positive weight.
    double getCentroid(int from, int to) const;
    double calAsymmetryIndex(int from, int to) const;
    void calculateMaxHeight();

private:
    double h(int i) const { return samples[static_cast<std::size_t>(i)]; }
    bool isPeak(int i) const;
    int countPeaks() const;
    /// Relative indices of the peaks in peak order.
    std::vector<int> peakIndices() const;
    /// The relative index of peak k, -1 when there is none.
    int peakIndex(int k) const;
    /// The relative index of the last peak, -1 when there is none.
    int lastPeakIndex() const;
    /// Narrows the event to relative indices from..to and recomputes the maximum height.
    void keep(int from, int to);
    /// Makes other the part from..to (relative) of this event, link kept.
    void copyPartTo(int from, int to, ZQBandEvent& other) const;

    int startScan = -1;
    int endScan = -1;
    signed char chnlID = -1;
    double maxHeight = 0.0;
    EventSamples samples;
    ZQBandEvent* next = nullptr;
};

} // namespace seqfit
