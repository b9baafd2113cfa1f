// BandFilter.cpp -- procedure 3: the band filter's driver and its whole-trace steps (scan-rate reduction
// and restoration, the end cut, noise levels, flattening under dominant runs, smoothing, peak width).
#include <callkernel/PeakWidth.h>
#include <callplug/adapter/ZQCapSequen.h>
#include <callplug/adapter/ZQSeqDataResolutn.h>

#include <math/ZQXY.h>

#include <algorithm>
#include <cassert>
#include <memory>
#include <type_traits>
#include <vector>

namespace callplug {

bool ZQCapSequen::bandFilter()
{
    // The caller's arrays keep what procedures 0 to 2 left until the result is written back.
    if (keepRawData)
        for (int c = 0; c < m_numChnls; ++c)
            getTrace(c).makeOwnMemory();
    mobilityModel = std::make_unique<ZQMobilShift>(m_numChnls);
    const short f = decimateData();
    cutMessAtEnd(2.55000011);
    setNoiseLevelForNormalized(refHeight * 0.50000001);
    prefilter();
    smoothUsingPeakWidth();
    double a = m_approxPeakWidth * 0.3000000001;
    if (a < 1.00001)
        a = 1.000001;
    const double b = a * 2.00000001;
    dataEndPnt = m_signalEndPnt;
    if (!MexicanHatFilter(a, b))
        return false;
    deResidualXTalk(refHeight * 0.5000001);
    splitMultiPeakEvents();
    deLowOverlappingBands(refHeight * 0.3500001, false);
    refineBandEvents();
    {
        // Both edit only through setValue.
        EventScope indexed(*this);
        replaceNarrowMultiPeakEvents();
        restoreRemovedEvents();
    }
    undecimateData(f);
    if (keepRawData)
        writeBackToRawData();
    return true;
}

short ZQCapSequen::decimateData()
{
    if (refHeight <= 0)
        return 1;
    determinePeakWidthForNormalizedData();
    if (m_approxPeakWidth < 1)
        return 1;
    const int f = m_approxPeakWidth / 8;
    if (f < 2)
        return 1;
    const int s = m_signalStartPnt / f, e = m_signalEndPnt / f;
    for (int c = 0; c < m_numChnls; ++c)
        for (int j = s; j <= e; ++j) {
            // A last block reaching past the samples averages what there is.
            double sum = 0.0;
            int count = 0;
            for (int i = j * f; i < j * f + f && i < m_numScans; ++i, ++count)
                sum += getValue(c, i);
            setValue(c, j, count > 0 ? sum / count : 0.0);
        }
    m_sampleRate /= f;
    for (auto& t : m_traces)
        t->setSampleRate(t->getSampleRate() / f);
    setSignalStartPnt(s);
    setSignalEndPnt(e);
    m_approxPeakWidth /= f;
    dataEndPnt /= f;
    return static_cast<short>(f);
}

void ZQCapSequen::undecimateData(short f)
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int n = E - S + 1;
    if (f == 1 || n <= 5 || f < 1)
        return;
    const int h = (f - 1) / 2;
    ZQXY xy(n);
    for (int c = 0; c < m_numChnls; ++c) {
        for (int k = 0; k < n; ++k) {
            xy.x(k) = k;
            xy.y(k) = getValue(c, S + k);
        }
        for (int k = 0; k < n; ++k) {
            const int first = k <= n - 3 ? std::max(k - 2, 0) : n - 5;
            const int block = (S + k) * f;
            // Every scan of the block is checked against the scan count, also those before the
            // block's centre.
            for (int j = 0; j < f && block + j < m_numScans; ++j) {
                double v = 0.0;
                if (xy.y(k) > 0) {
                    if (j == h) {
                        v = xy.y(k);
                    } else {
                        double dy = 0.0;
                        xy.polynomInterpolat(k + static_cast<double>(j - h) / f, v, dy, first, 5);
                        if (!(v > 0))
                            v = 0.0;
                    }
                }
                setValue(c, block + j, v);
            }
        }
    }
    setSignalStartPnt(S * f);
    m_approxPeakWidth *= f;
    const int end = std::min((E + 1) * f - 1, m_numScans - 1);
    setSignalEndPnt(end);
    dataEndPnt = std::min((dataEndPnt + 1) * f - 1, m_signalEndPnt);
    m_sampleRate *= f;
    for (auto& t : m_traces)
        t->setSampleRate(t->getSampleRate() * f);
}

void ZQCapSequen::cutMessAtEnd(double x)
{
    const int n = static_cast<int>(x * 40.000001 + 0.500001);
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    if (E - S < n || m_numChnls < 1)
        return;
    int p = E - n + 1;
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(m_numChnls));
    std::vector<const double*> data;
    for (int c = 0; c < m_numChnls; ++c) {
        for (int t = p; t <= E; ++t)
            rows[c].push_back(getValue(c, t));
        data.push_back(rows[c].data());
    }
    ZQSeqDataResolutn window;
    double r = window.init(data.data(), m_numChnls, n);
    const int lim = std::max(E - static_cast<int>((E - S) * 0.25000001) - n, S);
    std::vector<double> scan(static_cast<std::size_t>(m_numChnls));
    while (r < 0.30000001) {
        --p;
        if (p == lim)
            break;
        for (int c = 0; c < m_numChnls; ++c)
            scan[c] = getValue(c, p);
        r = window.pushAtBegining(scan.data());
    }
    const int end = p + n - 1;
    for (int c = 0; c < m_numChnls; ++c)
        for (int t = end + 1; t <= E; ++t)
            setValue(c, t, 0.0);
    setSignalEndPnt(end);
    normalize(end);
}

void ZQCapSequen::setNoiseLevelForNormalized(double level)
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    const int n = m_numChnls;
    if (n == 0)
        return;
    // The small strict local maxima where a channel does not dominate follow the noise, which no
    // branch predictor follows: one walk lists each channel's in scan order without branching, and
    // both means read the lists, each sum taking its terms in scan order as before. Two strict
    // maxima are never neighbours, so a list holds at most every other scan of the walk.
    const int inner = std::max(E - S - 1, 0);
    const std::size_t room = static_cast<std::size_t>(inner / 2 + 2);
    // Written before it is read: each scan writes its value at the list's end, counted or not.
    const auto listed = std::make_unique_for_overwrite<double[]>(room * static_cast<std::size_t>(n));
    std::vector<int> counts(static_cast<std::size_t>(n), 0);
    std::vector<const double*> cols(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c)
        cols[c] = getTrace(c).getSamples().getDataAddress(0);
    auto walk = [&](auto channels) {
        for (int t = S + 1; t <= E - 1; ++t) {
            // getDominantChnl: the first of the largest samples.
            int d = 0;
            double top = cols[0][t];
            for (int c = 1; c < channels; ++c)
                if (const double v = cols[c][t]; v > top) {
                    d = c;
                    top = v;
                }
            for (int c = 0; c < channels; ++c) {
                const double* x = cols[c];
                const double v = x[t];
                const bool candidate = (v < level) & (v > x[t + 1]) & (v > x[t - 1]) & (d != c);
                listed[room * c + counts[c]] = v;
                counts[c] += candidate;
            }
        }
    };
    if (n == 4)
        walk(std::integral_constant<int, 4>{});
    else
        walk(n);
    for (int c = 0; c < n; ++c) {
        const int count = counts[c];
        if (count == 0) {
            m_traces[c]->setNoiseLevel(-1.0);
            continue;
        }
        const double* v = listed.get() + room * c;
        double sum = 0.0;
        for (int k = 0; k < count; ++k)
            sum += v[k];
        const double m = sum / count * 0.500001;
        // A term left out adds +0 here, which leaves a sum that starts at +0 as it is.
        double sum2 = 0.0;
        int count2 = 0;
        for (int k = 0; k < count; ++k) {
            const bool above = v[k] > m;
            sum2 += above ? v[k] : 0.0;
            count2 += above;
        }
        m_traces[c]->setNoiseLevel(count2 == 0 ? -1.0 : sum2 / count2 / refHeight);
    }
}

void ZQCapSequen::prefilter()
{
    const int E = m_signalEndPnt;
    const int n = m_numChnls;
    if (n == 0)
        return;
    // The dominant channel changes where the noise makes it change, so every scan of the walk asks
    // it: the channels' samples are read through pointers taken once (the parabolas below write
    // inside the arrays and never move them), and the first of the largest is kept by selects.
    std::vector<const double*> cols(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c)
        cols[c] = getTrace(c).getSamples().getDataAddress(0);
    auto walk = [&](auto channels) {
        auto dominant = [&](int t) {
            int best = 0;
            double top = cols[0][t];
            for (int c = 1; c < channels; ++c) {
                const double v = cols[c][t];
                const bool above = v > top;
                best = above ? c : best;
                top = above ? v : top;
            }
            assert(best == getDominantChnl(t));
            return best;
        };
        for (int s = m_signalStartPnt; s <= E;) {
            const int d = dominant(s);
            int e = s;
            while (e + 1 <= E && dominant(e + 1) == d)
                ++e;
            if (e - s > 5)
                for (int c = 0; c < n; ++c)
                    if (c != d)
                        zeroLowerChnl(d, c, s, e, 5);
            if (e >= E)
                break;
            s = e + 1;
        }
    };
    if (n == 4)
        walk(std::integral_constant<int, 4>{});
    else
        walk(n);
}

bool ZQCapSequen::chnl1IsDormiatingChnl2(int dom, int c, int t) const
{
    const double v = getValue(c, t);
    const double r = v >= refHeight * 0.40000001 ? v * 1.666666388888935
                                                 : (0.40000001 - v) * 0.9999997250000068 + 0.6000001;
    return getValue(dom, t) > r;
}

void ZQCapSequen::zeroLowerChnl(int dom, int c, int s, int e, int minLen)
{
    ZQTraceSequen& trace = getTrace(c);
    auto holds = [&](int t) { return chnl1IsDormiatingChnl2(dom, c, t); };
    int t = s;
    while (t <= e && !holds(t))
        ++t;
    if (t > e)
        return;
    for (;;) {
        int u = t + 1;
        if (u > e)
            return;
        while (u < e && holds(u))
            ++u;
        if (u < e)
            --u;
        if (u - t > minLen && u < m_signalEndPnt) {
            int a1 = -1, b1 = -1, a3 = -1, b3 = -1, x = 0, y = 0;
            const double h1 = trace.detectPeak(t, a1, b1, 1);
            if (h1 > 0 && b1 <= u && trace.detectPeak(a1, x, y, -1) < h1)
                trace.replaceWithParabola(a1, b1, 0.0);
            const double h3 = trace.detectPeak(u, a3, b3, -1);
            bool leave = false;
            if (h3 > 0) {
                if (a3 < t)
                    leave = true;
                else if (trace.detectPeak(b3, x, y, 1) < h3)
                    trace.replaceWithParabola(a3, b3, 0.0);
            }
            if (!leave && h3 > 0 && a3 >= t && b1 <= u && a3 > b1 && h1 > 0)
                trace.replaceWithParabola(b1, a3, 0.0);
        }
        if (u >= e)
            return;
        t = u + 1;
        while (t <= e && !holds(t))
            ++t;
        if (t > e)
            return;
    }
}

void ZQCapSequen::determinePeakWidthForNormalizedData()
{
    m_approxPeakWidth = callkernel::typicalPeakWidth(
        m_signalStartPnt, m_signalEndPnt, m_numChnls, refHeight, 0.50001,
        [this](int c, int from, int to, double level, int& count, double& width) {
            getTrace(c).getMeanExcursionWidth(from, to, level, count, width);
        });
}

void ZQCapSequen::smoothUsingPeakWidth()
{
    callkernel::smoothUsingPeakWidth(
        refHeight,
        [this] {
            determinePeakWidthForNormalizedData();
            return m_approxPeakWidth;
        },
        [this](int window) { smoothing(window); });
}

} // namespace callplug
