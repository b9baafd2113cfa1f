// ZQBandEvent.cpp -- band events: samples, peaks and dips, shape measures, fits and the edits that reshape them.
#include <seqfit/ZQBandEvent.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace seqfit {

namespace {

/// Copies n samples from `from` to `to` (apart) and answers the largest of them and 0.0, in one pass.
double copyWithMaximum(const double* from, double* to, std::size_t n)
{
#if defined(__SSE2__)
    // maxpd(x, m) is `x > m ? x : m` lane by lane, the scalar rule: a NaN is passed over and -0.0
    // never replaces 0.0. The largest value does not depend on the order the samples are met in,
    // so neither the lanes nor the last step's overlap with the one before it (samples met twice,
    // copied twice alike) changes the answer.
    if (n >= 2) {
        __m128d m0 = _mm_setzero_pd(), m1 = _mm_setzero_pd();
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            const __m128d a = _mm_loadu_pd(from + i), b = _mm_loadu_pd(from + i + 2);
            _mm_storeu_pd(to + i, a);
            _mm_storeu_pd(to + i + 2, b);
            m0 = _mm_max_pd(a, m0);
            m1 = _mm_max_pd(b, m1);
        }
        if (i + 2 <= n) {
            const __m128d a = _mm_loadu_pd(from + i);
            _mm_storeu_pd(to + i, a);
            m0 = _mm_max_pd(a, m0);
            i += 2;
        }
        // An odd count ends with a pair that overlaps the one before: for five samples, 3 and 4
        // are loaded after 0 to 3. At least two samples are needed for this.
        if (i < n) {
            const __m128d a = _mm_loadu_pd(from + n - 2);
            _mm_storeu_pd(to + n - 2, a);
            m1 = _mm_max_pd(a, m1);
        }
        const __m128d m = _mm_max_pd(m1, m0);
        const double lo = _mm_cvtsd_f64(m), hi = _mm_cvtsd_f64(_mm_unpackhi_pd(m, m));
        return hi > lo ? hi : lo;
    }
#endif
    // Used for fewer than two samples, or for all lengths where SSE2 is not available; no samples
    // give 0.0.
    double top = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        to[i] = from[i];
        if (from[i] > top)
            top = from[i];
    }
    return top;
}

} // namespace

ZQBandEvent::ZQBandEvent(const ZQBandEvent& other)
    : startScan(other.startScan), endScan(other.endScan), chnlID(other.chnlID), maxHeight(other.maxHeight),
      samples(other.samples)
{ }

// A source with a negative endScan is not copied, and the target keeps the event it held.
ZQBandEvent& ZQBandEvent::operator=(const ZQBandEvent& other)
{
    if (this == &other || other.endScan < 0)
        return *this;
    startScan = other.startScan;
    endScan = other.endScan;
    maxHeight = other.maxHeight;
    chnlID = other.chnlID;
    samples = other.samples;
    return *this;
}

// Copies the samples of scans start to end inclusive, so later writes to the trace do not reach
// the event. A range outside the trace is ignored and the old event stays.
void ZQBandEvent::set(int start, int end, int chnl, const traceanl::ZQTrace& trace)
{
    if (start < 0 || end < start || end >= trace.getNumData())
        return;
    startScan = start;
    endScan = end;
    // Masking and narrowing keep -1 as -1, so a negative channel still reads as negative.
    chnlID = static_cast<signed char>(chnl & 0xFF);
    const auto n = static_cast<std::size_t>(end - start + 1);
    maxHeight = copyWithMaximum(trace.sampleAddress(start), samples.overwrite(n), n);
}

// Has to follow any edit that may change the largest sample, since maxHeight is stored and not
// derived on demand. An empty or all-negative event gets 0.0.
void ZQBandEvent::calculateMaxHeight()
{
    // Four running maxima side by side instead of one chain: the largest of the samples (and 0.0)
    // is the same whichever order they are compared in, and a NaN is passed over in every lane.
    // Read only: the samples' kept peak count stays.
    const double* x = std::as_const(samples).data();
    double m[4] = {0.0, 0.0, 0.0, 0.0};
    const std::size_t n = samples.size();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (std::size_t k = 0; k < 4; ++k)
            if (x[i + k] > m[k])
                m[k] = x[i + k];
    for (; i < n; ++i)
        if (x[i] > m[0])
            m[0] = x[i];
    double top = m[0];
    for (std::size_t k = 1; k < 4; ++k)
        if (m[k] > top)
            top = m[k];
    maxHeight = top;
}

// Any scan may be asked for: outside the event, or in an empty one, the height is 0.0.
double ZQBandEvent::getHeight(int scan) const
{
    if (samples.empty() || scan < startScan || scan > endScan)
        return 0.0;
    return h(scan - startScan);
}

// The comparisons are strict, so a plateau has no peak: 1, 3, 3, 1 has none, while 3, 2, 5 has one
// at each end. A single sample always counts as a peak. The index must lie inside the event.
bool ZQBandEvent::isPeak(int i) const
{
    const int n = getLength();
    if (n == 1)
        return i == 0;
    if (i == 0)
        return h(0) > h(1);
    if (i == n - 1)
        return h(n - 1) > h(n - 2);
    return h(i) > h(i - 1) && h(i) > h(i + 1);
}

std::vector<int> ZQBandEvent::peakIndices() const
{
    std::vector<int> peaks;
    for (int i = 0; i < getLength(); ++i)
        if (isPeak(i))
            peaks.push_back(i);
    return peaks;
}

int ZQBandEvent::peakIndex(int k) const
{
    // The walkers ask for single peaks many times per event: counted in place, with no list built,
    // isPeak's tests written out for the ends and the interior.
    const int n = getLength();
    if (k < 0 || n == 0)
        return -1;
    if (n == 1)
        return k == 0 ? 0 : -1;
    const double* x = samples.data();
    // k-- runs only when the sample is a peak, so k counts the peaks still to pass. In 5, 2, 7
    // with k 1, the first sample lowers it to 0 and the last one is the answer.
    if (x[0] > x[1] && k-- == 0)
        return 0;
    for (int i = 1; i < n - 1; ++i)
        if (x[i] > x[i - 1] && x[i] > x[i + 1] && k-- == 0)
            return i;
    return x[n - 1] > x[n - 2] && k == 0 ? n - 1 : -1;
}

int ZQBandEvent::lastPeakIndex() const
{
    // The last peak in peak order is the latest sample that is one: searched from the end.
    const int n = getLength();
    // One sample is its own peak at index 0; an empty event gives -1.
    if (n <= 1)
        return n - 1;
    const double* x = samples.data();
    if (x[n - 1] > x[n - 2])
        return n - 1;
    for (int i = n - 2; i >= 1; --i)
        if (x[i] > x[i - 1] && x[i] > x[i + 1])
            return i;
    return x[0] > x[1] ? 0 : -1;
}

// Gives 0.0 when no sample is a strict peak, although getLastPeakLocatn still names a scan for
// such an event.
double ZQBandEvent::getLastPeakHeight() const
{
    const int i = lastPeakIndex();
    return i < 0 ? 0.0 : h(i);
}

int ZQBandEvent::getNumPeaks() const
{
    // Asked many times of each event by the walkers and the passes; kept until the samples change.
    const int kept = samples.keptCount();
    // A negative kept count means that none is held. Builds with assertions count again to check
    // the kept value.
    if (kept >= 0) {
        assert(kept == countPeaks());
        return kept;
    }
    const int count = countPeaks();
    samples.keepCount(count);
    return count;
}

int ZQBandEvent::countPeaks() const
{
    const int n = getLength();
    // Short events go through isPeak, because the code below reads x[1] and x[n - 2], which a
    // shorter event may not have.
    if (n < 3) {
        int count = 0;
        for (int i = 0; i < n; ++i)
            count += isPeak(i) ? 1 : 0;
        return count;
    }
    // isPeak's tests without its branches: the ends against their one neighbour, the interior
    // samples against both.
    const double* x = samples.data();
    int count = (x[0] > x[1]) + (x[n - 1] > x[n - 2]);
    int i = 1;
#if defined(__SSE2__)
    // Two interior samples a step (most events are a few samples long, too short for the
    // compiler's own wide loop): a lane where both comparisons hold is all ones, -1 as an integer,
    // taken from the tally.
    __m128i tally = _mm_setzero_si128();
    // Each step also reads the sample after its pair, so i + 2 must not pass the last index.
    for (; i + 2 <= n - 1; i += 2) {
        const __m128d at = _mm_loadu_pd(x + i);
        const __m128d rises = _mm_cmpgt_pd(at, _mm_loadu_pd(x + i - 1));
        const __m128d falls = _mm_cmpgt_pd(at, _mm_loadu_pd(x + i + 1));
        tally = _mm_sub_epi64(tally, _mm_castpd_si128(_mm_and_pd(rises, falls)));
    }
    count += static_cast<int>(_mm_cvtsi128_si64(tally) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(tally, tally)));
#endif
    // Takes the interior sample the paired loop left over, or all of them without SSE2. The single
    // & evaluates both tests without a branch.
    for (; i < n - 1; ++i)
        count += (x[i] > x[i - 1]) & (x[i] > x[i + 1]);
    return count;
}

// Peaks are numbered from 0 in scan order. A missing one gives startScan - 1, a scan outside the
// event that callers can tell apart.
int ZQBandEvent::getPeakLocatn(int k) const
{
    const int i = peakIndex(k);
    return i < 0 ? startScan - 1 : startScan + i;
}

double ZQBandEvent::getPeakHeight(int k) const
{
    const int i = peakIndex(k);
    return i < 0 ? 0.0 : h(i);
}

// Of several equal highest samples the first is taken. An empty event answers startScan.
int ZQBandEvent::getSummitLocatn() const
{
    if (samples.empty())
        return startScan;
    return startScan + static_cast<int>(std::max_element(samples.begin(), samples.end()) - samples.begin());
}

int ZQBandEvent::getFirstPeakLocatn() const
{
    return firstPeakOf(samples, startScan);
}

int ZQBandEvent::getLastPeakLocatn() const
{
    return lastPeakOf(samples, startScan);
}

// Without a strict peak the highest sample stands in, so there is always an answer: 1, 3, 3, 1
// starting at scan 100 gives 101, where getPeakLocatn(0) gives 99. An empty run gives start.
int ZQBandEvent::firstPeakOf(std::span<const double> run, int start)
{
    const int n = static_cast<int>(run.size());
    auto h = [&](int i) { return run[static_cast<std::size_t>(i)]; };
    if (n > 1 && h(0) > h(1))
        return start;
    for (int i = 1; i < n - 1; ++i)
        if (h(i) > h(i - 1) && h(i) > h(i + 1))
            return start + i;
    return start + static_cast<int>(std::max_element(run.begin(), run.end()) - run.begin());
}

// Searches from the end. The first sample is not tested as a peak; a run that only falls, such as
// 5, 2, 1, reaches it as the highest sample.
int ZQBandEvent::lastPeakOf(std::span<const double> run, int start)
{
    const int n = static_cast<int>(run.size());
    auto h = [&](int i) { return run[static_cast<std::size_t>(i)]; };
    if (n > 1 && h(n - 1) > h(n - 2))
        return start + n - 1;
    for (int i = n - 2; i >= 1; --i)
        if (h(i) > h(i - 1) && h(i) > h(i + 1))
            return start + i;
    return start + static_cast<int>(std::max_element(run.begin(), run.end()) - run.begin());
}

int ZQBandEvent::getDipLocatnAfterPeak(int k) const
{
    // A k of -1 stands for the edge before the first peak and gives startScan when the event has
    // peaks. Past the last peak the answer is endScan, so peak k always has an edge on both sides.
    if (k < 0)
        return getNumPeaks() - 1 > k ? startScan : endScan;
    const int first = peakIndex(k);
    int second = -1;
    for (int i = first + 1; first >= 0 && i < getLength() && second < 0; ++i)
        if (isPeak(i))
            second = i;
    if (second < 0)
        return endScan;
    const int lo = first + 1;
    const int hi = second - 1;
    // Ties go to the scan nearest the middle: between peaks at indices 2 and 6, a flat dip over 3
    // to 5 gives 4. Two strict peaks are never adjacent, so there is at least one sample to
    // choose.
    const double middle = (lo + hi) / 2.0;
    int best = lo;
    for (int i = lo + 1; i <= hi; ++i) {
        if (h(i) < h(best) || (h(i) == h(best) && std::fabs(i - middle) < std::fabs(best - middle)))
            best = i;
    }
    return startScan + best;
}

// Dip height over the lower of the two peaks, so a small value means a deep dip: peaks of 100 and
// 80 with a dip of 20 give 0.25. Without a second peak, or with a lower peak of zero, it is 1.0.
double ZQBandEvent::getRelativeDepthOfDipAfterPeak(int k) const
{
    if (k < 0 || k >= getNumPeaks() - 1)
        return 1.0;
    const double lower = std::min(getPeakHeight(k), getPeakHeight(k + 1));
    if (lower == 0.0)
        return 1.0;
    return getDipHeightAfterPeak(k) / lower;
}

// Works in indices from the start of the event, not in scans: samples 1 and 3 give 0.75. The sum
// is clipped to the event, but the fallback for a total that is not positive is the middle of from
// and to as given.
double ZQBandEvent::getCentroid(int from, int to) const
{
    double weighted = 0.0, total = 0.0;
    for (int i = std::max(from, 0); i <= std::min(to, getLength() - 1); ++i) {
        weighted += i * h(i);
        total += h(i);
    }
    if (!(total > 0))
        return (from + to) * 0.5;
    return weighted / total;
}

double ZQBandEvent::getCentroid() const
{
    return getCentroid(0, getLength() - 1) + startScan;
}

// Mirrors one side of the event onto the other about the centroid and returns the root mean square
// difference relative to the top. from and to only place the centroid; the comparison runs over
// the whole event.
double ZQBandEvent::calAsymmetryIndex(int from, int to) const
{
    const int n = getLength();
    if (n == 0)
        return 0.0;
    // Negative samples can pull the centroid outside the event, where it has no mirror image.
    const double c = std::clamp(getCentroid(from, to), 0.0, static_cast<double>(n - 1));
    const int ic = static_cast<int>(c);
    const double f = c - ic;
    double top = h(0);
    for (int i = 1; i < n; ++i)
        if (h(i) > top)
            top = h(i);
    if (top == 0.0)
        return 0.0;
    // Offsets up to m - 1 can be read on both sides. With five samples and the centroid at 2.0, m
    // is 2 and only offset 1 is paired.
    const int m = std::min(ic + 1, (n - 1) - ic);
    double sum = 0.0;
    int count = 0;
    for (int j = 1; j <= m - 1; ++j) {
        // The centroid usually falls between two samples, so both sides are interpolated by its
        // fraction f.
        const double left = h(ic - j) + (h(ic - j + 1) - h(ic - j)) * f;
        const double right = h(ic + j) + (h(ic + j + 1) - h(ic + j)) * f;
        const double d = (left - right) / top;
        sum += d * d;
        ++count;
    }
    // Samples without a partner on the other side count with their full height, as if the missing
    // side were zero.
    for (int j = m; j <= ic; ++j, ++count)
        sum += (h(ic - j) / top) * (h(ic - j) / top);
    for (int j = m; j <= (n - 1) - ic - 1; ++j, ++count)
        sum += (h(ic + 1 + j) / top) * (h(ic + 1 + j) / top);
    return count > 0 ? std::sqrt(sum / count) : 0.0;
}

// Measures only a lone peak or an inner one; the outer peaks of a multi-peak event give 0.0.
double ZQBandEvent::calAsymmetryIndex(int k) const
{
    const int numPeaks = getNumPeaks();
    if (numPeaks == 1 && k == 0)
        return calAsymmetryIndex(0, getLength() - 1);
    if (k <= 0 || k >= numPeaks - 1)
        return 0.0;
    return calAsymmetryIndex(getDipLocatnAfterPeak(k - 1) - startScan, getDipLocatnAfterPeak(k) - startScan);
}

// Spans from the first to the last sample above half of maxHeight, with any dip between them
// included. For 0, 4, 10, 6, 1 those are indices 2 and 3, which gives 3. If no sample is above
// half, the whole event is taken.
double ZQBandEvent::getWidthAtHalfHeight() const
{
    const double half = maxHeight * 0.5;
    const int n = getLength();
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i)
        if (h(i) > half) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0) {
        first = 0;
        last = n - 1;
    }
    return last - first + 2;
}

// Width of the first lobe at the height of the dip behind it, with the crossing on the outer flank
// interpolated. For 2, 6, 4, 8, 1 the dip is 4 at index 2 and the flank crosses 4 halfway between
// 0 and 1, so the width is 1.5.
double ZQBandEvent::getFirstLobeWidth() const
{
    if (getNumPeaks() < 2)
        return 0.0;
    const int d = getDipLocatnAfterPeak(0);
    const double depth = getHeight(d);
    int i = 0;
    while (i < getLength() - 1 && !(h(i) >= depth))
        ++i;
    // Before the first sample the signal is taken as zero, so a lobe that starts above the dip
    // still gets a slope.
    const double before = i == 0 ? 0.0 : h(i - 1);
    const double rise = h(i) - before;
    return (d - (startScan + i)) + (rise != 0.0 ? (h(i) - depth) / rise : 0.0);
}

// Mirror image of getFirstLobeWidth, searched from the end and with zero assumed past the last
// sample. Events with fewer than two peaks give 0.0.
double ZQBandEvent::getLastLobeWidth() const
{
    const int numPeaks = getNumPeaks();
    if (numPeaks < 2)
        return 0.0;
    const int d = getDipLocatnAfterPeak(numPeaks - 2);
    const double depth = getHeight(d);
    const int n = getLength();
    int i = n - 1;
    while (i > 0 && !(h(i) >= depth))
        --i;
    const double after = i == n - 1 ? 0.0 : h(i + 1);
    const double fall = h(i) - after;
    return ((startScan + i) - d) + (fall != 0.0 ? (h(i) - depth) / fall : 0.0);
}

double ZQBandEvent::getArea() const
{
    double sum = 0.0;
    for (double v : samples)
        sum += v;
    return sum;
}

// A lone peak always passes. With more, a first or last peak on the very edge of the event fails,
// as does any pair closer than minSpacing; with 3, peaks 2 apart fail and 3 apart pass.
int ZQBandEvent::arePeaksWellSeprated(double minSpacing) const
{
    const std::vector<int> peaks = peakIndices();
    if (peaks.size() == 1)
        return 1;
    if (getFirstPeakLocatn() == startScan || getLastPeakLocatn() == endScan)
        return 0;
    for (std::size_t k = 1; k < peaks.size(); ++k)
        if (peaks[k] - peaks[k - 1] < minSpacing)
            return 0;
    return 1;
}

int ZQBandEvent::dominate(int scan, double height) const
{
    return !samples.empty() && scan >= startScan && scan <= endScan && h(scan - startScan) > height;
}

// A sample equal to the height counts here, whereas dominate asks for a strictly higher one.
int ZQBandEvent::enclose(double height, int scan) const
{
    return !samples.empty() && scan >= startScan && scan <= endScan && h(scan - startScan) >= height;
}

// The other event must lie within these scans and nowhere rise above this one; equal heights pass
// and the channels are not compared.
int ZQBandEvent::enclose(const ZQBandEvent& other) const
{
    if (samples.empty() || other.samples.empty() || other.startScan < startScan || other.endScan > endScan)
        return 0;
    for (int s = other.startScan; s <= other.endScan; ++s)
        if (other.getHeight(s) > getHeight(s))
            return 0;
    return 1;
}

// An event without a strict peak passes the first test with a height of 0.0, so a positive
// minHeight turns it away. Both height limits are inclusive.
int ZQBandEvent::isGoodEvent(double minHeight, double maxHeightLimit, int minLength) const
{
    if (getNumPeaks() > 1)
        return 0;
    const double first = getPeakHeight(0);
    if (first > maxHeightLimit || first < minHeight)
        return 0;
    return getLength() < minLength ? 0 : 1;
}

// Describes the event as one peak without any iteration: the sigma is 0.4 of the length, so 10
// samples give 4.0, and variance and base are constants. Without useCentroid the location is the
// first strict peak, which is startScan - 1 if there is none.
void ZQBandEvent::fitSinglePeak(ZQPeakSequen& peak, int useCentroid) const
{
    peak.setQualityLevel(1.0);
    peak.setStartPnt(startScan);
    peak.setEndPnt(endScan);
    peak.setTraceCode(chnlID);
    peak.setAsymmetryIndex(calAsymmetryIndex(0, getLength() - 1));
    peak.setVariance(0.05);
    peak.setHeight(maxHeight);
    peak.setSigma(0.4 * getLength());
    peak.setLocatn(useCentroid ? getCentroid() : static_cast<double>(getPeakLocatn(0)));
    peak.setBase(0.0);
}

void ZQBandEvent::fitMultiPeaks(std::span<ZQPeakSequen> peaks) const
{
    const int numPeaks = std::min(getNumPeaks(), static_cast<int>(peaks.size()));
    // Taken from the event's full count, so a short span does not turn its final entry into an end
    // peak.
    const int last = getNumPeaks() - 1;
    int b = startScan;
    for (int k = 0; k < numPeaks; ++k) {
        const int d = getDipLocatnAfterPeak(k);
        ZQPeakSequen& p = peaks[static_cast<std::size_t>(k)];
        p.setQualityLevel(1.0);
        p.setStartPnt(b);
        p.setEndPnt(d);
        p.setTraceCode(chnlID);
        p.setAsymmetryIndex(k == 0 || k == last ? 0.0 : calAsymmetryIndex(b - startScan, d - startScan));
        p.setVariance(0.05);
        p.setHeight(getPeakHeight(k));
        p.setSigma(0.4 * (d - b + 1));
        p.setBase(0.0);
        p.setLocatn(getPeakLocatn(k));
        // The dip scan belongs to both peaks, as the end of one and the start of the next.
        b = d;
    }
}

std::vector<ZQPeakSequen> ZQBandEvent::fitPeaks() const
{
    const int numPeaks = getNumPeaks();
    std::vector<ZQPeakSequen> fitted(static_cast<std::size_t>(numPeaks));
    // A lone peak takes the event's maxHeight and its asymmetry, which fitMultiPeaks would set to
    // 0.0 for an outer peak. No peaks give an empty list.
    if (numPeaks == 1)
        fitSinglePeak(fitted[0], 0);
    else if (numPeaks > 1)
        fitMultiPeaks(fitted);
    return fitted;
}

// Cuts the event down to the samples from index from to index to, both included.
void ZQBandEvent::keep(int from, int to)
{
    samples.assign(samples.begin() + from, samples.begin() + to + 1);
    // Both ends are counted from the old startScan, so endScan must be set first: from scan 100,
    // keep(3, 8) gives 103 to 108.
    endScan = startScan + to;
    startScan += from;
    calculateMaxHeight();
}

// Copies an inclusive index range and leaves this event as it is; other has to be a different
// object.
void ZQBandEvent::copyPartTo(int from, int to, ZQBandEvent& other) const
{
    other.startScan = startScan + from;
    other.endScan = startScan + to;
    other.chnlID = chnlID;
    other.samples.assign(samples.begin() + from, samples.begin() + to + 1);
}

// The dip becomes the new first sample. An event with fewer than two peaks is left alone.
void ZQBandEvent::truncatFirstPeak()
{
    if (getNumPeaks() > 1)
        keep(getDipLocatnAfterPeak(0) - startScan, getLength() - 1);
}

// The dip before the last peak stays as the new final sample.
void ZQBandEvent::truncatLastPeak()
{
    const int numPeaks = getNumPeaks();
    if (numPeaks > 1)
        keep(0, getDipLocatnAfterPeak(numPeaks - 2) - startScan);
}

// Splits the event around inner peak k: this event ends at the dip before it, rest begins at the
// dip after it, and the samples between are lost. An outer peak is refused, and so is passing the
// event itself as rest.
void ZQBandEvent::deletePeakInMiddle(int k, ZQBandEvent& rest)
{
    if (&rest == this || k <= 0 || k >= getNumPeaks() - 1)
        return;
    const int d1 = getDipLocatnAfterPeak(k - 1) - startScan;
    const int d2 = getDipLocatnAfterPeak(k) - startScan;
    // Copied before keep, which discards these samples.
    copyPartTo(d2, getLength() - 1, rest);
    rest.calculateMaxHeight();
    keep(0, d1);
}

// Looks back from scan for a peak, then forward to the next strict dip, and divides the event
// there. For 1, 5, 2, 6, 1 starting at scan 0, a scan of 1.5 finds the 5 and cuts at the 2, which
// both parts keep.
void ZQBandEvent::splitTail(double scan, ZQBandEvent& tail)
{
    const int n = getLength();
    if (&tail == this || n < 2 || !(scan >= startScan && scan < endScan + 1.0))
        return;
    int k = static_cast<int>(scan) - startScan;
    bool found = k == 0 && h(0) > h(1);
    // The search reads h(k + 1), so it cannot start on the last sample.
    if (k == n - 1)
        k = n - 2;
    while (!found && k > 0) {
        if (h(k) > h(k + 1) && h(k) > h(k - 1))
            found = true;
        else
            --k;
    }
    if (!found && h(0) > h(1)) {
        k = 0;
        found = true;
    }
    if (found) {
        ++k;
        // If no strict dip follows, k stops at the last sample and the tail receives just that
        // one.
        while (k < n - 1 && !(h(k) < h(k + 1) && h(k) < h(k - 1)))
            ++k;
    }
    copyPartTo(k, n - 1, tail);
    keep(0, k);
}

// Flattens the dip between strict peaks closer than minSpacing, one pair per pass, until none is
// left.
void ZQBandEvent::eliminateClosePeaks(double minSpacing)
{
    if (getNumPeaks() <= 1)
        return;
    // Each straight line takes at least one peak away; the bound only guards against rounding.
    for (int pass = 0; pass < getLength(); ++pass) {
        // Listed afresh each pass, because the last straight line changed which samples are peaks.
        const std::vector<int> peaks = peakIndices();
        std::size_t k = 1;
        while (k < peaks.size() && !(peaks[k] - peaks[k - 1] > 0 && peaks[k] - peaks[k - 1] < minSpacing))
            ++k;
        if (k >= peaks.size())
            return;
        const int p = peaks[k - 1];
        const int q = peaks[k];
        const double hp = h(p);
        const double hq = h(q);
        // From 10 at index 4 to 16 at index 7 the samples between become 12 and 14, so the lower
        // peak now lies on a rise and is no longer one. Equal heights leave a plateau without a
        // peak.
        for (int s = p + 1; s < q; ++s)
            samples[static_cast<std::size_t>(s)] = hp + (hq - hp) * (s - p) / (q - p);
    }
}

// Appends the fitted peaks lying strictly between from and to, without clearing out, and returns
// how many were added.
int ZQBandEvent::extractPeaksFromOneEnd(double from, double to, std::vector<ZQPeakSequen>& out)
{
    if (getNumPeaks() == 0)
        return 0;
    const std::vector<ZQPeakSequen> fitted = fitPeaks();
    int copied = 0;
    int lastCopied = -1;
    for (std::size_t k = 0; k < fitted.size(); ++k)
        if (fitted[k].getLocatn() > from && fitted[k].getLocatn() < to) {
            out.push_back(fitted[k]);
            ++copied;
            lastCopied = static_cast<int>(k);
        }
    if (lastCopied >= 0) {
        // When the first peak was taken and the last lies beyond to, the event is cut to start at
        // the dip after the last peak copied.
        const int d = getDipLocatnAfterPeak(lastCopied) - startScan;
        const double f = getFirstPeakLocatn();
        const double l = getLastPeakLocatn();
        if (f >= from && l > to && f < to)
            keep(d, getLength() - 1);
        else if (f < from && l > from && l <= to)
            keep(0, d);
    }
    calculateMaxHeight();
    return copied;
}

} // namespace seqfit
