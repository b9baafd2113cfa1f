// ZQunAryAnalysis.cpp -- centroid, correlation, shift search, smoothing and minima of 16-bit scans.
#include <math/ZQdbAry.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Measures and smooths 16-bit scans directly on the stored samples. Index ranges include both ends
// and, apart from the whole-array minimum, are not clipped, so callers pass valid positions. The
// shift search is a hill climb over correlatnCoef(), and smoothing() is the one method here that
// changes the samples.
unsigned short ZQunAry::getMinData() const
{
    if (m_numData <= 0)
        return 0;
    return getMinData(0, m_numData - 1);
}

unsigned short ZQunAry::getMinData(int from, int to) const
{
    unsigned short best = m_data[from];
    for (int i = from + 1; i <= to; ++i)
        best = std::min(best, m_data[i]);
    return best;
}

int ZQunAry::centroid(int from, int to) const
{
    double weighted = 0.0;
    double sum = 0.0;
    for (int k = from; k <= to; ++k) {
        weighted += static_cast<double>(m_data[k]) * k;
        sum += m_data[k];
    }
    if (sum == 0.0)
        return (from + to) / 2;
    // Adding 0.5 rounds to the nearest position: samples 0, 10, 30 from index 0 give 70 / 40 =
    // 1.75, hence 2.
    return static_cast<int>(weighted / sum + 0.5);
}

double ZQunAry::correlatnCoef(const unsigned short* other, int shift, int otherBase, int thisBase) const
{
    double uv = 0.0, uu = 0.0, vv = 0.0;
    // Limits k so that k and k - shift both stay within m_numData samples, which other must also
    // hold. With 40 samples, shift 5 runs k from 5 to 39 and shift -2 from 0 to 37.
    const int first = std::max(shift, 0);
    const int last = m_numData - 1 + std::min(shift, 0);
    for (int k = first; k <= last; ++k) {
        const double u = static_cast<int>(m_data[k]) - thisBase;
        const double v = static_cast<int>(other[k - shift]) - otherBase;
        uv += u * v;
        uu += u * u;
        vv += v * v;
    }
    return uv / std::sqrt(vv * uu);
}

int ZQunAry::optimalSmallShifting(const unsigned short* other, int maxShift, double leastCorrelation,
                                  int otherBase, int thisBase) const
{
    const double c0 = correlatnCoef(other, 0, otherBase, thisBase);
    const double c1 = correlatnCoef(other, 1, otherBase, thisBase);
    double best;
    int next;
    int step;
    // Shifts 0 and 1 decide the direction; a tie goes to the negative side, where -1 is the first
    // shift still unmeasured.
    if (c1 > c0) {
        best = c1;
        next = 2;
        step = 1;
    } else {
        best = c0;
        next = -1;
        step = -1;
    }
    int result;
    for (;;) {
        const double c = correlatnCoef(other, next, otherBase, thisBase);
        // Written as a negation so that a NaN coefficient, as from an overlap lying wholly at its
        // base, also ends the walk.
        if (!(c > best)) {
            result = next - step;
            break;
        }
        best = c;
        next += step;
        // Reaching or passing the limit ends the walk, so a limit below 2 cannot run it away.
        if (next >= maxShift || next <= -maxShift) {
            result = next;
            break;
        }
    }
    // One more than the limit reports that no shift correlated well enough, such as 9 for a limit
    // of 8.
    if (best < leastCorrelation)
        result = maxShift + 1;
    return result;
}

void ZQunAry::smoothing(int width)
{
    if (width < 2 || m_numData <= 0)
        return;
    // Widths 4 and 5 both reach one neighbour each way; 2 and 3 reach none and leave the samples
    // as they are.
    const int reach = width / 2 - 1;
    // Averages are taken from a copy, since m_data is overwritten as the loop advances.
    const std::vector<unsigned short> raw(m_data, m_data + m_numData);
    for (int i = 0; i < m_numData; ++i) {
        const int lo = std::max(i - reach, 0);
        const int hi = std::min(i + reach, m_numData - 1);
        double sum = 0.0;
        for (int k = lo; k <= hi; ++k)
            sum += raw[k];
        m_data[i] = static_cast<unsigned short>(sum / (hi - lo + 1) + 0.5);
    }
}

unsigned short ZQunAry::findNthDeepestMin(int from, int to, int nth) const
{
    if (nth <= 0)
        return 0;
    auto isMin = [this](int k) { return m_data[k] < m_data[k - 1] && m_data[k] < m_data[k + 1]; };
    std::vector<unsigned short> kept;
    // Starting at from + 1 and stopping before to keeps both neighbours read by isMin inside the
    // range.
    int k = from + 1;
    for (; k < to && static_cast<int>(kept.size()) < nth; ++k)
        if (isMin(k))
            kept.push_back(m_data[k]);
    if (kept.empty())
        return 0;
    std::sort(kept.begin(), kept.end());
    // k is one past the last collected minimum; its neighbour cannot be a minimum.
    for (k += 1; k < to; ++k) {
        // kept stays sorted with at most nth values, so a deeper minimum pushes out the
        // shallowest. For 5 3 6 1 7 4 8 2 9 0 9 and nth 2, {1, 3} becomes {1, 2}, then {0, 1}, and
        // 1 is returned.
        if (isMin(k) && m_data[k] < kept.back()) {
            kept.pop_back();
            kept.insert(std::upper_bound(kept.begin(), kept.end(), m_data[k]), m_data[k]);
        }
    }
    // With fewer than nth minima in the range, this is the shallowest one found.
    return kept.back();
}
