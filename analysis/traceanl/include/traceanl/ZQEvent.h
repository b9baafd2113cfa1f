// ZQEvent.h -- a rise and fall of one dye trace, its humps, and the Gaussian peaks fitted to it.
#pragma once

#include <traceanl/ZQPeak.h>

#include <math/ZQRange.h>

namespace traceanl {

/// One local top inside an event: its apex and the lowest point before it.
class ZQHump {
public:
    int getValley() const { return valley; }
    int getApex() const { return apex; }
    ZQHump* getNext() const { return next; }
    void setValley(int v) { valley = v; }
    void setApex(int a) { apex = a; }
    void setNext(ZQHump* h) { next = h; }

private:
    int valley = -1;
    int apex = -1;
    ZQHump* next = nullptr;
};

/// The owned humps of an event in a singly linked list.
class ZQHumpList {
public:
    ZQHumpList() = default;
    ZQHumpList(const ZQHumpList& other);
    ZQHumpList& operator=(const ZQHumpList& other);
    ~ZQHumpList();

    int getNumHumps() const { return numHumps; }
    /// The first hump; null for an empty list.
    ZQHump* getFisrtHump() const { return first; }
    /// Appends a hump with that (absolute) apex.
    void addApexGlobalLocatn(int scan);
    /// Puts the humps in scan order and gives each its local apex and valley; samples holds count
    /// values (an apex outside them keeps the previous apex as its valley).
    void finishUp(int offset, double* samples, int count);

protected:
    /// Humps appended from the end of a trace come in descending order: reverse them.
    void putItInOrder();

private:
    void release();

    int numHumps = 0;
    ZQHump* first = nullptr;
    ZQHump* last = nullptr;
};

/// One section of a trace between two valleys that rises above a level: bounds, a copy of its
/// samples (local scans 0 .. outer width - 1) and its humps.
class ZQEvent {
public:
    ZQEvent() = default;
    ZQEvent(const ZQEvent& other);
    ZQEvent& operator=(const ZQEvent& other);
    ~ZQEvent();

    /// Stores bounds and channel and copies trace[outer[0] .. outer[1]] (none for a one-scan
    /// event, or bounds that do not span a range); level has no effect.
    void setup(int traceCode, int* outer, int* inner, double level, const double* trace);
    int dataExist() const { return data != nullptr ? 1 : 0; }
    double operator[](int i) const { return data[i]; }
    double& operator[](int i) { return data[i]; }
    int getStartPnt() const { return outerBounds[0]; }
    int getOuterBounds(int i) const { return outerBounds[i]; }
    int getInnerBounds(int i) const { return innerBounds[i]; }
    int getOuterWidth() const { return outerBounds[1] - outerBounds[0] + 1; }
    int getInnerWidth() const { return innerBounds[1] - innerBounds[0] + 1; }
    double getMinData() const { return minData; }
    double getMaxData() const { return maxData; }
    int getTraceCode() const { return traceCode; }
    /// Sum of (sample - minData) over the held samples.
    double getArea() const;
    /// The stored summit, else the absolute scan of the largest held sample (first on ties).
    int getSummitPosition() const;
    void addApexGlobalLocatn(int scan) { humps.addApexGlobalLocatn(scan); }
    int getNumHumps() const { return humps.getNumHumps(); }
    int getMinNumPeaks() const { return numPeaks.getMin(); }
    int getMaxNumPeaks() const { return numPeaks.getMax(); }
    void setMinNumPeaks(int n) { numPeaks.setMin(n); }
    void setMaxNumPeaks(int n) { numPeaks.setMax(n); }
    int getNumPeaks() const { return numPeaks.getMax(); }
    int sureAboutNumPeaks() const { return numPeaks.getMin() == numPeaks.getMax() ? 1 : 0; }
    void setNumPksBeNumHumps() { numPeaks.set(humps.getNumHumps(), humps.getNumHumps()); }

    /// Fits getMinNumPeaks() Gaussian peaks into the caller's array by damped Gauss-Newton steps.
    /// Nothing is written when that count is below the number of humps or the event holds no
    /// samples.
    void peakFit(ZQPeak* peaks) const;
    /// The same peaks from the starting estimates only (base and variance 0).
    void peakFit1(ZQPeak* peaks) const;

protected:
    /// The local scan of [lo, hi] whose sample is closest to v, by regula falsi.
    int pointWithValueCloseTo(double v, int lo, int hi) const;

private:
    struct Estimate {
        double height, centre, sigma;
    };
    /// Starting estimates of n peaks; false when they cannot be made.
    bool startingEstimates(int n, Estimate* out) const;
    void writePeaks(const Estimate* est, int n, double base, double variance, ZQPeak* peaks) const;

protected:
    int outerBounds[2] = {0, 0};
    int innerBounds[2] = {0, 0};
    int summitPosition = -1;
    int traceCode = 4;
    double minData = 1e100;
    double maxData = -1e100;
    ZQHumpList humps;
    double* data = nullptr;
    ZQRange numPeaks;
};

} // namespace traceanl
