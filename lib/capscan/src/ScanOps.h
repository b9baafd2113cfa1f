// ScanOps.h -- the 16-bit line operations the locators share (centroid, smoothing, minima, shifts).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace capscan::ops {

/// round(x) of the locators: truncation toward zero of x + 0.5.
inline int roundHalfUp(double x)
{
    return static_cast<int>(x + 0.5);
}
/// Whether roundHalfUp(x) has a value: traces read from sample files reach beyond int.
inline bool roundsIntoInt(double x)
{
    const double r = x + 0.5;
    return r > -2147483649.0 && r < 2147483648.0;
}
/// round(x) as a sample file's 32-bit unsigned value: 0 for negative values, the largest value
/// beyond the range.
inline std::uint32_t roundToU32(double x)
{
    if (!(x > 0))
        return 0;
    const double r = x + 0.5;
    return r >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(r);
}
/// trunc(x) of the locators: truncation toward zero.
inline int itrunc(double x)
{
    return static_cast<int>(x);
}

/// Sum of x[k] k over sum of x[k] on [from, to], plus 0.5, truncated; the middle of the range
/// when every value is 0 (a centre has to lie somewhere).
int centroid(std::span<const std::uint16_t> x, int from, int to);
/// The same centroid with every value first limited to clip (and to 0 from below).
int centroidClipped(std::span<const std::uint16_t> x, int from, int to, int clip);
/// One line from interleaved channels: channel c of a pixel is taken back by c / channels of a
/// pixel (pixel 0 counts only positive terms); each sum is cut to 0..65535. out gets
/// min(count / channels, out.size()) pixels and 0 after them.
void stackChannels(const std::uint16_t* samples, int count, int channels, std::span<std::uint16_t> out);
/// Moving average over the 2 (w/2 - 1) + 1 neighbours inside the line; nothing for w < 2.
void smoothing(std::vector<std::uint16_t>& x, int w);
/// The noise peaks of a line: local maxima of line[m .. n - m - 1] below the ceiling and higher
/// than both neighbours, with no pixel within d of them above the ceiling; in line order.
std::vector<int> gatherNoisePeaks(std::span<const std::uint16_t> line, int m, int d, int ceiling);
/// The peaks in B = min(10, count) bins: bin trunc(B - value B / V), B counted as B - 1, so high
/// values fall in low bins; V is the largest peak (> 0).
std::vector<int> noisePeakBins(const std::vector<int>& peaks, int V);
/// The first bin whose running count exceeds trunc(total * 0.15) (the last bin when none does).
int noiseBin(const std::vector<int>& bins, int total);
/// The baseline of a line from its minima: the largest of the min(count / 2, k) smallest of them
/// (each later minimum replaces the largest kept one when lower); 0 when none are kept.
int baselineFromMinima(const std::vector<int>& minima, int k);
/// The bank edge search of the locators: the first pixel x, walking from start by dir for span
/// pixels, above thr (-1 when none, or when the walk leaves the line). A spike (fewer than
/// 0.15 pitch pixels at or above thr, then more than 0.15 pitch darker pixels whose mean is below
/// 2.5 noise, each run counted over at most trunc(0.5 pitch)) is passed over and the search goes
/// on after its dark run.
int detectSignal(std::span<const std::uint16_t> line, int start, int span, int thr, int dir, int pitch,
                 int noise);
/// Value of the nth lowest strict local minimum in (from, to); 0 when there is none.
/// (These wrap the numerics library's operations on 16-bit lines.)
int findNthDeepestMin(std::span<const std::uint16_t> x, int from, int to, int nth);
/// Correlation of x with other (of the same length) at shift s (x[k] with other[k - s]) about the
/// two base levels.
double correlatnCoef(std::span<const std::uint16_t> x, std::span<const std::uint16_t> other, int s,
                     int otherBase, int base);
/// Small-shift search: the shift of best correlation walking from 0 up or down, at most m;
/// m + 1 when the best correlation stays below leastCorrelation.
int optimalSmallShifting(std::span<const std::uint16_t> x, std::span<const std::uint16_t> other, int m,
                         double leastCorrelation, int otherBase, int base);
/// Steepest fall followed by the strongest upward curvature before c falling steps in a row.
int maxPnt2ndDeriv(std::span<const double> x, int c);

} // namespace capscan::ops
