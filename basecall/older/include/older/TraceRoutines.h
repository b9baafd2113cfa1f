// TraceRoutines.h -- the numerical helpers of the older base-caller builds' read start and end
// searches. Arrays are 1-based: element 0 is unused and d[1..n] holds the trace.
#pragma once

#include <vector>

namespace qkcore {

class Wvfm;

/// The smallest value over a stretch and its row; the first smallest wins.
struct MINV {
    double val = 0;
    int idx = 0;
};

/// The largest, over lanes 1..4, of row `row` less that lane's minimum (minima[1..4]).
double enVal(const Wvfm& w, const double* minima, int row);

/// The smallest of a[first .. first + count - 1].
void minimum(const double* a, int first, int count, MINV& m);

/// The largest (smallest) of d[first..last] and its index; on equal values the later index wins.
void vimax(const float* d, int first, int last, float& value, int& index);
void vimin(const float* d, int first, int last, float& value, int& index);

/// The left and right edges of the band whose top `val` lies at `idx`: where the trace falls to
/// half the top, or one point short of where it rises again; clamped to [1, n].
void fwhm(const float* d, int n, float val, int idx, int& left, int& right);

/// The median of a[1..n] from a sorted copy; the mean of the middle two, rounded up, for even n.
int imedian(const int* a, int n);

/// out[1..n]: the integer part of the centred mean of `width` values (an even width is raised by
/// one), values outside [1, n] counting as 0.
void wideMovingAverageFltr(const int* in, int n, int width, int* out);

/// How evenly p[1..n] fills five bins over [low, cap + 1): n / (5 x largest bin count).
float uniformity(const float* p, int n, int cap, int low);

/// p[1..n]: h with its high outliers clipped when the heights are skewed to the high side.
void planeIt(const int* h, int n, int* p);

/// The first and last band index of the stretch of h[1..n] whose heights stand out.
void snowCappedPeaks(const int* h, int n, int& first, int& last);

/// Read start and end of the averaged trace d[1..n] by band heights; bgn and end come in as first
/// guesses. 0 on success, -1 out of memory, -2 too few bands or no run of good bands.
int twoDQualify(const float* d, int n, int& bgn, int& end);

/// Rough read start and end of the averaged trace d[1..n] from the cumulative envelope of 250 block
/// maxima and a polynomial fitted to its flat parts. 0 on success, -1 out of memory, -2 no fit
/// could be made, -3 the rough read is shorter than 300 scan lines.
int upperBound(const float* d, int n, int& start, int& end);

/// The stretch of from..to whose slope s stays low (at most t1 to open it, at most the opening slope
/// or t2 to go on) and over which the curve c gains most; the longest such stretch wins. low and
/// high are 0 when none gains.
void fsm(const float* c, const float* s, int from, int to, float t1, float t2, int& low, int& high);

/// c[1] + c[2] x + c[3] x^2 + ... over n coefficients.
float evalPoly(float x, const float* c, int n);

/// basecall's walk over the bands j0..np - 1 of w (peaks pk[1..np], dips dip[1..np + 1]): well
/// resolved, high bands raise the score by 2, others lower a positive score by 1. When it reaches 10
/// over evenly bright bands, start becomes the dip four bands back and j0 that band. Returns the
/// score at the end of the walk.
int scoreWalk(const Wvfm& w, const int* pk, const int* dip, int np, int& j0, int& start);

} // namespace qkcore
