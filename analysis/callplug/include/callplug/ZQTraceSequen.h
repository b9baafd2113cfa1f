// ZQTraceSequen.h -- the plug-in's dye trace: a trace with a cross-talk ratio, removed band events and
// one-channel operations for sequencing data.
#pragma once

#include <callplug/ZQBandEvent.h>

#include <tracekit/ZQTrace.h>

#include <deque>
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
    /// Mexican-hat filter whose width at scan i is widths[i - from]; mirrored indices of a range of
    /// 2K scans or fewer are clamped into it.
    void variableWidthMexicanHatFilter(const std::vector<double>& widths, int from, int to,
                                       double noiseFactor);
    static void calculateWidow(int i, int from, int to, const std::vector<double>& widths, double* kernel,
                               int K);
    /// The lower-hull point of a..b seen from a.
    int getSteepestPnt(int a, int b) const;

private:
    double at(int i) const;

    double xTalkRatio = 0.0;
    std::deque<ZQBandEvent> removedEvents;
};

} // namespace callplug
