// Numerical kit: Savitzky-Golay smoothing and derivative filter coefficients.
#pragma once

#include <numkit/Vector.h>

namespace numkit {

/// Coefficients of the least-squares polynomial filter over nl points to the left and nr to the
/// right, for derivative order ld of a polynomial of degree m, into c[1..np] in wrap-around order
/// (the coefficient of offset 0 at c[1], offsets -1..-nl at c[2..nl+1], offsets nr..1 at
/// c[np-nr+1..np]), the layout a convolution by FFT takes. Returns 0 on success, 1 for bad
/// arguments (np < nl + nr + 1, negative counts, ld > m, m > nl + nr), 2 when the normal
/// equations are singular.
int savgolCoefficients(DVector& c, int np, int nl, int nr, int ld, int m);

} // namespace numkit
