// ZQPeakSequen.h -- a candidate peak of a called base: a first-generation peak with a quality level and an asymmetry index.
#pragma once

#include <traceanl/ZQPeak.h>
#include <traceanl/ZQTrace.h>

namespace seqfit {

/// A value type. Both added fields read -1.0 until set; a sigma of 0 or less marks a slot that no
/// fit has filled yet (a default peak has sigma -1.0).
class ZQPeakSequen : public traceanl::ZQPeak {
public:
    ZQPeakSequen() = default;
    ZQPeakSequen(const ZQPeakSequen&) = default;
    ZQPeakSequen& operator=(const ZQPeakSequen&) = default;
    /// The peak part only; both added fields go back to -1.0.
    ZQPeakSequen& operator=(const traceanl::ZQPeak& p);
    ~ZQPeakSequen() = default;

    double getQualityLevel() const { return qualityLevel; }
    double getAsymmetryIndex() const { return asymmetryIndex; }
    void setQualityLevel(double q) { qualityLevel = q; }
    void setAsymmetryIndex(double a) { asymmetryIndex = a; }

    /// Moves the peak by a channel's mobility shift: the location by -shift, each end to the
    /// lower of its two candidate scans, then the location into [start, end]. The int is unused.
    /// Candidate scans outside the trace read as +infinity, so an end never moves off the trace
    /// when the other candidate lies on it.
    void mobShiftCorrection(double shift, const traceanl::ZQTrace& trace, int);

    /// This peak keeps the first half; the second half (the caller's, with this peak's quality
    /// level) is returned, both with asymmetry 0.0. Null, nothing changed, under three scans.
    ZQPeakSequen* split();

private:
    double qualityLevel = -1.0;
    double asymmetryIndex = -1.0;
};

} // namespace seqfit
