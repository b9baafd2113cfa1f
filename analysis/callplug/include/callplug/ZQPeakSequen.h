// ZQPeakSequen.h -- a fitted sequencing peak: a peak with a quality level and an asymmetry index.
#pragma once

#include <tracekit/ZQPeak.h>

namespace callplug {

/// The unit that called bases hold. Arrays of them are allocated with new[] (each element
/// default-constructed) and freed with delete[]; a sigma of 0 or less marks an unfilled slot.
class ZQPeakSequen : public tracekit::ZQPeak {
public:
    /// A default peak (sigma -1.0) with quality level and asymmetry index -1.0.
    ZQPeakSequen() = default;
    ZQPeakSequen(const ZQPeakSequen&) = default;
    ZQPeakSequen& operator=(const ZQPeakSequen&) = default;
    /// The peak part; both extras become -1.0.
    ZQPeakSequen& operator=(const tracekit::ZQPeak& p);
    ~ZQPeakSequen() = default;

    double getQualityLevel() const { return qualityLevel; }
    double getAsymmetryIndex() const { return asymmetryIndex; }
    void setQualityLevel(double q) { qualityLevel = q; }
    void setAsymmetryIndex(double a) { asymmetryIndex = a; }

    /// Splits an over-wide peak: this peak keeps the first half and the returned one (owned by the
    /// caller, with this peak's quality level) the second; both get asymmetry 0.0. Null, with this
    /// peak unchanged, when it covers fewer than three scans.
    ZQPeakSequen* split();

private:
    double qualityLevel = -1.0;
    double asymmetryIndex = -1.0;
};

} // namespace callplug
