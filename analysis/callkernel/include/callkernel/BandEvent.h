// BandEvent.h -- a run of scans of one channel with its own samples, its peaks and dips, its shape
// measures, the peaks fitted to it and the edits that cut it: one model for both callers.
#pragma once

#include <callkernel/EventSamples.h>
#include <callkernel/FirstMaximum.h>
#include <callkernel/KeptPeaks.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callkernel {

/// Where the generations part. Each flag names the newer caller's answer; the older one gives the
/// other, as its results were made with it.
struct BandEventRules {
    /// A range that leaves the trace still becomes the event's range, over zeros (a reversed one
    /// over none); else such a range changes nothing.
    bool zeroFillOutsideTrace = false;
    /// A one-sample event answers every peak number with its sample; else only peak 0.
    bool onePeakAnswersEveryNumber = false;
    /// The first and last peaks are found among all the event's peaks. Else the first is looked
    /// for among the first and inner samples only, the last among the last and inner ones, and an
    /// event without one there answers its summit, though its other end may be a peak.
    bool endPeaksOfAllSamples = false;
    /// An event whose highest sample is not positive has asymmetry 0; else only one whose highest
    /// sample is 0.
    bool asymmetryNeedsPositiveTop = false;
    /// Peak 0 of an event without peaks has the asymmetry of the whole event; else 0.
    bool peaklessAsymmetryOfWhole = false;
    /// An event without peaks counts as well separated; else only when its summit is inside it.
    bool peaklessWellSeparated = false;
    /// extractPeaksFromOneEnd cuts copied peaks at the event's end off before the first of them,
    /// so they are not handed out again; else the cut falls at the dip after the last copied one,
    /// which leaves an ending run of them in place.
    bool cutCopiedTail = false;
    /// The tail splitTail gives has its own maximum height; else it keeps the one it held.
    bool splitTailHeight = false;
};

/// The band event of a caller over its own fitted peak (Peak, with setters for range, channel,
/// quality level, asymmetry, variance, height, sigma, base and location, and a sigma above 0 for a
/// filled slot) and its own sample store (Store: EventSamples, or VectorSamples for a caller that
/// keeps its events in large numbers). Self is the caller's class, so that links and other events
/// answer it.
///
/// Scans are absolute unless a name says "relative"; peak numbers k count the event's peaks in
/// scan order. Peaks are strict: the first sample when above the second, every inner sample above
/// both neighbours, the last sample when above the one before; a one-sample event is one peak. The
/// event keeps its own copy of the samples, so edits never touch the trace. Nothing but the
/// maximum height and the peak count and end peaks is kept, and those are dropped by every write. An unset
/// event has start and end -1 and no samples.
template <class Peak, class Self, BandEventRules rules, class Store = EventSamples>
class BandEvent {
public:
    BandEvent() = default;
    /// Copies range, channel, height and samples; the copy is not linked.
    BandEvent(const BandEvent& other)
        : startScan(other.startScan), endScan(other.endScan), chnlID(other.chnlID),
          maxHeight(other.maxHeight), samples(other.samples)
    { }
    /// The same, but the link stays, and an unset source (negative end) changes nothing.
    BandEvent& operator=(const BandEvent& other)
    {
        if (this == &other || other.endScan < 0)
            return *this;
        startScan = other.startScan;
        endScan = other.endScan;
        chnlID = other.chnlID;
        maxHeight = other.maxHeight;
        samples = other.samples;
        return *this;
    }
    ~BandEvent() = default;

    /// The samples start..end of a channel's trace (all its samples).
    void set(int start, int end, int chnl, std::span<const double> trace)
    {
        const int numData = static_cast<int>(trace.size());
        const bool inside = start >= 0 && end >= start && end < numData;
        if (!inside && !rules.zeroFillOutsideTrace)
            return;
        startScan = start;
        endScan = end;
        chnlID = static_cast<signed char>(chnl & 0xFF);
        const auto n = static_cast<std::size_t>(std::max(end - start + 1, 0));
        double* to = samples.overwrite(n);
        if (inside) {
            maxHeight = copyWithMaximum(trace.data() + start, to, n);
        } else {
            std::fill(to, to + n, 0.0);
            maxHeight = 0.0;
        }
    }

    /// The sample at a scan, 0 outside the event.
    double getHeight(int scan) const
    {
        if (samples.empty() || scan < startScan || scan > endScan)
            return 0.0;
        return h(scan - startScan);
    }
    int getStartScan() const { return startScan; }
    int getEndScan() const { return endScan; }
    char getChnlID() const { return chnlID; }
    double getMaxHeight() const { return maxHeight; }
    int getLength() const { return static_cast<int>(samples.size()); }
    Self* getPnterToNext() const { return next; }
    void setPnterToNext(Self* e) { next = e; }

    bool enclose(const BandEvent& other) const
    {
        if (samples.empty() || other.samples.empty() || other.startScan < startScan ||
            other.endScan > endScan)
            return false;
        for (int t = other.startScan; t <= other.endScan; ++t)
            if (other.getHeight(t) > getHeight(t))
                return false;
        return true;
    }
    bool enclose(double level, int scan) const
    {
        return !samples.empty() && scan >= startScan && scan <= endScan && h(scan - startScan) >= level;
    }
    bool dominate(int scan, double level) const
    {
        return !samples.empty() && scan >= startScan && scan <= endScan && h(scan - startScan) > level;
    }

    int getNumPeaks() const
    {
        // Asked many times of each event by the searches and passes; kept until the samples change.
        KeptPeaks& kept = samples.keptPeaks();
        if (kept.count == KeptPeaks::kUnknown)
            kept.count = countPeaks();
        return kept.count;
    }
    /// startScan - 1 when there is no peak k.
    int getPeakLocatn(int k) const
    {
        const int i = peakIndex(k);
        return i < 0 ? startScan - 1 : startScan + i;
    }
    /// 0 when there is no peak k.
    double getPeakHeight(int k) const
    {
        const int i = peakIndex(k);
        return i < 0 ? 0.0 : h(i);
    }
    double getFirstPeakHeight() const { return getPeakHeight(0); }
    /// The height of the last peak, 0 without one.
    double getLastPeakHeight() const
    {
        const int i = lastPeakIndex();
        return i < 0 ? 0.0 : h(i);
    }
    /// The earliest highest sample's scan; the start for an event without samples.
    int getSummitLocatn() const
    {
        if (samples.empty())
            return startScan;
        return startScan + static_cast<int>(firstMaximumIndex(samples.data(), samples.size()));
    }
    /// The first (last) peak; the summit when there is none (see endPeaksOfAllSamples).
    int getFirstPeakLocatn() const
    {
        if (!rules.endPeaksOfAllSamples)
            return firstPeakOf(samples, startScan);
        const int i = firstPeakIndex();
        return i < 0 ? getSummitLocatn() : startScan + i;
    }
    int getLastPeakLocatn() const
    {
        if (!rules.endPeaksOfAllSamples)
            return lastPeakOf(samples, startScan);
        const int i = lastPeakIndex();
        return i < 0 ? getSummitLocatn() : startScan + i;
    }
    /// The older answers for the samples of a run beginning at scan start, without an event made of
    /// them (its walkers ask them of runs they mostly do not keep).
    static int firstPeakOf(std::span<const double> run, int start)
    {
        const int n = static_cast<int>(run.size());
        auto at = [&](int i) { return run[static_cast<std::size_t>(i)]; };
        if (n > 1 && at(0) > at(1))
            return start;
        for (int i = 1; i < n - 1; ++i)
            if (at(i) > at(i - 1) && at(i) > at(i + 1))
                return start + i;
        return start + static_cast<int>(std::max_element(run.begin(), run.end()) - run.begin());
    }
    static int lastPeakOf(std::span<const double> run, int start)
    {
        const int n = static_cast<int>(run.size());
        auto at = [&](int i) { return run[static_cast<std::size_t>(i)]; };
        if (n > 1 && at(n - 1) > at(n - 2))
            return start + n - 1;
        for (int i = n - 2; i >= 1; --i)
            if (at(i) > at(i - 1) && at(i) > at(i + 1))
                return start + i;
        return start + static_cast<int>(std::max_element(run.begin(), run.end()) - run.begin());
    }

    /// The lowest sample between peaks k and k + 1, of equal ones the nearest to the middle of that
    /// stretch (the earlier of two); the end scan after the last peak and for larger k, the start
    /// scan for negative k (the end for an event without peaks asked about k = -1).
    int getDipLocatnAfterPeak(int k) const
    {
        const int numPeaks = getNumPeaks();
        if (k < 0)
            return numPeaks - 1 > k ? startScan : endScan;
        if (k >= numPeaks - 1)
            return endScan;
        const int first = peakIndex(k);
        int second = -1;
        for (int i = first + 1; first >= 0 && i < getLength() && second < 0; ++i)
            if (isPeak(i))
                second = i;
        if (second < 0)
            return endScan;
        const int lo = first + 1;
        const int hi = second - 1;
        const double middle = (lo + hi) / 2.0;
        int best = lo;
        for (int i = lo + 1; i <= hi; ++i)
            if (h(i) < h(best) || (h(i) == h(best) && std::fabs(i - middle) < std::fabs(best - middle)))
                best = i;
        return startScan + best;
    }
    double getDipHeightAfterPeak(int k) const { return getHeight(getDipLocatnAfterPeak(k)); }
    /// The dip after peak k over the lower of its two peaks; 1.0 for k outside 0 .. peaks - 2 and
    /// when the lower peak is 0, which has no depth to measure against.
    double getRelativeDepthOfDipAfterPeak(int k) const
    {
        if (k < 0 || k >= getNumPeaks() - 1)
            return 1.0;
        const double lower = std::min(getPeakHeight(k), getPeakHeight(k + 1));
        if (lower == 0.0)
            return 1.0;
        return getDipHeightAfterPeak(k) / lower;
    }

    /// Relative centroid over relative indices from..to; (from + to) x 0.5 without positive weight.
    double getCentroid(int from, int to) const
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
    /// The absolute centroid of the whole event.
    double getCentroid() const { return getCentroid(0, getLength() - 1) + startScan; }
    /// Root-mean-square difference of the samples mirrored about the centroid of from..to, over the
    /// highest sample.
    double calAsymmetryIndex(int from, int to) const
    {
        const int n = getLength();
        if (n == 0)
            return 0.0;
        // Negative samples can pull the centroid outside the event, where it has no mirror image.
        const double c = std::clamp(getCentroid(from, to), 0.0, static_cast<double>(n - 1));
        const int ic = static_cast<int>(c);
        const double f = c - ic;
        const double top = h(firstMaximumIndex(samples.data(), samples.size()));
        if (rules.asymmetryNeedsPositiveTop ? !(top > 0) : top == 0.0)
            return 0.0;
        const int m = std::min(ic + 1, (n - 1) - ic);
        double sum = 0.0;
        int count = 0;
        for (int j = 1; j <= m - 1; ++j) {
            const double left = h(ic - j) + f * (h(ic - j + 1) - h(ic - j));
            const double right = h(ic + j) + f * (h(ic + j + 1) - h(ic + j));
            const double d = (left - right) / top;
            sum += d * d;
            ++count;
        }
        for (int i = ic - m; i >= 0; --i, ++count)
            sum += (h(i) / top) * (h(i) / top);
        for (int i = ic + 1 + m; i <= n - 1; ++i, ++count)
            sum += (h(i) / top) * (h(i) / top);
        return count > 0 ? std::sqrt(sum / count) : 0.0;
    }
    /// The asymmetry of inner peak k between its dips; of the whole event for a lone peak 0.
    double calAsymmetryIndex(int k) const
    {
        const int numPeaks = getNumPeaks();
        if (k == 0 && (numPeaks == 1 || (numPeaks == 0 && rules.peaklessAsymmetryOfWhole)))
            return calAsymmetryIndex(0, getLength() - 1);
        if (k <= 0 || k >= numPeaks - 1)
            return 0.0;
        return calAsymmetryIndex(getDipLocatnAfterPeak(k - 1) - startScan,
                                 getDipLocatnAfterPeak(k) - startScan);
    }

    /// One peak, or peaks neither on an end nor closer than minSep to each other.
    bool arePeaksWellSeprated(double minSep) const
    {
        const int numPeaks = getNumPeaks();
        if (numPeaks == 1)
            return true;
        if (numPeaks == 0) {
            const int summit = getSummitLocatn();
            return rules.peaklessWellSeparated || (summit != startScan && summit != endScan);
        }
        if (isPeak(0) || isPeak(getLength() - 1))
            return false;
        int before = -1;
        for (int i = 1; i < getLength() - 1; ++i)
            if (isPeak(i)) {
                if (before >= 0 && i - before < minSep)
                    return false;
                before = i;
            }
        return true;
    }
    /// At most one peak, its height (0 without one) within [minHeight, maxHeightLimit], and at least
    /// minLength samples.
    bool isGoodEvent(double minHeight, double maxHeightLimit, int minLength) const
    {
        const double top = getPeakHeight(0);
        return getNumPeaks() <= 1 && minHeight <= top && top <= maxHeightLimit && getLength() >= minLength;
    }

    /// Width of the run above half the maximum height, plus 2 (the length + 1 with nothing above).
    double getWidthAtHalfHeight() const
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
    double getFirstLobeWidth() const
    {
        if (getNumPeaks() < 2)
            return 0.0;
        const int d = getDipLocatnAfterPeak(0);
        const double depth = getHeight(d);
        int i = 0;
        while (i < getLength() - 1 && !(h(i) >= depth))
            ++i;
        const double before = i == 0 ? 0.0 : h(i - 1);
        const double rise = h(i) - before;
        return (d - (startScan + i)) + (rise != 0.0 ? (h(i) - depth) / rise : 0.0);
    }
    double getLastLobeWidth() const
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
    double getArea() const
    {
        double sum = 0.0;
        for (double v : samples)
            sum += v;
        return sum;
    }
    /// The lowest inner strict local minimum; the largest finite double when there is none.
    double getLowestDipHeight() const
    {
        double low = std::numeric_limits<double>::max();
        for (int i = 1; i + 1 < getLength(); ++i)
            if (h(i) < h(i - 1) && h(i) < h(i + 1))
                low = std::min(low, h(i));
        return low;
    }

    /// One peak for the whole event, at its centroid or its peak 0.
    void fitSinglePeak(Peak& peak, bool useCentroid) const
    {
        peak.setStartPnt(startScan);
        peak.setEndPnt(endScan);
        peak.setTraceCode(chnlID);
        peak.setQualityLevel(1.0);
        peak.setAsymmetryIndex(calAsymmetryIndex(0, getLength() - 1));
        peak.setVariance(0.05);
        peak.setHeight(maxHeight);
        peak.setSigma(0.4 * getLength());
        peak.setBase(0.0);
        peak.setLocatn(useCentroid ? getCentroid() : static_cast<double>(getPeakLocatn(0)));
    }
    /// One peak per peak of the event, from dip to dip, as many as both peaks and room allow.
    void fitMultiPeaks(std::span<Peak> peaks) const
    {
        const int last = getNumPeaks() - 1;
        const int numPeaks = std::min(last + 1, static_cast<int>(peaks.size()));
        int b = startScan;
        for (int k = 0; k < numPeaks; ++k) {
            const int d = getDipLocatnAfterPeak(k);
            Peak& p = peaks[static_cast<std::size_t>(k)];
            p.setStartPnt(b);
            p.setEndPnt(d);
            p.setTraceCode(chnlID);
            p.setQualityLevel(1.0);
            p.setAsymmetryIndex(k == 0 || k == last ? 0.0 : calAsymmetryIndex(b - startScan, d - startScan));
            p.setVariance(0.05);
            p.setHeight(getPeakHeight(k));
            p.setSigma(0.4 * (d - b + 1));
            p.setBase(0.0);
            p.setLocatn(getPeakLocatn(k));
            b = d;
        }
    }
    /// The peaks the list operations share out: one from the whole event (peak scan, not centroid)
    /// when it has one peak, else one per peak; none without a peak.
    std::vector<Peak> fitPeaks() const
    {
        const int numPeaks = getNumPeaks();
        std::vector<Peak> fitted(static_cast<std::size_t>(numPeaks));
        if (numPeaks == 1)
            fitSinglePeak(fitted[0], false);
        else if (numPeaks > 1)
            fitMultiPeaks(fitted);
        return fitted;
    }

    void calculateMaxHeight()
    {
        // Four running maxima side by side instead of one chain: the largest of the samples (and
        // 0.0) is the same whichever order they are compared in, and a NaN is passed over in every
        // lane. Read only: the kept peak count stays.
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
    /// The samples only; the maximum height stays.
    void scaleSamples(double factor)
    {
        for (double& v : samples)
            v *= factor;
    }
    void truncatFirstPeak()
    {
        if (getNumPeaks() > 1)
            keep(getDipLocatnAfterPeak(0) - startScan, getLength() - 1);
    }
    void truncatLastPeak()
    {
        const int numPeaks = getNumPeaks();
        if (numPeaks > 1)
            keep(0, getDipLocatnAfterPeak(numPeaks - 2) - startScan);
    }
    /// For 0 < k < peaks - 1: rest takes the part from the dip after peak k on (its link kept),
    /// this event the part up to the dip before it.
    void deletePeakInMiddle(int k, BandEvent& rest)
    {
        if (&rest == this || k <= 0 || k >= getNumPeaks() - 1)
            return;
        const int d1 = getDipLocatnAfterPeak(k - 1) - startScan;
        const int d2 = getDipLocatnAfterPeak(k) - startScan;
        copyPartTo(d2, getLength() - 1, rest);
        rest.calculateMaxHeight();
        keep(0, d1);
    }
    /// Bridges peaks closer than minSep with straight lines until none are.
    void eliminateClosePeaks(double minSep)
    {
        // Each line takes at least one peak away; the bound only guards against rounding that
        // leaves both ends of a line peaks.
        for (int pass = 0; pass < getLength() && getNumPeaks() > 1; ++pass) {
            int p = -1, q = -1;
            for (int i = 0, before = -1; i < getLength() && q < 0; ++i)
                if (isPeak(i)) {
                    if (before >= 0 && i - before < minSep) {
                        p = before;
                        q = i;
                    }
                    before = i;
                }
            if (q < 0)
                return;
            const double hp = h(p);
            const double hq = h(q);
            for (int s = p + 1; s < q; ++s)
                samples[static_cast<std::size_t>(s)] = hp + (s - p) * (hq - hp) / (q - p);
        }
    }
    /// Splits the event at the dip after the peak at or before the scan (a cut on the peak itself
    /// would leave it in both parts, to be handed out twice): tail takes the part from the dip on
    /// (its link kept), this event ends there. False, with nothing changed, for a scan outside the
    /// event (its last scan's fraction still counts) or an event of fewer than two samples.
    bool splitTail(double scan, BandEvent& tail)
    {
        const int n = getLength();
        if (&tail == this || n < 2 || !(scan >= startScan && scan < endScan + 1.0))
            return false;
        const int k = dipCut(scan);
        copyPartTo(k, n - 1, tail);
        if (rules.splitTailHeight)
            tail.calculateMaxHeight();
        keep(0, k);
        return true;
    }
    /// Appends the fitted peaks located strictly between lo and hi to out and cuts them off the
    /// end of the event that holds them (see cutCopiedTail); the number appended.
    int extractPeaksFromOneEnd(double lo, double hi, std::vector<Peak>& out)
    {
        if (getNumPeaks() == 0)
            return 0;
        const std::vector<Peak> fitted = fitPeaks();
        int copied = 0, firstCopied = -1, lastCopied = -1;
        for (std::size_t k = 0; k < fitted.size(); ++k)
            if (lo < fitted[k].getLocatn() && fitted[k].getLocatn() < hi) {
                out.push_back(fitted[k]);
                ++copied;
                if (firstCopied < 0)
                    firstCopied = static_cast<int>(k);
                lastCopied = static_cast<int>(k);
            }
        if (copied > 0) {
            const double first = getFirstPeakLocatn();
            const double last = getLastPeakLocatn();
            if (first >= lo && last > hi && first < hi)
                keep(getDipLocatnAfterPeak(lastCopied) - startScan, getLength() - 1);
            else if (first < lo && last > lo && last <= hi && !rules.cutCopiedTail)
                keep(0, getDipLocatnAfterPeak(lastCopied) - startScan);
            else if (first < lo && last > lo && last <= hi && firstCopied > 0)
                keep(0, getDipLocatnAfterPeak(firstCopied - 1) - startScan);
        }
        calculateMaxHeight();
        return copied;
    }

private:
    double h(int i) const { return samples[static_cast<std::size_t>(i)]; }

    /// Copies n samples from `from` to `to` (apart) and answers the largest of them and 0.0, in one
    /// pass: every event a search finds is copied so.
    static double copyWithMaximum(const double* from, double* to, std::size_t n)
    {
#if defined(__SSE2__)
        // maxpd(x, m) is `x > m ? x : m` lane by lane, the scalar rule: a NaN is passed over and
        // -0.0 never replaces 0.0. The largest value does not depend on the order the samples are
        // met in, so neither the lanes nor the last step's overlap with the one before it (samples
        // met twice, copied twice alike) changes the answer.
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
        double top = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            to[i] = from[i];
            if (from[i] > top)
                top = from[i];
        }
        return top;
    }

    bool isPeak(int i) const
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
    int countPeaks() const
    {
        const int n = getLength();
        if (n < 3) {
            int count = 0;
            for (int i = 0; i < n; ++i)
                count += isPeak(i) ? 1 : 0;
            return count;
        }
        // isPeak's tests without its branches: the ends against their one neighbour, the inner
        // samples against both.
        const double* x = samples.data();
        int count = (x[0] > x[1]) + (x[n - 1] > x[n - 2]);
        int i = 1;
#if defined(__SSE2__)
        // Two inner samples a step (most events are a few samples long, too short for the
        // compiler's own wide loop): a lane where both comparisons hold is all ones, -1 as an
        // integer, taken from the tally.
        __m128i tally = _mm_setzero_si128();
        for (; i + 2 <= n - 1; i += 2) {
            const __m128d at = _mm_loadu_pd(x + i);
            const __m128d rises = _mm_cmpgt_pd(at, _mm_loadu_pd(x + i - 1));
            const __m128d falls = _mm_cmpgt_pd(at, _mm_loadu_pd(x + i + 1));
            tally = _mm_sub_epi64(tally, _mm_castpd_si128(_mm_and_pd(rises, falls)));
        }
        count +=
            static_cast<int>(_mm_cvtsi128_si64(tally) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(tally, tally)));
#endif
        for (; i < n - 1; ++i)
            count += (x[i] > x[i - 1]) & (x[i] > x[i + 1]);
        return count;
    }
    /// The relative index of peak k, -1 when there is none.
    int peakIndex(int k) const
    {
        const int n = getLength();
        if (n == 0)
            return -1;
        if (n == 1)
            return k == 0 || rules.onePeakAnswersEveryNumber ? 0 : -1;
        if (k < 0)
            return -1;
        if (k == 0)
            return firstPeakIndex();
        const int numPeaks = getNumPeaks();
        if (k >= numPeaks)
            return -1;
        if (k == numPeaks - 1)
            return lastPeakIndex();
        // The searches ask for single peaks many times per event: counted in place, with no list
        // built, isPeak's tests written out for the ends and the inner samples.
        const double* x = samples.data();
        if (x[0] > x[1] && k-- == 0)
            return 0;
        for (int i = 1; i < n - 1; ++i)
            if (x[i] > x[i - 1] && x[i] > x[i + 1] && k-- == 0)
                return i;
        return x[n - 1] > x[n - 2] && k == 0 ? n - 1 : -1;
    }
    /// The relative index of the first peak, -1 when there is none; kept until the samples change.
    int firstPeakIndex() const
    {
        KeptPeaks& kept = samples.keptPeaks();
        if (kept.first != KeptPeaks::kUnknown)
            return kept.first;
        const int n = getLength();
        const double* x = samples.data();
        int i = n - 1;
        if (n > 1 && x[0] > x[1])
            i = 0;
        else if (n > 1) {
            i = 1;
            while (i < n - 1 && !(x[i] > x[i - 1] && x[i] > x[i + 1]))
                ++i;
            if (i == n - 1 && !(x[n - 1] > x[n - 2]))
                i = -1;
        }
        kept.first = i;
        return i;
    }
    /// The relative index of the last peak, -1 when there is none: the latest sample that is one;
    /// kept until the samples change.
    int lastPeakIndex() const
    {
        KeptPeaks& kept = samples.keptPeaks();
        if (kept.last != KeptPeaks::kUnknown)
            return kept.last;
        const int n = getLength();
        const double* x = samples.data();
        int i = n - 1;
        if (n > 1 && !(x[n - 1] > x[n - 2])) {
            i = n - 2;
            while (i >= 1 && !(x[i] > x[i - 1] && x[i] > x[i + 1]))
                --i;
            if (i == 0 && !(x[0] > x[1]))
                i = -1;
        }
        kept.last = i;
        return i;
    }
    /// The dip after the peak at or before the scan (n >= 2).
    int dipCut(double scan) const
    {
        const int n = getLength();
        int k = static_cast<int>(scan) - startScan;
        bool found = k == 0 && h(0) > h(1);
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
            while (k < n - 1 && !(h(k) < h(k + 1) && h(k) < h(k - 1)))
                ++k;
        }
        return k;
    }
    /// Narrows the event to relative indices from..to and takes its maximum height anew.
    void keep(int from, int to)
    {
        samples.assign(samples.begin() + from, samples.begin() + to + 1);
        endScan = startScan + to;
        startScan += from;
        calculateMaxHeight();
    }
    /// Makes other the part from..to (relative) of this event, its link and height kept.
    void copyPartTo(int from, int to, BandEvent& other) const
    {
        other.startScan = startScan + from;
        other.endScan = startScan + to;
        other.chnlID = chnlID;
        other.samples.assign(samples.begin() + from, samples.begin() + to + 1);
    }

    int startScan = -1;
    int endScan = -1;
    signed char chnlID = -1;
    double maxHeight = 0.0;
    Store samples;
    Self* next = nullptr;
};

} // namespace callkernel
