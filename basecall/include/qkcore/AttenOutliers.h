// Base caller: damps the few peaks of a waveform that stand far above the bulk of peak heights.
#pragma once

#include <numkit/Vector.h>

namespace qkcore {

class Wvfm;

class AttenOutliers {
public:
    /// Runs the whole attenuation in place on w (its read bgni..endi). allChannels non-zero scales
    /// all four lanes of an outlying peak, zero only the lanes that carry it. Afterwards status() is
    /// 2, or 1 when the work arrays could not be allocated (w unchanged).
    AttenOutliers(Wvfm& w, int allChannels);
    /// Refers to the same waveform as o, then assigns.
    AttenOutliers(const AttenOutliers& o);
    /// Copies o's waveform contents into the waveform this object refers to, and o's results.
    AttenOutliers& operator=(const AttenOutliers& o);
    ~AttenOutliers() = default;

    int status() const { return m_status; }
    int npk() const { return m_npk; }
    /// Scan line of peak i, 1 to npk().
    int peak(int i) const { return m_peaks[i]; }
    int cutOffHt() const { return m_cutOffHt; }
    /// Measures the per-peak resolution and counts the well-resolved peaks (needs 3 peaks or more).
    void resolution();
    int resolvedCount() const { return m_resolved; }
    float peakResolution(int i) const { return m_resolution[i]; }
    void debug(const char* caller) const;

private:
    void release();
    void histogram();
    void attenuate();
    int valley(int from, int to, int step) const;

    int m_status = 0;
    Wvfm* m_wvfm;
    int m_bgn = 0;
    int m_end = 0;
    int m_resolved = 0;
    int m_allChannels = 0;
    numkit::DVector m_envelope;
    numkit::FVector m_resolution;
    numkit::IVector m_peaks;
    numkit::IVector m_bins;
    int m_env1Len = 0;
    int m_pk1Len = 0;
    int m_npk = 0;
    int m_binLen = 100;
    int m_cutOffHt = 0;
};

} // namespace qkcore
