// PeakFinding.cpp -- the noise estimate, peak finding, baseline construction and peak data.
#include "plotkit/PeakList.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a series of values into measured peaks over a baseline. The full run estimates the noise,
// finds peaks by the rises and falls that exceed a threshold made from it, builds the baseline
// from background points outside those peaks, and then links and measures each peak. The order
// matters: the baseline needs the peaks and the noise, and heights and areas need the baseline.
// Splitting and inserting change the peak list directly and finish with the same linking and
// measuring. Peaks hold positions in the baseline list, so they must be linked again whenever that
// list changes.
int count(const CValues& y)
{
    return static_cast<int>(y.size());
}

// The baseline value at point i, interpolated between the pair of base points that brackets it;
// the search starts at position `from`. Two base points on one index give the first one's value
// rather than a division by zero.
double baseAt(const CBaseList& baseline, int i, int from)
{
    const int size = baseline.GetSize();
    if (size == 0)
        return 0.0;
    // The search just moves forward, so `from` should not lie beyond the pair around i. Between
    // (10, 4) and (20, 8), point 15 gives 4 + 4 * 5 / 10 = 6. Past the last base point its value
    // continues level.
    int j = std::clamp(from, 0, size - 1);
    while (j + 1 < size && baseline[j + 1]->iGetIndex() <= i)
        ++j;
    if (j + 1 >= size)
        return baseline[j]->dGetIntensity();
    const CBasePt& p = *baseline[j];
    const CBasePt& q = *baseline[j + 1];
    if (q.iGetIndex() == p.iGetIndex())
        return p.dGetIntensity();
    return p.dGetIntensity() +
           (q.dGetIntensity() - p.dGetIntensity()) * (i - p.iGetIndex()) / (q.iGetIndex() - p.iGetIndex());
}

// i is not limited to the pair: outside it the same straight line is continued.
double interpolate(const CBasePt& p, const CBasePt& q, int i)
{
    if (q.iGetIndex() == p.iGetIndex())
        return p.dGetIntensity();
    return p.dGetIntensity() +
           (q.dGetIntensity() - p.dGetIntensity()) * (i - p.iGetIndex()) / (q.iGetIndex() - p.iGetIndex());
}

// The slope per point of the line the baseline follows: the median of the slopes between points a
// quarter of the series apart. Bands pull only the pairs that meet them, and in both directions,
// so the median stays on the background's own slope.
double backgroundSlope(const CValues& y)
{
    const int n = count(y);
    // With 100 points the stride is 25, which gives 75 slopes; below 8 points it is 1.
    const int stride = std::max(1, n / 4);
    std::vector<double> slopes;
    // Values that are not numbers (a damaged file) take no part: they have no order to sort by.
    for (int i = 0; i + stride < n; ++i)
        if (const double slope = (y[i + stride] - y[i]) / stride; std::isfinite(slope))
            slopes.push_back(slope);
    if (slopes.empty())
        return 0.0;
    // Partial sorting is enough to place the middle element. For an even number of slopes this is
    // the upper of the two middle ones.
    const auto middle = slopes.begin() + static_cast<std::ptrdiff_t>(slopes.size() / 2);
    std::nth_element(slopes.begin(), middle, slopes.end());
    return *middle;
}

} // namespace

// ---- noise --------------------------------------------------------------------------------------

CNoise::CNoise(const CValues& y)
{
    const int n = count(y);
    // The spread needs at least two differences; fewer points keep the floor.
    if (n < 3)
        return;
    // d[k] is the size of the step from point k to the next one, so n points give n - 1
    // differences, and the spread below divides by n - 2.
    std::vector<double> d(static_cast<std::size_t>(n - 1));
    std::vector<bool> marked(d.size(), true);
    double sum = 0.0;
    for (int k = 0; k + 1 < n; ++k)
        sum += d[k] = std::fabs(y[k + 1] - y[k]);
    double mean = sum / (n - 1);
    double squares = 0.0;
    for (double v : d)
        squares += (v - mean) * (v - mean);
    double s = std::sqrt(squares / (n - 2));
    // Steps larger than twice the spread count as signal and are left out, and the spread is taken
    // again from the rest until none goes. For steps 1, 2, 1, 2, 1, 20 the spread is 7.6, so 20
    // goes; then it is 0.55, so both 2s go. Marks are never set again, so the loop ends.
    for (;;) {
        bool unmarked = false;
        for (std::size_t k = 0; k < d.size(); ++k)
            if (marked[k] && d[k] > 2 * s) {
                marked[k] = false;
                unmarked = true;
            }
        if (!unmarked)
            break;
        int left = 0;
        sum = 0.0;
        for (std::size_t k = 0; k < d.size(); ++k)
            if (marked[k]) {
                sum += d[k];
                ++left;
            }
        if (left < 2)
            break;
        const double m = sum / left;
        squares = 0.0;
        for (std::size_t k = 0; k < d.size(); ++k)
            if (marked[k])
                squares += (d[k] - m) * (d[k] - m);
        const double next = std::sqrt(squares / (left - 1));
        // The remaining steps can be all equal, as the three 1s of that example are. A spread of 0
        // would be no use as a limit, so the previous one is kept and 2 * 0.55 is rounded to 1.
        if (!(next > 0))
            break;
        s = next;
    }
    m_noise = dRound(2 * s);
}

double CNoise::dRound(double noise)
{
    // Written as a negation so that a value that is not a number also becomes 0.001.
    if (!(noise > 0.001))
        noise = 0.001;
    if (noise >= 1)
        return std::round(noise);
    // Below 1 the value keeps one significant digit: 0.0347 becomes 3.47 after two steps, rounds
    // to 3 and returns as 0.03.
    int k = 0;
    while (noise < 1) {
        noise *= 10;
        ++k;
    }
    noise = std::round(noise);
    while (k-- > 0)
        noise /= 10;
    return noise;
}

// ---- peaks --------------------------------------------------------------------------------------

void CPeakList::vClean()
{
    for (CPeak* peak : *this)
        delete peak;
    RemoveAll();
}

int CPeakList::iCreate(const CValues& y, CSlopeInteg& params, CBaseList& baseline)
{
    // Clearing comes before the length test, so a series too short to integrate ends with no
    // peaks.
    vClean();
    const int n = count(y);
    if (n <= 2)
        return 0;
    // A noise of 0 would make every wiggle a peak: it asks for the estimate as a negative one does.
    if (params.dGetNoise() <= 0)
        params.vSetAutoNoise(1);
    // params is the caller's object, so these adjustments remain visible after the call. A kernel
    // cut to n leaves no room for a start, and no peak is found.
    if (n < params.iGetKernel())
        params.vSetKernel(n);
    if (params.bGetAutoNoise())
        params.vSetNoise(CNoise(y));
    // The baseline takes the found peaks into account, and its points are what vRecalcPeaks links
    // them to. That last step may still remove peaks by area, so the size is read after it.
    iFindPeaks(y, params);
    baseline.iCreate(y, params, *this);
    vRecalcPeaks(y, params, baseline);
    return GetSize();
}

int CPeakList::iFindPeaks(const CValues& y, const CSlopeInteg& params)
{
    const int n = count(y);
    // A kernel below one point would accept every point as a rise and a fall.
    const int K = std::max(1, params.iGetKernel());
    // T is the smallest change that counts as real; rises and falls both have to exceed it.
    const double T = params.dGetSensitivity() * params.dGetNoise();
    auto fallsBelow = [&](int from, int to, double level) {
        // Whether some point from..to (inside the data) lies more than T below `level`.
        for (int j = std::max(from, 0); j <= to && j < n; ++j)
            if (level - y[j] > T)
                return true;
        return false;
    };
    int i = 0;
    while (i < n - K) {
        // A peak can start at i when each of the next K points is more than T above it. With T = 2
        // and K = 2, the values 10, 13, 15 qualify, while 10, 13, 11 do not.
        bool rises = true;
        for (int k = 1; k <= K && i + k < n; ++k)
            if (!(y[i + k] - y[i] > T)) {
                rises = false;
                break;
            }
        if (!rises) {
            ++i;
            continue;
        }
        int start = i;
        int apex = i;
        int end = n - 1;
        bool confirmed = false;
        // The apex follows the highest value so far, and the first one wins among equals. The peak
        // is confirmed once K points in a row lie more than T below the point before them; without
        // such a fall, i is not a start.
        for (int m = i + 1; m < n - 1; ++m) {
            if (y[m] > y[apex]) {
                apex = m;
                continue;
            }
            bool drops = true;
            for (int j = m; j < m + K && j < n; ++j)
                if (!(y[m - 1] - y[j] > T)) {
                    drops = false;
                    break;
                }
            if (drops) {
                confirmed = true;
                break;
            }
        }
        if (!confirmed) {
            ++i;
            continue;
        }
        // The end is the first point after the apex with no further fall of more than T within the
        // next K points. If there is none, it stays at the last point.
        for (int m = apex + 1; m < n - 1; ++m)
            if (!fallsBelow(m + 1, m + K, y[m])) {
                end = m;
                break;
            }
        // The start is then tightened. From the apex the walk goes left past half height: with
        // start 0 and apex 100, to the first point below 50. It continues until no point within K
        // to the left is more than T lower.
        const double h = (y[apex] - y[start]) / 2;
        int b = apex;
        while (b > start && y[apex] - y[b] <= h)
            --b;
        if (b != start && b != 0) {
            int lowest = start;
            for (;;) {
                if (y[lowest] > y[b])
                    lowest = b;
                if (!fallsBelow(b - K, b - 1, y[b])) {
                    start = b;
                    break;
                }
                // If the walk passes the old start, the lowest point it met becomes the start. The
                // start can thus move to the right but never to the left.
                if (--b < start) {
                    start = lowest;
                    break;
                }
            }
        }
        if (GetSize() > 0 && GetAt(GetUpperBound())->iGetEnd() > start)
            GetAt(GetUpperBound())->vSetEnd(start);
        // The same tightening on the falling side; here the end can move to the left only.
        b = apex;
        while (b < end && y[apex] - y[b] <= h)
            ++b;
        if (b != end && b != 0) {
            int lowest = end;
            for (;;) {
                if (y[lowest] > y[b])
                    lowest = b;
                if (!fallsBelow(b + 1, b + K, y[b])) {
                    end = b;
                    break;
                }
                if (++b > end) {
                    end = lowest;
                    break;
                }
            }
        }
        auto* peak = new CPeak;
        peak->vSetStart(start);
        peak->vSetApex(apex);
        peak->vSetEnd(end);
        Add(peak);
        // The next search begins on this peak's end, so neighbours may share that point. The i + 1
        // makes sure the loop advances.
        i = std::max(end, i + 1);
    }
    return GetSize();
}

void CPeakList::vRecalcPeaks(const CValues& y, const CSlopeInteg& params, const CBaseList& baseline)
{
    // Linking comes first because the measurements interpolate between the linked base points.
    vSetPeaksBaseline(baseline);
    vCalcPeaks(y, params, baseline);
}

void CPeakList::vSetPeaksBaseline(const CBaseList& baseline)
{
    for (CPeak* peak : *this)
        vSetPeakBaseline(*peak, baseline);
}

void CPeakList::vSetPeakBaseline(CPeak& peak, const CBaseList& baseline)
{
    // The last base is the nearest one at or before the start, the next base the nearest at or
    // after the end. With base points at 0, 30, 60 and 99, a peak 35..58 gets 1 and 2, and a peak
    // 30..70 gets 1 and 3. Where no point qualifies, the old number stays.
    for (int k = baseline.GetUpperBound(); k >= 0; --k)
        if (baseline[k]->iGetIndex() <= peak.iGetStart()) {
            peak.vSetLastBase(k);
            break;
        }
    for (int k = 0; k < baseline.GetSize(); ++k)
        if (baseline[k]->iGetIndex() >= peak.iGetEnd()) {
            peak.vSetNextBase(k);
            break;
        }
}

void CPeakList::vCalcPeaks(const CValues& y, const CSlopeInteg& params, const CBaseList& baseline)
{
    for (int k = 0; k < GetSize();) {
        CPeak* peak = GetAt(k);
        vCalcPeakData(*peak, y, baseline);
        const double area = peak->dGetArea();
        // A maximum area of 0 or less means no upper limit. After a removal k stays, because the
        // next peak has moved into its place.
        if (params.dGetMinArea() > area || (params.dGetMaxArea() > 0 && area > params.dGetMaxArea())) {
            RemoveAt(k);
            delete peak;
        } else {
            ++k;
        }
    }
}

void CPeakList::vCalcPeakData(CPeak& peak, const CValues& y, const CBaseList& baseline)
{
    const int n = count(y);
    const int size = baseline.GetSize();
    // Peaks read from a file or edited by hand are checked here, so no index leaves the data.
    if (size == 0 || peak.iGetStart() < 0 || peak.iGetEnd() >= n || peak.iGetStart() > peak.iGetEnd())
        return;
    const int last = std::clamp(peak.iGetLastBase(), 0, size - 1);
    const int next = std::clamp(peak.iGetNextBase(), 0, size - 1);
    const int apex = std::clamp(peak.iGetApex(), peak.iGetStart(), peak.iGetEnd());
    // The start is read from the segment that begins at the last base and the end from the one
    // that finishes at the next base. These differ when base points lie inside the peak.
    const double atStart = size > 1 && last + 1 < size
                               ? interpolate(*baseline[last], *baseline[last + 1], peak.iGetStart())
                               : baseline[last]->dGetIntensity();
    const double atEnd = size > 1 && next >= 1
                             ? interpolate(*baseline[next - 1], *baseline[next], peak.iGetEnd())
                             : baseline[next]->dGetIntensity();
    peak.vSetBaseAtStart(atStart);
    peak.vSetBaseAtEnd(atEnd);
    // Exact comparison works where a base point lies on the edge, as it then carries the curve's
    // own value. Bit 1 marks a start on the baseline and bit 2 an end on it.
    if (y[peak.iGetStart()] == atStart)
        peak.vSetSeparation(peak.ulGetSeparation() | 1);
    if (y[peak.iGetEnd()] == atEnd)
        peak.vSetSeparation(peak.ulGetSeparation() | 2);
    peak.vSetHeight(y[apex] - baseAt(baseline, apex, last));
    double area = 0.0;
    // The end point is left out, so a point shared by two peaks counts once. For values 1, 3, 5, 2
    // over a baseline of 1 the area is 0 + 2 + 4 = 6. Points below the baseline add nothing.
    for (int i = peak.iGetStart(); i < peak.iGetEnd(); ++i)
        area += std::max(0.0, y[i] - baseAt(baseline, i, last));
    peak.vSetArea(area);
}

int CPeakList::bSplitPeak(int k, int index, const CValues& y, const CSlopeInteg& params,
                          const CBaseList& baseline)
{
    if (k < 0 || k >= GetSize() || index < 0 || index >= count(y))
        return 0;
    CPeak& p = *GetAt(k);
    if (!(p.iGetStart() < index && index < p.iGetEnd()))
        return 0;
    // The new peak is the right part, and both parts share the point `index`. Splitting 10..50 at
    // 30 gives 10..30 and 30..50.
    auto* peak = new CPeak;
    peak->vSetStart(index);
    peak->vSetApex(index);
    peak->vSetEnd(p.iGetEnd());
    for (int i = index + 1; i <= p.iGetEnd(); ++i)
        if (y[i] > y[peak->iGetApex()])
            peak->vSetApex(i);
    p.vSetEnd(index);
    // The left part keeps its apex unless that fell into the right part; then its highest point
    // before the split takes over.
    if (p.iGetApex() > p.iGetEnd()) {
        p.vSetApex(p.iGetStart());
        for (int i = p.iGetStart(); i < p.iGetEnd(); ++i)
            if (y[i] > y[p.iGetApex()])
                p.vSetApex(i);
    }
    // Inserting directly after k keeps the list sorted by start, which the search by position
    // depends on.
    InsertAt(k + 1, peak);
    vRecalcPeaks(y, params, baseline);
    return 1;
}

int CPeakList::bInsertPeak(int a, int b, const CValues& y, const CSlopeInteg& params,
                           const CBaseList& baseline)
{
    const int n = count(y);
    if (baseline.GetSize() == 0 || !(0 <= a && a < n - 1 && 0 < b && b < n && a < b))
        return 0;
    int start = a;
    int end = b;
    int pos = 0;
    while (pos < GetSize()) {
        CPeak* q = GetAt(pos);
        if (q->iGetStart() > b)
            break;
        const bool overlaps = (q->iGetStart() >= start && q->iGetStart() <= end) ||
                              (q->iGetEnd() >= start && q->iGetEnd() <= end) ||
                              (q->iGetStart() <= start && q->iGetEnd() >= end);
        if (!overlaps) {
            ++pos;
            continue;
        }
        // Neighbours reaching in by no more than 2 points trim the new peak, others give way to
        // it. For 20..60, a peak 5..22 moves the start to 22, a peak 30..40 is deleted, and a peak
        // 58..80 moves the end to 58.
        if (q->iGetEnd() - start > 2) {
            if (end - q->iGetStart() < 3) {
                end = q->iGetStart();
                break;
            }
            RemoveAt(pos);
            delete q;
        } else {
            start = q->iGetEnd();
            ++pos;
        }
    }
    // What the neighbours left may be no peak at all.
    if (start >= end)
        return 0;
    auto* peak = new CPeak;
    peak->vSetStart(start);
    peak->vSetEnd(end);
    peak->vSetApex(start);
    for (int i = start; i <= end; ++i)
        if (y[i] > y[peak->iGetApex()])
            peak->vSetApex(i);
    // pos is where the walk stopped, before the first peak to the right, so the order by start
    // holds.
    InsertAt(pos, peak);
    vRecalcPeaks(y, params, baseline);
    return 1;
}

// ---- baseline -----------------------------------------------------------------------------------

void CBaseList::vClean()
{
    for (CBasePt* point : *this)
        delete point;
    RemoveAll();
}

int CBaseList::iCreate(const CValues& y, const CSlopeInteg& params, const CPeakList& peaks)
{
    const int n = count(y);
    if (n == 0)
        return GetSize();
    const double lowest = *std::min_element(y.begin(), y.end());
    switch (params.iGetBaselineType()) {
    case 2:
        // Type 2 keeps base points that already exist and lays a line at zero just when there are
        // none.
        if (GetSize() == 0) {
            Add(new CBasePt(0, 0.0));
            Add(new CBasePt(n - 1, 0.0));
        }
        break;
    case 1:
        vClean();
        // Type 1 is a level line at the smallest value, with extra base points where the curve
        // touches it.
        Add(new CBasePt(0, lowest));
        for (int i = 1; i <= n - 3; ++i)
            if (y[i] == lowest)
                Add(new CBasePt(i, lowest));
        Add(new CBasePt(n - 1, lowest));
        break;
    default: {
        vClean();
        const int K = std::max(1, params.iGetKernel());
        const double N = params.dGetNoise();
        // The tests below take a background that stays level within the noise over a kernel. A
        // steeper one (a noiseless profile on a slope) would fail them at every point and leave
        // a flat line under the whole slope, so they then look at the values with the
        // background's slope taken out; the base points keep the values themselves.
        double slope = backgroundSlope(y);
        // With a noise of 3 and a kernel of 10, a slope of 0.5 changes the background by 5 and is
        // taken out; one of 0.1 changes it by 1 and is ignored.
        if (!(std::fabs(slope) * K > N))
            slope = 0.0;
        const auto level = [&y, slope](int i) { return y[i] - slope * i; };
        std::vector<bool> candidate(static_cast<std::size_t>(n), false);
        // A candidate lies at most N above each neighbour within K points on either side, which
        // leaves the low, quiet stretches.
        for (int i = 0; i <= n - 2; ++i) {
            bool ok = true;
            for (int k = 1; k <= K && ok; ++k) {
                if (i + k < n && level(i) - level(i + k) > N)
                    ok = false;
                if (i - k >= 0 && level(i) - level(i - k) > N)
                    ok = false;
            }
            candidate[i] = ok;
        }
        // Neighbouring candidates must not differ by more than N per point, and the higher one is
        // dropped. With N = 2, going from level 5 at point 10 to 11 at point 12 is a slope of 3,
        // so point 12 goes; going down to -1 instead drops point 10.
        int m = 0;
        for (int i = 1; i <= n - 2; ++i) {
            if (!candidate[i])
                continue;
            const double s = (level(i) - level(m)) / (i - m);
            if (s > N)
                candidate[i] = false;
            else if (-s > N)
                candidate[m] = false;
            if (candidate[i])
                m = i;
        }
        // Points strictly inside a peak are excluded, while its start and end may still carry base
        // points.
        for (const CPeak* peak : peaks)
            for (int i = std::max(0, peak->iGetStart() + 1); i < peak->iGetEnd() && i < n; ++i)
                candidate[i] = false;
        // The baseline has to reach both ends of the series. Where an end is no candidate, it
        // takes the value of the nearest one, or the lowest value if there is none.
        double first = lowest;
        if (candidate[0])
            first = y[0];
        else
            for (int i = 1; i <= n - 2; ++i)
                if (candidate[i]) {
                    first = y[i];
                    break;
                }
        Add(new CBasePt(0, first));
        for (int i = 1; i <= n - 2; ++i)
            if (candidate[i])
                Add(new CBasePt(i, y[i]));
        double lastValue = lowest;
        for (int i = n - 2; i >= 0; --i)
            if (candidate[i]) {
                lastValue = y[i];
                break;
            }
        Add(new CBasePt(n - 1, lastValue));
        break;
    }
    }
    // This runs for each baseline type, including points kept from before.
    iElimNegBase(y, params);
    return GetSize();
}

int CBaseList::iElimNegBase(const CValues& y, const CSlopeInteg&)
{
    const int n = count(y);
    // Each segment is split at the point lying deepest below it, and the left half is tested again
    // before moving on. Between (0, 10) and (10, 10), a lowest value of 6 at point 4 becomes a
    // base point (4, 6). New points fall strictly between two others, so the segments shrink and
    // the loop ends.
    int i = 0;
    while (i < GetSize() - 1) {
        const CBasePt& p = *GetAt(i);
        const CBasePt& q = *GetAt(i + 1);
        int worst = -1;
        double depth = 0.0;
        for (int j = std::max(p.iGetIndex() + 1, 0); j < q.iGetIndex() && j < n; ++j) {
            const double below = y[j] - interpolate(p, q, j);
            if (below < depth) {
                depth = below;
                worst = j;
            }
        }
        if (worst < 0) {
            ++i;
            continue;
        }
        InsertAt(i + 1, new CBasePt(worst, y[worst]));
    }
    return GetSize();
}
