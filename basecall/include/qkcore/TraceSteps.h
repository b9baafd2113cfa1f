// Base caller: free helpers of the trace steps (peak state machine, baseline and three-point smoothing).
#pragma once

#include <numkit/Vector.h>

namespace qkcore {

/// Peaks and valleys of x[bgn..end]; on return peaks[first..last] are the peaks with a valley on
/// both sides (last = 0 when there are none). peaks and valleys are grown to hold end entries.
void fsmPkdet(const numkit::FVector& x, int bgn, int end, int& first, int& last, numkit::IVector& peaks,
              numkit::IVector& valleys);

/// Smooths base[bgn..end] by a raised-cosine kernel (FFT convolution with mirrored ends) and takes
/// out its tilt. Returns 0, or 1 when the work arrays cannot be allocated. kernel, when given,
/// keeps the kernel's transform for the next call over a read of the same length.
int bslAdjust(numkit::DVector& base, int bgn, int end, numkit::DVector* kernel = nullptr);
/// The same for two lanes at once (both over bgn..end), sharing one transform.
int bslAdjust(numkit::DVector& a, numkit::DVector& b, int bgn, int end, numkit::DVector* kernel = nullptr);

/// Three-point smoothing of x[1..n] in place (x[i-1] / 4 + x[i] / 2 + x[i+1] / 4 from the values
/// before smoothing); the end points stay.
void smooth(numkit::DVector& x, int n);

/// Mean and population standard deviation of x[1..n] (both 0 for n < 1).
void stats(const numkit::DVector& x, int n, double& mean, double& sd);
/// Replaces x[1..n] by their ranks, ties by the mean of their positions. Returns 1, or 0 when the
/// work array cannot be allocated.
int rankordr(numkit::DVector& x, int n);
/// The sum of the whole numbers from the smaller to the larger of i and j.
int sumi2j(int i, int j);

} // namespace qkcore
