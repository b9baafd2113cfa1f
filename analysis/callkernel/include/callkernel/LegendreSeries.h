// LegendreSeries.h -- the short Legendre series both callers' mobility models are asked at nearly
// every event: the basis at a point and the series' sum, the usual degrees inline.
#pragma once

#include <math/LegPol.h>

#include <cstddef>
#include <span>
#include <vector>

namespace callkernel {

/// P~0(t) .. P~degree(t) into P: degrees 3 and 4 (the models' usual ones) by the inline closed
/// forms, the values LegPol gives, any other degree by LegPol.
inline void legendreBasis(int degree, double t, double* P)
{
    switch (degree) {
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
        LegPol(degree, t, P);
    }
}

namespace detail {

template <int N>
double seriesDot(const double* c, const double* P)
{
    double sum = 0.0;
    for (int j = 0; j <= N; ++j)
        sum += c[j] * P[j];
    return sum;
}

} // namespace detail

/// c[0] P[0] + .. + c[degree] P[degree], summed from 0 in that order; the usual degrees with the
/// count fixed, so the loop unrolls.
inline double seriesDot(int degree, const double* c, const double* P)
{
    switch (degree) {
    case 3:
        return detail::seriesDot<3>(c, P);
    case 4:
        return detail::seriesDot<4>(c, P);
    default: {
        double sum = 0.0;
        for (int j = 0; j <= degree; ++j)
            sum += c[j] * P[j];
        return sum;
    }
    }
}

/// The series with coefficients c at t; 0.0 for no coefficients.
inline double legendreSeries(std::span<const double> c, double t)
{
    const int degree = static_cast<int>(c.size()) - 1;
    if (degree < 0)
        return 0.0;
    if (degree <= 5) {
        double P[6];
        legendreBasis(degree, t, P);
        return seriesDot(degree, c.data(), P);
    }
    std::vector<double> P(c.size());
    LegPol(degree, t, P.data());
    return seriesDot(degree, c.data(), P.data());
}

} // namespace callkernel
