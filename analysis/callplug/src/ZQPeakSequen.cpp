// ZQPeakSequen.cpp -- assignment from a plain peak and the split of a sequencing peak.
#include <callplug/ZQPeakSequen.h>

#include <memory>

namespace callplug {

ZQPeakSequen& ZQPeakSequen::operator=(const tracekit::ZQPeak& p)
{
    tracekit::ZQPeak::operator=(p);
    qualityLevel = -1.0;
    asymmetryIndex = -1.0;
    return *this;
}

ZQPeakSequen* ZQPeakSequen::split()
{
    std::unique_ptr<tracekit::ZQPeak> half(tracekit::ZQPeak::split());
    if (!half)
        return nullptr;
    auto* second = new ZQPeakSequen;
    *second = *half;
    second->qualityLevel = qualityLevel;
    second->asymmetryIndex = 0.0;
    asymmetryIndex = 0.0;
    return second;
}

} // namespace callplug
