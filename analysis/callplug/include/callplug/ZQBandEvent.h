// ZQBandEvent.h -- a run of scans of one processed channel with its own samples, peaks and shape measures.
#pragma once

#include <callplug/ZQPeakSequen.h>

#include <tracekit/ZQTrace.h>
#include <tracekit/ZQWell.h>

#include <vector>

namespace callplug {

/// A run of consecutive scans of one channel (normally a maximal run of positive samples) with
/// its own copy of the samples, so that edits never touch the trace. Scans are absolute; peak
/// numbers k count the event's peaks in scan order: the first sample when it is above the second,
/// every strict inner local maximum, the last sample when it is above the one before; a
/// one-sample event is one peak. An empty event has start and end -1.
class ZQBandEvent {
public:
    ZQBandEvent() = default;
    /// Copies range, channel, height and samples; the copy is not linked.
    ZQBandEvent(const ZQBandEvent& other);
    /// Nothing changes when other is empty; the link stays.
    ZQBandEvent& operator=(const ZQBandEvent& other);
    ~ZQBandEvent() = default;

    /// The trace's samples at scans start..end (which must lie inside it).
    void set(int start, int end, char chnl, const tracekit::ZQTrace& trace);

    /// The sample at an absolute scan, 0 outside the event.
    double getHeight(int scan) const;
    int getStartScan() const { return startScan; }
    int getEndScan() const { return endScan; }
    char getChnlID() const { return chnlID; }
    double getMaxHeight() const { return maxHeight; }
    int getLength() const { return endScan - startScan + 1; }
    ZQBandEvent* getPnterToNext() const { return pnterToNext; }
    void setPnterToNext(ZQBandEvent* e) { pnterToNext = e; }

    bool enclose(const ZQBandEvent& other) const;
    bool enclose(double level, int scan) const;
    bool dominate(int scan, double level) const;

    int getSummitLocatn() const;
    /// The scan of peak 0 (the last peak); the summit when there is no peak.
    int getFirstPeakLocatn() const;
    int getLastPeakLocatn() const;
    int getNumPeaks() const;
    /// 0 when there is no peak k.
    double getPeakHeight(int k) const;
    /// startScan - 1 when there is no peak k.
    int getPeakLocatn(int k) const;
    /// The lowest scan between peaks k and k + 1 (ties to the midpoint); endScan for the last peak.
    int getDipLocatnAfterPeak(int k) const;
    double getDipHeightAfterPeak(int k) const;
    /// The dip after peak k over the lower of its two peaks; 1.0 for k < 0 and for the last peak.
    double getRelativeDepthOfDipAfterPeak(int k) const;
    /// Relative centroid over relative indices a..b; (a + b) / 2 when a > b or nothing is positive.
    double getCentroid(int a, int b) const;
    /// Root-mean-square difference of the samples mirrored about the centroid of a..b.
    double calAsymmetryIndex(int a, int b) const;
    double calAsymmetryIndex(int k) const;
    bool arePeaksWellSeprated(double minSep) const;
    bool isGoodEvent(double minHeight, double maxHeight, int minLength) const;
    /// Width of the run above half the height, plus 2 (L + 2 with nothing above it).
    double getWidthAtHalfHeight() const;
    double getFirstLobeWidth() const;
    double getLastLobeWidth() const;
    double getArea() const;
    /// The lowest inner strict local minimum; the largest finite double when there is none.
    double getLowestDipHeight() const;
    bool isSummitCoveredByOtherChnl(const tracekit::ZQWell& well) const;
    bool hasOtherChnlPeakAtSummit(const tracekit::ZQWell& well) const;

    void fitSinglePeak(ZQPeakSequen& p, bool useCentroid) const;
    /// Fills p[0 .. getNumPeaks() - 1].
    void fitMultiPeaks(ZQPeakSequen* p) const;
    /// The event's fitted peaks as the list operations share them out: one from the whole event
    /// (peak scan, not centroid) when it has one peak, else one per peak; none without a peak.
    std::vector<ZQPeakSequen> fitPeaks() const;

    void calculateMaxHeight();
    /// The samples only; maxHeight stays.
    void scaleSamples(double factor);
    void truncatFirstPeak();
    void truncatLastPeak();
    void deletePeakInMiddle(int k, ZQBandEvent& tail);
    /// Bridges peaks closer than minSep with straight lines until none are.
    void eliminateClosePeaks(double minSep);
    /// Splits at the peak at or before x (or the first valley of an event starting on a peak): tail
    /// takes the part from there on, and this event ends there. False, with nothing changed, for x
    /// outside the event or an event of fewer than two samples.
    bool splitTail(double x, ZQBandEvent& tail);
    /// Copies the fitted peaks located strictly between lo and hi to out and cuts them off the end
    /// of the event that holds them; the number copied.
    int extractPeaksFromOneEnd(double lo, double hi, ZQPeakSequen* out);

private:
    int L() const { return endScan - startScan; }
    double s(int i) const { return samples[static_cast<std::size_t>(i)]; }
    /// Relative index of peak k, -1 when there is none.
    int peakIndex(int k) const;
    bool isPeak(int i) const;
    void keep(int from, int to);
    /// Counts the peaks and finds the first and last once after each edit: the searches ask for
    /// them many times per event.
    void countPeaks() const;
    /// Every change of the samples or the range forgets the count.
    void edited() { numPeaks = -1; }

    int startScan = -1;
    int endScan = -1;
    char chnlID = -1;
    double maxHeight = 0.0;
    std::vector<double> samples;
    ZQBandEvent* pnterToNext = nullptr;
    mutable int numPeaks = -1; ///< -1: not counted since the last edit
    mutable int firstPeak = -1, lastPeak = -1;
};

} // namespace callplug
