// Base caller: outlier attenuation by a histogram of peak heights, and the peak resolution measure.
#include <qkcore/AttenOutliers.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <qkcore/Wvfm.h>

namespace qkcore {
namespace {

// Truncation toward zero of a value that may lie beyond int: saturated, so the arithmetic below
// never meets an undefined conversion.
int truncInt(double v)
{
    // NaN compares false with both limits below and would reach the cast, so it is caught first.
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

} // namespace

// Does the whole damping at construction and changes the caller's waveform in place: build a
// smoothed envelope, list its peaks, derive a cut-off from their heights, then scale down what
// exceeds it. m_status ends as 1 if memory ran out and 2 otherwise, even when no peak was found.
// The envelope and peak list are kept for a later call of resolution().
AttenOutliers::AttenOutliers(Wvfm& w, int allChannels) : m_wvfm(&w), m_allChannels(allChannels)
{
    m_status = 0;
    // The read is clamped to the samples present: a waveform with bogus indices gets no peaks.
    m_bgn = std::max(w.bgni(), 1);
    m_end = std::min(w.endi(), w.pwvfm().empty() ? 0 : w.rows());
    const int span = std::max(m_end - m_bgn, 0);
    m_env1Len = std::max(m_end, 0);
    m_pk1Len = span * 2 + 2;
    m_npk = 0;
    m_binLen = 100;
    m_cutOffHt = 0;
    if (!m_peaks.tryResize(1, m_pk1Len) || !m_resolution.tryResize(1, m_pk1Len) ||
        !m_envelope.tryResize(1, m_env1Len) || !m_bins.tryResize(0, m_binLen)) {
        release();
        m_status = 1;
        return;
    }
    // A peak needs a row on each side, so at least three rows are required.
    if (m_end - m_bgn >= 2 && w.cols() >= 4) {
        for (int i = m_bgn; i <= m_end; ++i) {
            double top = w.sc_la(i, 1);
            for (int c = 2; c <= 4; ++c)
                top = std::max(top, w.sc_la(i, c));
            m_envelope[i] = top;
        }
        // Smoothing reads from an untouched copy; working in place would feed already smoothed
        // values into the next row. The weights 1/4, 1/2, 1/4 turn a lone spike of 8 into 2, 4, 2.
        // The two end rows stay unsmoothed.
        numkit::DVector raw = m_envelope;
        for (int i = m_bgn + 1; i <= m_end - 1; ++i)
            m_envelope[i] = raw[i - 1] / 4 + raw[i] / 2 + raw[i + 1] / 4;
        // Strict comparisons mean that peaks are never adjacent, so at least one row lies between
        // neighbours. resolution() relies on that.
        for (int i = m_bgn + 1; i <= m_end - 1; ++i)
            if (m_envelope[i] > m_envelope[i - 1] && m_envelope[i] > m_envelope[i + 1])
                m_peaks[++m_npk] = i;
        if (m_npk > 0) {
            histogram();
            attenuate();
        }
    }
    m_status = 2;
}

AttenOutliers::AttenOutliers(const AttenOutliers& o) : m_wvfm(o.m_wvfm)
{
    *this = o;
}

AttenOutliers& AttenOutliers::operator=(const AttenOutliers& o)
{
    // Assigning an object to itself would otherwise release the vectors about to be copied.
    if (this == &o)
        return *this;
    release();
    *m_wvfm = *o.m_wvfm;
    m_status = o.m_status;
    m_bgn = o.m_bgn;
    m_end = o.m_end;
    m_allChannels = o.m_allChannels;
    m_env1Len = o.m_env1Len;
    m_pk1Len = o.m_pk1Len;
    m_npk = o.m_npk;
    m_binLen = o.m_binLen;
    m_cutOffHt = o.m_cutOffHt;
    m_envelope = o.m_envelope;
    m_peaks = o.m_peaks;
    m_resolution = o.m_resolution;
    m_bins = o.m_bins;
    return *this;
}

// Frees the four vectors but leaves the counts alone, so m_npk can still be positive afterwards.
void AttenOutliers::release()
{
    m_envelope.release();
    m_resolution.release();
    m_peaks.release();
    m_bins.release();
}

// Derives m_cutOffHt from the rounded heights of the four channels at each envelope peak. Must run
// before attenuate(), which reads the cut-off.
void AttenOutliers::histogram()
{
    const Wvfm& w = *m_wvfm;
    // Negative heights are left out of the minimum but not out of the maximum, so hi can end up
    // negative when the whole trace is.
    int hi = std::numeric_limits<int>::min(), lo = 100000;
    for (int p = 1; p <= m_npk; ++p)
        for (int c = 1; c <= 4; ++c) {
            const int v = truncInt(w.sc_la(m_peaks[p], c) + 0.5);
            hi = std::max(hi, v);
            if (v >= 0)
                lo = std::min(lo, v);
        }
    // With every value rounding alike (hi == lo) the scale is unbounded; all values then go to the
    // top bin. Bins outside 0..binLen are clamped to the end bins.
    const bool flat = hi <= lo;
    // Maps lo to bin 0 and hi to bin 99: heights from 0 to 990 give a scale of 0.1, and a height
    // of 500 lands in bin 50.
    const double scale =
        flat ? std::numeric_limits<double>::infinity() : static_cast<double>(m_binLen - 1) / (hi - lo);
    const double offset = flat ? 0.0 : -lo * scale;
    for (int p = 1; p <= m_npk; ++p)
        for (int c = 1; c <= 4; ++c) {
            const double value = std::max(w.sc_la(m_peaks[p], c), 0.0);
            const int v = truncInt(value + 0.5);
            const int bin = flat ? m_binLen - 1 : std::clamp(truncInt(v * scale + offset), 0, m_binLen);
            ++m_bins[bin];
        }
    m_bins[m_binLen - 1] = m_bins[m_binLen];
    int sparse = 0;
    for (int b = 0; b < m_binLen; ++b)
        if (m_bins[b] < 2)
            ++sparse;
    // Bins with fewer than two values are taken as outlier range and converted back to height.
    // With hi 990, scale 0.1 and 40 sparse bins the cut-off is 0.75 * (990 - 400) = 442. An
    // infinite scale makes the subtracted part 0.
    m_cutOffHt = truncInt(0.75 * (static_cast<double>(hi) - truncInt(sparse / scale)));
}

// Returns the row of the lowest envelope value from one bound to the other, both included. step is
// -1 or 1 and must point towards the second bound.
int AttenOutliers::valley(int from, int to, int step) const
{
    int at = from - step; // the peak itself when the range is empty
    int best = std::numeric_limits<int>::max();
    for (int i = from; step < 0 ? i >= to : i <= to; i += step) {
        // Heights are compared as whole numbers, so 3.2 and 3.9 tie; the strict test then keeps
        // the row nearest the peak.
        const int v = truncInt(m_envelope[i]);
        if (v < best) {
            best = v;
            at = i;
        }
    }
    return at;
}

void AttenOutliers::attenuate()
{
    Wvfm& w = *m_wvfm;
    // A cut-off at or below 0 (all peak values negative) would turn the factor negative and flip the
    // trace; such a trace has nothing to damp.
    if (m_cutOffHt <= 0)
        return;
    // Peak heights come from the envelope built earlier, which is not updated while the waveform
    // is scaled. Damping one peak therefore does not alter the decision for the next.
    for (int p = 1; p <= m_npk; ++p) {
        const int pk = m_peaks[p];
        const int h = truncInt(m_envelope[pk]);
        if (h <= m_cutOffHt)
            continue;
        // Brings the envelope height down to about the cut-off: a peak of 800 with a cut-off of
        // 400 is scaled by 0.5.
        const double factor = static_cast<double>(m_cutOffHt) / h;
        // The search for valleys stops at the neighbouring peaks. The first and last peak have one
        // neighbour, so its distance is mirrored: a first peak at 50 with the next at 70 looks
        // back to row 30, but not before m_bgn.
        int left, right;
        if (p > 1)
            left = m_peaks[p - 1];
        else
            left = m_npk > 1 ? std::max(2 * pk - m_peaks[2], m_bgn) : m_bgn;
        if (p < m_npk)
            right = m_peaks[p + 1];
        else
            right = m_npk > 1 ? std::min(2 * pk - m_peaks[p - 1], m_end) : m_end;
        const int lv = valley(pk - 1, left, -1);
        const int rv = valley(pk + 1, right, 1);
        if (m_allChannels) {
            for (int r = lv; r <= rv; ++r)
                for (int c = 1; c <= 4; ++c)
                    w.sc_la_mul(r, c, factor);
            continue;
        }
        // The dominant channel is the one with the largest positive sum in the window. If no sum
        // is positive it stays 0 and matches no channel.
        int dominant = 0;
        double best = 0;
        int atCut[5] = {0, 0, 0, 0, 0}; // rows of the window at or above the cut-off, per channel
        for (int c = 1; c <= 4; ++c) {
            double sum = 0;
            for (int r = lv; r <= rv; ++r) {
                sum += w.sc_la(r, c);
                if (w.sc_la(r, c) >= m_cutOffHt)
                    ++atCut[c];
            }
            if (sum > best) {
                best = sum;
                dominant = c;
            }
        }
        for (int r = lv; r <= rv; ++r)
            for (int c = 1; c <= 4; ++c) {
                // The dominant channel is scaled in the full window. Another channel is scaled
                // only while it still has a row at the cut-off or above, so once its last such row
                // has dropped below, its remaining rows stay as they are. The result depends on
                // going through the rows in ascending order.
                if (c != dominant && atCut[c] == 0)
                    continue;
                // Must be read before the multiplication, which changes the value being tested.
                const bool wasAt = w.sc_la(r, c) >= m_cutOffHt;
                w.sc_la_mul(r, c, factor);
                if (wasAt && w.sc_la(r, c) < m_cutOffHt)
                    --atCut[c];
            }
    }
}

// Counts in m_resolved the inner peaks whose relative width is within a threshold taken from the
// widths themselves. The first and last peak are left out for lack of a neighbour on one side.
void AttenOutliers::resolution()
{
    m_resolved = 0;
    // The envelope is checked as well because release() empties it without resetting the peak
    // count.
    if (m_npk < 3 || m_envelope.empty())
        return;
    const auto lowestBetween = [this](int a, int b) {
        int at = a + 1;
        for (int i = a + 1; i < b; ++i)
            if (m_envelope[i] < m_envelope[at])
                at = i;
        return at;
    };
    int leftValley = lowestBetween(m_peaks[1], m_peaks[2]);
    double sum = 0, sum2 = 0;
    for (int p = 2; p <= m_npk - 1; ++p) {
        const int pk = m_peaks[p];
        const int rightValley = lowestBetween(pk, m_peaks[p + 1]);
        const double top = m_envelope[pk];
        const double hL = (top - m_envelope[leftValley]) / 2, hR = (top - m_envelope[rightValley]) / 2;
        int le = pk, re = pk;
        for (int i = leftValley; i <= pk; ++i)
            if (m_envelope[i] >= hL) {
                le = i - 1;
                break;
            }
        for (int i = rightValley; i >= pk; --i)
            if (m_envelope[i] >= hR) {
                re = i + 1;
                break;
            }
        // Width relative to the mean spacing of the neighbours: a width of 6 between peaks 24 rows
        // apart gives 6 / 12 = 0.5.
        float r = static_cast<float>(re - le) / (static_cast<float>(m_peaks[p + 1] - m_peaks[p - 1]) / 2.0f);
        // From the second inner peak on, the previous smoothed value weighs ten times the new one:
        // 0.5 followed by 1.6 gives 6.6 / 11 = 0.6. Single odd peaks hardly move the measure.
        if (p > 2)
            r = (10.0f * m_resolution[p - 1] + r) / 11.0f;
        m_resolution[p] = r;
        sum += r;
        sum2 += static_cast<double>(r) * r;
        // The valley right of this peak is the one left of the next, so it is not searched twice.
        leftValley = rightValley;
    }
    const double n = m_npk - 2;
    const double mean = sum / n;
    // Rounding can push the variance slightly below zero, which the square root must not see.
    const double dev = std::sqrt(std::max(sum2 / n - mean * mean, 0.0));
    // The limit is mean plus deviation, at most 1, yet not below mean minus deviation. A mean of
    // 1.5 with deviation 0.2 is first cut to 1 and then raised to 1.3.
    float threshold = static_cast<float>(std::min(mean + dev, 1.0));
    threshold = std::max(threshold, static_cast<float>(mean - dev));
    for (int p = 2; p <= m_npk - 1; ++p)
        if (m_resolution[p] <= threshold)
            ++m_resolved;
}

void AttenOutliers::debug(const char* caller) const
{
    std::printf("AttenOutliers here @ %p, called from %s\n", static_cast<const void*>(this),
                caller ? caller : "");
    std::printf("\tm_status = %d\n", m_status);
    std::printf("\tm_bgn=%d m_end=%d\n", m_bgn, m_end);
    std::printf("\tm_env1Len=%d m_pk1Len=%d m_npk=%d\n", m_env1Len, m_pk1Len, m_npk);
    std::printf("\tm_binLen=%d m_cutOffHt=%d\n", m_binLen, m_cutOffHt);
}

} // namespace qkcore
