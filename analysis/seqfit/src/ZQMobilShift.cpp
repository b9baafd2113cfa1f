// ZQMobilShift.cpp -- evaluation of the base-interval and mobility-shift expansions.
#include <seqfit/adapter/ZQMobilShift.h>

#include <callkernel/IntervalQueries.h>
#include <callkernel/LegendreSeries.h>

#include <algorithm>
#include <vector>

namespace seqfit {

namespace {
// Shared by both interval queries below, so they cannot follow different rules.
constexpr callkernel::IntervalQueryRules kIntervalRules{.newer = false};
}

// All coefficients start at zero. Channel 0 gets no shift row: 4 channels with both orders 3 give
// 4 spacing coefficients and 3 rows of 4. The max calls keep a negative order or count from
// turning into a huge unsigned size.
ZQMobilShift::ZQMobilShift(int from_, int to_, short numChannels_, short spacingOrder_, short shiftOrder_)
    : from(from_), to(to_), numChannels(numChannels_), spacingOrder(spacingOrder_), shiftOrder(shiftOrder_),
      spacingCoef(static_cast<std::size_t>(std::max(spacingOrder_ + 1, 0)), 0.0),
      shiftCoef(static_cast<std::size_t>(std::max(numChannels_ - 1, 0)),
                std::vector<double>(static_cast<std::size_t>(std::max(shiftOrder_ + 1, 0)), 0.0))
{ }

// Reads a flat vector, spacing first and then the shift rows; in that 4-channel layout index 4
// opens channel 1 and index 8 channel 2. An index outside the solution's range leaves its
// coefficient as it was.
void ZQMobilShift::registerResult(const ZQdbVector& solution)
{
    const ZQRange r = solution.getRange();
    auto take = [&](int i, double& c) {
        if (i >= r.getMin() && i <= r.getMax())
            c = solution(i);
    };
    int p = 0;
    for (double& c : spacingCoef)
        take(p++, c);
    for (std::vector<double>& row : shiftCoef)
        for (double& c : row)
            take(p++, c);
}

// Maps from..to onto [-1, 1], clamping scans outside: for 100 to 1100, scan 350 gives -0.5.
double ZQMobilShift::toT(double scan) const
{
    if (to <= from)
        return -1.0;
    // A NaN scan is read as the range start.
    const double x = !(scan >= from) ? from : (scan > to ? to : scan);
    return 2.0 * (x - from) / (to - from) - 1.0;
}

double ZQMobilShift::spacingAt(double t) const
{
    return callkernel::legendreSeries(spacingCoef, t);
}

double ZQMobilShift::calculateInterval(double scan) const
{
    const double s = spacingAt(toT(scan));
    return s < callkernel::kMinInterval ? callkernel::kMinInterval : s;
}

// Channel 0 is the reference and has shift 0, as does a channel without a row.
double ZQMobilShift::calculateMobShift(double scan, int chnl) const
{
    if (chnl <= 0 || chnl > static_cast<int>(shiftCoef.size()))
        return 0.0;
    const std::vector<double>& row = shiftCoef[static_cast<std::size_t>(chnl - 1)];
    return callkernel::legendreSeries(row, toT(scan));
}

// Queries the raw curve; the floor that calculateInterval applies is not part of spacingAt.
double ZQMobilShift::maxInterval() const
{
    return callkernel::maxInterval([this](double t) { return spacingAt(t); }, spacingOrder, kIntervalRules);
}

int ZQMobilShift::locatnAfterWhichIntervalSmallerThan(double fraction) const
{
    return callkernel::locatnAfterWhichIntervalSmallerThan([this](double t) { return spacingAt(t); },
                                                           spacingOrder, from, to, fraction, kIntervalRules);
}

} // namespace seqfit
