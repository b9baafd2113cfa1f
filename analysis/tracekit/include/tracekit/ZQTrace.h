// ZQTrace.h -- one dye trace of the second-generation base caller: samples, signal range, rate, noise.
#pragma once

#include <math/ZQdbAry.h>

#include <span>

namespace tracekit {

class ZQWell;

/// The samples of one detection channel, one double per scan (absolute scan numbers), with the
/// signal range inside them, the sample rate and a noise level. Owned samples, or the caller's
/// memory when a well was built from caller arrays. Callers keep
/// 0 <= signal start <= signal end <= samples - 1; the operations keep every index they derive
/// inside the samples.
/// Kept apart from traceanl::ZQTrace on purpose (that one is an array, this one holds one); what
/// both compute the same way lives in Math (SeqBaseline.h).
class ZQTrace {
public:
    /// No samples; signal range 0..0, rate and noise level 0.
    ZQTrace() = default;
    /// n owned samples (zero), signal range 0..n-1, rate and noise level 0.
    explicit ZQTrace(int n);
    ZQTrace(const ZQTrace&) = delete;
    virtual ~ZQTrace();
    /// Copies samples (owned), signal range, rate and noise level.
    virtual ZQTrace& operator=(const ZQTrace& other);

    /// Back to the state of ZQTrace(n).
    void init(int n);
    /// Every sample, not only the signal range.
    ZQTrace& operator=(double v);

    double& operator[](int i) { return m_samples[i]; }
    double operator[](int i) const { return m_samples[i]; }
    int getNumData() const { return m_samples.getNumData(); }
    const ZQdbAry& getSamples() const { return m_samples; }

    int getSignalStartPnt() const { return m_signalStartPnt; }
    int getSignalEndPnt() const { return m_signalEndPnt; }
    int getSignalLength() const { return m_signalEndPnt - m_signalStartPnt + 1; }
    double getNoiseLevel() const { return m_noiseLevel; }
    void setNoiseLevel(double v) { m_noiseLevel = v; }
    double getSampleRate() const { return m_sampleRate; }
    void setSampleRate(double v) { m_sampleRate = v; }

    /// Samples from a start above 0 up to s - 1 become 0 when the start moves right; then the
    /// start is s. A start of 0 never zeroes.
    void setSignalStartPnt(int s);
    /// Samples e + 1 up to the current end become 0 when the end moves left; then the end is e.
    void setSignalEndPnt(int e);
    /// Samples outside the signal range become 0.
    void zeroDataAtEnds();

    /// Strict local minimum (maximum) at scan i; at the range ends one neighbour is compared, and
    /// a one-scan range always answers true.
    /// Inline: the event searches ask this for nearly every scan they pass.
    bool scanIsMinimum(int i) const
    {
        const ZQdbAry& x = m_samples;
        if (m_signalStartPnt == m_signalEndPnt)
            return true;
        if (i == m_signalStartPnt)
            return x[i] < x[i + 1];
        if (i == m_signalEndPnt)
            return x[i] < x[i - 1];
        return x[i] < x[i - 1] && x[i] < x[i + 1];
    }
    bool scanIsMaximum(int i) const
    {
        const ZQdbAry& x = m_samples;
        if (m_signalStartPnt == m_signalEndPnt)
            return true;
        if (i == m_signalStartPnt)
            return x[i] > x[i + 1];
        if (i == m_signalEndPnt)
            return x[i] > x[i - 1];
        return x[i] > x[i - 1] && x[i] > x[i + 1];
    }
    /// Mean of the strict local maxima strictly between a and b; 0.0 when there is none.
    double getAveMax(int a, int b) const;

    /// Blanks the first seconds x rate scans (at least those before the start) and moves the start
    /// behind them; then bridges anomalous dips when removeNegativePeaks.
    void cleaning(double seconds, bool removeNegativePeaks);
    /// Cosine-weighted moving average of the whole array; the pass count has no effect and a window
    /// below 2 changes nothing.
    void smoothing(int window, int passes);
    /// Scales the trace and its noise level to a mean absolute level of 1000 over the signal range;
    /// returns the divisor, 1.0 for an all-zero trace (unchanged).
    double normalizeL1();
    /// Bridges anomalously deep dips with parabolas.
    void deAnomalousNegativePeaks(bool limitDepth);
    /// deAnomalousNegativePeaks of each trace; the mean levels of traces of equal length are
    /// measured four at a time.
    static void deAnomalousNegativePeaks(std::span<ZQTrace* const> traces, bool limitDepth);
    /// Replaces the samples strictly between a and b by a parabola through x[a] and x[b] whose
    /// middle is not below level; nothing when b - a < 2.
    void replaceWithParabola(int a, int b, double level);
    /// Mexican-hat filter whose width slides from a to b along the signal range, then keeps the
    /// filtered humps scaled to the raw heights (noise factor f). A signal range of 2K scans or less
    /// is mirrored with indices clamped into the range.
    void trippleMexicanHatFilter(double a, double b, double f);
    /// Lifts single-scan dips far below the other low samples (signal ranges of 1500 scans or more).
    void deSinglePntDip();

protected:
    void copy(const ZQTrace& other);
    void smoothing(int first, int last, int window, int unused);
    void removeSection(int a, int b, bool keepMinimum);
    /// absSum is the sum of the absolute values of all samples.
    void deAnomalousNegativePeaks(bool limitDepth, double absSum);
    /// filtered[0] is the filtered value at the signal start.
    void adoptFilteredData(const double* filtered, double minWidth, double noiseFactor);
    /// The kernel at scan i for offsets 0..K into out.
    void calculateTapper(int K, int i, double* out, const double* kAB, const double* kA,
                         const double* kB) const;

    ZQdbAry m_samples;
    int m_signalStartPnt = 0;
    int m_signalEndPnt = 0;
    double m_sampleRate = 0.0;
    double m_noiseLevel = 0.0;

private:
    friend class ZQWell;
    /// The tapered filter of several traces that share one signal range (each trace's result is
    /// its own filter's): their weights are formed once for all of them.
    static void trippleMexicanHatFilter(std::span<ZQTrace* const> traces, double a, double b, double f);
};

} // namespace tracekit
