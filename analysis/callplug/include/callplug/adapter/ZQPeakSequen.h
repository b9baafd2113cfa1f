// ZQPeakSequen.h -- a fitted sequencing peak: a peak with a quality level and an asymmetry index.
#pragma once

#include <callkernel/PeakSequen.h>
#include <tracekit/ZQPeak.h>

namespace callplug {

/// The unit that called bases hold; the model is the caller kernel's. Arrays of them are allocated
/// with new[] (each element default-constructed) and freed with delete[].
class ZQPeakSequen : public callkernel::PeakSequen<tracekit::ZQPeak, ZQPeakSequen> {
public:
    using PeakSequen::PeakSequen;
    using PeakSequen::operator=;
};

} // namespace callplug
