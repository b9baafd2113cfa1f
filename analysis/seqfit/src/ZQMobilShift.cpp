// ZQMobilShift.cpp -- evaluation of the base-interval and mobility-shift expansions.
#include <seqfit/ZQMobilShift.h>

#include <callkernel/IntervalQueries.h>
#include <math/LegPol.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace seqfit {

namespace {
constexpr callkernel::IntervalQueryRules kIntervalRules{.newer = false};
}

ZQMobilShift::ZQMobilShift(int from_, int to_, short numChannels_, short spacingOrder_, short shiftOrder_)
    : from(from_), to(to_), numChannels(numChannels_), spacingOrder(spacingOrder_), shiftOrder(shiftOrder_),
      spacingCoef(static_cast<std::size_t>(std::max(spacingOrder_ + 1, 0)), 0.0),
      shiftCoef(static_cast<std::size_t>(std::max(numChannels_ - 1, 0)),
                std::vector<double>(static_cast<std::size_t>(std::max(shiftOrder_ + 1, 0)), 0.0))
{ }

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

double ZQMobilShift::toT(double scan) const
{
    if (to <= from)
        return -1.0;
    // A NaN scan is read as the range start.
    const double x = !(scan >= from) ? from : (scan > to ? to : scan);
    return 2.0 * (x - from) / (to - from) - 1.0;
}

namespace {
// The series sum c[i] P~i(t), with the polynomials taken all at once (the same values as one
// degree at a time): the walkers evaluate the model at nearly every event.
double series(const std::vector<double>& c, double t)
{
    const int n = static_cast<int>(c.size());
    // The cubic series the capillary's model holds, term by term inline: the same values and the
    // same order of the sum as below.
    if (n == 4) {
        double s = 0.0;
        s += c[0] * closedLegPol(0, t);
        s += c[1] * closedLegPol(1, t);
        s += c[2] * closedLegPol(2, t);
        s += c[3] * closedLegPol(3, t);
        return s;
    }
    std::array<double, 32> small;
    std::vector<double> large;
    double* P = small.data();
    if (n > static_cast<int>(small.size())) {
        large.resize(c.size());
        P = large.data();
    }
    LegPol(n - 1, t, P);
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += c[static_cast<std::size_t>(i)] * P[i];
    return s;
}
} // namespace

double ZQMobilShift::spacingAt(double t) const
{
    return series(spacingCoef, t);
}

double ZQMobilShift::calculateInterval(double scan) const
{
    const double s = spacingAt(toT(scan));
    return s < callkernel::kMinInterval ? callkernel::kMinInterval : s;
}

double ZQMobilShift::calculateMobShift(double scan, int chnl) const
{
    if (chnl <= 0 || chnl > static_cast<int>(shiftCoef.size()))
        return 0.0;
    const std::vector<double>& row = shiftCoef[static_cast<std::size_t>(chnl - 1)];
    return series(row, toT(scan));
}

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
