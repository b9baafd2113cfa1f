// ZQWell.h -- one capillary (well) of dye traces on a common scan axis, with spectral separation.
#pragma once

#include <tracekit/ZQTrace.h>

#include <math/ZQdbTensor.h>

#include <memory>
#include <vector>

namespace tracekit {

/// One ZQTrace per detection channel over a common scan axis, the common signal range, the sample
/// rate, an approximate peak width and two spectral-separation matrices (the user's system matrix
/// and the one a derived class actually applied). The well owns its traces and matrices. A derived
/// class decides the trace class (createTraces) and supplies the separation measurement
/// (measureSSM). Channel and scan indices are the caller's to keep valid.
class ZQWell {
public:
    /// One scan, no channels, width -1, rate 0.
    ZQWell() = default;
    /// numChnls base traces of numScans zero samples, both matrices numChnls x numChnls, signal
    /// range 0..0.
    ZQWell(int numChnls, int numScans);
    /// Trace c wraps data[c] (numScans doubles, not copied, not owned: every processing step
    /// writes into them, and they must outlive the well); signal range 0..numScans-1.
    ZQWell(int numChnls, int numScans, double** data, double rate);
    /// Copies scans, channels, signal range, width, rate, matrices and (owned copies of) traces.
    ZQWell(const ZQWell& other);
    ZQWell& operator=(const ZQWell& other);
    virtual ~ZQWell();

    /// As the wrapping constructor, on an existing well; traces come from createTraces.
    void construct(int numChnls, int numScans, double** data, double rate);
    /// numChnls traces (createTraces) of numScans owned samples and new matrices; the signal range
    /// and rate stay.
    void init(int numChnls, int numScans);

    double getValue(int c, int i) const { return (*m_traces[c])[i]; }
    double operator()(int c, int i) const { return (*m_traces[c])[i]; }
    void setValue(int c, int i, double v) { (*m_traces[c])[i] = v; }
    /// Channel c's trace, for readers that need no derived trace class.
    const ZQTrace& getTrace(int c) const { return *m_traces[c]; }
    /// Every sample of every channel.
    ZQWell& operator=(double v);

    int getNumScans() const { return m_numScans; }
    int getNumChnls() const { return m_numChnls; }
    int getSignalStartPnt() const { return m_signalStartPnt; }
    int getSignalEndPnt() const { return m_signalEndPnt; }
    int getApproxiamtePeakWidth() const { return m_approxPeakWidth; }
    void setApproxiamtePeakWidth(int w) { m_approxPeakWidth = w; }
    double getSampleRate() const { return m_sampleRate; }

    /// Set the well's value and every trace's, which zeroes the samples leaving the range.
    void setSignalStartPnt(int s);
    void setSignalEndPnt(int e);

    /// ZQTrace::cleaning on every channel; the well's own start stays.
    void cleaning(double seconds, bool removeNegativePeaks);
    /// ZQTrace::smoothing(window, 0) on every channel.
    void smoothing(int window);
    /// norms[c] receives channel c's divisor from ZQTrace::normalizeL1.
    void normalizeL1(double* norms);

    /// The channel with the largest sample at scan i, the lowest index on ties. Inline: the
    /// separation asks it of every scan, several times over.
    int getDominantChnl(int i) const
    {
        int best = 0;
        for (int c = 1; c < m_numChnls; ++c)
            if ((*m_traces[c])[i] > (*m_traces[best])[i])
                best = c;
        return best;
    }
    /// The smallest sample over all channels at scan i.
    double minIntensity(int i) const;
    /// The largest sample of all channels over scans a..b.
    double getMaxData(int a, int b) const;
    /// The typical ratio of channel a to channel b over the signal range: the mode of the ratios
    /// below maxRatio at scans where b exceeds a fifth of its top. 1.0 for a == b; 0.0 when b never
    /// rises above 0 or no ratio qualifies.
    double mostProbableRatioOf(int a, int b, double maxRatio) const;

    /// Copies numChnls rows of numChnls floats into the system matrix.
    void setSystemSSM(const float** m);
    /// Replaces the channel vector v of every scan by M v.
    void specSep(const ZQdbMatrix& M);
    /// The same for scans from..to only (held to the array); the others keep their samples.
    void specSep(const ZQdbMatrix& M, int from, int to);

    /// Reorder the trace pointers (channel indices change) by the mean absolute sample over the
    /// signal range; equal keys keep their order.
    void orderTracesInDecreasingL1Norm();
    void orderTracesInIncreasingL1Norm();

protected:
    /// Measures a separation matrix from scans from..to; the base has no measurement and answers
    /// false without touching M.
    virtual bool measureSSM(ZQdbMatrix& M, int from, int to, double p1, double p2) const;
    /// Replaces the traces by m_numChnls new default traces.
    virtual void createTraces(int numChnls);

    void copy(const ZQWell& other);
    void trippleMexicanHatFilter(double a, double b, double f);
    void deSinglePntDip();
    /// Measures a separation matrix over 5 % .. 55 % of the signal range (or up to a more reliable
    /// end), applies it and copies it to out (when given). False, with nothing changed, when the
    /// measurement fails.
    bool specSep(double p1, float** out, double p2);
    /// Normalises a cross-talk matrix so that its inverse leaves each dye at unit gain. False, with
    /// M unchanged, when M or an intermediate matrix cannot be inverted.
    static bool normalizeXTM(ZQdbMatrix& M);
    /// end, or start + 400 peak widths when the signal behind that point has faded below 35 % of
    /// the head's.
    int findMoreReliableEnd(int start, int end) const;
    void orderTracesInDecreasingMaxHeight();
    /// Deletes the traces, keeping the matrices.
    void clearTraceData();
    /// Deletes the traces and both matrices.
    void removeAllData();

    int m_numScans = 1;
    int m_numChnls = 0;
    int m_signalStartPnt = 0;
    int m_signalEndPnt = 0;
    int m_approxPeakWidth = -1;
    double m_sampleRate = 0.0;
    std::vector<std::unique_ptr<ZQTrace>> m_traces;
    std::unique_ptr<ZQdbMatrix> m_systemSSM;
    std::unique_ptr<ZQdbMatrix> m_appliedSSM;

private:
    void createBaseTraces(int numChnls);
    void newMatrices();
    void wrap(int numScans, double** data, double rate);
    template <class Key, class Better>
    void orderTraces(Key key, Better better);
};

} // namespace tracekit
