// ZQSpacingFit.h -- the Legendre fit of band spacing along a read, whose high orders tell how far
// each position has drifted from an evenly paced read; and the record of one moved block.
#pragma once

#include <math/ZQcurveFit.h>

namespace callplug {

/// One move of a block of one channel's samples: scans startScan..endScan now lie shift scans
/// earlier (a negative shift: later; 0: the block stayed).
struct ZQShiftRecord {
    ZQShiftRecord(int start, int end, int sh) : startScan(start), endScan(end), shift(sh) { }
    int startScan;
    int endScan;
    int shift;
};

/// Resamples the p samples src[0..p-1] onto the q samples dst[0..q-1] by 4-point polynomial
/// interpolation; src[-2], src[-1] and src[p] (the neighbouring blocks) must be readable. Nothing
/// is written for q <= 0 or p < 1.
void resampleGap(const double* src, int p, double* dst, int q);

/// The distance between consecutive bases against position as a Legendre series of degree d over
/// lo..hi. Orders up to lowOrder are the trend; the orders above it, integrated, are the drift.
class ZQSpacingFit : public ZQcurveFit {
public:
    ZQSpacingFit(unsigned char d, double lo, double hi) : ZQcurveFit(d, lo, hi) { }

    /// Solves with a small ridge on the orders above the trend; false when the fit cannot be made.
    bool setUpCurve();
    /// The mean square of the two highest orders against that of the orders between them and the
    /// trend (the highest alone against the one below when there are only two).
    bool highOrdersAreStrong() const;
    /// The drift at x (0 outside the open range): the integral of the orders above the trend from
    /// lo to x, in units of the normalised axis.
    double predictShift(double x) const;

private:
    double integralAtStart = 0.0;
    unsigned short lowOrder = 0;
};

} // namespace callplug
