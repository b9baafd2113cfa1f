// Base caller: the fuzzy-rule checks of the band refinement: is a detected band a real band, an
// ambiguous one or noise (omission check), and does the gap in front of a band hide missing bands
// (gap check).
#pragma once

#include <numkit/Matrix.h>
#include <numkit/Vector.h>

namespace qkcore {

/// Where the builds part in the two checks. Each build's own object defines `refineRules`: qkcore
/// the values below, the older builds (qkprev, basecall, alike) theirs.
struct RefineRules {
    /// Omission check: the mean trough level is capped at 0.05f.
    bool capTroughLevel = true;
    /// Omission check: the second breakpoint of the peak sets is this times the trough level.
    double peakBreakpoint = 0.93 * 4 / 3;
    /// Omission check: a gap longer than the spacing counts as in step (ratio 1).
    bool longGapInStep = true;
    /// Omission check: a band on which no rule fires gets the row (1.0, 0.5) instead of (0, 0).
    bool noRuleRow = true;
    /// Gap check: the wide-band set rises from 0 to 1 over widths 0 to this excess.
    double wideBandEnd = 0.4;
    /// Gap check: a long gap in front of a band that is not wide is a missing band too
    /// (min(b, 1 - a1) in the missing-band strength), and a wide band after a nearly long gap
    /// judges the gap again with a quarter of the next one added.
    bool wideBandTerms = true;
    /// Gap check: the line its out-of-memory message names.
    int outOfMemoryLine = 172;
};

/// This build's rules.
const RefineRules& refineRules();

/// Omission check of bands 1..n. Inputs per band: expected spacing, envelope height at the peak,
/// lower envelope height at the two boundaries, gaps to the previous and next peak, cross-band
/// ratio. Row i of M (n x 2, 1-based) receives the class (centroid; rounded: 1 real band,
/// 2 ambiguous, else noise) and its strength; a band on which no rule fires gets (1.0, 0.5), or
/// (0, 0) under the older builds' rules.
/// Returns 1, or 0 at the first band with expected spacing 0 (earlier rows stay) or when memory runs
/// out.
int omitokn(const numkit::IVector& expGap, const numkit::DVector& peakHt, const numkit::DVector& troughHt,
            const numkit::IVector& lgap, const numkit::IVector& rgap, const numkit::DVector& xband, int n,
            numkit::FMatrix& M);

/// Gap check of bands 1..n. Inputs per band: expected spacing and width, the gap from the previous
/// band's peak, the band's width and its call letter (calls[1..n]). Row i of M receives the class
/// (rounded: 2 means bands are missing in front of band i) and its strength. Returns 1, or 0 at the
/// first band with an expected spacing or width of 0 (earlier rows stay) or when memory runs out
/// ("out of memory in fgapcheck, line %d" on standard error, with the build's line).
int gapcheck(const numkit::IVector& expGap, const numkit::IVector& expWid, const numkit::IVector& gap,
             const numkit::IVector& wid, const numkit::Vector<char>& calls, int n, numkit::FMatrix& M);

/// Balance of two counts a and b out of N: 1 - sqrt(((N - a)^2 + (N - b)^2) / (2 N^2)).
double weight(int N, int a, int b);
/// GC-richness of a window of N calls holding g G's and c C's, relative to the reference counts
/// g0, c0 (0 for half of N): min(1, weight(N, g, c) / weight(N, g0, c0))^2. A window without G or C
/// gives 0.
double gcness(int N, int g, int c, int g0, int c0);

} // namespace qkcore
