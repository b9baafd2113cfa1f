// ZQStackedScan.cpp -- channel stacking, background flattening, noise, bank borders and the state text.
#include "capscan/ZQStackedScan.h"

#include <algorithm>
#include <cmath>

#include "ScanOps.h"
#include "StateText.h"
#include "capscan/Irsp.h"

using capscan::ops::itrunc;
using capscan::ops::roundHalfUp;

// Turns an interleaved stroke into one flattened, noise-rated line, finds where each installed
// bank lies on it, and hands the banks' pixels to their ZQBankStacker objects. The first stroke
// goes through initBanks, which fixes the bank ranges; later ones go through update, which reuses
// them while m_initialised is set. Both run processScan, whose steps rewrite m_line in place, so
// their order matters. m_status counts down as stages pass, and messageFor turns the value left
// behind into text. init sizes the buffers and must run first; loadHistory calls it itself before
// restoring ranges and stacks.
void ZQStackedScan::init(int capsPerBank, int bankSlots, int channels, int samples, const int* installed,
                         float pixelSize)
{
    m_slots = std::max(bankSlots, 0);
    m_channels = std::max(channels, 1);
    m_capsPerBank = std::max(capsPerBank, 1);
    m_pixels = std::max(samples, 0) / m_channels;
    // A pixel size of 24100 / 3600 gives 3152 / 6.694 = 470.8, rounded to 471 pixels. A size of
    // zero or less gives width 0, which initBanks refuses.
    m_bankWidth = pixelSize > 0 ? roundHalfUp(3152.0 / pixelSize) : 0;
    m_numInstalled = 0;
    for (int s = 0; s < m_slots; ++s)
        if (installed[s])
            ++m_numInstalled;
    m_initialised = 0;
    m_noise = m_ceiling = 0;
    m_line.assign(m_pixels, 0);
    m_bankRanges.assign(m_numInstalled, ZQRange(0, 0));
    m_stackers.assign(m_numInstalled, ZQBankStacker());
    for (ZQBankStacker& s : m_stackers)
        s.init(m_capsPerBank);
    m_peaks.assign(m_pixels / 2, 0);
    // Two strict local minima cannot be neighbours, so n pixels hold at most (n + 1) / 2 of them
    // and this size has room for all.
    m_minima.assign(m_pixels / 2 + 1, 0);
    m_status = 0;
}

// m is the floor that subtractLocalNoise took off the bank, so the noise is lowered by the same
// amount as the pixels: noise 20 with floor 5 gives level 15.
std::uint16_t ZQStackedScan::levelFor(int m) const
{
    // The level handed to a bank is the noise above the bank's own floor; it cannot go below 0.
    return static_cast<std::uint16_t>(std::max(0, m_noise - m));
}

// Adds one stroke, then tries to find the dips in every bank. While too few strokes are stacked it
// returns 0 with m_initialised still set, so the next call goes on stacking over the same bank
// ranges.
int ZQStackedScan::initDipRange(const std::uint16_t* samples, int count, const int* installed)
{
    m_status = 20000;
    if (!m_initialised)
        m_initialised = initBanks(samples, count, installed);
    else
        update(samples, count);
    if (!m_initialised)
        return 0;
    // Border detection leaves its own codes in m_status, so it is set again before the per-bank
    // codes are derived from 10000.
    m_status = 10000;
    if (!initDipRange())
        return 0;
    // Once all banks have their dips, the next call starts over with initBanks and finds the
    // borders afresh.
    m_initialised = 0;
    return 1;
}

// Stacks a stroke as initDipRange does, but goes on to place the capillaries and keeps
// m_initialised set, so later strokes still use the same bank ranges.
int ZQStackedScan::initLocatn(const std::uint16_t* samples, int count, const int* installed)
{
    m_status = 20000;
    if (!m_initialised)
        m_initialised = initBanks(samples, count, installed);
    else
        update(samples, count);
    if (!m_initialised)
        return 0;
    m_status = 10000;
    return initCapLocatn();
}

int ZQStackedScan::initBanks(const std::uint16_t* samples, int count, const int* installed)
{
    m_status = 20000;
    if (m_numInstalled == 0 || m_bankWidth <= 0) {
        m_status = 18996;
        return 0;
    }
    // The smoothing width is a quarter of the capillary pitch here and 0.15 of it in update: with
    // 471 pixels and 16 capillaries that is 7 against 4.
    if (!processScan(samples, count, itrunc(static_cast<double>(m_bankWidth) / m_capsPerBank * 0.25)))
        return 0;
    // processScan has moved m_status down, so it is put at 19000, the value
    // detectBordersOfEachBank counts down from.
    m_status = 19000;
    const int found = detectBordersOfEachBank(roundHalfUp(m_bankWidth * 0.1), installed);
    if (!found)
        return 0;
    for (int b = 0; b < m_numInstalled; ++b) {
        const int lo = m_bankRanges[b].getMin(), hi = m_bankRanges[b].getMax();
        // The floor must come off before initData, because the stacker is given a pointer straight
        // into m_line and its level has to refer to the lowered pixels.
        const int m = subtractLocalNoise(lo, hi);
        m_stackers[b].initData(&m_line[lo], hi - lo + 1, m_bankWidth, levelFor(m));
    }
    return found;
}

// Flattens the stroke and adds it to each bank at the ranges found earlier; the borders are not
// searched again. The value returned is the answer of the last bank updated, or 0 if none was.
int ZQStackedScan::update(const std::uint16_t* samples, int count)
{
    if (!processScan(samples, count, itrunc(static_cast<double>(m_bankWidth) / m_capsPerBank * 0.15)))
        return 0;
    int result = 0;
    for (int b = 0; b < m_numInstalled; ++b) {
        const int lo = m_bankRanges[b].getMin(), hi = m_bankRanges[b].getMax();
        // A bank whose range no longer fits the line (a shorter packet) is left alone.
        if (lo < 0 || hi >= m_pixels || hi - lo + 1 != m_stackers[b].getNumPixels())
            continue;
        const int m = subtractLocalNoise(lo, hi);
        result = m_stackers[b].update(&m_line[lo], levelFor(m));
    }
    return result;
}

// Runs the stages that lead from raw samples to m_noise. Starting from 20000, m_status is 19999
// once the baseline is off, 19998 once the second ceiling check passes and 19997 once a noise
// level is set, so a failure leaves the code of the stage that stopped.
int ZQStackedScan::processScan(const std::uint16_t* samples, int count, int smoothingWidth)
{
    stackChnls(samples, count);
    smoothing(smoothingWidth);
    // The margin is a tenth of the bank width, 47 pixels for a width of 471. The same m serves the
    // baseline step and the noise step, so both judge the same two ends of the line.
    const int m = roundHalfUp(m_bankWidth * 0.1);
    if (!baselineSubtractn(m, roundHalfUp(m_bankWidth * 0.1 / 3)))
        return 0;
    --m_status;
    return setupNoiseLevel(m);
}

void ZQStackedScan::stackChnls(const std::uint16_t* samples, int count)
{
    capscan::ops::stackChannels(samples, count, m_channels, m_line);
}

void ZQStackedScan::smoothing(int w)
{
    capscan::ops::smoothing(m_line, w);
}

// Returns the point in (a, b] that the steepest descent from a leads to, or the gentlest rise if
// nothing descends. curvatureCorrectn uses it to hop along the underside of the line.
int ZQStackedScan::getSteepestPnt(int a, int b) const
{
    if (a >= b)
        return a;
    // No point lies below the axis, so no slope from a to x or beyond is steeper than -P(a)/(x-a):
    // once the best slope is steeper than that the rest of the window cannot take its place. The
    // walk over a whole line is otherwise the line's length times the window.
    const int pa = P(a);
    int best = a + 1;
    double slope = static_cast<double>(P(a + 1) - pa);
    // The line is read in place: this walk is the hottest loop of a stroke's analysis.
    const std::uint16_t* line = m_line.data();
    for (int x = a + 2; x <= b; ++x) {
        const double run = x - a;
        // With P(a) = 10 and a best slope of -2, the bound at run 5 is -2 and the walk goes on; at
        // run 6 it is -1.67 and the walk stops.
        if (-pa / run > slope)
            break;
        const int px = x >= 0 && x < m_pixels ? line[x] : 0;
        const double s = (px - pa) / run;
        // Equal slopes move on to the farther point, so a straight stretch is crossed in one hop.
        if (s <= slope) {
            slope = s;
            best = x;
        }
    }
    return best;
}

// Takes off the curved background by walking from low point to low point and subtracting the chord
// between each pair. Hops reach at most 1.3 bank widths, wide enough to step over a whole bank
// instead of following its signal down.
void ZQStackedScan::curvatureCorrectn()
{
    const int n = m_pixels;
    if (n < 2)
        return;
    const int w = std::max(1, itrunc(m_bankWidth * 1.3));
    int p = getSteepestPnt(0, std::min(w / 2, n - 1));
    const int sp = P(p);
    // Nothing to the left of the first low point can anchor a chord, so that stretch is lowered by
    // the constant P(p).
    for (int x = 0; x < p; ++x)
        m_line[x] = static_cast<std::uint16_t>(std::max(0, m_line[x] - sp));
    while (n - 1 - p > w) {
        // The search starts at p + 1, so q is greater than p: the chord's divisor is never zero
        // and the loop moves forward each time.
        const int q = getSteepestPnt(p + 1, std::min(p + w, n - 1));
        const double a = P(p), b = P(q);
        // Pixel q is left out because its height is still needed as the start of the next chord.
        // From 100 down to 80 over ten pixels, the fifth pixel after p loses 90.
        for (int x = p; x < q; ++x) {
            const double line = a + (b - a) * (x - p) / (q - p);
            m_line[x] = static_cast<std::uint16_t>(std::max(0.0, m_line[x] - line));
        }
        p = q;
    }
    // At most w + 1 pixels are left, too few for another full window, so the tail is lowered by
    // its own minimum.
    int least = 65535;
    for (int x = p; x < n; ++x)
        least = std::min<int>(least, m_line[x]);
    for (int x = p; x < n; ++x)
        m_line[x] = static_cast<std::uint16_t>(std::max(0, m_line[x] - least));
}

// Takes the highest pixel among the first and last m + 1 as a measure of the margins. It is called
// twice per stroke, before and after the baseline is removed, because the ceiling must fit the
// line as it stands.
int ZQStackedScan::setupNoiseCeiling(int m)
{
    const int n = m_pixels;
    if (n == 0)
        return 0;
    int a = 0, b = 0;
    for (int x = 0; x <= m && x < n; ++x)
        a = std::max<int>(a, m_line[x]);
    for (int x = std::max(0, n - 1 - m); x < n; ++x)
        b = std::max<int>(b, m_line[x]);
    // Adding 15 keeps small values from giving wild ratios: margins of 0 and 90 give 105 / 15 = 7
    // and pass, while 0 and 91 are refused as uneven.
    const double r = (b + 15.0) / (a + 15.0);
    if (r < 1.0 / 7.0 || r > 7.0)
        return 0;
    m_ceiling = static_cast<std::uint16_t>(std::max(15, itrunc(1.5 * std::max(a, b))));
    return 1;
}

// Flattens the line, collects the local minima below the noise ceiling and subtracts the base
// derived from them. The ceiling keeps valleys between signal peaks from raising that base.
int ZQStackedScan::baselineSubtractn(int m, int k)
{
    curvatureCorrectn();
    if (!setupNoiseCeiling(m))
        return 0;
    const int n = m_pixels;
    std::vector<int> minima;
    for (int x = 0; x < n; ++x) {
        const int v = m_line[x];
        if (v >= m_ceiling)
            continue;
        // Both comparisons are strict, so a flat-bottomed valley gives no minimum. An end pixel
        // has only one neighbour to beat.
        const bool lowLeft = x == 0 || v < m_line[x - 1];
        const bool lowRight = x == n - 1 || v < m_line[x + 1];
        if (n > 1 && lowLeft && lowRight)
            minima.push_back(v);
    }
    for (std::size_t i = 0; i < minima.size() && i < m_minima.size(); ++i)
        m_minima[i] = static_cast<std::uint16_t>(minima[i]);
    const int base = capscan::ops::baselineFromMinima(minima, k);
    for (int x = 0; x < n; ++x)
        m_line[x] = static_cast<std::uint16_t>(std::max(0, m_line[x] - base));
    return 1;
}

// Sets m_noise from the distribution of peak heights below the ceiling. On failure m_noise keeps
// its earlier value.
int ZQStackedScan::setupNoiseLevel(int m)
{
    if (!setupNoiseCeiling(m))
        return 0;
    --m_status;
    const int d = itrunc(m_bankWidth * 0.15 / m_capsPerBank);
    const std::vector<int> gathered = capscan::ops::gatherNoisePeaks(m_line, m, d, m_ceiling);
    for (std::size_t i = 0; i < gathered.size() && i < m_peaks.size(); ++i)
        m_peaks[i] = static_cast<std::uint16_t>(gathered[i]);
    if (gathered.empty())
        return 0;
    const int V = *std::max_element(gathered.begin(), gathered.end());
    if (V <= 0)
        return 0;
    const std::vector<int> bins = capscan::ops::noisePeakBins(gathered, V);
    const int B = static_cast<int>(bins.size());
    const int i = capscan::ops::noiseBin(bins, static_cast<int>(gathered.size()));
    // Bins count down from the tallest peak V, and the noise is the middle of bin i: with V = 100,
    // 10 bins and i = 7 it is (1 - 0.75) * 100 = 25.
    const int noise = itrunc((1.0 - (i + 0.5) / B) * V);
    if (noise == 0)
        return 0;
    --m_status;
    // A noise that truncates to 0 has already been refused; values from 1 to 7 are raised to 8 so
    // the thresholds built on m_noise keep a minimum height.
    m_noise = static_cast<std::uint16_t>(std::max(noise, 8));
    return 1;
}

// Climbs from x in direction dir while the next pixel is strictly higher, so it stops at the first
// top or plateau and not at the tallest peak.
int ZQStackedScan::getFirstPeakHeight(int x, int dir) const
{
    if (x < 0 || x >= m_pixels)
        return 0;
    while (x + dir >= 0 && x + dir < m_pixels && P(x + dir) > P(x))
        x += dir;
    return P(x);
}

int ZQStackedScan::detectSignal(int start, int span, int thr, int dir) const
{
    return capscan::ops::detectSignal(m_line, start, span, thr, dir, m_bankWidth / m_capsPerBank, m_noise);
}

// Looks at blocks of L pixels from start in direction dir and returns the top of the last block
// before the level drops to 40% or less. Tops of 900, 1000 and 380 give 1000. A start off the line
// gives 0.
int ZQStackedScan::detectDataLevel(int start, int L, int dir) const
{
    // A block length of 0 would never advance the loop below.
    if (L < 1)
        return 0;
    int previous = -1, last = 0;
    for (int s = start; s >= 0 && s < m_pixels; s += L * dir) {
        int top = 0;
        for (int i = 0; i < L; ++i)
            top = std::max(top, P(s + i * dir));
        if (previous >= 0 && top <= 0.4 * previous)
            return previous;
        previous = top;
        last = top;
    }
    return last;
}

// Accepts a run as a gap only if it has at least L pixels and its mean is no more than half the
// lower of the two peaks beside it. Shoulders of 800 and 600 allow a mean of up to 300.
int ZQStackedScan::beReasonableGap(int a, int b, int L) const
{
    if (b - a + 1 < L)
        return 0;
    double mean = 0;
    for (int x = a; x <= b; ++x)
        mean += P(x);
    mean /= (b - a + 1);
    int l = a - 1;
    while (l - 1 >= 0 && P(l - 1) > P(l))
        --l;
    int r = b + 1;
    while (r + 1 < m_pixels && P(r + 1) > P(r))
        ++r;
    return mean <= 0.5 * std::min(P(l), P(r));
}

// Finds the longest run of pixels at or below thr that beReasonableGap accepts, within the part of
// the window that lies on the line. The first of equally long runs wins, and *run is left
// untouched when none qualifies.
int ZQStackedScan::detectGapBoundary(const ZQRange& widened, int thr, int L, ZQRange* run) const
{
    int bestLen = 0;
    const int lo = std::max(0, widened.getMin()), hi = std::min(m_pixels - 1, widened.getMax());
    for (int x = lo; x <= hi;) {
        if (P(x) > thr) {
            ++x;
            continue;
        }
        int e = x;
        while (e + 1 <= hi && P(e + 1) <= thr)
            ++e;
        if (e - x + 1 > bestLen && beReasonableGap(x, e, L)) {
            bestLen = e - x + 1;
            run->set(x, e);
        }
        x = e + 1;
    }
    return bestLen > 0;
}

// Replaces the predicted gap by the measured one, searched for 35% of a bank width to either side.
// u is the number of empty slots the gap spans. The caller must set m_status to this gap's base
// code first, since the refusals are offsets from it.
int ZQStackedScan::adjustGap(ZQRange& gap, int thr, int u)
{
    const int h = itrunc(m_bankWidth * 0.35);
    const int L = gap.getLength();
    const ZQRange widened(gap.getMin() - h, gap.getMax() + h);
    ZQRange run(0, 0);
    if (!detectGapBoundary(widened, thr, L, &run)) {
        // When the noise threshold finds no gap, the floor between the banks may be raised, so a
        // second threshold is set 30% of the way from the lowest pixel to the weaker bank's level:
        // a floor of 50 and a level of 1050 give 350.
        const int d =
            std::min(detectDataLevel(gap.getMin() - h, L, +1), detectDataLevel(gap.getMax() + h, L, -1));
        int mn = 65535;
        for (int x = std::max(0, widened.getMin()); x <= std::min(m_pixels - 1, widened.getMax()); ++x)
            mn = std::min(mn, P(x));
        if (!detectGapBoundary(widened, mn + itrunc((d - mn) * 0.3), L, &run))
            return 0;
    }
    const int w = run.getLength();
    if (w < 2)
        return 0;
    const int base = m_status; // 15000 - 1000 i, set by the caller
    // Neighbouring slots allow a gap of up to 3.75 times the expected length, while one across
    // empty slots may reach only 1.3 times. For L = 40 the limits are 150 and 52 pixels.
    if (u == 0) {
        if (w < L)
            return 0;
        if (w > 3.75 * L) {
            m_status = static_cast<std::uint16_t>(base - 1);
            return 0;
        }
    } else {
        if (w < 0.7 * L) {
            m_status = static_cast<std::uint16_t>(base - 100);
            return 0;
        }
        if (w > 1.3 * L) {
            m_status = static_cast<std::uint16_t>(base - 101);
            return 0;
        }
    }
    gap = run;
    m_status = 0;
    return 1;
}

// Finds the outer edges of the first and last installed banks, checks the span between them, then
// walks the gaps from left to right to split it into banks. The installed array must have as many
// set slots as the one given to init, since m_numInstalled drives the later loops.
int ZQStackedScan::detectBordersOfEachBank(int margin, const int* installed)
{
    const int W = m_bankWidth;
    const int Pw = itrunc(W * 1.3);
    const int thr = itrunc(m_noise * 2.5);
    int f = -1, l = -1;
    for (int s = 0; s < m_slots; ++s)
        if (installed[s]) {
            if (f < 0)
                f = s;
            l = s;
        }
    if (f < 0) {
        m_status = 18996;
        return 0;
    }
    // A slot takes between 0.93 and 1.3 bank widths. With W = 471 and the first bank in slot 1,
    // the search starts at 47 + 438 = 485 and spans 612 + 706 = 1318 pixels.
    const int step = itrunc(W * 0.93);
    const int x0 = margin + step * f;
    const int spanL = f * Pw + itrunc(W * 1.5);
    int left = detectSignal(x0, spanL, thr, +1);
    // The second pass repeats the search at 40% of the first peak's height, so the edge is set by
    // the signal's own size: a first peak of 1000 gives a threshold of 400.
    if (left >= 0)
        left = detectSignal(x0, spanL, itrunc(getFirstPeakHeight(left, +1) * 0.4), +1);
    if (left >= 0)
        --m_status;
    const int x1 = m_pixels - margin - 1 - step * (m_slots - 1 - l);
    const int spanR = (m_slots - 1 - l) * Pw + itrunc(W * 1.5);
    int right = detectSignal(x1, spanR, thr, -1);
    if (right >= 0)
        right = detectSignal(x1, spanR, itrunc(getFirstPeakHeight(right, -1) * 0.4), -1);
    if (left < 0 || right < 0) {
        m_status = left < 0 ? 19000 : 18999;
        return 0;
    }
    --m_status; // 18998
    // N counts slots from first to last, empty ones included. Two slots at W = 471 must span
    // between 876 and 1224 pixels.
    const int N = l - f + 1;
    if (right - left + 1 < N * step)
        return 0;
    m_status = 18997;
    if (right - left + 1 > N * Pw)
        return 0;
    m_status = 18996;
    m_status = 18995;

    const int g = itrunc(W * 1.3 / m_capsPerBank);
    std::vector<ZQRange> gaps;
    if (m_numInstalled > 1) {
        int pos = left + W;
        int slot = f;
        for (int i = 0; i < m_numInstalled - 1; ++i) {
            int next = slot + 1;
            while (next < m_slots && !installed[next])
                ++next;
            const int u = next - slot - 1;
            // Each empty slot adds one bank width and one more gap: with W = 471, g = 38 and u = 1
            // the prediction reaches 547 pixels past pos.
            ZQRange gap(pos, pos + (W + g) * u + g);
            m_status = static_cast<std::uint16_t>(15000 - 1000 * i);
            if (!adjustGap(gap, thr, u))
                return 0;
            gaps.push_back(gap);
            // The next prediction starts from the measured gap, so errors do not add up from bank
            // to bank.
            pos = gap.getMax() + W;
            slot = next;
        }
    }
    for (int b = 0; b < m_numInstalled; ++b) {
        const int lo = b == 0 ? left : gaps[b - 1].getMax() + 1;
        const int hi = b == m_numInstalled - 1 ? right : gaps[b].getMin() - 1;
        m_bankRanges[b].set(lo, hi);
    }
    const int e = itrunc(W * 0.1);
    m_bankRanges[0].setMin(std::max(0, m_bankRanges[0].getMin() - e));
    for (int b = 0; b + 1 < m_numInstalled; ++b) {
        const int d = m_bankRanges[b + 1].getMin() - m_bankRanges[b].getMax();
        // Widening both banks by e would make them overlap in a narrow gap, and subtractLocalNoise
        // would then lower the shared pixels twice. The gap is split instead: an end at 700 and a
        // start at 740 become 720 and 721.
        if (d < 2 * e) {
            m_bankRanges[b].setMax(m_bankRanges[b].getMax() + d / 2);
            m_bankRanges[b + 1].setMin(m_bankRanges[b].getMax() + 1);
        } else {
            m_bankRanges[b].shiftMax(e);
            m_bankRanges[b + 1].shiftMin(-e);
        }
    }
    ZQRange& last = m_bankRanges[m_numInstalled - 1];
    last.setMax(std::min(m_pixels - 1, last.getMax() + e));
    // initBanks indexes m_line with these ranges unchecked, so each must lie on the line and not
    // be empty.
    for (const ZQRange& r : m_bankRanges)
        if (r.getMin() < 0 || r.getMax() >= m_pixels || r.getMax() < r.getMin())
            return 0;
    return 1;
}

// Lowers the range so its smallest pixel becomes 0, and returns the amount for levelFor. No clamp
// is needed, as no pixel is below the minimum.
int ZQStackedScan::subtractLocalNoise(int lo, int hi)
{
    int m = 65535;
    for (int x = lo; x <= hi; ++x)
        m = std::min<int>(m, m_line[x]);
    for (int x = lo; x <= hi; ++x)
        m_line[x] = static_cast<std::uint16_t>(m_line[x] - m);
    return m;
}

int ZQStackedScan::initDipRange()
{
    int failed = -1;
    for (int b = 0; b < m_numInstalled; ++b) {
        // initDips stands first in the condition so that it runs for each bank even after one has
        // failed; only the first failure sets the status. Error 1 in the second bank gives 10000 -
        // 1000 - 1 = 8999.
        if (!m_stackers[b].initDips() && failed < 0) {
            failed = b;
            m_status = static_cast<std::uint16_t>(10000 - 1000 * b - m_stackers[b].getErrorStatus());
        }
    }
    if (failed >= 0)
        return 0;
    m_status = 0;
    return 1;
}

int ZQStackedScan::initCapLocatn()
{
    int all = 1;
    for (int b = 0; b < m_numInstalled; ++b) {
        // determineCapLocatn depends on the dips, so a bank without them is passed over while the
        // others are still located.
        if (m_stackers[b].initDips())
            m_stackers[b].determineCapLocatn();
        else
            all = 0;
    }
    return all;
}

// Fills out, which must hold m_slots * m_capsPerBank ranges, in slot order. Stackers count from
// their bank's first pixel, so that offset is added back; empty slots get -1, -1.
void ZQStackedScan::peekCapRanges(const int* installed, ZQRange* out) const
{
    int b = 0;
    for (int s = 0; s < m_slots; ++s) {
        ZQRange* slot = out + s * m_capsPerBank;
        if (!installed[s] || b >= m_numInstalled) {
            for (int c = 0; c < m_capsPerBank; ++c)
                slot[c].set(-1, -1);
            continue;
        }
        m_stackers[b].peekCapRanges(slot);
        const int first = m_bankRanges[b].getMin();
        for (int c = 0; c < m_capsPerBank; ++c)
            slot[c].set(slot[c].getMin() + first, slot[c].getMax() + first);
        ++b;
    }
}

void ZQStackedScan::setCapRange(int index, const ZQRange& range, const int* installed)
{
    const int slot = index / m_capsPerBank;
    if (slot < 0 || slot >= m_slots || !installed[slot])
        return;
    // Stackers exist only for installed banks, so the empty slots to the left are taken off. With
    // slots 1, 0, 1 and 16 capillaries, index 35 is slot 2, bank 1, capillary 3.
    int bank = slot;
    for (int s = 0; s < slot; ++s)
        if (!installed[s])
            --bank;
    if (bank < 0 || bank >= m_numInstalled)
        return;
    const int first = m_bankRanges[bank].getMin();
    m_stackers[bank].setCapRange(index % m_capsPerBank,
                                 ZQRange(range.getMin() - first, range.getMax() - first));
}

// bank counts installed banks, not slots, and is not checked here, unlike in the inner-width
// getters, which answer -1 when it is out of range.
const int* ZQStackedScan::getCapCenters(int bank)
{
    return m_stackers[bank].getCapCenters();
}
const int* ZQStackedScan::getRefCapCenters(int bank) const
{
    return m_stackers[bank].getRefCapCenters();
}

int ZQStackedScan::getMinBankInnerWidth(int bank) const
{
    return bank < 0 || bank >= m_numInstalled ? -1 : m_stackers[bank].getMinBankInnerWidth();
}

int ZQStackedScan::getMaxBankInnerWidth(int bank) const
{
    return bank < 0 || bank >= m_numInstalled ? -1 : m_stackers[bank].getMaxBankInnerWidth();
}

void ZQStackedScan::peekGraphProfile(ZQScanProfile& profile) const
{
    for (int i = 0; i < profile.getNumPix(); ++i)
        profile.setProfile(i, 0);
    for (int b = 0; b < m_numInstalled; ++b)
        m_stackers[b].peekGraphProfile(profile, m_bankRanges[b].getMin());
}

// centres is laid out by slot and counts pixels from the start of the line; entries of empty slots
// are skipped and the rest made relative to their bank.
void ZQStackedScan::loadCapLocatn(const int* centres, const int* installed)
{
    int b = 0;
    std::vector<int> local(m_capsPerBank);
    for (int s = 0; s < m_slots && b < m_numInstalled; ++s) {
        if (!installed[s])
            continue;
        const int first = m_bankRanges[b].getMin();
        for (int c = 0; c < m_capsPerBank; ++c)
            local[c] = centres[s * m_capsPerBank + c] - first;
        m_stackers[b].loadCapLocatn(local.data());
        ++b;
    }
}

// Moves pixels lo to hi of each channel by j places, towards lo when j is positive, and repeats
// the edge pixel in the places left free. With j = 2, 1 2 3 4 5 6 becomes 3 4 5 6 6 6.
void ZQStackedScan::shiftIRSP(int j, int lo, int hi, IRSP_TYPE& packet, int channels)
{
    auto get = [&](int p, int c) { return capscan::sampleAt(packet, p * channels + c); };
    auto set = [&](int p, int c, std::uint16_t v) { capscan::setSample(packet, p * channels + c, v); };
    if (j > 0) {
        for (int c = 0; c < channels; ++c) {
            for (int p = lo; p <= hi - j; ++p)
                set(p, c, get(p + j, c));
            for (int p = std::max(lo, hi - j + 1); p <= hi; ++p)
                set(p, c, get(hi, c));
        }
    } else if (j < 0) {
        const int a = -j;
        for (int c = 0; c < channels; ++c) {
            // The move is done in place, so this direction runs from the top down; going upwards
            // would read pixels already overwritten.
            for (int p = hi; p >= lo + a; --p)
                set(p, c, get(p - a, c));
            for (int p = lo; p <= std::min(hi, lo + a - 1); ++p)
                set(p, c, get(lo, c));
        }
    }
}

// Shifts each bank of the packet by the jitter its stacker holds, so the matching stroke must have
// gone through update first. A packet that does not parse is left as it is.
void ZQStackedScan::alignIRSP(IRSP_TYPE& packet) const
{
    int direction = 0, n = 0;
    if (!capscan::parsePacket(packet, &direction, &n))
        return;
    const int pixels = std::min(n / m_channels, m_pixels);
    for (int b = 0; b < m_numInstalled; ++b) {
        const int lo = m_bankRanges[b].getMin(), hi = std::min(m_bankRanges[b].getMax(), pixels - 1);
        if (lo < 0 || hi < lo)
            continue;
        shiftIRSP(m_stackers[b].getCurrentJitter(), lo, hi, packet, m_channels);
    }
}

void ZQStackedScan::truncatn()
{
    // Noise 8 clips the line at 240; from noise 134 upwards the fixed limit of 4000 takes over.
    const int limit = std::min(30 * m_noise, 4000);
    for (std::uint16_t& v : m_line)
        v = static_cast<std::uint16_t>(std::min<int>(v, limit));
}

// Writes the pixel count, the bank ranges and then each stacker, the order in which loadHistory
// reads them. The first failed write stops the rest.
bool ZQStackedScan::saveCurrentState(std::FILE* f) const
{
    bool ok = std::fprintf(f, "%d = Pixels per channel\n", m_pixels) > 0;
    ok = ok && std::fputs("\nPixel range of each installed bank:\n", f) >= 0;
    for (int b = 0; ok && b < m_numInstalled; ++b)
        ok = std::fprintf(f, "%4d %4d\n", m_bankRanges[b].getMin(), m_bankRanges[b].getMax()) > 0;
    ok = ok && std::fputs("\n", f) >= 0;
    for (int b = 0; ok && b < m_numInstalled; ++b)
        ok = m_stackers[b].saveCurrentState(f);
    return ok;
}

bool ZQStackedScan::loadHistory(std::FILE* f, int capsPerBank, int bankSlots, int channels,
                                const int* installed, float pixelSize)
{
    using namespace capscan::state;
    int pixels = 0;
    if (!readInt(f, &pixels) || !skipLine(f))
        return false;
    if (pixels < 1 || pixels > kMaxPixels || channels < 1 || channels > 4)
        return false;
    if (capsPerBank < 3 || capsPerBank > 64 || bankSlots < 1 || bankSlots > 16)
        return false;
    // Written as a negated test so that a NaN is refused too.
    if (!(pixelSize > 0.5f && pixelSize < 1000.0f))
        return false;
    // init divides the sample count by the channels, so multiplying here brings m_pixels back to
    // the saved value. It also clears m_initialised, which stays 0 if a later read fails.
    init(capsPerBank, bankSlots, channels, channels * pixels, installed, pixelSize);
    if (!skipWordLine(f, "Pixel"))
        return false;
    for (int b = 0; b < m_numInstalled; ++b) {
        int lo = 0, hi = 0;
        if (!readInt(f, &lo) || !readInt(f, &hi))
            return false;
        if (lo < 0 || hi >= m_pixels || hi < lo)
            return false;
        m_bankRanges[b].set(lo, hi);
    }
    for (int b = 0; b < m_numInstalled; ++b) {
        if (!m_stackers[b].loadHistory(f, m_bankWidth))
            return false;
        // update skips a bank whose stack and range differ in length, so such a state is refused
        // here.
        if (m_stackers[b].getNumPixels() != m_bankRanges[b].getLength())
            return false;
    }
    // The next stroke now goes to update and adds to the restored stacks.
    m_initialised = 1;
    return true;
}

std::string ZQStackedScan::messageFor(int status, const std::vector<ZQBankStacker>* stackers)
{
    switch (status) {
    case 19999:
    case 20000:
        return "Uneven Margins";
    case 19998:
        return "Zero Noise Detected";
    case 19000:
        return "Signal at Left End of the Fisrt Bank Is Too Weak";
    case 18999:
        return "Signal at Right End of the Last Bank Is Too Weak";
    case 18998:
        return "Span of All Banks Is Too Narrow";
    case 18997:
        return "Span of All Banks Is Too Wide";
    case 18996:
        return "No Banks Is Installed";
    default:
        break;
    }
    if ((status >= 16000 && status <= 19999) || status > 20000)
        return "Unknow Error";
    if (status >= 10000 && status <= 15999) {
        // Status 13999 gives i = 1 and rest = -1, the text "Gap Between Banks 2 and 3 Is Too
        // Large". Rests of -100 and -101 come from gaps that span empty slots.
        const int i = (15000 - status) / 1000; // gap index of 15000, 14999, 14900, 14899 - 1000 i
        const int rest = status - (15000 - 1000 * i);
        if (i >= 0 && i <= 4 && (rest == 0 || rest == -1 || rest == -100 || rest == -101)) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "Gap Between %sBanks %d and %d Is Too %s",
                          rest <= -100 ? "Installed " : "", i + 1, i + 2,
                          (rest == 0 || rest == -100) ? "Small" : "Large");
            return buf;
        }
        return "Unknown Error";
    }
    if (status >= 1000 && status <= 9999) {
        // Undoes the packing of initDipRange: 8999 gives index 1, shown as Bank 2. stackers may be
        // null, and the text is then the general one.
        const int b = 9 - status / 1000;
        std::string text = "Unknown Error";
        if (stackers && b >= 0 && b < static_cast<int>(stackers->size()))
            text = (*stackers)[b].getErrorMessage();
        char buf[32];
        std::snprintf(buf, sizeof buf, " -- Bank %d", 10 - status / 1000);
        return text + buf;
    }
    return "Unknown Error";
}

std::string ZQStackedScan::getErrorMessage() const
{
    return messageFor(m_status, &m_stackers);
}
