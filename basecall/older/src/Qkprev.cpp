// Qkprev.cpp -- what is qkprev's own: preprocessing chosen by data source, and the read start and
// end by band heights: the bands of the averaged trace, their heights in a logarithmic histogram,
// the stretch of bands that stands above the noise, and a run of ten good bands for the start.
#include <older/TraceRoutines.h>
#include <qkcore/BGapHist.h>
#include <qkcore/LMConvert.h>
#include <qkcore/Wvfm.h>

#include <numkit/SavGol.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

namespace qkcore {

// Prepares the trace, finds where the read starts and ends, and measures or resamples it. The
// bounds search averages a conditioned copy of the lanes, cuts that curve into bands, and narrows
// the bands to a strong stretch before looking for good ones. The plain array helpers count from 1
// and leave element 0 unused, so callers pass pointers shifted accordingly. Bounds, status and
// trace are shared through the Wvfm object, and the bounds must be set before the steps that work
// between them.
void vimax(const float* d, int first, int last, float& value, int& index)
{
    value = d[first];
    index = first;
    for (int i = first + 1; i <= last; ++i)
        if (d[i] >= value) {
            // Equal values move the index on, so a flat top is reported at its last row; vimin
            // does the same for a flat dip.
            value = d[i];
            index = i;
        }
}

void vimin(const float* d, int first, int last, float& value, int& index)
{
    value = d[first];
    index = first;
    for (int i = first + 1; i <= last; ++i)
        if (d[i] <= value) {
            value = d[i];
            index = i;
        }
}

// Walks outwards from two samples beside the top until the signal is at or below half of val. Half
// is taken from zero, not from a local base. For 9, 3, 6, 8, 10, 8, 6, 4, 1 with the top 10 at 5,
// the limits are 2 (value 3) and 8 (value 4).
void fwhm(const float* d, int n, float val, int idx, int& left, int& right)
{
    const double half = val / 2.0;
    left = idx - 2;
    for (; left >= 1; --left) {
        if (d[left] <= half)
            break;
        // A sample higher than its inner neighbour already belongs to the next rise, so the limit
        // steps back to the dip.
        if (left + 1 <= n && d[left] > d[left + 1]) {
            ++left;
            break;
        }
    }
    right = idx + 2;
    for (; right <= n; ++right) {
        if (d[right] <= half)
            break;
        if (right - 1 >= 1 && d[right] > d[right - 1]) {
            --right;
            break;
        }
    }
    // Either loop can run off its end, to 0 or n + 1; callers index the trace with these limits.
    left = std::clamp(left, 1, std::max(n, 1));
    right = std::clamp(right, 1, std::max(n, 1));
}

// Sorts a copy, so the caller's order survives. An even count averages the two middle values with
// a half rounded up for non-negative data: 2 and 4 give 3, 2 and 5 give 4.
int imedian(const int* a, int n)
{
    if (n < 1)
        return 0;
    std::vector<int> b(a + 1, a + 1 + n);
    std::sort(b.begin(), b.end());
    // b is 0-based here: b[k - 1] is the sorted copy's element k.
    if (n % 2 == 1)
        return b[static_cast<std::size_t>(n / 2)];
    return (b[static_cast<std::size_t>(n / 2 - 1)] + b[static_cast<std::size_t>(n / 2)] + 1) / 2;
}

void wideMovingAverageFltr(const int* in, int n, int width, int* out)
{
    // The exact centred sum by running totals; it equals the convolution with a box of ones.
    const int w = width % 2 == 0 ? width + 1 : width;
    // A width of 10 becomes 11 and reaches 5 to each side; a width of 0 becomes 1 and copies the
    // input.
    const int h = w / 2;
    std::vector<long long> prefix(static_cast<std::size_t>(n + 1), 0);
    for (int i = 1; i <= n; ++i)
        prefix[static_cast<std::size_t>(i)] = prefix[static_cast<std::size_t>(i - 1)] + in[i];
    for (int i = 1; i <= n; ++i) {
        // The sum is cut at the array's ends but still divided by the full w, so values outside
        // count as zero and the average sinks towards the edges.
        const int lo = std::max(1, i - h), hi = std::min(n, i + h);
        const long long sum = prefix[static_cast<std::size_t>(hi)] - prefix[static_cast<std::size_t>(lo - 1)];
        out[i] = static_cast<int>(static_cast<double>(sum) / w);
    }
}

// Sorts the values into five equal bins from low to cap and compares the fullest with an even
// spread: 1 when all bins are equal, 0.2 when one holds everything. With 100 values and 80 in one
// bin it gives 100 / (5 * 80) = 0.25.
float uniformity(const float* p, int n, int cap, int low)
{
    const double span = cap + 1 - low;
    if (span <= 0 || n < 1)
        return 0.0f;
    int bins[5] = {0, 0, 0, 0, 0};
    for (int i = 1; i <= n; ++i) {
        const int b = static_cast<int>(p[i] * 5 / span - low * 5 / span);
        // The clamp puts values at or beyond the limits, and rounding at the edges, into the outer
        // bins.
        ++bins[std::clamp(b, 0, 4)];
    }
    const int most = *std::max_element(bins, bins + 5);
    return static_cast<float>(n) / (5.0f * static_cast<float>(most));
}

void planeIt(const int* h, int n, int* p)
{
    // Copying first means that each early return below hands back the heights unchanged.
    for (int i = 1; i <= n; ++i)
        p[i] = h[i];
    if (n < 2)
        return;
    double sum = 0, squares = 0;
    int least = h[1];
    for (int i = 1; i <= n; ++i) {
        sum += h[i];
        squares += static_cast<double>(h[i]) * h[i];
        least = std::min(least, h[i]);
    }
    const double mean = sum / n;
    const double sd = std::sqrt(std::max(squares / (n - 1) - mean * mean, 0.0));
    if (sd <= 0)
        return;
    double skew = 0;
    for (int i = 1; i <= n; ++i)
        skew += std::pow(h[i] - mean, 3);
    skew /= sd * sd * sd;
    // Only a tail towards high values is cut. The skew is a sum over all values, not a mean, so
    // its limit of 1 is easier to reach with many bands.
    if (std::fabs(skew) < 1 || skew <= 0)
        return;
    // The cap starts at twice the mean and drops by a tenth of its distance to the lowest value
    // each round. With mean 1000 and lowest 100 it is 2000, then 2000 - 190 = 1810. It stops once
    // the step is 50 or less, or no more than four fifths of the values share a bin.
    int cap = 2 * static_cast<int>(mean), step = 0;
    std::vector<float> pf(static_cast<std::size_t>(n + 1));
    for (int round = 0; round < 30; ++round) {
        cap -= step;
        for (int i = 1; i <= n; ++i)
            p[i] = std::min(p[i], cap);
        step = (cap - least) / 10;
        if (step <= 50)
            break;
        for (int i = 1; i <= n; ++i)
            pf[static_cast<std::size_t>(i)] = static_cast<float>(p[i]);
        if (uniformity(pf.data(), n, cap, least) >= 0.25f)
            break;
    }
}

// Finds the stretch of bands whose levelled, averaged heights stay above a threshold taken from
// their own distribution, then extends its end. If no run ever opens, first and last keep the
// whole range 1 to n.
void snowCappedPeaks(const int* h, int n, int& first, int& last)
{
    first = 1;
    last = n;
    if (n < 1)
        return;
    std::vector<int> planed(static_cast<std::size_t>(n + 1)), p(static_cast<std::size_t>(n + 1));
    planeIt(h, n, planed.data());
    wideMovingAverageFltr(planed.data(), n, n / 20, p.data());
    long long total = 0;
    for (int i = 1; i <= n; ++i)
        total += p[static_cast<std::size_t>(i)];
    const double t90 = total * 9.0 / 10.0;

    std::vector<int> s(p.begin() + 1, p.end());
    std::sort(s.begin(), s.end());
    const auto sorted = [&](int k) { return s[static_cast<std::size_t>(k - 1)]; };
    // At least 1, because it divides below and all heights may be zero.
    const double top = std::max(sorted(n), 1);
    int threshold = sorted(1);
    // total / top is how many bands of full height would make up the sum. With n = 100, total =
    // 40000 and top = 1000, k is 100 - 66.4 cut to 33, so the 33rd smallest value becomes the
    // threshold. Even heights push k to 1 or below and the running sum decides instead.
    const int k = static_cast<int>(n - total * 1.66 / top);
    if (k > 1) {
        threshold = sorted(std::min(k, n));
    } else {
        long long running = 0;
        for (int i = 1; i <= n; ++i) {
            running += sorted(i);
            threshold = sorted(i);
            if (running >= total * 3 / top)
                break;
        }
    }

    const auto at = [&](int i) { return p[static_cast<std::size_t>(i)]; };
    bool inside = false;
    int counter = 0, runStart = 0, runEnd = 0, bestLength = -1;
    long long runSum = 0, bestSum = 0;
    for (int i = 1; i <= n; ++i) {
        if (!inside) {
            if (bestLength >= 0 && n - i + 1 < bestLength)
                break;
            // A value on the other side takes one off the count instead of clearing it, so a
            // single outlier only delays the opening or closing of a run.
            if (at(i) > threshold)
                ++counter;
            else if (counter > 0)
                --counter;
            if (counter == 15) {
                inside = true;
                // The run is dated back to cover the 15 values ending here: a count filled at 34
                // starts the run at 20.
                runStart = std::max(1, i - 14);
                runEnd = i;
                runSum = 0;
                for (int j = runStart; j <= i; ++j)
                    runSum += at(j);
                counter = 0;
            }
        } else {
            runEnd = i;
            runSum += at(i);
            if (at(i) <= threshold)
                ++counter;
            else if (counter > 0)
                --counter;
            if (counter == 15) {
                inside = false;
                runEnd = i - 14;
                counter = 0;
                // Of closed runs with equal length the later one wins; a run still open at the end
                // must be strictly longer.
                if (runEnd - runStart >= bestLength) {
                    bestLength = runEnd - runStart;
                    first = runStart;
                    last = runEnd;
                    bestSum = runSum;
                }
            }
        }
    }
    if (inside && runEnd - runStart > bestLength) {
        first = runStart;
        last = runEnd;
        bestSum = runSum;
    }
    // The stretch grows to the right until it holds 90% of the total or reaches 90% of the bands.
    while (bestSum < t90 && last < n * 90 / 100) {
        ++last;
        bestSum += at(last);
    }

    threshold = std::max(threshold, 100);
    int level = threshold + (threshold >> 5);
    const int floorValue = threshold > 1000 ? 100 : threshold / 10;
    int state = 1;
    counter = 0;
    for (int i = last + 1; i <= n; ++i) {
        const int v = at(i);
        // The level follows the heights slowly, one sixteenth per band, and never falls below 250.
        level = std::max((15 * level + v) / 16, 250);
        bestSum += v;
        // Too low a value ends the extension at once; in state 2 the low bands provisionally added
        // since the last high one are taken back.
        if (v < floorValue) {
            if (state == 2)
                last -= counter;
            break;
        }
        // State 1 lasts until 15 values in a row exceed the level, state 2 until 15 in a row fail
        // to. Here, unlike in the run search above, one value on the other side clears the
        // counter.
        if (state == 1) {
            if (v <= level) {
                ++last;
                counter = 0;
            } else if (++counter < 15) {
                ++last;
            } else {
                state = 2;
                counter = 0;
            }
        } else {
            if (v > level) {
                ++last;
                counter = 0;
            } else if (++counter < 15) {
                ++last;
            } else {
                last -= 15;
                break;
            }
        }
    }
    last = std::clamp(last, first, n);
}

namespace {

// One accepted band of the averaged trace: peak is a row, width the distance between the limits
// from fwhm, and height the top less the lower of the two limit values.
struct Band {
    int peak = 0;
    int width = 0;
    int height = 0;
    // Logarithmic height class, 0 for the lowest band to 9 for the highest.
    int bin = 0;
    // 0 for a bad band, 1 for a good band of low height, 2 for a good high one; only 2 lengthens
    // the run.
    int flag = 0;
};

} // namespace

// Returns 0 when a start was found, -1 when memory ran out and -2 when the bands do not qualify.
// The incoming bgn is where the scan begins. The end is set before the start is searched, so a
// result of -2 may leave end changed while bgn is untouched.
int twoDQualify(const float* d, int n, int& bgn, int& end)
{
    if (n < 3 || bgn < 0 || bgn + 1 > n)
        return -2;
    std::vector<Band> bands;
    try {
        bands.reserve(static_cast<std::size_t>(n / 3 + 2));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    int minH = 0, maxH = 0;
    double level = d[bgn + 1];
    bool inBand = false;
    int opened = 0;
    for (int k = bgn + 2; k <= n; ++k) {
        // The running level includes the current row with weight 1/5. A band opens at or above it
        // and closes at or below it, so a flat trace opens and closes bands of height 0, which the
        // height test drops.
        level = (4 * level + d[k]) / 5;
        if (!inBand) {
            if (d[k] >= level) {
                inBand = true;
                opened = k;
            }
            continue;
        }
        if (d[k] > level)
            continue;
        inBand = false;
        float top = 0;
        int at = 0;
        vimax(d, opened, k, top, at);
        int left = 0, right = 0;
        fwhm(d, n, top, at, left, right);
        const int height = static_cast<int>(top - std::min(d[left], d[right]));
        const int width = right - left;
        // A height above 10 also keeps minH positive for the logarithms below. The size test keeps
        // push_back within the reserved room, so it cannot allocate outside the try block.
        if (height > 10 && width > 2 && bands.size() < static_cast<std::size_t>(n / 3 + 2)) {
            bands.push_back({at, width, height, 0, 0});
            minH = bands.size() == 1 ? height : std::min(minH, height);
            maxH = std::max(maxH, height);
        }
    }
    const int nb = static_cast<int>(bands.size());
    if (nb < 30)
        return -2;

    // Maps the lowest height to bin 0 and the highest to 9. For heights from 100 to 10000 the
    // scale is 4.5 and the offset -9, so a height of 2000 gives 14.85 + 0.5 - 9 = 6.35, bin 6.
    // Equal heights give scale 0 and all fall in bin 0.
    const double scale = maxH > minH ? 9.0 / std::log10(static_cast<double>(maxH) / minH) : 0.0;
    const double offset = -std::log10(static_cast<double>(minH)) * scale;
    int counts[10] = {};
    for (Band& b : bands) {
        b.bin = std::clamp(static_cast<int>(std::log10(static_cast<double>(b.height)) * scale + 0.5 + offset),
                           0, 9);
        ++counts[b.bin];
    }
    // Looks for the fullest bin from the top down, stopping once more than 75 bands are counted,
    // so many small bands cannot outvote the high ones. Ties keep the higher bin.
    int total = counts[9], best = counts[9], mode = 9;
    for (int bin = 8; bin >= 0 && total <= 75; --bin) {
        total += counts[bin];
        if (counts[bin] > best) {
            best = counts[bin];
            mode = bin;
        }
    }
    // Climbs from the fullest bin to the first with at most 7 bands; heights from about there on
    // count as too high. The cap undoes the bin formula for b and b + 1 and averages them: with
    // scale 4.5, offset -9 and b = 7 these are about 3594 and 5995, so the cap is 4794.
    int b = mode + 1;
    while (b <= 9 && counts[b] > 7)
        ++b;
    b = std::min(b, 9);
    int cap = 150;
    if (scale > 0)
        cap = std::max(
            static_cast<int>(
                (0.5 + std::pow(10.0, (b - offset) / scale) + std::pow(10.0, (b + 1 - offset) / scale)) / 2),
            150);

    std::vector<int> heights(static_cast<std::size_t>(nb + 1)), widths(static_cast<std::size_t>(nb + 1));
    for (int j = 1; j <= nb; ++j) {
        heights[static_cast<std::size_t>(j)] = bands[static_cast<std::size_t>(j - 1)].height;
        widths[static_cast<std::size_t>(j)] = bands[static_cast<std::size_t>(j - 1)].width;
    }
    int first = 1, last = nb;
    snowCappedPeaks(heights.data(), nb, first, last);
    const auto band = [&](int j) -> Band& { return bands[static_cast<std::size_t>(j - 1)]; };
    if (last >= 2) {
        float v = 0;
        int at = 0;
        // The end is the lowest row between the last two bands of the stretch, so the very last
        // band lies outside the read.
        vimin(d, band(last - 1).peak, band(last).peak, v, at);
        end = at;
    }

    const int count = last - first + 1;
    // imedian reads from element 1, hence the shift by first - 1. Half the median height separates
    // high from low: a median of 900 gives 450.
    const int medH = imedian(heights.data() + first - 1, count) * 5 / 10;
    int medW = imedian(widths.data() + first - 1, count);
    if (medW > 5)
        --medW;
    const int pct = (counts[7] + counts[8] + counts[9]) * 100 / nb;

    int run = 0;
    for (int j = first; j <= last; ++j) {
        Band& bj = band(j);
        // Being narrow or low alone is tolerated, the two together are not. Far too wide or too
        // high is bad by itself.
        const bool bad = (bj.width < medW && bj.height <= medH) || bj.width >= 4 * medW || bj.height >= cap;
        if (bad) {
            bj.flag = 0;
            // A bad band normally costs the run one step. It clears the run only if it is in the
            // top bin and the top three bins together hold less than 1% of the bands.
            if (bj.bin == 9 && pct == 0)
                run = 0;
            else if (run > 0)
                --run;
        } else if (bj.height > medH) {
            bj.flag = 2;
            ++run;
        } else {
            bj.flag = 1;
        }
        // The run is a balance, not a strict sequence: bands with flag 1 leave it as it is.
        if (run < 10)
            continue;
        // The last ten high bands, earliest first; a lower band among them moves the start one on.
        std::vector<int> high;
        bool metOther = false;
        for (int i = j; i >= first && high.size() < 10; --i) {
            if (band(i).flag == 2)
                high.push_back(i);
            else
                metOther = true;
        }
        std::reverse(high.begin(), high.end());
        // At least ten bands carry flag 2 by now, since only they raise the run, so both elements
        // exist.
        const int chosen = metOther && high.size() > 1 ? high[1] : high[0];
        if (chosen + 1 > nb)
            return -2;
        float v = 0;
        int at = 0;
        // The start is the lowest row after the chosen band, on a tie the later one, so the chosen
        // band itself stays outside the read.
        vimin(d, band(chosen).peak, band(chosen + 1).peak, v, at);
        bgn = at;
        return 0;
    }
    return -2;
}

// Returns 0 as soon as qvtxpre fails, and 1 otherwise. The boundaries go to m_ispec last, so that
// it gets the range already narrowed by one row at each end.
int Wvfm::preproc(TestOptions& opt)
{
    switch (m_ds) {
    case ABI:
    case QVTX:
    case DUv5:
        if (!qvtxpre(opt))
            return 0;
        break;
    case DAr3:
        truvelAdjust();
        break;
    default:
        baseline(50);
        break;
    }
    noZeros();
    ++m_bgni;
    --m_endi;
    m_ispec.lmBoundaries(m_bgni, m_endi, m_rows);
    return 1;
}

int Wvfm::bgnEnd(const TestOptions& opt)
{
    // A start of 1 counts as not given and leads to the search. Bounds of 100 and 5000 are taken
    // as they are, with m_resol set to 100 and 5101 / 2 = 2550.
    if (m_bgni >= 2 && m_endi > m_bgni && m_endi <= m_rows) {
        m_obgni = m_bgni;
        m_oendi = m_endi;
        m_resol[0] = m_bgni;
        m_resol[1] = (m_bgni + m_endi + 1) / 2;
        return 1;
    }
    // Smoothing and baseline removal run on a copy, so the search does not alter the trace. They
    // work between the bounds, which must therefore first be opened to all rows.
    Wvfm copy(*this);
    copy.m_bgni = 1;
    copy.m_endi = copy.m_rows;
    copy.smooth3();
    // The half-window is 50 up to 7000 rows and then grows with the length: 14000 rows give 100.
    copy.baseline(std::max(50, m_rows * 50 / 7000));
    std::vector<float> averaged;
    try {
        averaged.assign(static_cast<std::size_t>(m_rows + 1), 0.0f);
    } catch (const std::bad_alloc&) {
        m_status = STS_NO_MEM;
        return 0;
    }
    for (int i = 1; i <= m_rows; ++i) {
        double sum = 0;
        for (int lane = 1; lane <= m_cols; ++lane)
            sum += copy.sc_la(i, lane);
        averaged[static_cast<std::size_t>(i)] = static_cast<float>(sum / 4.0);
    }
    const BGapHist guess(*this, opt);
    int bgn = guess.bgn(), end = guess.end();
    const int result = twoDQualify(averaged.data(), m_rows, bgn, end);
    if (result != 0) {
        m_status = result == -1 ? STS_NO_MEM : STS_NO_PEAKS;
        return 0;
    }
    m_bgni = m_obgni = bgn;
    m_endi = m_oendi = end;
    m_resol[0] = m_bgni;
    m_resol[1] = (m_bgni + m_endi + 1) / 2;
    // The found bounds are already stored when this test fails, so a caller must go by the return
    // value.
    if (m_bgni > 1 && m_endi >= m_bgni)
        return 1;
    m_status = STS_SST_FAILURE;
    return 0;
}

int Wvfm::savitzkyGolay()
{
    // The filter reaches two thirds of the peak spacing to each side: a spacing of 12 gives 8, and
    // 17 points in all.
    const int nl = 2 * m_peakSpacing / 3, nr = nl;
    const int np = nl + nr + 1;
    std::printf("NF=%2d\n", np);
    numkit::DVector c(np);
    const int result = numkit::savgolCoefficients(c, np, nl, nr, 0, 4);
    // An error from the coefficients is passed on before any sample has changed.
    if (result != 0)
        return result;
    // The coefficients come in wrap-around order: offset 0 first, then -1..-nl, then nr..1.
    const auto coefficient = [&](int k) { return k == 0 ? c[1] : k < 0 ? c[1 - k] : c[np + 1 - k]; };
    // A direct sum gives what the convolution by transform gives, without its rounding.
    const int n = m_endi - m_bgni + 1;
    std::vector<double> lane(static_cast<std::size_t>(std::max(n, 0)));
    for (int j = 1; j <= m_cols && n > 0; ++j) {
        for (int i = 0; i < n; ++i)
            lane[static_cast<std::size_t>(i)] = sc_la(m_bgni + i, j);
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            // Samples outside the read count as zero and the weights are not rescaled, which
            // affects the first nl and last nr rows.
            for (int k = -nl; k <= nr; ++k)
                if (i + k >= 0 && i + k < n)
                    sum += coefficient(k) * lane[static_cast<std::size_t>(i + k)];
            sc_la_set(m_bgni + i, j, sum);
        }
    }
    return 0;
}

// Measures the distances between successive rising edges of the envelope. Edges at 20, 32 and 46
// give distances 12 and 14, so count is 2, the mean 13 and sd the root of 170 - 169, which is 1.
// All three results are 0 when nothing can be measured.
void Wvfm::decStats(int from, int to, float& mean, float& sd, int& count) const
{
    mean = sd = 0.0f;
    count = 0;
    from = std::max(from, 1);
    to = std::min(to, m_rows);
    if (from > to || m_cols < 4)
        return;
    double minima[5] = {0, 0, 0, 0, 0};
    // The minima need a full pass first, because enVal subtracts them from every row.
    for (int lane = 1; lane <= 4; ++lane) {
        minima[lane] = sc_la(from, lane);
        for (int i = from + 1; i <= to; ++i)
            minima[lane] = std::min(minima[lane], sc_la(i, lane));
    }
    double level = enVal(*this, minima, from), sum = 0, squares = 0;
    bool rising = false;
    int previous = 0;
    for (int i = from + 1; i <= to; ++i) {
        const double e = enVal(*this, minima, i);
        level = (3 * level + e) / 4;
        if (e <= level) {
            rising = false;
            continue;
        }
        // Only the first row above the level is an edge; the envelope must fall back to the level
        // before another counts.
        if (rising)
            continue;
        rising = true;
        if (previous > 0) {
            const double d = i - previous;
            sum += d;
            squares += d * d;
            ++count;
        }
        previous = i;
    }
    // Fewer than two edges leave nothing to measure: no division by a zero count.
    if (count == 0)
        return;
    mean = static_cast<float>(sum / count);
    // Rounding can push the variance of equal distances slightly below zero, so it is held at 0
    // before the root.
    sd = static_cast<float>(std::sqrt(std::max(squares / count - (sum / count) * (sum / count), 0.0)));
}

// Resamples the read so that each segment gets about k rows per band. seg[i][0] is a segment's
// first row and seg[i][1] its band spacing. All segments are checked and the new storage obtained
// before the trace is replaced at the end, so a return of 0 leaves the samples as they were.
int Wvfm::equalizer(const float* const* seg, int n, int k)
{
    if (!seg || n < 1 || k < 1 || m_pm.empty())
        return 0;
    struct Piece {
        int first, last, out;
    };
    std::vector<Piece> pieces;
    long long total = 0;
    const int readFirst = std::max(m_bgni, 1), readLast = std::min(m_endi, m_rows);
    for (int i = 0; i < n; ++i) {
        const int first = static_cast<int>(std::lround(seg[i][0]));
        // A segment ends one row before the next begins, and the last one runs to the end of the
        // read.
        const int last = i + 1 < n ? static_cast<int>(std::lround(seg[i + 1][0])) - 1 : readLast;
        const double spacing = seg[i][1];
        // A segment outside the read, out of order or without a spacing would read outside the trace.
        if (first < readFirst || last > readLast || last < first || !(spacing > 0))
            return 0;
        const int lines = last - first + 1;
        // 1200 rows at spacing 10 with k = 12 become 1440; even a tiny segment yields one row.
        const double out = std::max(1.0, std::round(lines * static_cast<double>(k) / spacing));
        // Keeps the running total within int, which the row count below is cast to.
        if (out > std::numeric_limits<int>::max() - total)
            return 0;
        pieces.push_back({first, last, static_cast<int>(out)});
        total += static_cast<long long>(out);
    }
    const int rows = static_cast<int>(total);
    numkit::DMatrix samples;
    numkit::FVector current;
    if (!samples.tryResize(rows, 4) || !current.tryResize(1, rows)) {
        m_status = STS_NO_MEM;
        return 0;
    }
    std::vector<float> buf;
    int at = 1;
    for (const Piece& p : pieces) {
        const int lines = p.last - p.first + 1;
        std::printf("%5d..%5d %5d\n", p.first, p.last, at - 1 + p.out);
        buf.resize(static_cast<std::size_t>(lines + 1));
        // The lanes and the current go through the same conversion: the segment, its last value
        // repeated, as one block of `lines` inputs becoming p.out outputs.
        for (int c = 1; c <= 5; ++c) {
            for (int r = 0; r < lines; ++r)
                buf[static_cast<std::size_t>(r)] =
                    c <= 4 ? static_cast<float>(m_pm[p.first + r][c]) : getCurr(p.first + r);
            buf[static_cast<std::size_t>(lines)] = buf[static_cast<std::size_t>(lines - 1)];
            const LMConvert conv(buf, lines + 1, p.out, lines);
            for (int r = 0; r < p.out; ++r) {
                // If the conversion yields fewer rows than planned, the segment's last value fills
                // the rest.
                const float v = r < conv.nout() ? conv.output(r) : buf[static_cast<std::size_t>(lines)];
                if (c <= 4)
                    samples[at + r][c] = v;
                else
                    current[at + r] = v;
            }
        }
        at += p.out;
    }
    // The new trace holds only the segments, so its bounds become 1 and rows; rows before the
    // first segment are gone.
    pm(std::move(samples), std::move(current), rows, 1, rows);
    return 1;
}

} // namespace qkcore
