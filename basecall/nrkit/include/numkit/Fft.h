// Numerical kit: in-place radix-2 complex FFT on an interleaved 1-based array.
#pragma once

#include <numkit/Vector.h>

namespace numkit {

/// Transforms the n complex points held in data[1..2n] (point i: real part at 2i - 1, imaginary
/// part at 2i) in place. isign 1: X(k) = sum x(j) exp(+2 pi i j k / n); isign -1: the same with
/// exp(-2 pi i j k / n). Neither direction scales, so a round trip multiplies by n. Returns false
/// (data untouched) unless n is a power of two and data holds 2n elements from index 1.
bool fft(DVector& data, long n, int isign);

} // namespace numkit
