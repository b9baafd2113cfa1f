// ZQTraceSequen.h -- the plug-in's dye trace: a trace with a cross-talk ratio, removed band events and
// one-channel operations for sequencing data.
#pragma once

#include <callplug/adapter/ZQBandEvent.h>

#include <tracekit/ZQTrace.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace callplug {

/// One channel of the base-caller well. Scans are absolute; S and E are the trace's own signal
/// range. Where an operation reads a neighbour outside the samples it reads the nearest sample, and
/// every index it derives stays inside the samples.
class ZQTraceSequen : public tracekit::ZQTrace {
public:
    ZQTraceSequen() = default;
    /// n samples of its own (zero).
    explicit ZQTraceSequen(int n);
    ~ZQTraceSequen() override = default;
    /// The trace part only; the cross-talk ratio and removed events stay.
    ZQTraceSequen& operator=(const tracekit::ZQTrace& other) override;

    /// Samples that wrap the caller's array become a copy of the trace's own.
    void makeOwnMemory() { m_samples.makeOwnMemory(); }
    double getXTalkRatio() const { return xTalkRatio; }
    void setXTalkRatio(double r) { xTalkRatio = r; }
    std::deque<ZQBandEvent>& getRemovedEvents() { return removedEvents; }
    const std::deque<ZQBandEvent>& getRemovedEvents() const { return removedEvents; }

    /// Lifts strict local minima below a tenth of the largest sample.
    void smoothingDips();
    /// Folds runs shorter than minRun below each window's floor back up.
    void clipNegativeResiduals(int window, int minRun);
    /// Subtracts a triangle under each hump between near-zero stretches; a window of 0 scans
    /// changes nothing.
    void deBaselineSeq();
    int findWidestGap(int a, int b, double fraction, int& gapStart, int& gapEnd) const;
    /// The foot of a too-high peak in the first 30 seconds, or S.
    int deAnomalousHighPkAtBeginning();
    /// The region between the next two local minima in a direction and its highest sample; -1.0
    /// when the search leaves the signal range.
    double detectPeak(int i, int& s, int& e, int direction);
    /// Scans a+1..b become one Gaussian with the section's centroid and height.
    void synthSinglePeak(int a, int b);
    /// Moves the samples of a..b by d scans inside the signal range, zeroing what they leave.
    void shift(int a, int b, int d);
    /// Cosine smoothing of scans first..last alone, as the whole-trace smoothing gives them where
    /// their window lies inside first..last.
    void smoothScans(int first, int last, int window) { smoothing(first, last, window, 0); }
    /// Kernels shared by channels filtered with the same widths. Every entry is written before it is
    /// read, so the table is not cleared first (a table of megabytes; clearing it was a pass of its own).
    struct HatKernels {
        std::unique_ptr<double[]> values;
        std::size_t size = 0;
    };
    /// Mexican-hat filter whose width at scan i is widths[i - from]; mirrored indices of a range of
    /// 2K scans or fewer are clamped into it. The kernel of a scan depends only on the widths, so
    /// channels filtered with the same widths, from and to may share kernels: an empty table is
    /// filled with every entry's kernel, a filled one is read.
    void variableWidthMexicanHatFilter(const std::vector<double>& widths, int from, int to,
                                       double noiseFactor, HatKernels* kernels = nullptr);
    static void calculateWidow(int i, int from, int to, const std::vector<double>& widths, double* kernel,
                               int K);
    /// The lower-hull point of a..b seen from a.
    int getSteepestPnt(int a, int b) const;

    // Baseline operations. Each reads and changes only the signal range S..E of this trace.
    /// An anomalously high peak: scans a..b, to be scaled down to level.
    struct AnomalousPeak {
        int a;
        int b;
        double level;
    };
    /// Subtracts a piecewise-linear baseline through lower-hull anchors; window scans per segment
    /// when flag is set, else trunc(5 rate) x window. False, with nothing changed, when the range is
    /// shorter than two windows (or a window is empty).
    bool deBaseline(int window, int limit, bool flag);
    /// The window at scan p: half of w at S growing to w at limit.
    int getBaselineWindow(int w, int limit, int p) const;
    /// Lifts rare samples far below a window's typical minima to a level between them.
    void clipDeepMinima(int w);
    /// Subtracts the lines between lower-hull points of a..b.
    void subtractLowerHull(int a, int b);
    /// Sets this trace's own start (when withStart) and end at its first and last events.
    void markTheEnds(double fraction, bool withStart);
    /// The first event above level from a (direction 1) or from b (-1), widened to its minima;
    /// false, with a and b unchanged, when a >= b.
    bool detectEventFromEnd(int& a, int& b, double level, int direction) const;
    /// Widens a..b to the neighbouring local minima below level.
    void extendBoundaries(int& a, int& b, double level) const;
    /// Appends the anomalously high maxima of from..to; returns how many.
    int deAnomalousHighPk(int from, int to, std::vector<AnomalousPeak>& list) const;
    /// The noise level from the histogram of from..E, also kept as the trace's; -1.0 under two scans.
    double findNoiseLevel(int from);
    /// The plateau a..b between the noisy ends; S..E when none is found.
    void findPlateauRegion(int& a, int& b) const;
    /// Where the local range first rises towards the typical peaks; S for short ranges.
    int detectSignalStart() const;
    /// The largest minus the smallest sample within w scans of i, inside S..E.
    double getLocalRange(int i, int w) const;
    /// Smoothing with a window that widens along the run; scans before 7000 stay.
    void smoothByRegion(int passes);
    /// Mean width of the complete excursions of from..to above level; width is written only when
    /// count >= 1.
    void getMeanExcursionWidth(int from, int to, double level, int& count, double& width) const;
    int findTailEnd() const;
    bool findEndingHump(int minLen, int& a, int& b) const;
    bool findWidestRun(int from, int to, double level, int minLen, int& a, int& b) const;
    /// The start of the flat tail after the last steep decay (for a range starting at 0); E when none.
    int findDecayEnd() const;
    bool findLongestRunAbove(int from, int to, double level, int& a, int& b) const;
    bool detectBigTail(int from, int to, int minLen, int block, double factor, int& a, int& b) const;
    /// Repairs single-scan notches on straight flanks.
    void fixScar();
    /// Levels the first block of signal in two lower-hull segments.
    void levelFirstBlock();

    // Normalisation.
    /// Divides the range by a Legendre envelope (degree up to degree) of the block peak heights up
    /// to lastScan, so that typical peaks reach level; peaks at or above a positive heightCap are
    /// left out of the fit. Returns the envelope's mean level; 0.0, with nothing changed, for less
    /// than a minute of data or a trace without peaks.
    double envelopeNormalize(int degree, double level, int lastScan, double heightCap);
    double averagedPkHeight(int a, int b, double fraction, double heightCap) const;
    void deRaisedValleys(double level, double width);
    bool findHump(int from, double tolerance, int& a, int& b) const;

private:
    double at(int i) const
    {
        // Read at every step of every walk: the index is clamped here rather than in calls.
        const int n = m_samples.getNumData();
        return n == 0 ? 0.0 : m_samples[i < 0 ? 0 : (i < n ? i : n - 1)];
    }
    /// x[i] below both neighbours (read as at()).
    bool isStrictMin(int i) const;
    bool isStrictMax(int i) const;
    /// A signal range inside the samples.
    bool rangeOk() const;

    double xTalkRatio = 0.0;
    std::deque<ZQBandEvent> removedEvents;
};

} // namespace callplug
