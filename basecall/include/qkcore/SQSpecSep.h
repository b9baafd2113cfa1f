// Base caller: estimation of the 4x4 spectral-separation (cross-talk) matrix from the trace itself.
#pragma once

#include <vector>

#include <numkit/Matrix.h>
#include <qkcore/SSTLUT.h>

namespace qkcore {

class Wvfm;

/// One peak used by the estimation: channel intensities, pattern angle and radius, the 0-based
/// channels of the three largest intensities, and the assigned dye (-1 rejected).
struct XXX {
    float v[4] = {0, 0, 0, 0};
    float angle = 0;
    float radius = 0;
    signed char order[3] = {0, 0, 0};
    signed char dye = -1;
};

class SQSpecSep {
public:
    enum CStatus {
        STS_FAILURE = 0,
        STS_NOMEM = 1,
        STS_FEWPEAKS = 2,
        STS_SINGULAR1 = 3,
        STS_SINGLUAR2 = 4,
        STS_FEW_HISTO_DISTR = 5,
        STS_EMPTY_HISTO_BIN = 6,
        STS_BOGUS_SST_ELEM = 7,
        STS_MISSING_FLUOR = 8,
        STS_SUCCESS = 9
    };

    /// Runs the whole estimation on w (which it does not change, apart from handing w's traces to
    /// its annotation when w annotates). Never throws; the outcome is status().
    explicit SQSpecSep(Wvfm& w);

    CStatus status() const { return m_status; }
    const char* errmsg() const;
    /// Element (i, j), 1 to 4: row = input channel, column = output dye. Meaningful with success.
    float sst(int i, int j) const { return m_sst[i - 1][j - 1]; }
    const SSTLUT& finalSstlut(int i) const { return m_final[i]; }
    int goodRatios() const { return m_goodRatios; }
    int ratioFreq(int i) const { return m_ratioFreq[i]; }
    int angle(int i) const { return m_angle[i]; }
    int depth() const { return m_depth; }
    int peakCount() const { return static_cast<int>(m_peaks.size()); }

    /// How many of the detected peaks the estimation takes, given how many are well resolved (the
    /// first ten of them are then skipped).
    static int usablePeakCount(int detected, int resolved);
    /// Orders the intensities, sets the record's order and then its angle.
    static void bsort(XXX& r);
    /// Angle (degrees) and radius of dx = v1 - v3, dy = v2 - v4.
    static void angleInDegrees(XXX& r);

private:
    int analyze();
    void profile();
    int panalyze(const SSTLUT ref[4]);
    int domath(const numkit::FMatrix& x, const numkit::FMatrix& t, int rows);
    int domath3a(const numkit::FMatrix& x, numkit::FMatrix& y, int rows);
    int invertSstlut(const SSTLUT table[4], float threshold);
    void pk_fl(int record, int channel, float value)
    {
        m_peaks[static_cast<std::size_t>(record)].v[channel] = value;
    }
    void singular(int gjResult);

    CStatus m_status = STS_SUCCESS;
    std::vector<XXX> m_peaks;
    float m_sst[4][4] = {};
    SSTLUT m_final[4];
    int m_goodRatios = 0;
    int m_ratioFreq[4] = {};
    int m_angle[4] = {};
    int m_depth = 0;
};

/// 0 when every column of m holds an element at or above the threshold, 1 otherwise.
int checkSst(const float m[4][4], float threshold);
/// 0-based channel of the largest intensity (the lower channel on ties).
int maxChannel(const float v[4]);
/// Gives every peak j (1..n, column j of y) the dye of the row of y with the largest value (the
/// lower row on ties) in dye[j-1] (0-based) and that value in u[j-1], and per dye the mean and
/// population standard deviation of u over its peaks. Returns 0, or 1 when some dye has no peak.
int classifyPeaks(const numkit::FMatrix& y, int n, std::vector<int>& dye, std::vector<float>& u,
                  double mean[4], double sd[4]);
/// Classifies a peak against the reference ratio records and, when its two largest channels agree
/// with those of the chosen dye's accumulator record, moves that record towards the peak. dye is
/// the chosen record's code, or -1 when rejected.
void measDist(const float v[4], const SSTLUT ref[4], SSTLUT acc[4], int& dye);

} // namespace qkcore
