// SpacingPassEnds.h -- how far a read goes after a round of the spacing passes: the ends both
// callers draw from the fitted interval model.
#pragma once

#include <algorithm>
#include <cmath>

namespace callkernel {

/// After a spacing round that changed enough: the data end moves back to where the interval falls
/// below share of its largest value, but no nearer the start than 300 largest intervals; the signal
/// end to half as far again past it, and to where the interval falls below a quarter when that lies
/// between the two ends. Model offers maxInterval() and locatnAfterWhichIntervalSmallerThan(double);
/// signalEnd() reads the signal end and setSignalEnd(int) moves it back (it may move dataEnd too,
/// which is read again after it). Every scan drawn from the model is held to start..lastScan, so a
/// wild model can neither overflow a scan nor move an end past the samples.
template <class Model, class SignalEnd, class SetSignalEnd>
void endsAfterSpacingRound(const Model& model, double share, int start, int lastScan, int& dataEnd,
                           const SignalEnd& signalEnd, const SetSignalEnd& setSignalEnd)
{
    auto scanOf = [&](double v) {
        const double lo = start;
        const double hi = std::max(lastScan, start);
        return std::isnan(v) ? start : static_cast<int>(std::clamp(v, lo, hi));
    };
    int loc = model.locatnAfterWhichIntervalSmallerThan(share);
    const double largest = model.maxInterval();
    if (loc < start + 300 * largest)
        loc = scanOf(start + std::trunc(300 * largest));
    if (loc < dataEnd)
        dataEnd = loc;
    const int end = scanOf(loc + std::trunc((loc - start) * 0.5000001));
    if (end < signalEnd())
        setSignalEnd(end);
    const int quarter = model.locatnAfterWhichIntervalSmallerThan(0.2500000001);
    if (dataEnd < quarter && quarter < signalEnd())
        setSignalEnd(quarter);
}

} // namespace callkernel
