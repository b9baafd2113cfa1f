// Base caller: read start and end detection.
#include <qkcore/BGapHist.h>
#include <qkcore/Wvfm.h>

#include <algorithm>
#include <cmath>

namespace qkcore {

namespace {

// Finds the first and last row of the read in a four-lane waveform, entirely within the
// constructor. Option 1 chooses a method that examines each lane by itself and joins the four
// ranges. Otherwise the lanes are merged into one signal, narrowed by peak density, reduced to
// signal levels by a histogram, and judged in small blocks. These steps must keep their order,
// since each leaves in members what the next one reads. m_signal holds the working trace of either
// method, with rows counted from 1, and is freed at the end.
constexpr int kBlock = 200; // per-lane method and density blocks
constexpr int kTrendBlock = 100; // detrending
constexpr int kDecideBlock = 51; // decision blocks
constexpr double kCeiling = 6000.0;
constexpr int kMinRead = 2049;
// Score at which a run of blocks opens or closes. Matching blocks add 1 and others take 1 away, so
// a single stray block does not end a run.
constexpr int kHysteresis = 3;
constexpr double kNoisyCV = 0.5;
constexpr double kCoverage = 0.98;
constexpr double kLowTail = 0.05;
constexpr int kMinBins = 10;
constexpr double kStrongRatio = 6.0;
constexpr int kStrongWidth = 10;

} // namespace

// Sets m_status to DONE even if the trace is too short to measure, and to NOMEM if the working
// vectors cannot be allocated.
BGapHist::BGapHist(const Wvfm& w, const TestOptions& opt)
    : m_first(w.bgni()), m_last(w.endi()), m_end(w.endi()), m_rows(w.rows())
{
    // Without one whole block there is nothing to measure; bgn() stays 1.
    if (m_rows < kBlock) {
        m_status = DONE;
        return;
    }
    if (!m_signal.tryResize(1, m_rows) || !m_peaks.tryResize(1, m_rows)) {
        m_status = NOMEM;
        return;
    }
    // m_first is clamped first because it then serves as the lower limit for m_last, which keeps
    // the range from being reversed.
    m_first = std::clamp(m_first, 1, m_rows);
    m_last = std::clamp(m_last, m_first, m_rows);
    if (opt.has(1)) {
        for (int lane = 1; lane <= 4; ++lane)
            lanePass(lane, w, opt.has(16));
        m_bgn = m_first;
        m_end = m_last;
    } else {
        m_blocks = m_rows / kBlock;
        m_centres.assign(static_cast<std::size_t>(m_blocks + 1), 0);
        m_density.assign(static_cast<std::size_t>(m_blocks + 1), 0);
        // Row at the middle of each block: 1000 rows in 5 blocks give 100, 300, 500 and so on. The
        // wide type prevents overflow of the product on long traces.
        for (int i = 0; i <= m_blocks; ++i)
            m_centres[static_cast<std::size_t>(i)] =
                static_cast<int>(static_cast<long long>(m_rows) * (2 * i + 1) / (2 * m_blocks));
        prepareSignal(w);
        findPeaks();
        peakDensity();
        longestLowRun();
        rangeHistogram();
        trimLowBins();
        decide();
    }
    m_signal.release();
    m_peaks.release();
    m_status = DONE;
    // A short result is stretched: start 100 and end 500 in 5000 rows become 100 and 2149. The end
    // may not pass the last row.
    if (m_end - m_bgn < kMinRead)
        m_end = std::min(m_bgn + kMinRead, m_rows);
}

// Standard deviation divided by mean over the rows, with the range cut to the trace. Rows that are
// half 0 and half 10 have mean 5 and deviation 5, so the result is 1. An empty range or a mean of
// 0 or less counts as quiet and gives 0.
double BGapHist::blockCV(int from, int to) const
{
    from = std::max(from, 1);
    to = std::min(to, m_rows);
    if (to < from)
        return 0.0;
    double sum = 0.0, sumsq = 0.0;
    for (int r = from; r <= to; ++r)
        sum += s(r), sumsq += s(r) * s(r);
    const int n = to - from + 1;
    const double mean = sum / n;
    const double dev = std::sqrt(std::max(0.0, sumsq / n - mean * mean));
    return mean > 0.0 ? dev / mean : 0.0;
}

// Takes the longest stretch of strongly varying blocks in one lane as its range, refines both ends
// by row, and merges it into m_first and m_last. Overwrites m_signal with the lane's data.
void BGapHist::lanePass(int lane, const Wvfm& w, bool shiftStart)
{
    const int blocks = m_rows / kBlock;
    double maxv = 0.0;
    std::vector<double> cv(static_cast<std::size_t>(blocks + 1), 0.0);
    for (int r = 1; r <= m_rows; ++r)
        m_signal[r] = w.sc_la(r, lane);
    for (int b = 1; b <= blocks; ++b) {
        const int from = (b - 1) * kBlock + 1, to = b * kBlock;
        // The block's minimum is found in full before any row is changed, because the next loop
        // overwrites the same rows. Subtracting it removes the baseline, and the cap keeps huge
        // spikes from dominating the variation.
        double lo = s(from);
        for (int r = from; r <= to; ++r)
            lo = std::min(lo, s(r));
        for (int r = from; r <= to; ++r) {
            m_signal[r] = std::min(s(r) - lo, kCeiling);
            maxv = std::max(maxv, s(r));
        }
        cv[static_cast<std::size_t>(b)] = blockCV(from, to);
    }

    // The longest run of noisy (banded) blocks, with a hysteresis of three blocks either way.
    int bestFirst = blocks, bestLast = 1, runFirst = 0, counter = 0;
    bool inRun = false;
    for (int b = 1; b <= blocks; ++b) {
        const bool noisy = cv[static_cast<std::size_t>(b)] >= kNoisyCV;
        if (!inRun) {
            // Blocks noisy, noisy, quiet, noisy, noisy score 1, 2, 1, 2, 3: the run opens at the
            // fifth block and is dated from the third.
            counter = noisy ? counter + 1 : std::max(0, counter - 1);
            if (counter == kHysteresis) {
                runFirst = b - 2;
                inRun = true;
                counter = 0;
            }
        } else {
            counter = !noisy ? counter + 1 : std::max(0, counter - 1);
            if (counter == kHysteresis) {
                const int runLast = b - 4;
                // The strict comparison keeps the earlier of two runs of equal length.
                if (runLast - runFirst > bestLast - bestFirst)
                    bestFirst = runFirst, bestLast = runLast;
                inRun = false;
                counter = 0;
            }
        }
    }
    // A run still open at the end ends before the quiet blocks scored so far: 20 blocks with a
    // score of 2 end it at block 18.
    if (inRun && blocks - counter - runFirst > bestLast - bestFirst)
        bestFirst = runFirst, bestLast = blocks - counter;

    // Converts block numbers to rows: blocks 3 to 10 cover rows 401 to 2000.
    int startPos = (bestFirst - 1) * kBlock + 1;
    int endPos = bestLast * kBlock;
    // With option 16 the start moves on half a block if the 200 rows around it are quiet. A start
    // of 401 tests rows 301 to 500; the limit on startPos keeps that window inside the trace.
    if (shiftStart && startPos >= kBlock && blockCV(startPos - 100, startPos + 99) < kNoisyCV)
        startPos += 100;
    const double t = maxv / 8.0;

    // Refining only moves the start forward, so for later lanes it is pointless unless the lane
    // would widen the joint range.
    if (lane == 1 || startPos < m_first) {
        int r = std::max(startPos, 1);
        const int stop = std::min(startPos + kBlock - 1, m_rows);
        // Looks for the first row at an eighth of the lane's maximum, within one block. If none is
        // found the start skips that block; otherwise it passes this peak and slides down to its
        // foot.
        while (r <= stop && s(r) < t)
            ++r;
        if (r > stop) {
            startPos += kBlock;
        } else {
            while (r < m_rows && s(r) >= t)
                ++r;
            while (r < m_rows && s(r + 1) < s(r))
                ++r;
            // r is the bottom of the fall: the row before the first that does not fall further.
            startPos = r;
        }
    }
    // Mirror image of the start search: it runs backwards from the end and can only move the end
    // to a lower row.
    if (lane == 1 || endPos > m_last) {
        int r = std::min(endPos, m_rows);
        const int stop = std::max(endPos - kBlock + 1, 1);
        while (r >= stop && s(r) < t)
            --r;
        if (r < stop) {
            endPos -= kBlock;
        } else {
            while (r > 1 && s(r) >= t)
                --r;
            while (r > 1 && s(r - 1) < s(r))
                --r;
            endPos = r;
        }
    }
    // The first lane replaces the range set by the constructor and the others only widen it, so
    // lane 1 must be processed first.
    if (lane == 1) {
        m_first = startPos;
        m_last = endPos;
    } else {
        m_first = std::min(m_first, startPos);
        m_last = std::max(m_last, endPos);
    }
}

// Lowers each lane by its own minimum over the whole trace, then keeps the highest of the four per
// row. Without the shift, a lane with a high baseline would hide the others.
void BGapHist::prepareSignal(const Wvfm& w)
{
    double lo[5];
    for (int lane = 1; lane <= 4; ++lane) {
        lo[lane] = w.sc_la(1, lane);
        for (int r = 1; r <= m_rows; ++r)
            lo[lane] = std::min(lo[lane], w.sc_la(r, lane));
    }
    for (int r = 1; r <= m_rows; ++r) {
        double top = w.sc_la(r, 1) - lo[1];
        for (int lane = 2; lane <= 4; ++lane)
            top = std::max(top, w.sc_la(r, lane) - lo[lane]);
        m_signal[r] = top;
    }
}

// Lists the rows in m_first..m_last where a rise turns into a fall. Level rows do not reset the
// rise, so values 1, 5, 5, 3 in rows 10 to 13 put the peak at row 12, the end of the flat top.
void BGapHist::findPeaks()
{
    bool rising = false;
    m_npeaks = 0;
    for (int r = m_first + 1; r <= m_last - 1; ++r) {
        const double d = s(r) - s(r - 1);
        if (d > 0) {
            rising = true;
        } else if (d < 0 && rising) {
            m_peaks[++m_npeaks] = r - 1;
            rising = false;
        }
    }
}

void BGapHist::peakDensity()
{
    if (m_npeaks == 0 || m_blocks == 0)
        return;
    const int p0 = m_peaks[1], pn = m_peaks[m_npeaks];
    // Spreads the blocks from the first to the last peak. With peaks from row 101 to 1100 and 5
    // blocks the slope is 0.005, so a peak at row 601 falls in block 2. The + 1 keeps the divisor
    // above zero when there is a single peak.
    const double slope = static_cast<double>(m_blocks) / (pn - p0 + 1);
    for (int k = 1; k <= m_npeaks; ++k) {
        const int b = std::clamp(static_cast<int>((m_peaks[k] - p0) * slope), 0, m_blocks);
        ++m_density[static_cast<std::size_t>(b)];
    }
    double sumsq = 0.0;
    for (int b = 0; b < m_blocks; ++b)
        sumsq += static_cast<double>(m_density[static_cast<std::size_t>(b)]) *
                 m_density[static_cast<std::size_t>(b)];
    const double mean = static_cast<double>(m_npeaks) / m_blocks;
    m_densMean = static_cast<float>(mean);
    m_densDev = static_cast<float>(std::sqrt(std::max(0.0, sumsq / m_blocks - mean * mean)));
}

// Narrows m_first and m_last to the longest run of blocks whose peak count does not exceed the
// mean. It opens and closes runs with the same scoring as lanePass().
void BGapHist::longestLowRun()
{
    // The mean is cut to a whole number: at 8.7, a block with 8 peaks is low and one with 9 is
    // not.
    const int limit = static_cast<int>(m_densMean);
    int bestFirst = -1, bestLast = -1, runFirst = 0, counter = 0;
    bool inRun = false;
    auto offer = [&](int first, int last) {
        if (bestFirst < 0 || last - first > bestLast - bestFirst)
            bestFirst = first, bestLast = last;
    };
    for (int i = 0; i < m_blocks; ++i) {
        const bool low = m_density[static_cast<std::size_t>(i)] <= limit;
        if (!inRun) {
            counter = low ? counter + 1 : std::max(0, counter - 1);
            if (counter == kHysteresis) {
                runFirst = i - 2;
                inRun = true;
                counter = 0;
            }
        } else {
            counter = !low ? counter + 1 : std::max(0, counter - 1);
            if (counter == kHysteresis) {
                offer(runFirst, i - 2);
                inRun = false;
                counter = 0;
            }
        }
    }
    if (inRun)
        offer(runFirst, m_blocks - 1);
    // Without a run the range stays as it was.
    if (bestFirst < 0)
        return;
    const auto centre = [&](int b) { return m_centres[static_cast<std::size_t>(b)]; };
    // Starts at the border between the run's first block and the one before: centres 300 and 500
    // give row 400. A run from block 0 has no predecessor and starts at its centre.
    m_first = bestFirst > 0 ? (centre(bestFirst - 1) + centre(bestFirst)) / 2 : centre(bestFirst);
    m_last = std::max(m_first, centre(bestLast));
}

// Subtracts a baseline made of straight lines through the minima of 100-row blocks, and notes the
// highest remaining value and its row in m_hiVal and m_hiPos for decide(). The minima are
// collected before any row changes.
void BGapHist::detrend()
{
    const int nb = m_rows / kTrendBlock;
    if (nb < 1)
        return;
    std::vector<double> floors(static_cast<std::size_t>(nb));
    for (int b = 0; b < nb; ++b) {
        double lo = s(b * kTrendBlock + 1);
        for (int r = b * kTrendBlock + 1; r <= (b + 1) * kTrendBlock; ++r)
            lo = std::min(lo, s(r));
        floors[static_cast<std::size_t>(b)] = std::floor(lo + 0.5);
    }
    // The line through the floors of blocks b0 and b1 (centres 50 + 100 b).
    auto line = [&](int b0, int b1, int r) {
        // With a single block both ends coincide, and the slope would divide by zero.
        if (b0 == b1)
            return floors[static_cast<std::size_t>(b0)];
        const double x0 = 50 + kTrendBlock * b0, x1 = 50 + kTrendBlock * b1;
        const double y0 = floors[static_cast<std::size_t>(b0)], y1 = floors[static_cast<std::size_t>(b1)];
        // Floors 10 and 30 at centres 50 and 150 give 20 at row 100.
        return y0 + (y1 - y0) * (r - x0) / (x1 - x0);
    };
    m_hiVal = 0.0;
    m_hiPos = 1;
    auto keep = [&](int r, double v) {
        m_signal[r] = v >= 0.0 ? v : 0.0;
        if (m_signal[r] > m_hiVal)
            m_hiVal = m_signal[r], m_hiPos = r;
    };
    for (int b = 0; b < nb; ++b) {
        // A block uses the line from the previous centre to its own and extends it over its second
        // half; block 0 has no predecessor and borrows the line to block 1.
        const int b0 = b == 0 ? 0 : b - 1, b1 = b == 0 ? std::min(1, nb - 1) : b;
        for (int r = b * kTrendBlock + 1; r <= (b + 1) * kTrendBlock; ++r)
            keep(r, s(r) - line(b0, b1, r));
    }
    const int tail = nb * kTrendBlock + 1;
    if (tail <= m_rows - 1) {
        // Rows behind the last whole block lose one constant level instead of following the line
        // further out.
        const double at = line(std::max(0, nb - 2), nb - 1, tail);
        for (int r = tail; r <= m_rows - 1; ++r)
            keep(r, s(r) - at);
    }
}

void BGapHist::minMax(int from, double& hi, double& lo) const
{
    hi = lo = s(from);
    for (int r = from; r <= m_rows; ++r)
        hi = std::max(hi, s(r)), lo = std::min(lo, s(r));
}

// Builds the histogram of signal levels from m_first to the last row. Up to three passes lower the
// upper limit while 98 percent of the counted values sit in the lower half of the bins, so a few
// tall peaks do not squeeze the rest into a handful of bins.
void BGapHist::rangeHistogram()
{
    detrend();
    double hi = 0.0, lo = 0.0;
    minMax(m_first, hi, lo);
    int last98 = 0;
    for (int pass = 0; pass < 3 && (pass == 0 || last98 < m_nbins / 2); ++pass) {
        // The + 1 keeps the slope finite when the signal is flat.
        const double slope = m_nbins / (hi - lo + 1);
        const double offset = -lo * slope;
        std::fill(std::begin(m_count), std::end(m_count), 0);
        // Turns a bin number back into its lowest signal level; decide() takes its thresholds from
        // this table.
        for (int b = 0; b < m_nbins; ++b)
            m_floor[b] = static_cast<int>((b - offset) / slope);
        int total = 0;
        for (int r = m_first; r <= m_rows; ++r) {
            const int b = static_cast<int>(s(r) * slope + offset);
            // After the limit has been lowered, rows above it match no bin and do not enter the
            // total either.
            if (b >= 0 && b < m_nbins)
                ++m_count[b], ++total;
        }
        int cum = 0;
        last98 = m_nbins - 1;
        for (int b = 0; b < m_nbins; ++b) {
            cum += m_count[b];
            if (total > 0 && static_cast<double>(cum) / total >= kCoverage) {
                last98 = b;
                break;
            }
        }
        // The next pass ends half a bin above the floor of the 98 percent bin.
        hi = m_floor[last98] + 0.5 / slope;
    }
    m_nbins = std::max(kMinBins, last98);
}

// Drops the bins below the point where 5 percent of the counts are reached and shifts the rest
// down. Bin 0 is not counted: with 3, 4 and 93 values in bins 1 to 3 the sum reaches 7 of 100 at
// bin 2, which becomes the new bin 0.
void BGapHist::trimLowBins()
{
    int total = 0;
    for (int b = 1; b < m_nbins; ++b)
        total += m_count[b];
    if (total == 0)
        return;
    int cum = 0, cut = 0;
    for (int b = 1; b < m_nbins; ++b) {
        cum += m_count[b];
        if (static_cast<double>(cum) / total >= kLowTail) {
            cut = b;
            break;
        }
    }
    if (cut <= 0)
        return;
    // The low tail goes whatever the count left: a histogram of few bins keeps ten, taking the
    // bins above its old top (their floors and counts are those of the last pass).
    for (int b = 0; b + cut <= kBins; ++b) {
        m_floor[b] = m_floor[b + cut];
        m_count[b] = m_count[b + cut];
    }
    m_nbins = std::max(kMinBins, m_nbins - cut);
}

// True if the signal at p exceeds six times the threshold and at least ten connected rows around
// it lie above the threshold. With a threshold of 50 the peak must exceed 300. Row lo is included
// in the count, row hi is not.
bool BGapHist::isWideStrongPeak(int p, int lo, int hi, double threshold) const
{
    if (p < 1 || p > m_rows || !(s(p) > kStrongRatio * threshold))
        return false;
    int width = 1;
    for (int r = p - 1; r >= std::max(lo, 1) && s(r) > threshold; --r)
        ++width;
    for (int r = p + 1; r < std::min(hi, m_rows + 1) && s(r) > threshold; ++r)
        ++width;
    return width >= kStrongWidth;
}

// Combines the level table, the highest peak and the narrowed start into m_bgn and m_end: first
// step past a leading strong peak, then grade 51-row blocks, then fit the start to a single row.
void BGapHist::decide()
{
    const auto H = [&](int i) { return static_cast<double>(m_floor[std::clamp(i, 0, kBins)]); };
    const double T = H(m_nbins - 1);
    double f = H(0);
    int mode = 0;
    // Limits the influence of an extreme maximum: with T = 100, a maximum of 1000 counts as 300,
    // while one of 200 gives 150.
    const double c = m_hiVal > 3 * T ? 3 * T : 0.75 * m_hiVal;
    if (f < c / 20) {
        // Climbs the low bins while their counts grow, through at most an eighth of them, to find
        // the commonest low level.
        for (int b = 1; b <= m_nbins / 8 && m_count[b] > m_count[b - 1]; ++b) {
            f = H(b);
            mode = b;
        }
    }

    int start = m_first;
    const int peak = m_hiPos;
    if (m_first < peak && isWideStrongPeak(peak, m_first, m_rows + 1, T)) {
        auto bandSum = [&](int from, int to) {
            double sum = 0.0;
            // Only rows between the lowest and the top level count, so strong peaks do not tip the
            // comparison of the two sides.
            for (int r = std::max(from, 1); r <= std::min(to, m_rows); ++r)
                if (H(0) <= s(r) && s(r) <= T)
                    sum += s(r);
            return sum;
        };
        // The primer peak and the noise before it are no part of the read.
        if (peak <= m_first + 200 || bandSum(m_first, peak - 30) < bandSum(peak + 30, m_rows)) {
            double m = s(peak);
            for (int r = peak + 1; r <= std::min(peak + 149, m_rows); ++r)
                if (s(r) > 0.0)
                    m = std::min(m, s(r));
            // The trough must come down to the lowest positive value behind the peak, or to f if
            // that is higher. If no row does, the start stays 150 rows behind the peak.
            const double u = std::max(m, f);
            start = peak + 150;
            for (int r = peak + 1; r <= std::min(peak + 149, m_rows); ++r) {
                if (s(r) > 0.0 && s(r) <= u) {
                    while (r < std::min(peak + 150, m_rows) && s(r + 1) < s(r))
                        ++r;
                    start = r;
                    break;
                }
            }
        }
    }

    // A remainder of 26 rows or more counts as a block: 76 rows give 1 block and 77 give 2.
    const int n = (m_rows - start + 25) / kDecideBlock;
    int firstGood = -1, lastGood = -1, firstStrong = -1, lateStrong = -1;
    for (int i = 0; i < n; ++i) {
        // A single block has no progress through the read: it takes the thresholds of the first.
        const double frac = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        // Both thresholds sink along the read: the low one from the mode bin to bin 0, the high
        // one from the top bin to about half of it, for example from bin 40 to bin 20.
        const double low = H(static_cast<int>(mode * (1 - frac)));
        const double high = H(static_cast<int>((m_nbins - 1) * (1 - frac / 2)));
        const int p = start + kDecideBlock * i, e = std::min(p + kDecideBlock, m_rows);
        const int length = e - p + 1;
        int k1 = 0, k2 = 0;
        bool passing = false;
        for (int r = std::max(p, 1); r < e; ++r) {
            if (s(r) < low)
                continue;
            ++k1;
            if (s(r) >= 3 * high) {
                ++k2;
                if (!passing)
                    passing = isWideStrongPeak(r, p, e, static_cast<int>(high));
            }
        }
        // In a whole block length is 52, so a good block needs 26 rows at the low level. A strong
        // one needs 13 rows at three times the high level, or one wide strong peak.
        if (k1 >= length / 2) {
            if (firstGood < 0)
                firstGood = i;
            lastGood = i;
        }
        if (k2 >= length / 4 || passing) {
            if (firstStrong < 0)
                firstStrong = i;
            // Only blocks past the middle qualify: with 10 blocks that means index 6 or higher.
            if (lateStrong < 0 && n - i < i)
                lateStrong = i;
        }
    }
    int bgn = start, end = m_rows;
    if (firstGood >= 0) {
        bgn = start + kDecideBlock * firstGood;
        end = start + kDecideBlock * (lastGood + 1);
        // A strong block no more than three blocks after the first good one is still treated as
        // lead-in, and the read starts behind it.
        if (firstStrong >= 0 && firstStrong <= firstGood + 3)
            bgn = start + kDecideBlock * (firstStrong + 1);
    }
    // A strong block late in the trace overrides the end found from good blocks and cuts the read
    // one block before it.
    if (lateStrong >= 0)
        end = start + kDecideBlock * (lateStrong - 1);
    bgn = std::clamp(bgn, 1, m_rows);
    end = std::clamp(end, 1, m_rows);
    // An empty range falls back to the first two rows, which the constructor then extends to its
    // minimum length.
    if (end <= bgn)
        bgn = 1, end = 2;

    // Fine start: the first trough below the top level, or the foot of the first rise to the mode.
    int fine = -1;
    // Stops one row short of the end because the trough test reads the following row.
    const int stop = std::min(bgn + kDecideBlock - 1, m_rows - 1);
    if (s(bgn) > T) {
        for (int r = std::max(bgn, 2); r <= stop && fine < 0; ++r)
            if (s(r) < T && s(r) < s(r - 1) && s(r) < s(r + 1))
                fine = r;
    } else {
        for (int r = bgn; r <= stop && fine < 0; ++r)
            if (s(r) >= H(mode))
                fine = r - 1;
    }
    // If the block offers no such row, the read starts right after it.
    m_bgn = fine >= 0 ? fine : std::min(bgn + kDecideBlock, m_rows);
    m_end = end;
}

} // namespace qkcore
