// ZQBandEvent.cpp -- band events: samples, peaks and dips, shape measures, fits and the edits that split them.
#include <callplug/ZQBandEvent.h>

#include "FirstMaximum.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace callplug {

ZQBandEvent::ZQBandEvent(const ZQBandEvent& other)
    : startScan(other.startScan), endScan(other.endScan), chnlID(other.chnlID), maxHeight(other.maxHeight),
      samples(other.samples), numPeaks(other.numPeaks), firstPeak(other.firstPeak), lastPeak(other.lastPeak)
{ }

ZQBandEvent& ZQBandEvent::operator=(const ZQBandEvent& other)
{
    if (this == &other || other.endScan < 0)
        return *this;
    startScan = other.startScan;
    endScan = other.endScan;
    chnlID = other.chnlID;
    maxHeight = other.maxHeight;
    samples = other.samples;
    numPeaks = other.numPeaks;
    firstPeak = other.firstPeak;
    lastPeak = other.lastPeak;
    return *this;
}

void ZQBandEvent::set(int start, int end, char chnl, const tracekit::ZQTrace& trace)
{
    startScan = start;
    endScan = end;
    chnlID = chnl;
    edited();
    const double* x = trace.getSamples().getDataAddress(start);
    if (end < start || !x || end >= trace.getNumData()) {
        samples.assign(static_cast<std::size_t>(std::max(end - start + 1, 0)), 0.0);
        calculateMaxHeight();
        return;
    }
    // Every event a search finds is copied here, mostly into an event that held another one: an
    // event no longer than that one takes the height in the same pass as the copy.
    const std::size_t n = static_cast<std::size_t>(end - start + 1);
    if (n > samples.size()) {
        samples.assign(x, x + n);
        calculateMaxHeight();
        return;
    }
    samples.resize(n);
    double* y = samples.data();
    double m = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = x[i];
        y[i] = v;
        if (v > m)
            m = v;
    }
    maxHeight = m;
}

void ZQBandEvent::calculateMaxHeight()
{
    // Kept in a local: the member could alias the samples, so the compiler would store it anew
    // at every sample; every event a search meets passes through here.
    double m = 0.0;
    for (double v : samples)
        if (v > m)
            m = v;
    maxHeight = m;
}

void ZQBandEvent::scaleSamples(double factor)
{
    edited();
    for (double& v : samples)
        v *= factor;
}

double ZQBandEvent::getHeight(int scan) const
{
    if (samples.empty() || scan < startScan || scan > endScan)
        return 0.0;
    return s(scan - startScan);
}

bool ZQBandEvent::enclose(const ZQBandEvent& other) const
{
    if (samples.empty() || other.samples.empty() || other.startScan < startScan || other.endScan > endScan)
        return false;
    for (int t = other.startScan; t <= other.endScan; ++t)
        if (other.getHeight(t) > getHeight(t))
            return false;
    return true;
}

bool ZQBandEvent::enclose(double level, int scan) const
{
    return !samples.empty() && scan >= startScan && scan <= endScan && s(scan - startScan) >= level;
}

bool ZQBandEvent::dominate(int scan, double level) const
{
    return !samples.empty() && scan >= startScan && scan <= endScan && s(scan - startScan) > level;
}

int ZQBandEvent::getSummitLocatn() const
{
    if (samples.empty())
        return startScan;
    const std::size_t i = detail::firstMaximumIndex(samples.data(), samples.size());
#ifndef NDEBUG
    detail::checkFirstMaximum(samples.data(), samples.size(), i);
#endif
    return startScan + static_cast<int>(i);
}

bool ZQBandEvent::isPeak(int i) const
{
    const int l = L();
    if (l == 0)
        return i == 0;
    if (i == 0)
        return s(0) > s(1);
    if (i == l)
        return s(l) > s(l - 1);
    return s(i) > s(i - 1) && s(i) > s(i + 1);
}

void ZQBandEvent::countPeaks() const
{
    if (numPeaks >= 0)
        return;
    int n = 0;
    firstPeak = lastPeak = -1;
    auto found = [&](int i) {
        if (n++ == 0)
            firstPeak = i;
        lastPeak = i;
    };
    const int l = L();
    if (!samples.empty() && l >= 0) {
        // isPeak's cases taken apart: a one-sample event is its peak, the ends compare one
        // neighbour, the inner samples read the array directly, as every search counts the peaks
        // of the events it meets.
        const double* x = samples.data();
        if (l == 0 || x[0] > x[1])
            found(0);
        for (int i = 1; i < l; ++i)
            if (x[i] > x[i - 1] && x[i] > x[i + 1])
                found(i);
        if (l > 0 && x[l] > x[l - 1])
            found(l);
    }
    numPeaks = n;
}

int ZQBandEvent::getNumPeaks() const
{
    countPeaks();
    return numPeaks;
}

int ZQBandEvent::peakIndex(int k) const
{
    if (samples.empty())
        return -1;
    if (L() == 0)
        return 0; // a one-sample event answers every peak number with its sample
    if (k < 0)
        return -1;
    countPeaks();
    if (k >= numPeaks)
        return -1;
    if (k == 0)
        return firstPeak;
    if (k == numPeaks - 1)
        return lastPeak;
    for (int i = 0; i <= L(); ++i)
        if (isPeak(i) && k-- == 0)
            return i;
    return -1;
}

double ZQBandEvent::getPeakHeight(int k) const
{
    const int i = peakIndex(k);
    return i < 0 ? 0.0 : s(i);
}

int ZQBandEvent::getPeakLocatn(int k) const
{
    const int i = peakIndex(k);
    return i < 0 ? startScan - 1 : startScan + i;
}

// The first and last peaks come straight from the count: an event without samples counts none,
// and a one-sample event counts its sample as its one peak, the answers peakIndex gives.
int ZQBandEvent::getFirstPeakLocatn() const
{
    countPeaks();
    return numPeaks == 0 ? getSummitLocatn() : startScan + firstPeak;
}

int ZQBandEvent::getLastPeakLocatn() const
{
    countPeaks();
    return numPeaks == 0 ? getSummitLocatn() : startScan + lastPeak;
}

int ZQBandEvent::getDipLocatnAfterPeak(int k) const
{
    const int n = getNumPeaks();
    if (k >= n - 1)
        return endScan;
    if (k < 0)
        return startScan;
    const int p = getPeakLocatn(k);
    const int q = getPeakLocatn(k + 1);
    if (q - p < 3)
        return p + 1;
    const double mid = (p + q) / 2.0;
    int best = p + 1;
    for (int t = p + 2; t <= q - 1; ++t) {
        const double v = getHeight(t);
        const double b = getHeight(best);
        if (v < b || (v == b && std::fabs(t - mid) < std::fabs(best - mid)))
            best = t;
    }
    return best;
}

double ZQBandEvent::getDipHeightAfterPeak(int k) const
{
    return getHeight(getDipLocatnAfterPeak(k));
}

double ZQBandEvent::getRelativeDepthOfDipAfterPeak(int k) const
{
    if (k < 0 || k >= getNumPeaks() - 1)
        return 1.0;
    return getDipHeightAfterPeak(k) / std::min(getPeakHeight(k), getPeakHeight(k + 1));
}

double ZQBandEvent::getCentroid(int a, int b) const
{
    if (a > b)
        return (a + b) * 0.5;
    double weighted = 0.0, total = 0.0;
    for (int i = std::max(a, 0); i <= std::min(b, L()); ++i) {
        weighted += i * s(i);
        total += s(i);
    }
    return total > 0 ? weighted / total : (a + b) * 0.5;
}

double ZQBandEvent::calAsymmetryIndex(int a, int b) const
{
    if (samples.empty())
        return 0.0;
    const int l = L();
    // A centroid outside the samples has no mirror image to compare with.
    const double c = std::clamp(getCentroid(a, b), 0.0, static_cast<double>(l));
    const int k = static_cast<int>(c);
    const double f = c - k;
    const double M = *std::max_element(samples.begin(), samples.end());
    if (!(M > 0))
        return 0.0;
    const int m = std::min(k + 1, l - k);
    double sum = 0.0;
    int terms = 0;
    for (int j = 1; j <= m - 1; ++j) {
        const double left = s(k - j) + f * (s(k - j + 1) - s(k - j));
        const double right = s(k + j) + f * (s(k + j + 1) - s(k + j));
        const double d = (left - right) / M;
        sum += d * d;
        ++terms;
    }
    if (k + 1 > m)
        for (int i = k - m; i >= 0; --i, ++terms)
            sum += (s(i) / M) * (s(i) / M);
    if (l - k > m)
        for (int i = k + 1 + m; i <= l; ++i, ++terms)
            sum += (s(i) / M) * (s(i) / M);
    return terms > 0 ? std::sqrt(sum / terms) : 0.0;
}

double ZQBandEvent::calAsymmetryIndex(int k) const
{
    const int n = getNumPeaks();
    if (n <= 1)
        return k == 0 ? calAsymmetryIndex(0, L()) : 0.0;
    if (k <= 0 || k >= n - 1)
        return 0.0;
    return calAsymmetryIndex(getDipLocatnAfterPeak(k - 1) - startScan, getDipLocatnAfterPeak(k) - startScan);
}

bool ZQBandEvent::arePeaksWellSeprated(double minSep) const
{
    const int n = getNumPeaks();
    if (n == 1)
        return true;
    if (isPeak(0) || isPeak(L()))
        return false;
    for (int k = 1; k < n; ++k)
        if (getPeakLocatn(k) - getPeakLocatn(k - 1) < minSep)
            return false;
    return true;
}

bool ZQBandEvent::isGoodEvent(double minHeight, double maxHeightLimit, int minLength) const
{
    const double h = getPeakHeight(0);
    return getNumPeaks() <= 1 && minHeight <= h && h <= maxHeightLimit && L() + 1 >= minLength;
}

double ZQBandEvent::getWidthAtHalfHeight() const
{
    const double h = 0.5 * maxHeight;
    int i0 = -1, i1 = -1;
    for (int i = 0; i <= L(); ++i)
        if (s(i) > h) {
            if (i0 < 0)
                i0 = i;
            i1 = i;
        }
    if (i0 < 0) {
        i0 = 0;
        i1 = L();
    }
    return i1 - i0 + 2;
}

double ZQBandEvent::getFirstLobeWidth() const
{
    if (getNumPeaks() < 2)
        return 0.0;
    const double h = getDipHeightAfterPeak(0);
    const int d = getDipLocatnAfterPeak(0);
    int i = 0;
    while (i < L() && !(s(i) >= h))
        ++i;
    const double prev = i == 0 ? 0.0 : s(i - 1);
    const double rise = s(i) - prev;
    return (d - startScan - i) + (rise != 0 ? (s(i) - h) / rise : 0.0);
}

double ZQBandEvent::getLastLobeWidth() const
{
    const int n = getNumPeaks();
    if (n < 2)
        return 0.0;
    const double h = getDipHeightAfterPeak(n - 2);
    const int d = getDipLocatnAfterPeak(n - 2);
    int i = L();
    while (i > 0 && !(s(i) >= h))
        --i;
    const double next = i == L() ? 0.0 : s(i + 1);
    const double fall = s(i) - next;
    return (startScan + i - d) + (fall != 0 ? (s(i) - h) / fall : 0.0);
}

double ZQBandEvent::getArea() const
{
    double sum = 0.0;
    for (double v : samples)
        sum += v;
    return sum;
}

double ZQBandEvent::getLowestDipHeight() const
{
    double low = std::numeric_limits<double>::max();
    for (int i = 1; i + 1 <= L(); ++i)
        if (s(i) < s(i - 1) && s(i) < s(i + 1))
            low = std::min(low, s(i));
    return low;
}

bool ZQBandEvent::isSummitCoveredByOtherChnl(const tracekit::ZQWell& well) const
{
    const int t = getSummitLocatn();
    if (t < 0 || t >= well.getNumScans())
        return false;
    for (int c = 0; c < well.getNumChnls(); ++c)
        if (c != chnlID && well.getValue(c, t) > maxHeight)
            return true;
    return false;
}

bool ZQBandEvent::hasOtherChnlPeakAtSummit(const tracekit::ZQWell& well) const
{
    const int t = getSummitLocatn();
    if (t < well.getSignalStartPnt() + 1 || t > well.getSignalEndPnt() - 1 || t < 1 ||
        t + 1 >= well.getNumScans())
        return false;
    for (int c = 0; c < well.getNumChnls(); ++c)
        if (c != chnlID && well.getValue(c, t) > well.getValue(c, t - 1) &&
            well.getValue(c, t) > well.getValue(c, t + 1))
            return true;
    return false;
}

void ZQBandEvent::fitSinglePeak(ZQPeakSequen& p, bool useCentroid) const
{
    p.setStartPnt(startScan);
    p.setEndPnt(endScan);
    p.setTraceCode(chnlID);
    p.setQualityLevel(1.0);
    p.setAsymmetryIndex(calAsymmetryIndex(0, L()));
    p.setVariance(0.05);
    p.setHeight(maxHeight);
    p.setSigma(0.4 * (L() + 1));
    p.setBase(0.0);
    p.setLocatn(useCentroid ? startScan + getCentroid(0, L()) : getPeakLocatn(0));
}

void ZQBandEvent::fitMultiPeaks(ZQPeakSequen* p) const
{
    const int n = getNumPeaks();
    int prev = startScan;
    for (int k = 0; k < n; ++k) {
        const int d = getDipLocatnAfterPeak(k);
        ZQPeakSequen& q = p[k];
        q.setStartPnt(prev);
        q.setEndPnt(d);
        q.setTraceCode(chnlID);
        q.setQualityLevel(1.0);
        q.setAsymmetryIndex(k == 0 || k == n - 1 ? 0.0 : calAsymmetryIndex(prev - startScan, d - startScan));
        q.setVariance(0.05);
        q.setHeight(getPeakHeight(k));
        q.setSigma(0.4 * (d - prev + 1));
        q.setBase(0.0);
        q.setLocatn(getPeakLocatn(k));
        prev = d;
    }
}

std::vector<ZQPeakSequen> ZQBandEvent::fitPeaks() const
{
    const int n = getNumPeaks();
    std::vector<ZQPeakSequen> fitted(static_cast<std::size_t>(n));
    if (n == 1)
        fitSinglePeak(fitted[0], false);
    else if (n > 1)
        fitMultiPeaks(fitted.data());
    return fitted;
}

void ZQBandEvent::keep(int from, int to)
{
    samples = std::vector<double>(samples.begin() + from, samples.begin() + to + 1);
    edited();
    endScan = startScan + to;
    startScan += from;
    calculateMaxHeight();
}

void ZQBandEvent::truncatFirstPeak()
{
    if (getNumPeaks() > 1)
        keep(getDipLocatnAfterPeak(0) - startScan, L());
}

void ZQBandEvent::truncatLastPeak()
{
    const int n = getNumPeaks();
    if (n > 1)
        keep(0, getDipLocatnAfterPeak(n - 2) - startScan);
}

void ZQBandEvent::deletePeakInMiddle(int k, ZQBandEvent& tail)
{
    const int n = getNumPeaks();
    if (k <= 0 || k >= n - 1)
        return;
    const int from = getDipLocatnAfterPeak(k);
    const int to = getDipLocatnAfterPeak(k - 1);
    ZQBandEvent rest(*this);
    rest.keep(from - startScan, L());
    rest.pnterToNext = tail.pnterToNext;
    tail = rest;
    keep(0, to - startScan);
}

void ZQBandEvent::eliminateClosePeaks(double minSep)
{
    for (;;) {
        const int n = getNumPeaks();
        if (n <= 1)
            return;
        int p0 = getPeakLocatn(0);
        int p = -1;
        for (int k = 1; k < n; ++k) {
            const int q = getPeakLocatn(k);
            if (q - p0 < minSep && q - p0 > 0) {
                p = q;
                break;
            }
            p0 = q;
        }
        if (p < 0)
            return;
        const double y0 = getHeight(p0);
        const double y1 = getHeight(p);
        for (int t = p0 + 1; t < p; ++t)
            samples[static_cast<std::size_t>(t - startScan)] = y0 + (t - p0) * (y1 - y0) / (p - p0);
        edited();
    }
}

bool ZQBandEvent::splitTail(double x, ZQBandEvent& tail)
{
    if (samples.empty() || L() < 1 || x < startScan || x > endScan)
        return false;
    const int l = L();
    int k = static_cast<int>(x) - startScan;
    if (s(0) > s(1)) {
        k = l - 1;
        for (int i = 1; i < l - 1; ++i)
            if (s(i) < s(i - 1) && s(i) < s(i + 1)) {
                k = i;
                break;
            }
    } else {
        if (k == l)
            k = l - 1;
        while (k > 0 && !(s(k) > s(k - 1) && s(k) > s(k + 1)))
            --k;
    }
    ZQBandEvent rest(*this);
    rest.keep(k, l);
    rest.pnterToNext = tail.pnterToNext;
    tail = rest;
    keep(0, k);
    return true;
}

int ZQBandEvent::extractPeaksFromOneEnd(double lo, double hi, ZQPeakSequen* out)
{
    if (getNumPeaks() == 0)
        return 0;
    const std::vector<ZQPeakSequen> fitted = fitPeaks();
    int copied = 0, firstCopied = -1, last = -1;
    for (int k = 0; k < static_cast<int>(fitted.size()); ++k)
        if (lo < fitted[k].getLocatn() && fitted[k].getLocatn() < hi) {
            out[copied++] = fitted[static_cast<std::size_t>(k)];
            if (firstCopied < 0)
                firstCopied = k;
            last = k;
        }
    if (copied > 0) {
        const double first = getFirstPeakLocatn();
        const double lastPeak = getLastPeakLocatn();
        if (first >= lo && lastPeak > hi && first < hi)
            keep(getDipLocatnAfterPeak(last) - startScan, L());
        else if (first < lo && lastPeak > lo && lastPeak <= hi && firstCopied > 0)
            // The copied peaks are the event's tail: it ends at the dip before them, so they are not
            // handed out a second time.
            keep(0, getDipLocatnAfterPeak(firstCopied - 1) - startScan);
    }
    calculateMaxHeight();
    return copied;
}

} // namespace callplug
