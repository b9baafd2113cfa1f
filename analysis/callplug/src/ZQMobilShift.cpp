// ZQMobilShift.cpp -- queries of the interval and mobility-shift model.
#include <callplug/ZQMobilShift.h>

#include <callkernel/IntervalQueries.h>
#include <math/LegPol.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>

namespace callplug {

namespace {

constexpr callkernel::IntervalQueryRules kIntervalRules{.newer = true};

// P~0(t) .. P~n(t) into P: the degrees the model uses (3, and 4 for long reads) by the inline
// closed forms, the values LegPol gives, since the model is asked at nearly every event.
void basis(int n, double t, double* P)
{
    switch (n) {
    case 4:
        P[4] = closedLegPol(4, t);
        [[fallthrough]];
    case 3:
        P[3] = closedLegPol(3, t);
        P[2] = closedLegPol(2, t);
        P[1] = closedLegPol(1, t);
        P[0] = closedLegPol(0, t);
        break;
    default:
        LegPol(n, t, P);
    }
}

// c[0] P[0] + .. + c[N] P[N], summed from 0 in that order: the usual degrees with the count fixed,
// so the loop unrolls (the model is asked at nearly every event).
template <int N>
double dot(const double* c, const double* P)
{
    double sum = 0.0;
    for (int j = 0; j <= N; ++j)
        sum += c[j] * P[j];
    return sum;
}

double dot(int n, const double* c, const double* P)
{
    switch (n) {
    case 3:
        return dot<3>(c, P);
    case 4:
        return dot<4>(c, P);
    default: {
        double sum = 0.0;
        for (int j = 0; j <= n; ++j)
            sum += c[j] * P[j];
        return sum;
    }
    }
}

} // namespace

ZQMobilShift::ZQMobilShift(int n)
    : numChnls(static_cast<short>(n)), intervalCoef(4, 0.0),
      mobShiftCoef(static_cast<std::size_t>(std::max(n - 1, 0)), std::vector<double>(4, 0.0))
{ }

double ZQMobilShift::getNormalizedLocatn(double scan) const
{
    if (endScan <= startScan)
        return -2.0;
    return 2 * (scan - startScan) / (endScan - startScan) - 1;
}

double ZQMobilShift::clampedT(double scan) const
{
    return getNormalizedLocatn(std::clamp(scan, static_cast<double>(std::min(startScan, endScan)),
                                          static_cast<double>(std::max(startScan, endScan))));
}

double ZQMobilShift::series(double t) const
{
    double P[6]; // the interval degree is 3, or 4 for long reads
    basis(intervalDegree, t, P);
    return dot(intervalDegree, intervalCoef.data(), P);
}

double ZQMobilShift::calculateInterval(double scan) const
{
    return std::max(series(clampedT(scan)), callkernel::kMinInterval);
}

const double* ZQMobilShift::shiftBasis(double scan) const
{
    // Callers ask the shifts of several channels at one scan in a row: the basis there depends on
    // the scan, the range and the degree alone, so the last one is kept while those stay.
    ShiftBasis& b = lastShiftBasis;
    const auto bits = std::bit_cast<std::uint64_t>(scan);
    if (!b.valid || b.scanBits != bits || b.start != startScan || b.end != endScan ||
        b.degree != mobShiftDegree) {
        basis(mobShiftDegree, clampedT(scan), b.P.data());
        b.valid = true;
        b.scanBits = bits;
        b.start = startScan;
        b.end = endScan;
        b.degree = mobShiftDegree;
    }
#ifndef NDEBUG
    double P[6];
    basis(mobShiftDegree, clampedT(scan), P);
    for (int j = 0; j <= mobShiftDegree; ++j)
        assert(std::bit_cast<std::uint64_t>(P[j]) ==
               std::bit_cast<std::uint64_t>(b.P[static_cast<std::size_t>(j)]));
#endif
    return b.P.data();
}

double ZQMobilShift::calculateMobShift(double scan, int chnl) const
{
    if (chnl <= 0 || chnl >= numChnls)
        return 0.0;
    return dot(mobShiftDegree, mobShiftCoef[static_cast<std::size_t>(chnl - 1)].data(), shiftBasis(scan));
}

double ZQMobilShift::maxInterval() const
{
    return callkernel::maxInterval([this](double t) { return series(t); }, intervalDegree, kIntervalRules);
}

int ZQMobilShift::locatnAfterWhichIntervalSmallerThan(double frac) const
{
    return callkernel::locatnAfterWhichIntervalSmallerThan(
        [this](double t) { return series(t); }, intervalDegree, startScan, endScan, frac, kIntervalRules);
}

} // namespace callplug
