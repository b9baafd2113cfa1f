// Base caller: the fuzzy-rule checks of the band refinement: is a detected band a real band, an
// ambiguous one or noise (omission check), and does the gap in front of a band hide missing bands
// (gap check).
#pragma once

#include <numkit/Matrix.h>
#include <numkit/Vector.h>

namespace qkcore {

/// Omission check of bands 1..n. Inputs per band: expected spacing, envelope height at the peak,
/// lower envelope height at the two boundaries, gaps to the previous and next peak, cross-band
/// ratio. Row i of M (n x 2, 1-based) receives the class (centroid; rounded: 1 real band,
/// 2 ambiguous, else noise) and its strength; a band on which no rule fires gets (1.0, 0.5).
/// Returns 1, or 0 at the first band with expected spacing 0 (earlier rows stay) or when memory runs
/// out.
int omitokn(const numkit::IVector& expGap, const numkit::DVector& peakHt, const numkit::DVector& troughHt,
            const numkit::IVector& lgap, const numkit::IVector& rgap, const numkit::DVector& xband, int n,
            numkit::FMatrix& M);

/// Gap check of bands 1..n. Inputs per band: expected spacing and width, the gap from the previous
/// band's peak, the band's width and its call letter (calls[1..n]). Row i of M receives the class
/// (rounded: 2 means bands are missing in front of band i) and its strength. Returns 1, or 0 at the
/// first band with an expected spacing or width of 0 (earlier rows stay) or when memory runs out
/// ("out of memory in fgapcheck, line 172" on standard error).
int gapcheck(const numkit::IVector& expGap, const numkit::IVector& expWid, const numkit::IVector& gap,
             const numkit::IVector& wid, const numkit::Vector<char>& calls, int n, numkit::FMatrix& M);

/// Balance of two counts a and b out of N: 1 - sqrt(((N - a)^2 + (N - b)^2) / (2 N^2)).
double weight(int N, int a, int b);
/// GC-richness of a window of N calls holding g G's and c C's, relative to the reference counts
/// g0, c0 (0 for half of N): min(1, weight(N, g, c) / weight(N, g0, c0))^2. A window without G or C
/// gives 0.
double gcness(int N, int g, int c, int g0, int c0);

} // namespace qkcore
