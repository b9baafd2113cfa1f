// ZQMobilShift.cpp -- queries of the interval and mobility-shift model.
#include <callplug/adapter/ZQMobilShift.h>

#include <callkernel/IntervalQueries.h>
#include <callkernel/LegendreSeries.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>

namespace callplug {

namespace {

// Both whole-range queries at the end take this one rule set, so they can't drift apart.
constexpr callkernel::IntervalQueryRules kIntervalRules{.newer = true};

using callkernel::legendreBasis;
using callkernel::seriesDot;

} // namespace

// Channel 0 gets no shift row: n = 4 gives three. The max() keeps n below 1 from becoming a huge
// size_t.
ZQMobilShift::ZQMobilShift(int n)
    : numChnls(static_cast<short>(n)), intervalCoef(4, 0.0),
      mobShiftCoef(static_cast<std::size_t>(std::max(n - 1, 0)), std::vector<double>(4, 0.0))
{ }

double ZQMobilShift::getNormalizedLocatn(double scan) const
{
    // An empty or inverted range returns -2, outside the normal -1 to 1, and avoids dividing by
    // zero. With a range of 100 to 200, scan 150 gives 0.
    if (endScan <= startScan)
        return -2.0;
    return 2 * (scan - startScan) / (endScan - startScan) - 1;
}

double ZQMobilShift::clampedT(double scan) const
{
    // std::clamp requires low <= high, so the bounds are ordered first; an inverted range still
    // ends up as -2.
    return getNormalizedLocatn(std::clamp(scan, static_cast<double>(std::min(startScan, endScan)),
                                          static_cast<double>(std::max(startScan, endScan))));
}

double ZQMobilShift::series(double t) const
{
    double P[6]; // the interval degree is 3, or 4 for long reads
    // Degree d uses d + 1 basis values, so P has room up to degree 5.
    legendreBasis(intervalDegree, t, P);
    return seriesDot(intervalDegree, intervalCoef.data(), P);
}

double ZQMobilShift::calculateInterval(double scan) const
{
    // The floor applies only here; the queries below pass the raw series.
    return std::max(series(clampedT(scan)), callkernel::kMinInterval);
}

// The returned pointer aims into the kept basis, so a later call with another scan overwrites its
// values.
const double* ZQMobilShift::shiftBasis(double scan) const
{
    // Callers ask the shifts of several channels at one scan in a row: the basis there depends on
    // the scan, the range and the degree alone, so the last one is kept while those stay.
    ShiftBasis& b = lastShiftBasis;
    const auto bits = std::bit_cast<std::uint64_t>(scan);
    // Coefficients aren't part of the key because the basis doesn't depend on them. Comparing scan
    // bits lets a NaN match itself, while 0.0 and -0.0 count as different.
    if (!b.valid || b.scanBits != bits || b.start != startScan || b.end != endScan ||
        b.degree != mobShiftDegree) {
        legendreBasis(mobShiftDegree, clampedT(scan), b.P.data());
        b.valid = true;
        b.scanBits = bits;
        b.start = startScan;
        b.end = endScan;
        b.degree = mobShiftDegree;
    }
#ifndef NDEBUG
    // Debug builds recompute the basis on every call and demand bit-identical values, which
    // catches an input missing from the key.
    double P[6];
    legendreBasis(mobShiftDegree, clampedT(scan), P);
    for (int j = 0; j <= mobShiftDegree; ++j)
        assert(std::bit_cast<std::uint64_t>(P[j]) ==
               std::bit_cast<std::uint64_t>(b.P[static_cast<std::size_t>(j)]));
#endif
    return b.P.data();
}

double ZQMobilShift::calculateMobShift(double scan, int chnl) const
{
    // Channel 0 and out-of-range channels shift by zero; channel 1 reads row 0, hence chnl - 1
    // below.
    if (chnl <= 0 || chnl >= numChnls)
        return 0.0;
    return seriesDot(mobShiftDegree, mobShiftCoef[static_cast<std::size_t>(chnl - 1)].data(),
                     shiftBasis(scan));
}

double ZQMobilShift::maxInterval() const
{
    return callkernel::maxInterval([this](double t) { return series(t); }, intervalDegree, kIntervalRules);
}

int ZQMobilShift::locatnAfterWhichIntervalSmallerThan(double frac) const
{
    // The lambda takes normalized t, not a scan, so the scan range is passed separately.
    return callkernel::locatnAfterWhichIntervalSmallerThan(
        [this](double t) { return series(t); }, intervalDegree, startScan, endScan, frac, kIntervalRules);
}

} // namespace callplug
