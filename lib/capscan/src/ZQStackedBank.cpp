// ZQStackedBank.cpp -- signal span, gaps, sectors and dips of one bank's stacked strokes.
#include "capscan/ZQStackedBank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "ScanOps.h"

using capscan::ops::roundHalfUp;

using capscan::ops::itrunc;

namespace {

// 300 + 16 i + c: the c capillaries from capillary i + 1 (counted from 1) together too narrow; 600 +
// the same, too wide.
ZQBankStatus capsStatus(ZQBankStatus kind, int before, int count)
{
    // Two capillaries before a too narrow group of three give 300 + 32 + 3 = 335, which messageFor
    // turns back into capillaries 3 to 5.
    return static_cast<ZQBankStatus>(static_cast<int>(kind) + 16 * before + count);
}

// Thresholds of the bank search. Widths are fractions of the capillary pitch p (bank width over
// capillaries) or of the bank width W; levels are fractions of intensity spans.
constexpr double kDipPatternLevel = 0.35; // only pixels below 35% of the brightest show the gaps
constexpr double kMinShiftCorrelation = 0.8; // a weaker match of two dip patterns gives no shift
constexpr double kSignalAboveFloor = 2.5; // signal starts 2.5 noise spans above the darkest pixel
constexpr double kFirstPeakReach = 0.3; // (p) the edge capillary's peak lies this close to the edge
constexpr double kEdgeMeanSpan = 0.3; // (p) brightness after an edge is averaged over this span
constexpr double kSpikeMaxWidth = 0.15; // (p) a narrower bright run is a spike, not a capillary
constexpr double kSpikeMaxLevel = 0.7; // a spike's mean rises at most this far towards the threshold
constexpr double kDarkAfterSpikeLevel = 0.45; // the dark run after a spike stays this close to the noise
constexpr int kMaxSpikesSkipped = 64; // bounds the search on a stroke full of spikes
constexpr double kReliefStep = 1.5; // a rise to 1.5 times the last local maximum is an edge
constexpr double kReliefLookBack = 0.4; // (p) an edge rises within this distance
constexpr double kMaxBankWidth = 1.1; // (W) a wider signal span is more than one bank
constexpr double kEdgeSearchSpan = 1.5; // (W) how far into the stroke each edge is searched
constexpr double kEdgeTrimSpan = 2.0; // (p) a too-wide span is trimmed within two capillaries of an end
constexpr double kTrimRise = 0.3; // the trim threshold rises 30% of the way to the edge peaks ...
constexpr double kTrimCap = 1.8; // ... but never above 1.8 times the signal threshold
constexpr double kMinSignalWidth = 0.92; // (W) a narrower span is first widened by its brightest pixels
constexpr double kMinBankWidth = 0.93; // (W) still narrower after refining the edges: too narrow
constexpr double kGapTolerance = 0.25; // (p) a brighter run this short does not end a gap
constexpr double kMaxGapLength = 0.8; // (p) a longer dark run is a dark capillary, not a gap
constexpr double kWideGap = 0.35; // (p) a gap wider than this is narrowed to its deeper dip
constexpr double kCountFit = 0.3; // a sector within 0.3 capillaries of a whole count holds it
constexpr double kMinCapWidth = 0.93; // (p) capillaries narrower than this are too narrow
constexpr double kMaxCapWidth = 1.25; // (p) ... and wider than this too wide
constexpr double kCapWidthSlack = 0.1; // (widest capillary) rounding allowed on the wide side
constexpr double kDipWindow = 0.15; // (dip step) width of the windows a dip is searched in
constexpr double kCentroidWidth = 1.2; // (p) a range this wide has a reliable centroid to start from
constexpr double kCentreClip = 0.7; // a centre weighs the pixels above 70% of the lower peak

} // namespace

// Must run before the other methods, because they loop to m_n and index these arrays without
// resizing them. Dip k lies between capillaries k and k + 1, so n capillaries have n - 1 dips;
// with no gap found the whole bank is one sector, and with a gap at each dip there are n sectors.
void ZQStackedBank::init(int n)
{
    m_n = std::max(n, 1);
    m_dips.assign(m_n - 1, ZQRange(0, 0));
    m_centres.assign(m_n, 0);
    m_sectors.assign(m_n, ZQBankSector());
    m_sectorLen.assign(m_n, 0);
    m_flags.assign(m_n - 1, 0);
}

// Adds (sign +1) or removes (-1) a stroke moved by the damped shift: sum pixel i takes input
// pixel i + d. The sum wraps like the 16-bit stack it is, so a removal undoes its addition.
void ZQStackedBank::addMoved(const std::uint16_t* pixels, int shift, int sign)
{
    const int d = damping(shift);
    const int n = N();
    // The bounds keep both i and i + d inside 0..n - 1. With n = 100, d = 3 fills sum pixels 0..96
    // and d = -3 fills 3..99; the pixels at the uncovered end get nothing from this stroke.
    for (int i = std::max(0, -d); i <= n - 1 - std::max(0, d); ++i) {
        const int v = pixels[i + d];
        m_sum[i] = static_cast<std::uint16_t>(m_sum[i] + sign * v);
    }
}

// Starts a new stack from a single stroke, with the whole stroke as the signal span until the edge
// search narrows it. The centres written here are evenly spaced placeholders that
// determineCapLocatn or loadCapLocatn replaces.
void ZQStackedBank::initData(int W, int n, const std::uint16_t* pixels, int shift, std::uint16_t level)
{
    m_W = W;
    m_sum.assign(std::max(n, 0), 0);
    addMoved(pixels, shift, +1);
    m_level = level;
    m_start = 0;
    m_end = N() - 1;
    for (int c = 0; c < m_n; ++c)
        m_centres[c] = itrunc((c + 0.5) * N() / (m_n + 1));
}

// Keeps a rolling stack: the stroke held in the buffer leaves and the new one enters, while N()
// stays as initData set it. The level moves along with the sum, so 300 with 40 coming in and 35
// going out becomes 305.
void ZQStackedBank::updateData(const std::uint16_t* pixels, int shift, std::uint16_t level,
                               const ZQBufferBank& buffer)
{
    m_level = static_cast<std::uint16_t>(m_level + level - buffer.getNoiseLevel());
    // addMoved reads up to N() pixels, so a buffer holding fewer is not subtracted. The stroke is
    // removed with the shift stored beside it, since any other shift would subtract from the wrong
    // pixels.
    if (buffer.getNumData() >= N())
        addMoved(buffer.data(), buffer.getShift(), -1);
    addMoved(pixels, shift, +1);
}

// Aligns a stroke with the stack by its dark gaps instead of its bright capillaries, whose heights
// differ from stroke to stroke. An empty stack returns maxShift + 1, a value outside the permitted
// shifts. The stroke must have at least N() pixels.
int ZQStackedBank::optimalSmallShifting(const std::uint16_t* pixels, int maxShift) const
{
    const int n = N();
    if (n == 0)
        return maxShift + 1;
    int A = 0, B = 0;
    for (int i = 0; i < n; ++i) {
        A = std::max<int>(A, m_sum[i]);
        B = std::max<int>(B, pixels[i]);
    }
    std::vector<std::uint16_t> a(n), b(n);
    // Each side gets its own cutoff from its own maximum, because the stack is a sum of strokes
    // and far brighter than one stroke.
    const int ca = itrunc(kDipPatternLevel * A), cb = itrunc(kDipPatternLevel * B);
    for (int i = 0; i < n; ++i) {
        // Turns darkness into a positive signal. With a brightest pixel of 1000 the cutoff is 350,
        // so a pixel of 100 becomes 250 and one of 600 becomes 0.
        a[i] = static_cast<std::uint16_t>(std::max(0, ca - m_sum[i]));
        b[i] = static_cast<std::uint16_t>(std::max(0, cb - pixels[i]));
    }
    return capscan::ops::optimalSmallShifting(a, b, maxShift, kMinShiftCorrelation, 0, 0);
}

// Runs the whole search on the current stack: first the two bank edges, then the gaps, sectors and
// dips between them. Returns 1 on success and 0 on failure; the status is set ahead of each step,
// so an early return already carries its reason. Fewer than two capillaries are refused here
// because later steps use the first dip without checking.
int ZQStackedBank::initDipLocatn()
{
    if (N() < 3 || m_n < 2) {
        m_status = ZQBankStatus::LeftEndTooWeak;
        return 0;
    }
    m_min = *std::min_element(m_sum.begin(), m_sum.end());
    m_status = ZQBankStatus::LeftEndTooWeak;
    // With a darkest pixel of 100 and a noise level of 140 the signal threshold is 100 + 2.5 * 40
    // = 200.
    const int t = m_min + itrunc(kSignalAboveFloor * (m_level - m_min));
    if (!detectSigStartAndEndPnts(t))
        return 0;
    m_status = ZQBankStatus::WideGapBetweenCaps;
    return determineDipRange();
}

// Walks downhill from x to the nearest minimum and returns its position, with its intensity in
// value unless that is null. The right side is tried first: from the first of 9 7 5 6 it stops at
// the 5. If the right neighbour is equal, x itself is returned without a look to the left.
int ZQStackedBank::getLocalDip(int x, int* value) const
{
    const int n = N();
    x = std::clamp(x, 0, n - 1);
    if (x + 1 < n && S(x) >= S(x + 1)) {
        while (x + 1 < n && S(x) > S(x + 1))
            ++x;
    } else {
        while (x - 1 >= 0 && S(x) > S(x - 1))
            --x;
    }
    if (value)
        *value = S(x);
    return x;
}

// Brightest pixel from the edge x inwards over about 0.3 of a pitch, 3 pixels for a pitch of 10.
// Half of it becomes the threshold of the second edge search, so each edge is judged by the
// brightness of its own end capillary.
int ZQStackedBank::getFirstPeakHeight(int x, int dir) const
{
    const int k = -itrunc(-kFirstPeakReach * m_W / m_n);
    int best = S(x);
    for (int i = 0; i <= k; ++i) {
        const int p = x + i * dir;
        if (p < 0 || p >= N())
            break;
        best = std::max(best, S(p));
    }
    return best;
}

// The spike test and the local-dip check that follow the first find of an edge. again() resumes
// the search after a spike from the end of its dark run.
int ZQStackedBank::edgeChecks(int x, int x0, int span, int dir, int runThr, int darkThr,
                              int (ZQStackedBank::*again)(int, int, int, int), int againThr, int depth)
{
    const double p = pitch();
    const int n = N();
    const int maxRun = itrunc(0.5 * p);
    int c = 0;
    // Measures the bright run that starts at the find. Half a pitch is enough, because a run that
    // long is already too wide for a spike.
    for (int i = 0; i < maxRun; ++i) {
        const int q = x + i * dir;
        if (q < 0 || q >= n || S(q) < runThr)
            break;
        ++c;
    }
    const int na = std::max(1, itrunc(kEdgeMeanSpan * p));
    double A = 0;
    for (int i = 0; i < na; ++i)
        A += S(x + i * dir);
    A /= na;
    // A spike must be both narrow and dim. With a pitch of 20, a level of 100 and a runThr of 200,
    // it is at most 2 pixels wide and the mean over 6 pixels is no more than 170. A narrow run
    // that is followed by strong signal fails the second test and stays an edge.
    if (c < kSpikeMaxWidth * p && A <= m_level + kSpikeMaxLevel * (runThr - m_level)) {
        int dark = 0;
        double sum = 0;
        int q = x + c * dir;
        // The run after the spike must also be dark for long enough and close enough to the noise;
        // otherwise the dim run may be the start of a real capillary and is kept.
        for (; dark < maxRun && q >= 0 && q < n && S(q) < runThr; q += dir) {
            ++dark;
            sum += S(q);
        }
        if (dark > kSpikeMaxWidth * p && sum / dark < m_level + kDarkAfterSpikeLevel * (darkThr - m_level) &&
            depth < kMaxSpikesSkipped) {
            // The pixels already passed are taken off the span, so the resumed search still ends
            // where the first one would have. From x0 = 0 with span 240, a dark run ending at 40
            // leaves 200 pixels.
            const int used = std::abs(q - x0);
            if (used >= span)
                return -1;
            return (this->*again)(q, span - used, againThr, dir);
        }
    }
    const int h = itrunc(0.5 * p);
    const int dip = getLocalDip(x, nullptr);
    // A dip within half a pitch of the stroke's own end leaves no room for a capillary outside it,
    // so the edge stands.
    if ((dir > 0 && dip <= h) || (dir < 0 && n - dip <= h))
        return x;
    long F = 0, B = 0;
    int M = dip, mv = -1;
    // Sums half a pitch on both sides of the dip, F inwards and B outwards, and remembers the
    // brightest outer pixel in M.
    for (int i = 0; i <= h; ++i) {
        F += S(dip + i * dir);
        const int b = dip - i * dir;
        B += S(b);
        if (b >= 0 && b < n && S(b) > mv) {
            mv = S(b);
            M = b;
        }
    }
    // If the outer side has more than half the brightness of the inner side, it is part of the
    // bank and the edge moves out to just beyond its peak. F = 1000 and B = 600 move it, B = 500
    // does not.
    if (2 * B <= F)
        return x;
    return std::clamp(M - dir, 0, n - 1);
}

// Finds an edge by plain level: the first pixel above thr, going from x0 in direction dir, which
// then has to pass edgeChecks. Returns -1 if nothing in the span exceeds thr.
int ZQStackedBank::detectSignal(int x0, int span, int thr, int dir)
{
    const int n = N();
    for (int i = 0; i < span; ++i) {
        const int x = x0 + i * dir;
        if (x < 0 || x >= n)
            break;
        if (S(x) > thr)
            return edgeChecks(x, x0, span, dir, thr, thr, &ZQStackedBank::detectSignal, thr, 0);
    }
    return -1;
}

// Fallback for detectRelief when no pixel rises by the absolute amount; it compares each pixel
// with the last local maximum instead, so faint signal can still show an edge. After a maximum of
// 40 a pixel above 60 is the edge. If the first pixel is 0, the first nonzero pixel is taken.
int ZQStackedBank::anotherDetectRelief(int x0, int span, int dir)
{
    const int n = N();
    double localMax = S(x0);
    for (int i = 1; i < span; ++i) {
        const int x = x0 + i * dir;
        if (x < 0 || x >= n)
            break;
        if (S(x) > kReliefStep * localMax)
            return x;
        // The newest local maximum replaces the older one even when it is lower, so the reference
        // follows a falling background.
        if (x > 0 && x + 1 < n && S(x) > S(x - 1) && S(x) > S(x + 1))
            localMax = S(x);
    }
    return -1;
}

// Finds an edge by its steepness, so that a slowly rising background above the threshold is not
// mistaken for the bank. Returns -1 when the fallback finds nothing either.
int ZQStackedBank::detectRelief(int x0, int span, int rel, int dir)
{
    const int n = N();
    const int back = roundHalfUp(kReliefLookBack * pitch());
    int found = -1;
    for (int i = 0; i < span && found < 0; ++i) {
        const int x = x0 + i * dir;
        if (x < 0 || x >= n)
            break;
        if (S(x) <= rel)
            continue;
        // With rel = 100, a pixel of 180 is an edge if one within 0.4 of a pitch behind it is 60,
        // but not if the darkest there is 90. The test k <= i keeps the look back inside the
        // searched span.
        for (int k = 1; k <= back && k <= i; ++k) {
            if (S(x) - S(x - k * dir) > rel) {
                found = x;
                break;
            }
        }
    }
    if (found < 0)
        found = anotherDetectRelief(x0, span, dir);
    if (found < 0)
        return -1;
    // The find's own brightness serves as the run threshold, so the spike test counts only pixels
    // at least as bright as the find.
    return edgeChecks(found, x0, span, dir, S(found), rel, &ZQStackedBank::detectRelief, rel, 0);
}

// Widens the span to at least w pixels by stretching it, time after time, to the brightest pixel
// outside. One step takes in all pixels up to that one, so the result can be wider than w. Returns
// 0 if the stroke is no longer than w or only zero pixels remain outside.
int ZQStackedBank::extendSignalPortn(int w)
{
    const int n = N();
    if (n <= w)
        return 0;
    while (m_end - m_start + 1 < w) {
        int best = -1, bv = 0;
        for (int x = 0; x < n; ++x) {
            if (x >= m_start && x <= m_end)
                continue;
            if (S(x) > bv) {
                bv = S(x);
                best = x;
            }
        }
        // Nothing outside the span carries signal: the bank cannot be widened.
        if (best < 0)
            return 0;
        if (best < m_start)
            m_start = best;
        else
            m_end = best;
    }
    return 1;
}

// Moves a bank edge outwards, by at most deficit pixels, to the knee where the signal's shoulder
// turns into the dark background. An edge that sits on the first or last pixel, or has no clear
// fall outside it, is returned in place.
int ZQStackedBank::refineBankEdge(int x, int deficit, int dir) const
{
    const int n = N();
    if (x <= 0 || x >= n - 1)
        return std::clamp(x, 0, n - 1);
    const int y = std::clamp(x + itrunc(pitch()) * dir, 0, n - 1);
    if (y == x)
        return x;
    const double slope = static_cast<double>(S(x) - S(y)) / std::abs(y - x);
    // One pitch further out the signal must have dropped below half, and the edge pixel must have
    // at least 20 counts; otherwise the fall may be only noise.
    if (!(S(x) > 2 * S(y) && S(x) >= 20 && slope > 0))
        return x;
    int z = x;
    double bestAbove = 0;
    for (int q = x + dir; q != y; q += dir) {
        // The knee is the pixel furthest above the straight line from x to y. From 200 at pixel 50
        // to 50 at pixel 40 the line is 155 at pixel 47, so a pixel of 180 there is 25 above it.
        const double line = S(x) + static_cast<double>(S(y) - S(x)) * (q - x) / (y - x);
        const double above = S(q) - line;
        if (above > bestAbove) {
            bestAbove = above;
            z = q;
        }
    }
    if (std::abs(z - x) <= deficit)
        return z;
    // The knee lies further out than the bank is short, so the edge stops after deficit pixels;
    // that is nearer than the knee and so still inside the stroke.
    return x + deficit * dir;
}

// Sets m_start and m_end in stages: a coarse search from both ends, a second pass at half peak
// height, trimming if too wide, then widening if too narrow. Returns 1 only if the final width is
// between about 0.93 and 1.1 of the nominal bank width.
int ZQStackedBank::detectSigStartAndEndPnts(int t)
{
    const int n = N();
    // detectRelief compares differences between pixels, so it needs the threshold as a height
    // above the darkest pixel.
    const int rel = t - m_min;
    const int Wmax = itrunc(kMaxBankWidth * m_W);
    const int span = std::min(itrunc(kEdgeSearchSpan * m_W), n);

    m_status = ZQBankStatus::LeftEndTooWeak;
    const int start = detectRelief(0, span, rel, +1);
    if (start < 0)
        return 0;
    m_status = ZQBankStatus::RightEndTooWeak;
    const int end = detectRelief(n - 1, span, rel, -1);
    if (end < 0)
        return 0;
    m_status = ZQBankStatus::BankBorderNotFound;
    m_start = start;
    m_end = end;
    if (m_end < m_start)
        return 0;

    // The first pass can stop on the faint foot of an edge. Searching again at half the end peak,
    // 400 for a peak of 800, puts the edge on the flank. The new pair is adopted only if both
    // edges are found, in order and not too wide, so a failed second pass costs nothing.
    if (m_end - m_start + 1 < Wmax) {
        const int p = getFirstPeakHeight(m_start, +1);
        const int s2 = detectSignal(0, span, itrunc(0.5 * p), +1);
        const int q = getFirstPeakHeight(m_end, -1);
        const int e2 = detectSignal(n - 1, span, itrunc(0.5 * q), -1);
        if (s2 >= 0 && e2 >= 0 && e2 >= s2 && e2 - s2 + 1 < Wmax) {
            m_start = s2;
            m_end = e2;
        }
    }
    if (m_end - m_start + 1 > m_W) {
        const int d = std::max(1, itrunc(kEdgeTrimSpan * m_W / m_n));
        int L = 0, R = 0;
        for (int i = 0; i < d; ++i) {
            L = std::max(L, S(m_start + i));
            R = std::max(R, S(m_end - i));
        }
        // The dimmer end sets the rise so that its capillary is not trimmed away. With t = 200 and
        // a lower peak of 800, 200 + 180 = 380 is capped at 1.8 * 200 = 360.
        const int c = std::min(t + itrunc(kTrimRise * (std::min(L, R) - t)), itrunc(kTrimCap * t));
        // A dim end may need a lower threshold still: halfway between the stroke's end pixel and
        // the local peak. With S(0) = 100 and L = 400 this gives 250.
        const int lt = std::min(c, S(0) + itrunc(0.5 * (L - S(0))));
        for (int i = 0; i < d; ++i)
            if (S(m_start + i) > lt) {
                m_start += i;
                break;
            }
        const int rt = std::min(c, S(n - 1) + itrunc(0.5 * (R - S(n - 1))));
        for (int i = 0; i < d; ++i)
            if (S(m_end - i) > rt) {
                m_end -= i;
                break;
            }
    }
    // Bright pixels left outside are used first, because refineBankEdge can only shift an edge
    // along its slope.
    if (m_end - m_start + 1 < itrunc(kMinSignalWidth * m_W)) {
        if (!extendSignalPortn(itrunc(kMinSignalWidth * m_W))) {
            m_status = ZQBankStatus::BankBorderNotFound;
            return 0;
        }
    }
    m_status = ZQBankStatus::BankTooNarrow;
    const int Wmin = itrunc(kMinBankWidth * m_W);
    if (m_end - m_start + 1 < m_W) {
        // Each edge may take up the whole deficit, as it is not known at which end the bank was
        // cut short.
        const int deficit = m_W - (m_end - m_start + 1);
        m_start = refineBankEdge(m_start, deficit, -1);
        m_end = refineBankEdge(m_end, deficit, +1);
        if (m_end - m_start + 1 < Wmin)
            return 0;
    }
    if (m_end - m_start + 1 > Wmax) {
        m_status = ZQBankStatus::BankTooWide;
        return 0;
    }
    m_status = ZQBankStatus::WideGapBetweenCaps;
    return 1;
}

// Returns the last pixel of the dark run in a..b, passing over short bright bumps within it.
// Returns b if the run does not end before it.
int ZQStackedBank::findEndOfCapGap(int a, int b, int thr) const
{
    const int tol0 = std::max(2, itrunc(kGapTolerance * m_W / m_n));
    for (;;) {
        int e = b;
        for (int x = a; x <= b; ++x)
            if (S(x) >= thr) {
                e = x - 1;
                break;
            }
        // Clipped so that the look ahead stays within b; if no bright pixel was found it becomes 0
        // and the loop below does nothing.
        const int tol = std::min(tol0, b - e);
        int resume = -1;
        // With a nominal pitch of 20 the tolerance is 5 pixels: a bump of up to 4 pixels followed
        // by a dark one is bridged, while 5 bright pixels in a row end the gap.
        for (int j = 1; j <= tol; ++j)
            if (S(e + j) < thr) {
                resume = e + j + 1;
                break;
            }
        if (resume < 0 || resume > b)
            return resume < 0 ? e : b;
        a = resume;
    }
}

// Narrows a wide dark run that holds two dips with a dim peak between them to the clearly deeper
// dip, as a single pixel. The range a..b is kept if there is no such peak or the dips are about
// equally deep.
void ZQStackedBank::resetGapRange(int a, int b, int* ga, int* gb) const
{
    *ga = a;
    *gb = b;
    int da = 0, db = 0;
    const int pa = getLocalDip(a, &da), pb = getLocalDip(b, &db);
    int top = 0;
    for (int x = std::min(pa, pb); x <= std::max(pa, pb); ++x)
        top = std::max(top, S(x));
    // The fixed 5 counts keep noise from deciding when the dips are nearly black. With dips of 30
    // and 8 and a peak of 60, 60 exceeds both 37 and 35, and 30 exceeds 21, so the gap shrinks to
    // the dip of 8.
    if (!(top > 4 * std::min(da, db) + 5 && top > std::max(da, db) + 5))
        return;
    if (da > 2 * db + 5)
        *ga = *gb = pb;
    else if (db > 2 * da + 5)
        *ga = *gb = pa;
}

// Looks for the next run below thr that starts in from..to and stores it as the gap that closes
// sector s. Returns 1 when one is stored, 0 when no dark pixel is left, which is the normal end of
// the search, and -1 when the run makes the bank unusable.
int ZQStackedBank::findNextGap(int from, int to, int s, int p, int thr)
{
    int x = -1;
    for (int q = std::max(from, 0); q <= to && q < N(); ++q)
        if (S(q) < thr) {
            x = q;
            break;
        }
    if (x < 0) {
        m_status = ZQBankStatus::CapGroupingFailed;
        return 0;
    }
    const int maxLen = itrunc(kMaxGapLength * p);
    // The end is looked for up to two pixels past the permitted length, so that a run that is too
    // long shows up as such instead of being cut to fit.
    const int e = findEndOfCapGap(x + 1, std::min(x + maxLen + 1, m_end), thr);
    if (e - x + 1 > maxLen) {
        m_status = ZQBankStatus::WideGapBetweenCaps;
        return -1;
    }
    if (e > m_end) {
        m_status = ZQBankStatus::InterCapGapsNotFound;
        return -1;
    }
    if (s >= m_n - 1) {
        // More gaps than a bank of n capillaries can have.
        m_status = ZQBankStatus::TooManyCaps;
        return -1;
    }
    int ga = x, gb = std::max(x, e);
    if (e - x + 1 > itrunc(kWideGap * p))
        resetGapRange(x, std::max(x, e), &ga, &gb);
    m_sectors[s].setGapRange(ga, gb);
    // Set in advance for the grouping that follows the gap search.
    m_status = ZQBankStatus::CapGroupingFailed;
    return 1;
}

// Splits the span into sectors at the gaps dark enough to be certain and returns the number of
// gaps, or -1 on failure. Capillaries whose dips stay above the threshold share a sector and are
// separated later by determineSectorSizes and locateDip.
int ZQStackedBank::findGaps()
{
    const double p = pitch();
    const int m = itrunc(kMaxGapLength * p);
    int thr = m_level;
    if (m_n > 11) {
        const int v =
            capscan::ops::findNthDeepestMin(m_sum, m_start + itrunc(p / 2), m_end - itrunc(p / 2), m_n - 11);
        // The gap test is a strict less-than, so v + 1 is needed for a pixel of value v to count
        // as dark. The threshold is only ever raised above the noise level here.
        if (v + 1 > thr)
            thr = v + 1;
    }
    for (int s = 0;; ++s) {
        // Skips 0.8 of a pitch after the bank's start or the previous gap, since the next gap has
        // to lie beyond a capillary. The same margin is kept at the right end.
        const int from = s == 0 ? m_start + m : m_sectors[s - 1].getGapMax() + m;
        const int r = findNextGap(from, m_end - m, s, roundHalfUp(p), thr);
        if (r < 0)
            return -1;
        if (r == 0) {
            // The last sector is closed by a one-pixel gap at m_end, so later code can treat all
            // sectors alike. The index is valid because findNextGap stores no gap for s >= m_n -
            // 1.
            m_sectors[s].setGapRange(m_end, m_end);
            return s;
        }
    }
}

// Shares the K capillaries still to be placed among the sectors without a count, whose lengths add
// up to U. The sector closest to a whole number of mean widths is settled first, and the mean is
// worked out again from the rest. Succeeds if less than one pixel is left over once K is used up.
int ZQStackedBank::resolveNumCaps(double U, int K, int sectors)
{
    std::vector<bool> used(sectors, false);
    while (true) {
        if (K <= 0)
            return U < 1.0;
        const double a = U / K;
        int pick = -1, count = 0;
        double bestDist = 1.0;
        for (int s = 0; s < sectors; ++s) {
            if (used[s] || m_sectors[s].getNumCaps() != 0 || a <= 0)
                continue;
            const double r = m_sectorLen[s] / a;
            // With U = 200 and K = 10 the mean width is 20, so a sector of 62 has a ratio of 3.1
            // and gets 3 capillaries ahead of one of 50, whose ratio is 2.5. That leaves 138
            // pixels for 7 capillaries.
            const int c = std::max(1, roundHalfUp(r));
            const double dist = std::fabs(r - c);
            if (dist < bestDist) {
                bestDist = dist;
                pick = s;
                count = c;
            }
        }
        if (pick < 0)
            return 0;
        used[pick] = true;
        m_sectors[pick].setNumCaps(count);
        U -= m_sectorLen[pick];
        K -= count;
        if (K <= 0)
            return U < 1.0;
    }
}

// Checks that each sector is about as wide as its capillary count requires, and reports the first
// group that is not. For a pitch of 20 the limits are 18.6 and 25 per capillary, so with the
// tolerances 3 capillaries may take from 51.15 to 77.5 pixels.
int ZQStackedBank::capQualityTest(double minP, double maxP)
{
    const double tol = std::max(1.0, 0.25 * minP);
    int before = 0;
    for (int s = 0; s < m_numSectors; ++s) {
        const int c = m_sectors[s].getNumCaps();
        if (c <= 0)
            break;
        const double len = m_sectorLen[s];
        if (c * minP > len + tol) {
            if (m_status < ZQBankStatus::CapsTooNarrow)
                m_status = capsStatus(ZQBankStatus::CapsTooNarrow, before, c);
            return 0;
        }
        if (c * maxP < len - kCapWidthSlack * maxP) {
            if (m_status < ZQBankStatus::CapsTooNarrow)
                m_status = capsStatus(ZQBankStatus::CapsTooWide, before, c);
            return 0;
        }
        // Counts the capillaries to the left, so that the status can name the offending group by
        // its position in the bank.
        before += c;
    }
    // A pass leaves this status behind, so callers have to tell success by the return value and
    // not by m_status.
    m_status = ZQBankStatus::WrongCapCount;
    return 1;
}

// Gives each sector its number of capillaries from its length. Clear cases are rounded directly,
// resolveNumCaps handles the rest, and the total must come to m_n.
int ZQStackedBank::determineSectorSizes(int sectors)
{
    m_numSectors = sectors;
    double T = m_end - m_start + 1;
    // Only the gaps between sectors are taken off; the last sector's closing gap is just the
    // marker at m_end.
    for (int s = 0; s + 1 < sectors; ++s)
        T -= m_sectors[s].getGapWidth();
    if (T < m_W) {
        const int deficit = m_W - static_cast<int>(T);
        const int s2 = refineBankEdge(m_start, deficit, -1), e2 = refineBankEdge(m_end, deficit, +1);
        T += (m_start - s2) + (e2 - m_end);
        const int h = std::max(1, itrunc(0.5 * m_W / m_n));
        int top = 0;
        for (int i = 0; i < h; ++i)
            top = std::max(top, S(m_start + i));
        // The edge moves out only if the signal falls further outside it than it rises to the peak
        // inside, meaning that the edge sits high on the flank. With 300 at the edge, 80 outside
        // and a peak of 400, 220 exceeds 100 and it moves.
        const int newStart = (S(m_start) - S(s2) > top - S(m_start)) ? s2 : m_start;
        top = 0;
        for (int i = 0; i < h; ++i)
            top = std::max(top, S(m_end - i));
        if (S(m_end) - S(e2) > top - S(m_end))
            m_end = e2;
        m_start = newStart;
        // The closing marker has to follow m_end, because the last sector's length is measured up
        // to it.
        m_sectors[sectors - 1].setGapRange(m_end, m_end);
    }
    const double p = T / m_n, p125 = kMaxCapWidth * p;
    // Four times 1.25 pitches: in a sector of five pitches or more a small error in the pitch adds
    // up, so its count is not rounded directly.
    const int limit = itrunc(4 * p125);
    int sum = 0;
    double unresolved = 0;
    int prevEnd = m_start;
    for (int s = 0; s < sectors; ++s) {
        const int len = m_sectors[s].getGapMin() - prevEnd;
        m_sectorLen[s] = len;
        m_sectors[s].setNumCaps(0);
        bool resolved = false;
        if (len < limit && p > 0) {
            const double q = len / p;
            const int c = roundHalfUp(q);
            // For a pitch of 20, a sector of 65 pixels is 3.25 pitches and gets 3 capillaries,
            // while one of 70 is 3.5 and stays open.
            if (q - c >= -kCountFit && q - c <= kCountFit) {
                m_sectors[s].setNumCaps(c);
                sum += c;
                resolved = true;
            }
        }
        if (!resolved)
            unresolved += len;
        prevEnd = m_sectors[s].getGapMax();
    }
    if (sum > m_n) {
        m_status = ZQBankStatus::TooManyCaps;
        return 0;
    }
    if (sum < m_n) {
        if (unresolved <= 0) {
            m_status = ZQBankStatus::TooFewCaps;
            return 0;
        }
        // A count that cannot be resolved keeps the gap search's status (210, the grouping).
        if (!resolveNumCaps(unresolved, m_n - sum, sectors))
            return 0;
    }
    return capQualityTest(kMinCapWidth * p, p125);
}

// Looks for dip k near its expected position x and stores it as a single pixel. Returns 1 if the
// middle window holds the deepest point, and 0 if a neighbouring window is as deep or deeper;
// fixDipLocatn may then replace the position.
int ZQStackedBank::locateDip(int x, int k, double step)
{
    // For a step of 20 the three windows are 3 pixels each and cover x - 4 to x + 4 without a
    // break.
    const int w = std::max(3, itrunc(kDipWindow * step));
    const int a = x - itrunc(0.5 * w);
    auto minOf = [&](int from, int count, int* pos) {
        int best = 1 << 30;
        *pos = std::clamp(from, 0, N() - 1);
        for (int i = 0; i < count; ++i) {
            const int q = from + i;
            if (q < 0 || q >= N())
                continue;
            if (S(q) < best) {
                best = S(q);
                *pos = q;
            }
        }
        // A window wholly outside the stroke returns 1 << 30, so it cannot win against one with
        // real pixels.
        return best;
    };
    int p0, pL, pR;
    const int m0 = minOf(a, w, &p0), mL = minOf(a - w, w, &pL), mR = minOf(a + w, w, &pR);
    if (m0 < mL && m0 < mR) {
        m_dips[k].set(p0, p0);
        return 1;
    }
    const int cand = mR < mL ? pR : pL;
    const int m = mR < mL ? mR : mL;
    int T = 0;
    const int dir = cand >= p0 ? 1 : -1;
    for (int q = p0; q != cand; q += dir)
        T = std::max(T, S(q));
    // Depths are measured from the highest point between the two candidates, and the side dip wins
    // only if it is more than twice as deep. With T = 100 and a side minimum of 10, a middle
    // minimum of 60 loses (80 < 90) but one of 50 stays (100 >= 90).
    if (2 * (T - m0) >= T - m)
        m_dips[k].set(p0, p0);
    else
        m_dips[k].set(cand, cand);
    return 0;
}

// Replaces unsure dips by evenly spaced ones between their nearest sure neighbours. Dip last, at
// prev, and dip f, at gapStart, are the gaps that bound the sector.
void ZQStackedBank::fixDipLocatn(int prev, int gapStart, int last, int f)
{
    int a = last, pa = prev;
    while (a < f) {
        int i = a + 1;
        // Moves the left anchor to the last of a row of sure dips, so that those are not touched.
        while (i < f && m_flags[i]) {
            a = i;
            pa = m_dips[i].getMax();
            ++i;
        }
        int b = f, pb = gapStart;
        for (int j = i; j < f; ++j)
            if (m_flags[j]) {
                b = j;
                pb = m_dips[j].getMin();
                break;
            }
        // Both anchors must be real dips. At the bank's ends the border is only an edge estimate,
        // so dips next to it are left to fixDipLocatnAtEnd.
        if (b > a + 1 && a >= 0 && b < m_n - 1) {
            for (int d = a + 1; d < b; ++d) {
                // Between dip 3 at 100 and dip 6 at 160, dips 4 and 5 are put at 120 and 140.
                const int x = pa + itrunc(static_cast<double>(d - a) * (pb - pa) / (b - a));
                m_dips[d].set(x, x);
            }
        }
        if (b >= f)
            break;
        a = b;
        pa = m_dips[b].getMax();
    }
}

// Corrects the dips of a sector at either end of the bank by stepping from its inner gap towards
// the border, one nominal pitch at a time. If no gap was found, the sector touches both ends and
// is walked in both directions.
void ZQStackedBank::fixDipLocatnAtEnd(int prev, int gapStart, int last, int f)
{
    if (f - last < 2)
        return;
    const int p = roundHalfUp(static_cast<double>(m_W) / m_n), q = itrunc(0.25 * p);
    auto walk = [&](int first, int lastDip, int step, int anchor) {
        for (int k = first; step > 0 ? k <= lastDip : k >= lastDip; k += step) {
            const int centre = anchor + step * p;
            int best = -1, bv = 1 << 30;
            // With a pitch of 20 and the gap at 100, the next dip to the left is looked for in
            // 75..85.
            for (int x = centre - q; x <= centre + q; ++x) {
                if (x < 0 || x >= N())
                    continue;
                if (S(x) < bv) {
                    bv = S(x);
                    best = x;
                }
            }
            // A minimum on the window's border is only the side of a slope, so it is rejected, as
            // is one no darker than the dip already stored.
            if (best > centre - q && best < centre + q && bv < S(m_dips[k].getMin()))
                m_dips[k].set(best, best);
            // The next step starts from the dip as it now stands, moved or not, so errors in the
            // pitch do not add up along the walk.
            anchor = m_dips[k].getMin();
        }
    };
    if (last == -1)
        walk(f - 1, 0, -1, gapStart);
    if (f == m_n - 1)
        walk(last + 1, m_n - 2, +1, prev);
}

// Cuts dark pixels off an end capillary that is wider than a pitch and whose outer edge is darker
// than its inner dip. The dips must be final by now, because they set both the limit and the
// brightness to compare with.
void ZQStackedBank::regularEndingCaps()
{
    const int p = roundHalfUp(static_cast<double>(std::max(m_W, m_end - m_start + 1)) / m_n);
    const int d0 = m_dips[0].getMin();
    if (d0 - m_start + 1 > p && S(d0) > S(m_start)) {
        int moved = -1, bestRise = S(m_start + 1) - S(m_start), bestX = m_start;
        // The limit keeps more than one pitch between the new start and the first dip. With a dip
        // at 40 and a pitch of 20 the search stops at 19.
        for (int x = m_start + 1; x < d0 - p; ++x) {
            if (S(x + 1) > S(d0)) {
                moved = x;
                break;
            }
            if (S(x + 1) - S(x) > bestRise) {
                bestRise = S(x + 1) - S(x);
                bestX = x;
            }
        }
        // The first rise above the dip's brightness is preferred; if there is none, the steepest
        // rise marks the start.
        m_start = moved >= 0 ? moved : bestX;
    }
    const int dL = m_dips[m_n - 2].getMax();
    // The same trimming, mirrored for the right end.
    if (m_end - dL + 1 > p && S(m_end) < S(dL)) {
        int moved = -1, bestRise = S(m_end - 1) - S(m_end), bestX = m_end;
        for (int x = m_end - 1; x > dL + p; --x) {
            if (S(x - 1) > S(dL)) {
                moved = x;
                break;
            }
            if (S(x - 1) - S(x) > bestRise) {
                bestRise = S(x - 1) - S(x);
                bestX = x;
            }
        }
        m_end = moved >= 0 ? moved : bestX;
    }
}

// Turns the signal span into m_n - 1 dips. Sectors are worked through from left to right, and k
// numbers the dips across all of them: first those inside a sector, then the gap that closes it.
int ZQStackedBank::determineDipRange()
{
    m_status = ZQBankStatus::WideGapBetweenCaps;
    const int g = findGaps();
    if (g < 0)
        return 0;
    if (!determineSectorSizes(g + 1))
        return 0;
    int prev = m_start, last = -1, k = 0;
    for (int s = 0; s <= g; ++s) {
        // A sector of c + 1 capillaries has c dips inside; the gap that ends it is stored
        // separately.
        const int c = m_sectors[s].getNumCaps() - 1;
        const int gapStart = m_sectors[s].getGapMin();
        if (c < 0 || k + c > m_n - 1) {
            m_status = ZQBankStatus::DipsNotLocated;
            return 0;
        }
        // Four capillaries between 100 and 180 give a step of 20, so dips are expected at 120, 140
        // and 160.
        const double step = (gapStart - prev) / (c + 1.0);
        for (int t = 1; t <= c; ++t) {
            if (k >= m_n - 1) {
                m_status = ZQBankStatus::DipsNotLocated;
                return 0;
            }
            m_flags[k] = static_cast<std::uint8_t>(locateDip(prev + itrunc(t * step), k, step));
            ++k;
        }
        const int f = last + c + 1;
        if (c > 0) {
            fixDipLocatn(prev, gapStart, last, f);
            if (last == -1 || f == m_n - 1)
                fixDipLocatnAtEnd(prev, gapStart, last, f);
        }
        // A gap seen by the threshold search keeps its full range and counts as sure, which makes
        // it an anchor for the neighbouring sectors.
        if (s < g && k < m_n - 1) {
            m_dips[k].set(m_sectors[s].getGapMin(), m_sectors[s].getGapMax());
            m_flags[k] = 1;
        }
        last = k;
        ++k;
        prev = m_sectors[s].getGapMax();
    }
    // The last sector stores no closing dip but still advances k, so a bank with every capillary
    // accounted for ends at exactly m_n.
    if (k != m_n) {
        m_status = ZQBankStatus::DipsNotLocated;
        return 0;
    }
    regularEndingCaps();
    return 1;
}

// Writes m_n ranges, so out must have room for that many. A capillary reaches from the right side
// of the dip before it to the left side of the dip after it, and the outer two end at the bank's
// edges.
void ZQStackedBank::peekCapRanges(ZQRange* out) const
{
    for (int c = 0; c < m_n; ++c) {
        const int a = c == 0 ? m_start : m_dips[c - 1].getMax();
        const int b = c == m_n - 1 ? m_end : m_dips[c].getMin();
        out[c].set(a, b);
    }
}

// The inverse of peekCapRanges. Only the sides of the dips that face capillary c are written, so
// the neighbours keep their borders. An index outside the bank is ignored.
void ZQStackedBank::setCapRange(int c, const ZQRange& r)
{
    if (c < 0 || c >= m_n)
        return;
    if (c == 0)
        m_start = r.getMin();
    else
        m_dips[c - 1].setMax(r.getMin());
    if (c == m_n - 1)
        m_end = r.getMax();
    else
        m_dips[c].setMin(r.getMax());
}

// Distance between the facing sides of the first and last dips, which does not depend on the less
// certain outer edges. Dips at 20..24 and 300..306 give 276. With fewer than three capillaries
// there are no two dips to measure between, and the result is -1.
int ZQStackedBank::getMinBankInnerWidth() const
{
    return m_n < 3 ? -1 : m_dips[m_n - 2].getMin() - m_dips[0].getMax();
}

// As above but between the far sides, so both dips are included: 286 for the same example.
int ZQStackedBank::getMaxBankInnerWidth() const
{
    return m_n < 3 ? -1 : m_dips[m_n - 2].getMax() - m_dips[0].getMin();
}

// setProfile ignores indices outside the profile, so a bank that reaches past its end is cut off
// there.
void ZQStackedBank::peekGraphProfile(ZQScanProfile& profile, int offset) const
{
    for (int i = 0; i < N(); ++i)
        profile.setProfile(offset + i, m_sum[i]);
}

// Reads m_n values from centres, in capillary order.
void ZQStackedBank::loadCapLocatn(const int* centres)
{
    for (int c = 0; c < m_n; ++c)
        m_centres[c] = centres[c];
}

// Computes each capillary's centre from its range, so the dips and edges have to be set first. A
// first guess splits the range into two flanks, whose peaks then decide which pixels count.
void ZQStackedBank::determineCapLocatn()
{
    std::vector<ZQRange> ranges(m_n);
    peekCapRanges(ranges.data());
    for (int c = 0; c < m_n; ++c) {
        const int a = ranges[c].getMin(), b = ranges[c].getMax();
        // A wide range may hold the capillary off to one side, where the midpoint would be a poor
        // split; a narrow one has its middle close enough.
        const int guess =
            (b - a >= kCentroidWidth * m_W / m_n) ? capscan::ops::centroid(m_sum, a, b) : (a + b) / 2;
        int L = 0, R = 0;
        for (int x = a; x <= guess; ++x)
            L = std::max(L, S(x));
        for (int x = guess; x <= b; ++x)
            R = std::max(R, S(x));
        // Clipping at the lower of the two peaks lets both flanks contribute. With peaks of 1000
        // and 600 only pixels above 420 are weighed, so dim light near the dips does not pull the
        // centre.
        m_centres[c] = capscan::ops::centroidClipped(m_sum, a, b, itrunc(kCentreClip * std::min(L, R)));
    }
}

std::string ZQStackedBank::messageFor(int status)
{
    static constexpr std::pair<ZQBankStatus, const char*> kTexts[] = {
        {ZQBankStatus::NoErrors, "No Errors"},
        {ZQBankStatus::LeftEndTooWeak, "Signal at Left End too Weak"},
        {ZQBankStatus::RightEndTooWeak, "Signal at Right End too Weak"},
        {ZQBankStatus::BankBorderNotFound, "Failed Detect Bank Border"},
        {ZQBankStatus::BankTooNarrow, "Bank Too Narrow"},
        {ZQBankStatus::BankTooWide, "Bank Too Wide"},
        {ZQBankStatus::WideGapBetweenCaps, "Wide Gap Detected Between Caps"},
        {ZQBankStatus::InterCapGapsNotFound, "Failed in Detecting Inter-Cap Gaps"},
        {ZQBankStatus::CapGroupingFailed, "Failed in Grouping Caps"},
        {ZQBankStatus::TooManyCaps, "Too Many Cap Detected"},
        {ZQBankStatus::TooFewCaps, "Too Few Cap Detected"},
        {ZQBankStatus::WrongCapCount, "Number of Caps Detected is Wrong"},
    };
    // Exact codes are tried first; a status that also carries a capillary group has no table entry
    // and is decoded below.
    for (const auto& [code, text] : kTexts)
        if (status == static_cast<int>(code))
            return text;
    const int narrow = static_cast<int>(ZQBankStatus::CapsTooNarrow);
    const int wide = static_cast<int>(ZQBankStatus::CapsTooWide);
    if (status >= narrow && status < static_cast<int>(ZQBankStatus::WrongCapCount)) {
        const bool tooWide = status >= wide;
        // Undoes capsStatus: 604 is on the wide side with v = 4, so i = 1 and c = 4, which reads
        // as capillaries 1 to 4.
        const int v = status - (tooWide ? wide : narrow);
        const int i = v / 16 + 1, c = v % 16;
        char buf[64];
        std::snprintf(buf, sizeof buf, "Caps %d to %d All Together Are Too ", i, i + c - 1);
        return std::string(buf) + (tooWide ? "Wide" : "Narrow");
    }
    return "UnKnown Error";
}

std::string ZQStackedBank::getErrorMessage() const
{
    return messageFor(static_cast<int>(m_status));
}
