// Conditioning.cpp -- what both older builds share: smoothing, running-minimum baseline and
// gray-scale correction on the rows between bgni and endi, and the envelope value above the lane
// minima.
#include <older/TraceRoutines.h>
#include <qkcore/Wvfm.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace qkcore {

// Conditions the trace in place, lane by lane, between m_bgni and m_endi. Smoothing and baseline
// removal work from a copy of the lane, because each result depends on neighbouring rows that
// would otherwise already be overwritten. The minimum search serves the baseline's sliding window
// and keeps the first of equal values. The gray-scale step maps each row alone and then shifts the
// lane so that its lowest value is 0.
void minimum(const double* a, int first, int count, MINV& m)
{
    m.val = a[first];
    m.idx = first;
    for (int i = first + 1; i < first + count; ++i)
        if (a[i] < m.val) {
            m.val = a[i];
            m.idx = i;
        }
}

// minima is 1-based by lane, so element 0 is not read; the trace needs four lanes.
double enVal(const Wvfm& w, const double* minima, int row)
{
    double top = w.sc_la(row, 1) - minima[1];
    for (int lane = 2; lane <= 4; ++lane)
        top = std::max(top, w.sc_la(row, lane) - minima[lane]);
    return top;
}

void Wvfm::smooth3()
{
    // With fewer than three rows no row has two neighbours. The first and last rows are never
    // changed.
    if (m_endi - m_bgni < 2)
        return;
    std::vector<double> old(static_cast<std::size_t>(m_endi + 1));
    for (int lane = 1; lane <= m_cols; ++lane) {
        for (int i = m_bgni; i <= m_endi; ++i)
            old[static_cast<std::size_t>(i)] = sc_la(i, lane);
        for (int i = m_bgni + 1; i < m_endi; ++i) {
            const auto k = static_cast<std::size_t>(i);
            sc_la_set(i, lane, old[k - 1] / 4 + old[k] / 2 + old[k + 1] / 4);
        }
    }
}

void Wvfm::baseline(int w)
{
    const int n = m_endi - m_bgni + 1;
    if (n < 1 || w < 1)
        return;
    std::vector<double> work;
    try {
        work.resize(static_cast<std::size_t>(n + 2 * w + 1));
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int lane = 1; lane <= m_cols; ++lane) {
        // Padding with w copies of the first and last rows lets the window run past both ends
        // without special cases.
        for (int j = 1; j <= w; ++j) {
            work[static_cast<std::size_t>(j)] = sc_la(m_bgni, lane);
            work[static_cast<std::size_t>(w + n + j)] = sc_la(m_endi, lane);
        }
        for (int j = 1; j <= n; ++j)
            work[static_cast<std::size_t>(w + j)] = sc_la(m_bgni + j - 1, lane);
        MINV m;
        for (int j = w + 1; j <= w + n; ++j) {
            const int from = j - w;
            // The window holds the 2w entries from j - w to j + w - 1. A full search is needed
            // only when the old minimum has dropped out; otherwise just the entering value is
            // compared.
            if (j == w + 1 || m.idx < from) {
                minimum(work.data(), from, 2 * w, m);
            } else {
                const int entered = j + w - 1;
                if (work[static_cast<std::size_t>(entered)] < m.val) {
                    m.val = work[static_cast<std::size_t>(entered)];
                    m.idx = entered;
                }
            }
            sc_la_set(m_bgni + (j - w - 1), lane, work[static_cast<std::size_t>(j)] - m.val);
        }
    }
}

void Wvfm::truvelAdjust()
{
    // This is the mapping's value at u = 255. A raw 255 gives u = 255 * 1.7916 - 201.858 = 255 and
    // so the value 0, while smaller raw values come out higher.
    const double floor = std::pow(1.0 / 255.0, 1.0 / 2.2);
    for (int lane = 1; lane <= m_cols; ++lane) {
        double least = 1000.0;
        for (int i = m_bgni; i <= m_endi; ++i) {
            // A raw value of 0 or below (or not a number) maps to no gray level (infinite or
            // undefined): it reads as 1. Every positive value takes the mapping as it is.
            const double raw = sc_la(i, lane);
            const double v = raw > 0 ? raw : 1.0;
            double u;
            if (v <= 63)
                u = v * 0.2511;
            else if (v <= 127)
                u = v * 0.7028 - 28.7895;
            else if (v <= 191)
                u = v * 1.245 - 99.1185;
            else
                u = v * 1.7916 - 201.858;
            const double value = std::pow(1.0 / u, 1.0 / 2.2) - floor;
            sc_la_set(i, lane, value);
            if (value < least)
                least = value;
        }
        for (int i = m_bgni; i <= m_endi; ++i)
            sc_la_sub(i, lane, least);
    }
}

} // namespace qkcore
