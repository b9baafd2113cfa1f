// ZQMobilShift.h -- the fitted base-interval and mobility-shift model of one read.
#pragma once

#include <math/ZQdbTensor.h>

#include <vector>

namespace seqfit {

/// Legendre expansions over the modelled scan range [from, to]: the base interval (in scans) and,
/// for channels 1 .. numChannels - 1, each dye's mobility shift against channel 0. A scan is
/// clamped into the range and mapped onto t in [-1, 1]. The coefficients are 0 until
/// registerResult fills them, so an unfitted model answers the floor interval and no shift. A
/// range of one scan (or a reversed one) evaluates everything at t = -1.
class ZQMobilShift {
public:
    ZQMobilShift(int from, int to, short numChannels, short spacingOrder, short shiftOrder);
    ZQMobilShift(const ZQMobilShift&) = default;
    ZQMobilShift& operator=(const ZQMobilShift&) = default;
    ~ZQMobilShift() = default;

    /// The spacing coefficients, then one block of shift coefficients per channel 1, 2, ...;
    /// indices the vector does not hold leave their coefficients as they were.
    void registerResult(const ZQdbVector& solution);
    /// Never below 3.00000001.
    double calculateInterval(double scan) const;
    /// 0.0 for channel 0 and for channels the model does not hold.
    double calculateMobShift(double scan, int chnl) const;
    /// The largest interval on a grid of 2 x spacingOrder + 3 points, unrefined; 0.0 when none
    /// is positive.
    double maxInterval() const;
    /// The scan from which on, toward the end, the interval stays below fraction x the largest.
    /// Always within [from, to]: a walk that never reaches the level, a largest interval of 0 or
    /// an empty range answer from.
    int locatnAfterWhichIntervalSmallerThan(double fraction) const;

    int getFrom() const { return from; }
    int getTo() const { return to; }
    short getNumChannels() const { return numChannels; }
    short getSpacingOrder() const { return spacingOrder; }
    short getShiftOrder() const { return shiftOrder; }

private:
    double toT(double scan) const;
    double spacingAt(double t) const;

    int from;
    int to;
    short numChannels;
    short spacingOrder;
    short shiftOrder;
    std::vector<double> spacingCoef;
    std::vector<std::vector<double>> shiftCoef;
};

} // namespace seqfit
