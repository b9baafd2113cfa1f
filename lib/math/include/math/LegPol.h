// LegPol.h -- normalised Legendre polynomials, their antiderivatives and derivatives.
#pragma once

/// P~n(x) for n = 0..5 (above 5 as for 5) by its closed form, the values LegPol gives. Inline: the
/// models evaluate their short series at nearly every event. The closed forms keep their 7-digit
/// constants: stored fits were made with them.
inline double closedLegPol(int n, double x)
{
    switch (n) {
    case 0:
        return 0.7071068;
    case 1:
        return 1.2247449 * x;
    case 2:
        return 0.7905694 * (3 * x * x - 1);
    case 3:
        return 0.9354143 * (5 * x * x - 3) * x;
    case 4:
        return 0.265165 * ((35 * x * x - 30) * x * x + 3);
    default:
        return 0.293151 * ((63 * x * x - 70) * x * x + 15) * x;
    }
}

/// P~n(x) = sqrt((2n + 1) / 2) Pn(x), orthonormal on [-1, 1]. Degrees 0 to 5 use closed forms
/// with 7-digit constants, higher degrees the three-term recurrence. Degrees must not be
/// negative (a negative degree gives 0).
double LegPol(int n, double x);
/// Writes P~0(x) .. P~n(x) to out[0..n]; nothing for n < 0.
void LegPol(int n, double x, double* out);
/// The same values at count points, one column per degree: P~k(x[i]) to out[k * count + i] for
/// k = 0..n; nothing for n < 0.
void LegPolColumns(int n, const double* x, int count, double* out);
/// An antiderivative of P~n at x.
double integratedLegPol(int n, double x);
/// Writes the antiderivatives of degrees 0..n at x to out[0..n]; nothing for n < 0.
void integratedLegPol(int n, double x, double* out);
/// The same values for degrees from..n only, to out[from..n] (a negative from is taken as 0): for
/// series whose low orders are not read.
void integratedLegPol(int from, int n, double x, double* out);
/// First and second derivatives of P~n at x.
double dLegPol_dx(int n, double x);
double d2LegPol_dx2(int n, double x);
