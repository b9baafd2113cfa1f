// ZQCap.h -- one capillary of first-generation dye traces: channel operations, separation and files.
#pragma once

#include <traceanl/ZQTrace.h>

#include <math/ZQdbTensor.h>

#include <memory>
#include <span>
#include <vector>

namespace traceanl {

class ZQSpecSepTable;

/// The dye channels of one capillary (one ZQTrace each) with the capillary's signal range,
/// sampling rate, approximate peak width and system spectral-separation table. A capillary built
/// from caller arrays works in place on them. A derived base caller reads the protected members.
///
/// The file readers hand out channel-pointer arrays: four slots, each of the first numTraces
/// pointing at numScans new doubles and the rest null; the caller frees them with ReleasePointer.
/// A reader returns -1, hands out nothing and leaves its outputs alone when the file cannot be
/// read or is not in the layout its first word names.
class ZQCap {
public:
    /// One scan, range 0..0, no channels, width -1, rate 0.
    ZQCap();
    /// numTraces empty traces and a numTraces x numTraces table; no scans.
    explicit ZQCap(int numTraces);
    /// numTraces traces of numData owned samples (each with the full range); the capillary's own
    /// range stays 0..0.
    ZQCap(int numTraces, int numData);
    /// Channel c wraps data[c] (numData doubles, not copied or owned; they must outlive the
    /// capillary); range 0..numData-1, rate on the capillary and every trace.
    ZQCap(int numTraces, int numData, double** data, double rate);
    /// Owned copies of the traces and a copy of the table.
    ZQCap(const ZQCap& other);
    /// Owned copies of the traces and a new, unfilled table.
    ZQCap& operator=(const ZQCap& other);
    ZQCap& operator=(double v);
    ~ZQCap();

    int getNumData() const { return numData; }
    int getSignalStartPnt() const { return signalStartPnt; }
    int getSignalEndPnt() const { return signalEndPnt; }
    int getNumTraces() const { return numTraces; }
    double getSamplingRate() const { return samplingRate; }
    ZQTrace* getPnterToTrace(int c) { return &traces[c]; }
    void setApproxiamtePeakWidth(int w) { approxPeakWidth = w; }
    double operator()(int c, int i) const { return traces[c][i]; }
    void setValue(int c, int i, double v) { traces[c][i] = v; }

    /// The capillary's and every trace's signal start (end); traces zero what leaves the range.
    void setSignalStartPnt(int p);
    void setSignalEndPnt(int p);

    /// ZQTrace::deBaseline(k) on every channel; 0 at the first that refuses (later channels are
    /// left alone), else 1.
    int deBaseline(int k);
    void cleaning(double seconds, int removeNegative);
    /// norms[c] receives channel c's L1 scale.
    void normalizeL1(double* norms);
    void smoothing(int width);
    /// Every trace's smoothing for the scans from..to only.
    void smoothingOver(int width, int from, int to);
    void trippleMexicanHatFilter(double a, double b);

    /// The channel with the largest sample at scan i (lowest code on ties); 0 with fewer than two.
    int getDominantTraceCode(int i) const;
    /// getDominantTraceCode of every scan of from..to (all inside the samples) into out[0..to - from].
    void dominantTraceCodes(int from, int to, int* out) const;
    double minIntensity(int i) const;
    /// The most probable ratio of channel a to channel b over the signal range; 1.0 for a == b, 0.0
    /// when b never rises above 0 or no ratio below maxRatio qualifies.
    double mostProbableRatioOf(int a, int b, double maxRatio) const;
    /// The same ratio over the given scans (in their order) instead of the signal range.
    double mostProbableRatioOver(std::span<const int> scans, int a, int b, double maxRatio) const;
    /// The free channel whose dominant scans are purest, marked in used; -1 when none. Normalises
    /// the capillary's scans to unit length on the way. When it compares three or more free
    /// channels and finds one, ownScans (if given) receives the signal range's scans that channel
    /// dominates after the normalisation, in scan order; otherwise ownScans is left empty.
    int getMostStrikingChnl(int* used, std::vector<int>* ownScans = nullptr);

    /// table(i, j) = m[i][j].
    void setSystemSSM(const float** m);
    /// Normalises every channel to a common envelope level fitted up to lastScan; returns it.
    double envelopeNormalize(int lastScan);

    /// Writes the capillary text layout; 1, or 0 when the file could not be written (an existing
    /// file is then unchanged).
    int output(const char* path) const;
    /// Reads the capillary text layout into channels 0..3 (the capillary must have four); the
    /// second argument has no effect. 1, or -1 with nothing changed.
    int input(const char* path, const char* second);
    /// One of the processed, line-count and counted two-channel layouts into a new channel-pointer
    /// array; the tag of a processed file, else 0; -1 on failure ("Wrong Data Format" is shown for
    /// a first word that selects no layout).
    int read(const char* path, int& numTraces, int& numScans, double& rate, double*** data) const;
    /// The three-column counted layout into two new arrays; rate 1.0; returns the line count, -1 on
    /// failure.
    int read(const char* path, double& rate, double** first, double** second) const;
    /// read, with 1 Hz data converted to 3 Hz.
    int input(const char* path, int& numTraces, int& numScans, double& rate, double*** data) const;
    /// The sample data file of the same name with extension "esd", four channels at 1.75 Hz; 0,
    /// or -1 when it cannot be read.
    int input2(const char* path, int& numTraces, int& numScans, double& rate, double*** data) const;
    /// Frees a channel-pointer array (its four slots, then the array); null is ignored.
    static void ReleasePointer(double** p);

protected:
    void fixScar();
    void zeroMinimum();
    void setNoiseLevelForNormalized(double h);
    /// Among channels other than exclude, the one largest at scan i and above floor and 0; -1 when
    /// none.
    int getSecondDominantChnl(int i, int exclude, double floor) const;
    /// Replaces every scan's channel vector v by M v.
    void specSep(const ZQdbMatrix& M);
    /// The same for the scans from..to only (held inside the samples).
    void specSep(const ZQdbMatrix& M, int from, int to);
    /// Measures a separation table over 5 % .. 55 % of the signal range, applies it, writes it to
    /// file and copies it to out (each when given); 1, or 0 with nothing changed.
    int specSep(double tolerance, const char* file, float** out, double acceptFactor, int useSetup1);
    /// Measures the residual cross-talk after the damped system table and separates with the
    /// combined matrix, copied into ssm; 1, or 0 with the capillary unchanged.
    int specSep(double tolerance, double acceptFactor, float** ssm);

    int numData = 1;
    int signalStartPnt = 0;
    int signalEndPnt = 0;
    int numTraces = 0;
    int approxPeakWidth = -1;
    double samplingRate = 0.0;
    std::unique_ptr<ZQTrace[]> traces;
    std::unique_ptr<ZQSpecSepTable> sysSpecSepTable;

private:
    // getMostStrikingChnl's steps.
    void normalizeScans(int S, int E);
    void dominantPairs(std::span<const double* const> rows, int S, int E, std::vector<int>& dominant,
                       std::vector<int>& second) const;
    friend class ZQCrossTalkTable;
    friend class ZQSpecSepTable;
};

} // namespace traceanl
