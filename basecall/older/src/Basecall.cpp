// Basecall.cpp -- what is basecall's own: preprocessing chosen by data source, and the read start
// and end by envelope: a rough read from the cumulative envelope of block maxima and a polynomial
// fitted to its flat parts, then a walk over the detected bands for a run of resolved, evenly
// bright ones, and the resolution record of the bands.
#include <older/TraceRoutines.h>
#include <qkcore/Fits.h>
#include <qkcore/TraceSteps.h>
#include <qkcore/Wvfm.h>

#include <numkit/Vector.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace qkcore {

namespace {

// Prepares a read's lanes and then narrows the trace to the rows worth calling. bgnEnd drives the
// search: upperBound gives rough limits from the averaged lanes, peak detection on the strongest
// lane gives the bands, scoreWalk moves the start to a good run, and resRpt records resolution
// from there. Band arrays are 1-based, with pk[j] between dip[j] and dip[j + 1], so there is one
// more dip than there are peaks. The Wvfm methods return 1 on success and 0 on failure.
constexpr int kBlocks = 250;

/// One lane's band in a window: its top (the later row on ties) and its half-height edges, where
/// the lane falls to half the top or stops falling.
struct LaneBand {
    double top = 0;
    int left = 0;
    int right = 0;
    // An edge value equal to top means the lane did not fall on that side, and callers then leave
    // the lane out of the resolution.
    double leftValue = 0;
    double rightValue = 0;
};

// Finds the top first, then walks outwards from it, stopping at the row that ends the fall and
// counting that row as the edge. For 2, 6, 10, 7, 4 half the top is 5, so the edges are the rows
// of 2 and 4 and the width is 5.
LaneBand laneBand(const Wvfm& w, int lane, int from, int to)
{
    LaneBand b;
    int at = from;
    b.top = w.sc_la(from, lane);
    for (int i = from + 1; i <= to; ++i)
        if (w.sc_la(i, lane) >= b.top) {
            b.top = w.sc_la(i, lane);
            at = i;
        }
    const double half = b.top / 2;
    b.left = at;
    while (b.left > from) {
        --b.left;
        const double v = w.sc_la(b.left, lane);
        if (v <= half || v >= w.sc_la(b.left + 1, lane))
            break;
    }
    b.right = at;
    while (b.right < to) {
        ++b.right;
        const double v = w.sc_la(b.right, lane);
        if (v <= half || v >= w.sc_la(b.right - 1, lane))
            break;
    }
    b.leftValue = w.sc_la(b.left, lane);
    b.rightValue = w.sc_la(b.right, lane);
    return b;
}

/// The rows a band's measurement looks at: three beyond each of its dips, inside the trace.
void bandWindow(const Wvfm& w, const int* dip, int j, int& from, int& to)
{
    // Dips come from the strongest lane at each row, and a single lane's edge may lie beyond them.
    // Away from the trace's ends, neighbouring windows share the seven rows around their common
    // dip.
    from = std::max(dip[j] - 3, 2);
    to = dip[j + 1] + 3;
    if (to >= w.scanl())
        to = w.scanl();
}

// Rows outside the trace are left out of the sum instead of being read; scoreWalk relies on this
// when its second stretch runs past the last row.
double rowSum(const Wvfm& w, int from, int to)
{
    double sum = 0;
    const int lanes = std::min(w.lanes(), 4);
    for (int i = std::max(from, 1); i <= std::min(to, w.scanl()); ++i)
        for (int lane = 1; lane <= lanes; ++lane)
            sum += w.sc_la(i, lane);
    return sum;
}

} // namespace

float evalPoly(float x, const float* c, int n)
{
    double sum = c[1], power = 1;
    for (int i = 2; i <= n; ++i) {
        power *= x;
        sum += c[i] * power;
    }
    return static_cast<float>(sum);
}

void fsm(const float* c, const float* s, int from, int to, float t1, float t2, int& low, int& high)
{
    low = high = 0;
    float bestGain = 0;
    bool open = false;
    int start = 0, stop = 0;
    float base = 0;
    for (int k = from; k <= to; ++k) {
        if (!open) {
            if (s[k] <= t1) {
                open = true;
                start = stop = k;
                base = c[k];
            }
            // The opening row is not tested further, so a stretch that opens at the last row is
            // never closed and cannot win.
            continue;
        }
        const bool extended = s[k] <= s[start] || s[k] <= t2;
        if (extended)
            stop = k;
        if (extended && k != to)
            continue;
        const float gain = c[k] - base;
        // A later stretch must be at least as long and also gain more. After rows 10..20 with a
        // gain of 0.2, rows 30..35 lose even with a gain of 0.3. The gain is measured to row k,
        // which lies past stop unless the stretch ran to the last row.
        if (stop - start >= high - low && gain > bestGain) {
            low = start;
            high = stop;
            bestGain = gain;
        }
        open = false;
    }
}

int upperBound(const float* d, int n, int& start, int& end)
{
    // Rows per block. With n = 7100 this is 28, so the blocks cover rows 1..7000 and the last 100
    // rows are not looked at.
    const int s = n / kBlocks;
    // Fewer scan lines than blocks give no envelope to follow.
    if (s < 1)
        return -2;
    std::vector<float> c, slope, residue;
    try {
        c.assign(kBlocks + 1, 0.0f);
        slope.assign(kBlocks + 1, 0.0f);
        residue.assign(kBlocks + 1, 0.0f);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    double total = 0;
    std::vector<double> maxima(kBlocks + 1, 0.0);
    for (int k = 1; k <= kBlocks; ++k) {
        const int first = (k - 1) * s + 1;
        double top = d[first];
        for (int i = first + 1; i < first + s; ++i)
            top = std::max(top, static_cast<double>(d[i]));
        maxima[static_cast<std::size_t>(k)] = top;
        total += top;
    }
    // A trace without signal has no envelope (and no division by its sum).
    if (!(total > 0))
        return -2;
    double running = 0;
    for (int k = 1; k <= kBlocks; ++k) {
        running += maxima[static_cast<std::size_t>(k)];
        c[static_cast<std::size_t>(k)] = static_cast<float>(running / total);
    }

    double sumAbs = 0, squares = 0;
    float largest = 0;
    int kmax = 0;
    for (int k = 2; k < kBlocks; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Central difference of the cumulative share. An even trace gains 1/250 = 0.004 per block,
        // so the limit of 0.03 used below allows 7.5 times that. Blocks 1 and 250 keep slope 0 and
        // pass as flat.
        slope[i] = (c[i + 1] - c[i - 1]) / 2;
        sumAbs += std::fabs(slope[i]);
        squares += static_cast<double>(slope[i]) * slope[i];
        if (kmax == 0 || slope[i] > largest) {
            largest = slope[i];
            kmax = k;
        }
    }
    const int count = kBlocks - 2;
    const double mean = sumAbs / count;
    const double sd = std::sqrt(std::max(squares / (count - 1) - mean * mean, 0.0));
    const double z = sd > 0 ? (largest - mean) / sd : 0.0;

    int lo = 0, hi = 0;
    for (int k = 1; k <= kBlocks; ++k) {
        if (c[static_cast<std::size_t>(k)] <= 0.1)
            lo = k;
        if (c[static_cast<std::size_t>(k)] <= 1.0)
            hi = k;
    }
    bool fitted = false;
    // These defaults span only 249 rows, so a fit that yields no usable stretch ends in -3.
    int roughStart = 1, roughEnd = kBlocks;
    if (lo != 0 && hi != 0 && hi - lo + 1 >= 5) {
        // A jump at least five deviations above the mean slope, no nearer to hi than to lo, moves
        // the search past it, provided less than half of the total was gained by then. With c[lo -
        // 1] = 0.09 and c[kmax] = 0.4 the gain is 0.31 against 0.69 left, so lo becomes kmax.
        if (z >= 5 && lo < kmax && kmax < hi && kmax - lo <= hi - kmax) {
            const float gained = c[static_cast<std::size_t>(kmax)] - c[static_cast<std::size_t>(lo - 1)];
            if (gained < c[static_cast<std::size_t>(hi)] - gained)
                lo = kmax;
        }
        int low = 0, high = 0;
        fsm(c.data(), slope.data(), lo, hi, 0.03f, 0.03f, low, high);
        if (low != 0 && high != 0) {
            // Coefficients indexed from 0 so that their storage reads 1-based from element 1.
            numkit::FVector x(1, kBlocks), y(1, kBlocks), sigma(1, kBlocks), coef(0, 5);
            int points = 0;
            for (int k = low; k <= high; ++k)
                if (slope[static_cast<std::size_t>(k)] <= 0.023f) {
                    ++points;
                    x[points] = static_cast<float>(k);
                    y[points] = c[static_cast<std::size_t>(k)];
                }
            float chisqr = 100.0f;
            // Too few flat blocks, or singular equations, make no fit.
            fitted = points > 0 && polfit(x, y, sigma, points, 5, PF_NONE, coef, chisqr) == 0;
            if (fitted) {
                for (int k = 1; k <= kBlocks; ++k)
                    residue[static_cast<std::size_t>(k)] = std::fabs(
                        c[static_cast<std::size_t>(k)] - evalPoly(static_cast<float>(k), coef.data(), 5));
                // The distance from the fitted curve now takes the place of the slope, so this
                // picks the stretch that follows the polynomial, which may reach beyond the blocks
                // it was fitted to.
                fsm(c.data(), residue.data(), 1, kBlocks, 0.03f, 0.023f, low, high);
                if (low != high) {
                    // Block low ends at row low * s, so stepping back one starts the read just
                    // before it. With s = 28, blocks 10..200 give rows 252..5600.
                    if (low > 1)
                        --low;
                    roughStart = low * s;
                    roughEnd = high * s;
                }
            }
        }
    }
    if (!fitted)
        return -2;
    // With the one record there is, its weighting by (end - start + 1) / (residue sum x fit error)
    // gives its bounds back; taken directly, a perfect fit divides by nothing.
    start = roughStart;
    end = roughEnd;
    return end - start >= 300 ? 0 : -3;
}

int scoreWalk(const Wvfm& w, const int* pk, const int* dip, int np, int& j0, int& start)
{
    const int lanes = std::min(w.lanes(), 4);
    int score = 0;
    for (int j = j0; j <= np - 1; ++j) {
        int from = 0, to = 0;
        bandWindow(w, dip, j, from, to);
        float resolution = 0, excess = 0;
        for (int lane = 1; lane <= lanes; ++lane) {
            const LaneBand b = laneBand(w, lane, from, to);
            // Mean spacing to the neighbouring peaks over the band's width, summed over lanes.
            // Peaks 24 rows apart across the band and a width of 4 give 24 / 8 = 3, whose square
            // passes the limit of 7; a width of 6 gives 2 and fails on its own.
            if (b.leftValue < b.top && b.rightValue < b.top)
                resolution += static_cast<float>(pk[j + 1] - pk[j - 1]) /
                              static_cast<float>((b.right - b.left + 1) * 2);
            excess = std::max(excess, static_cast<float>(b.top - (b.leftValue + b.rightValue) / 2));
        }
        if (!(excess >= 75 && resolution * resolution >= 7)) {
            if (score > 0)
                --score;
            continue;
        }
        score += 2;
        if (score < 10 || j - 4 < 1)
            continue;
        // Ten points of resolved bands: the start holds when the bands before and after are about
        // as bright.
        const int length = dip[j] - dip[j - 4] + 1;
        const double before = rowSum(w, dip[j - 4], dip[j]);
        const double after = rowSum(w, dip[j], dip[j] + length - 1);
        // Neither side may be much brighter than the other. A refusal costs one point, so a score
        // of 10 drops to 9 and the next good band tries again. If no place passes, start and j0
        // keep the caller's values.
        if (after <= before / 2 || before < after / 2) {
            --score;
            continue;
        }
        start = dip[j - 4];
        j0 = j - 4;
        break;
    }
    return score;
}

void Wvfm::resRpt(const Wvfm& w, const int* pk, const int* dip, int np, int j0)
{
    const int lanes = std::min(w.lanes(), 4);
    int pair[2] = {j0, np - j0};
    int state = 0;
    float best = 0, resolution = 0;
    for (int j = 2; j < np && state != 2; ++j) {
        int from = 0, to = 0;
        bandWindow(w, dip, j, from, to);
        float x = 0;
        const float span = static_cast<float>(dip[j + 1] - dip[j] + 1);
        for (int lane = 1; lane <= lanes; ++lane) {
            const LaneBand b = laneBand(w, lane, from, to);
            const int width = b.right - b.left + 1;
            if (b.leftValue < b.top && b.rightValue < b.top && static_cast<float>(width) / span >= 0.4f)
                x += static_cast<float>(pk[j + 1] - pk[j - 1]) / static_cast<float>(width * 2);
        }
        if (x == 0)
            continue;
        // A slow running mean, begun at band 2 so that it has partly settled by j0. From 0, a
        // steady 3 gives 0.15 after one band and about 1.92 after twenty.
        resolution = (19 * resolution + x) / 20;
        if (j >= j0 && resolution > best) {
            best = resolution;
            pair[0] = j - j0 + 1;
            state = 1;
        } else if (state == 1 && j - j0 >= 50 && (resolution <= best / 2 || resolution <= 2.2f)) {
            // The fall ends the walk for good, and it counts only from 50 bands past j0. Without
            // one, pair[1] keeps np - j0.
            state = 2;
            pair[1] = j - j0 + 1;
        }
    }
    m_resol[0] = pair[0];
    m_resol[1] = pair[1];
    m_ispec.resWaxNWane(pair[0], pair[1]);
}

int Wvfm::preproc(TestOptions& opt)
{
    switch (m_ds) {
    case QVTX:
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
    // Must follow the two steps above, since it is handed the narrowed bounds.
    m_ispec.lmBoundaries(m_bgni, m_endi, m_rows);
    return 1;
}

int Wvfm::bgnEnd(const TestOptions&)
{
    if (m_bgni >= 2 && m_endi > m_bgni && m_endi < m_rows) {
        m_ref[0] = m_obgni = m_resol[0] = m_bgni;
        m_oendi = m_endi;
        m_resol[1] = m_ref[1] = (m_bgni + 1 + m_endi) / 2;
        return 1;
    }
    const int w = std::max(50, m_rows * 50 / 7000);
    Wvfm copy(*this);
    copy.m_bgni = 1;
    copy.m_endi = copy.m_rows;
    copy.smooth3();
    copy.baseline(w);
    const int lanes = std::min(m_cols, 4);
    std::vector<float> trace;
    numkit::FVector top;
    numkit::IVector peaks, valleys;
    bool allocated = false;
    try {
        trace.assign(static_cast<std::size_t>(m_rows + 1), 0.0f);
        allocated = top.tryResize(1, std::max(m_rows, 1)) && peaks.tryResize(1, std::max(m_rows, 1)) &&
                    valleys.tryResize(1, std::max(m_rows, 1));
    } catch (const std::bad_alloc&) { }
    if (!allocated) {
        m_status = STS_NO_MEM;
        return 0;
    }
    for (int i = 1; i <= m_rows; ++i) {
        double sum = 0;
        for (int lane = 1; lane <= m_cols; ++lane)
            sum += copy.sc_la(i, lane);
        // The divisor stays 4 whatever the number of lanes; upperBound works with shares of the
        // total, so a constant factor cancels out.
        trace[static_cast<std::size_t>(i)] = static_cast<float>(sum / 4.0);
    }
    int b = 0, e = 0;
    const int rough = upperBound(trace.data(), m_rows, b, e);
    if (rough != 0) {
        m_status = rough == -1 ? STS_NO_MEM : STS_NO_PEAKS;
        return 0;
    }

    for (int i = 1; i <= m_rows; ++i) {
        double v = copy.sc_la(i, 1);
        for (int lane = 2; lane <= lanes; ++lane)
            if (copy.sc_la(i, lane) > v)
                v = copy.sc_la(i, lane);
        top[i] = static_cast<float>(std::max(v, 0.0));
    }
    // The shared detector finds every peak with a dip on either side; it takes no width.
    int first = 0, last = 0;
    fsmPkdet(top, 1, m_rows, first, last, peaks, valleys);
    const int np = last >= first ? last - first + 1 : 0;
    if (np == 0) {
        m_status = STS_BOGUS_BGN_OR_END;
        return 0;
    }
    // pk[j] lies between dip[j] and dip[j + 1].
    const int before = peaks[1] < valleys[1] ? -1 : 0;
    std::vector<int> pk(static_cast<std::size_t>(np + 2), 0), dip(static_cast<std::size_t>(np + 2), 0);
    for (int j = 1; j <= np; ++j) {
        pk[static_cast<std::size_t>(j)] = peaks[first + j - 1];
        // With peaks at 10, 20, 30 and valleys at 15, 25, the first valley follows the first peak,
        // so before is -1 and peak 2 gets valleys[1] = 15 as its left dip.
        dip[static_cast<std::size_t>(j)] = valleys[first + j - 1 + before];
    }
    dip[static_cast<std::size_t>(np + 1)] = valleys[first + np + before];

    int j = 1;
    while (j <= np && pk[static_cast<std::size_t>(j)] <= b)
        ++j;
    // The second band past the rough start, so it has a left neighbour for the spacing scoreWalk
    // measures. Rough start 500 with peaks 480, 495, 510, 522 gives j = 3 and j0 = 4.
    int j0 = j + 1;
    // No band after the rough start leaves nothing to start the read at.
    if (j0 > np) {
        m_status = STS_BOGUS_BGN_OR_END;
        return 0;
    }
    j = np;
    while (j > j0 && pk[static_cast<std::size_t>(j)] > e)
        --j;
    const int jE = j - 1;
    int start = dip[static_cast<std::size_t>(j0 + 1)];
    int end = dip[static_cast<std::size_t>(jE)];

    // Has to run before resRpt, because it may move j0 back and resRpt counts its band numbers
    // from j0.
    scoreWalk(copy, pk.data(), dip.data(), np, j0, start);
    resRpt(copy, pk.data(), dip.data(), np, j0);

    double quietest = 1000000.0;
    for (int i = std::max(end - 25, 2); i <= end - 1 && i < m_rows; ++i) {
        double sum = 0;
        for (int lane = 1; lane <= m_cols; ++lane)
            sum += copy.sc_la(i, lane) + std::fabs(copy.sc_la(i - 1, lane) - copy.sc_la(i + 1, lane));
        if (sum < quietest) {
            quietest = sum;
            end = i;
        }
    }

    // The start is recorded, not taken: the caller narrows the rows to the read found.
    m_obgni = m_ref[0] = start;
    m_endi = m_oendi = end;
    // Four tenths of the way into the read: start 1000 and end 6000 give row 3000.
    m_ref[1] = (6 * start + 4 * end) / 10;
    if (start >= 2 && m_ref[1] > start && end >= m_ref[1])
        return 1;
    m_status = STS_SST_FAILURE;
    return 0;
}

} // namespace qkcore
