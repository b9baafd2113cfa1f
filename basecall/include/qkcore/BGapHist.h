// Base caller: finds where the read lies in a raw trace: after the primer peak and start-up noise,
// and before the bands run out.
#pragma once

#include <vector>

#include <numkit/Vector.h>
#include <qkcore/TestOptions.h>

namespace qkcore {

class Wvfm;

/// Runs the detection in its constructor. With option bit 1 each lane's noisy blocks mark the read;
/// otherwise the density and height distribution of the peaks of the largest-lane signal do. A
/// trace shorter than one 200-line block is not searched (bgn() stays 1, which the caller rejects).
class BGapHist {
public:
    enum Status { DETECTING = 0, NOMEM = 1, DONE = 2 };

    BGapHist(const Wvfm& w, const TestOptions& opt);

    int bgn() const { return m_bgn; }
    int end() const { return m_end; }
    int status() const { return m_status; }

private:
    friend class BGapHistProbe;
    static constexpr int kBins = 50;

    void lanePass(int lane, const Wvfm& w, bool shiftStart);
    double blockCV(int from, int to) const;
    void prepareSignal(const Wvfm& w);
    void findPeaks();
    void peakDensity();
    void longestLowRun();
    void minMax(int from, double& hi, double& lo) const;
    void rangeHistogram();
    void detrend();
    void trimLowBins();
    void decide();
    bool isWideStrongPeak(int p, int lo, int hi, double threshold) const;
    double s(int r) const { return m_signal[r]; }

    int m_status = DETECTING;
    float m_densMean = 0.0f;
    float m_densDev = 0.0f;
    int m_first = 0;
    int m_last = 0;
    int m_bgn = 1;
    int m_end = 0;
    int m_hiPos = 1;
    numkit::DVector m_signal;
    numkit::IVector m_peaks;
    int m_blocks = 0;
    std::vector<int> m_centres;
    std::vector<int> m_density;
    int m_nbins = kBins;
    int m_floor[kBins + 1] = {};
    int m_count[kBins + 1] = {};
    int m_rows = 0;
    int m_npeaks = 0;
    double m_hiVal = 0.0;
};

} // namespace qkcore
