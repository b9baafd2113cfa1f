// ZQTrace.h -- one dye trace of the first-generation trace analysis: samples, signal range and their operations.
#pragma once

#include <traceanl/ZQEvent.h>

#include <math/ZQdbAry.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace traceanl {

/// Mexican-hat kernels of `taps` coefficients for each of the scans first..last. A kernel
/// depends only on the filter's widths and its scan (and, for the sliding filter, the signal
/// range), so the traces of a capillary filtered alike fill one table and then read it. The table
/// holds one run of scans per tap, so a filter reads the same tap of neighbouring scans side by
/// side. A table that would exceed kMaxCoefficients is not made: each trace then computes its
/// kernels itself.
struct FilterKernels {
    static constexpr std::size_t kMaxCoefficients = std::size_t{1} << 22;
    int first = 0;
    int last = -1;
    int taps = 0;
    std::vector<double> coefficients;
    bool covers(int f, int l, int t) const
    {
        return first == f && last == l && taps == t && !coefficients.empty();
    }
    /// Sizes the table for f..l (false, and empty, when it would be too large).
    bool fill(int f, int l, int t)
    {
        coefficients.clear();
        const auto count = static_cast<std::size_t>(l - f + 1) * static_cast<std::size_t>(t);
        if (l < f || t < 1 || count > kMaxCoefficients)
            return false;
        first = f;
        last = l;
        taps = t;
        coefficients.assign(count, 0.0);
        return true;
    }
    std::size_t scans() const { return static_cast<std::size_t>(last - first + 1); }
    /// Tap k of every scan, scan first at index 0.
    const double* tap(int k) const { return coefficients.data() + static_cast<std::size_t>(k) * scans(); }
    /// Tap k of every scan, to be filled (one run of memory, unlike a scan's kernel).
    double* tapToFill(int k) { return coefficients.data() + static_cast<std::size_t>(k) * scans(); }
    /// Copies the kernel of scan i to out.
    void get(int i, double* out) const
    {
        const auto n = scans();
        const double* p = coefficients.data() + static_cast<std::size_t>(i - first);
        for (int k = 0; k < taps; ++k)
            out[k] = p[static_cast<std::size_t>(k) * n];
    }
};

/// Normalised Legendre polynomials P~0..P~degree at t = -1 + 2 i / (last - first) for the scans
/// first + i up to last, one column of values per degree: the envelopes of a capillary's traces
/// share their range, so the traces fill one table and then read it.
struct LegendreTable {
    int first = 0;
    int last = -1;
    int degree = -1;
    /// The highest degree its users will ask for: a table first filled for a lower one is filled
    /// to this one at once (each column's values do not depend on how many are filled).
    int plannedDegree = 0;
    /// Every value is written when the table is filled: the storage is not cleared first.
    std::unique_ptr<double[]> values;
    bool covers(int f, int l, int d) const
    {
        return first == f && last == l && degree >= d && values != nullptr;
    }
    const double* column(int k) const
    {
        return values.get() + static_cast<std::size_t>(k) * (last - first + 1);
    }
};

/// The samples of one channel of a capillary (the inherited array, owned or wrapping a caller's
/// buffer) with its signal range, sample rate, noise level and minimum peak height. Scans are
/// absolute sample indices. Callers keep 0 <= signal start <= signal end < samples; where an
/// operation reads a neighbour outside the samples it reads the nearest sample instead, and every
/// index it derives stays inside the samples. Results are 1 or 0, or -1 and -1.0 for "none".
/// Kept apart from tracekit::ZQTrace on purpose (this one is an array, that one holds one); what
/// both compute the same way lives in Math (SeqBaseline.h).
class ZQTrace : public ZQdbAry {
public:
    /// Empty; every added member 0.
    ZQTrace() = default;
    /// n owned samples (zero), rate 0, range 0..n-1, noise level and minimum height 0.
    explicit ZQTrace(int n);
    /// Wraps the caller's n samples (not owned); otherwise as ZQTrace(n).
    ZQTrace(int n, double* data);
    /// Owned copy of a's samples; range 0..count-1.
    explicit ZQTrace(const ZQdbAry& a);
    /// Owned copy of the samples and every added member.
    ZQTrace(const ZQTrace& other);
    ZQTrace& operator=(const ZQTrace& other);
    /// Every sample of the array, not only the signal range.
    ZQTrace& operator=(double v);
    ~ZQTrace() = default;

    /// Back to the state of ZQTrace(n) with owned samples.
    void init(int n);

    double getSampleRate() const { return sampleRate; }
    double getNoiseLevel() const { return noiseLevel; }
    double getMinumHeight() const { return minumHeight; }
    int getSignalStartPnt() const { return signalStartPnt; }
    int getSignalEndPnt() const { return signalEndPnt; }
    int getSignalLength() const { return signalEndPnt - signalStartPnt + 1; }
    /// getDataAddress inline: the event walkers ask it on nearly every step.
    const double* sampleAddress(int i) const { return i < 0 || i >= m_numData ? nullptr : m_data + i; }
    void setSampleRate(double r) { sampleRate = r; }
    void setNoiseLevel(double v) { noiseLevel = v; }

    /// A start of 1 or more moving right zeroes the samples it leaves; then the start is p.
    void setSignalStartPnt(int p);
    /// An end below the last sample moving left zeroes the samples it leaves; then the end is p.
    void setSignalEndPnt(int p);
    void zeroDataAtEnds();

    /// Strict local maximum (minimum) at i; one neighbour at the range ends; 1 for a one-scan range.
    /// Inline: the event walkers ask these of nearly every scan they pass.
    int scanIsMaximum(int i) const
    {
        if (signalStartPnt == signalEndPnt)
            return 1;
        if (i == signalStartPnt)
            return at(i) > at(i + 1);
        if (i == signalEndPnt)
            return at(i) > at(i - 1);
        return at(i) > at(i + 1) && at(i) > at(i - 1);
    }
    int scanIsMinimum(int i) const
    {
        if (signalStartPnt == signalEndPnt)
            return 1;
        if (i == signalStartPnt)
            return at(i) < at(i + 1);
        if (i == signalEndPnt)
            return at(i) < at(i - 1);
        // Away from the array's ends the neighbours need no holding inside it.
        if (i >= 1 && i < m_numData - 1) {
            const double* x = m_data + i;
            return (x[0] < x[1]) & (x[0] < x[-1]);
        }
        return at(i) < at(i + 1) && at(i) < at(i - 1);
    }

    // Section editing.
    /// The samples strictly between a and b become a parabola through x[a], x[b] and a middle not
    /// below floor; nothing when b - a < 2.
    void replaceWithParabola(int a, int b, double floor);
    /// Flattens [a, b] with a parabola (floored at the section's minimum when useMinimum).
    void removeSection(int a, int b, int useMinimum);
    /// Moves [a, b] by d scans inside the signal range, zeroing the scans left behind.
    void shift(int a, int b, int d);
    /// Subtracts the smallest sample of the signal range from the signal range.
    void zeroMinimum();

    /// Sum of |x| over the signal range (the whole array when the signal end is 0).
    double norm1() const;
    /// The scans norm1 sums over, in its order from first to last.
    void norm1Range(int& first, int& last) const;
    /// Scales samples 0..end and the noise level to a mean absolute level of 1000 over the signal
    /// range; returns the divisor, or 1.0 (nothing changed) for a zero or undefined one.
    double normalizeL1();
    /// normalizeL1 with norm1's sum already taken.
    double normalizeL1(double magnitude);

    // Ends and baseline.
    /// Moves start left and end right to the nearest valleys below level, within the signal range.
    void extendBoundaries(int& start, int& end, double level) const;
    /// The first event above level in [from, to], from the start (direction 1) or the end (-1),
    /// widened to its valleys; 0 when from >= to.
    int detectFirstEvent(int& from, int& to, double level, int direction);
    /// Sets the signal end (and with findStart the start) from the trace's events.
    void markTheEnds(double fraction, int findStart);
    /// The point of [a+1, b] ending the lowest chord from a.
    int getSteepestPnt(int a, int b) const;
    /// Removes a piecewise linear baseline with windows of k x trunc(5 x rate) scans; 0 when the
    /// signal range is shorter than two windows, or the window is 0 scans (nothing changed).
    int deBaseline(int k);
    /// Removes triangular baseline humps between near-zero stretches; a window of 0 scans changes
    /// nothing.
    void deBaselineSeq();

    // Filters and normalisation.
    /// Cosine-window moving average over the whole array; width below 2 changes nothing.
    void smoothing(int width, int unused);
    /// The same values for the scans from..to only (held inside the samples); the rest unchanged.
    void smoothingOver(int width, int from, int to);
    /// Mexican-hat filtering whose width slides from a to b along the signal range. With shared
    /// kernels, a table filled for the same a, b and signal range is read, any other refilled.
    /// With a source (getNumData() samples), the trace becomes the filtered source: its own
    /// samples are only written, so they need not hold anything before.
    void trippleMexicanHatFilter(double a, double b, FilterKernels* shared = nullptr,
                                 const double* source = nullptr);
    /// Mexican-hat filtering with the width of scan i taken from widths[i - from]. With shared
    /// kernels, a table filled from the same widths, from and to is read, any other refilled.
    void variableWidthMexicanHatFilter(const double* widths, int from, int to,
                                       FilterKernels* shared = nullptr);
    /// 3n samples into out from n >= 5 samples of in; out[3i] = in[i]. Does not use the trace.
    void interpolateFrom1To3Hz(int n, const double* in, double* out) const;
    /// Divides the trace by a Legendre envelope of the block peak heights so that the envelope
    /// becomes level (traces under a minute are unchanged).
    /// With a shared table, one filled for the same range (of at least the degree the fit takes)
    /// is read, any other refilled.
    void envelopeNormalize(int degree, double level, int lastScan, double heightCap,
                           LegendreTable* shared = nullptr);
    /// Mean height of the peaks of [a, b] above fraction x the section's top (and below heightCap
    /// when positive); that threshold when there is none.
    double averagedPkHeight(int a, int b, double fraction, double heightCap) const;
    /// envelopeNormalize's fit: the Legendre coefficients of the peak heights of nb blocks.
    std::vector<double> envelopeFit(int S, int L, int nb, int deg, double heightCap) const;
    /// Noise level from the small local maxima below h; -1.0 when there are none.
    void setNoiseLevelForNormalized(double h);
    /// Noise level from the amplitude histogram of scans from..end.
    void findNoiseLevel(int from);
    /// The level findNoiseLevel would set for scans from..to; none where it would leave it as it is.
    std::optional<double> noiseLevelOver(int from, int to) const;
    /// Minimum peak height from the amplitude histogram of the signal range.
    void setMinumHeight();

    // Event and peak detection.
    /// The first event of [from, to] from its start (direction 1) or end (-1); without one, an
    /// event with no samples whose bounds lie just outside the signal range.
    ZQEvent getNextEvent(int traceCode, int from, int to, double level, double floorLevel, double width,
                         int direction) const;
    int getInflexionPnt(int a, int b, double minDist) const;
    /// From scan i, the next two valleys s and e and the largest sample between them; -1.0 when
    /// the search leaves the signal range.
    double detectPeak(int i, int& s, int& e, int direction);
    /// The widest run of [a, b] at or above level; 1 when one exists, else 0.
    int findWidestEvent(int a, int b, double level, int& s, int& e) const;
    /// 1 when [a, b] holds an elevated tail of at least minLen scans, found in blocks of blockLen.
    int detectBigTail(int a, int b, int minLen, int blockLen, double ratio, int& tailStart,
                      int& tailEnd) const;
    void determinePeakWidthForNormalizedData(int a, int b, double level, int& count, double& width) const;
    void findPlateauRegion(int& s, int& e) const;
    /// Scans a+1..b become a Gaussian with the section's centroid and height.
    void synthSinglePeak(int a, int b);

    // Clean-up.
    /// Zeroes the first seconds x rate scans (at least those before the start) and moves the start
    /// behind them; then flattens deep dips when removeNegative.
    void cleaning(double seconds, int removeNegative);
    /// Flattens the anomalously high peaks among the five highest local maxima of [a, b].
    void deAnomalousHighPk(int a, int b);
    /// Where the signal stops falling after an anomalously high peak near the start; the signal
    /// start when there is none. Changes nothing.
    int deAnomalousHighPkAtBeginning();
    /// Flattens dips that reach far below the trace's mean; nothing without a local minimum
    /// below the mean.
    void deAnomalousNegativePeaks(int clampEdges);
    /// Repairs notches with one straight flank.
    void fixScar();
    /// Fills low single-point dips from their neighbours.
    void smoothingDips();

protected:
    void deAnomaliousDip(int w);
    int findWidestGap(int a, int b, double fraction, int& gapStart, int& gapEnd) const;
    void calculateWidow(int i, int from, int to, const double* widths, double* kernel, int K) const;
    void calculateTapper(int K, int i, double* kernel, const double* mid, const double* first,
                         const double* last) const;
    /// filtered[0] is the value at the signal start; raw holds the samples before filtering (the
    /// trace's own or a source's), every scan of the signal range is written.
    void adoptFilteredData(const double* filtered, double width, const double* raw);

    double sampleRate = 0.0;
    int signalStartPnt = 0;
    int signalEndPnt = 0;
    double noiseLevel = 0.0;
    double minumHeight = 0.0;

private:
    friend class ZQCap;
    /// Sample i, or the nearest sample when i lies outside the array (0.0 for an empty one).
    double at(int i) const
    {
        if (m_numData == 0)
            return 0.0;
        return m_data[std::clamp(i, 0, m_numData - 1)];
    }
    /// Calls f(j, x[j], at(j - 1), at(j + 1)) for j = from..to in order (all inside the samples);
    /// away from the array's ends the neighbours are read without holding them inside it, each
    /// sample once: the window of three moves on by one. f must not write the samples.
    template <class F>
    void forEachWithNeighbours(int from, int to, F&& f) const
    {
        const double* x = m_data;
        const int a = std::max(from, 1);
        const int b = std::min(to, m_numData - 2);
        for (int j = from; j <= std::min(to, a - 1); ++j)
            f(j, x[j], at(j - 1), at(j + 1));
        if (a <= b) {
            double l = x[a - 1];
            double v = x[a];
            for (int j = a; j <= b; ++j) {
                const double r = x[j + 1];
                f(j, v, l, r);
                l = v;
                v = r;
            }
        }
        for (int j = std::max({from, a, b + 1}); j <= to; ++j)
            f(j, x[j], at(j - 1), at(j + 1));
    }
    /// The filter output over the signal range of the samples x (getNumData() of them) for the K + 1
    /// taps kernelOf(i, scratch, K) points to. With a table, the scans it covers away from the
    /// range's and the array's ends read their kernels from it, several scans at a time.
    template <class Kernel>
    void filterInto(const double* x, double* y, int K0, int K1, Kernel kernelOf,
                    const FilterKernels* table) const;
};

} // namespace traceanl
