// Base caller: the four-lane waveform (scan lines x dye lanes) that every processing step rewrites.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <numkit/Matrix.h>
#include <numkit/Vector.h>
#include <qkcore/Annotate.h>
#include <qkcore/ObsInpSpec.h>
#include <qkcore/SSTLUT.h>
#include <qkcore/ShftVect.h>
#include <qkcore/TestOptions.h>

namespace qkcore {

class ClassicRand;
class RdrOut;
class SegRead;

class Wvfm {
public:
    enum DATASRC { UNKNOWN = 0, ABI = 1, QVTX = 2, FLUOR = 3, DAr3 = 4, VAd4 = 5, DUv5 = 6, COn6 = 7 };
    enum Method { MAX_INTEGRAL = 0, MIN_XBANDING = 1 };
    /// Sample-rate mark: interpolate by 3, by 2 (1.75 samples per unit), or not at all (3.5).
    enum INTERPOLATE_BY { INTERP_BY_3 = 0, INTERP_BY_2 = 1, INTERP_NONE = 2 };
    enum Status {
        STS_UNINITD = 0,
        STS_INITD,
        STS_NO_MEM,
        STS_NO_SIZE,
        STS_NO_PARMF,
        STS_NO_DATAF,
        STS_SCNL_RD_FAIL,
        STS_CORRUPT,
        STS_NO_LNORD,
        STS_IFILE_UN,
        STS_NO_PEAKS,
        STS_BOGUS_BGN_OR_END,
        STS_SST_FAILURE,
        STS_SST_FEWPEAKS,
        STS_SST_SINGULAR,
        STS_SST_FEWBINS,
        STS_SST_EMPTYBIN,
        STS_SST_BADMTRX,
        STS_SST_BADPATRN,
        STS_SST_GARBAGE_OUT
    };
    using StsMajor = int;
    enum DIRECTION_ { FORWARD = 1, BACKWARD = -1 };

    Wvfm();
    Wvfm(int rows, int cols, const char* laneOrder, DATASRC ds, Method method);
    /// Reads the intensity data file and, when given, the spectral-separation matrix file (either
    /// name may be null). Failures leave the status (STS_NO_PARMF, STS_NO_DATAF, STS_IFILE_UN,
    /// STS_NO_LNORD, STS_SCNL_RD_FAIL, STS_NO_MEM) and an otherwise empty waveform.
    Wvfm(const char* dataFile, const char* ssmFile, const char* laneOrder, DATASRC ds, Method method);
    Wvfm(const Wvfm& o);
    Wvfm& operator=(const Wvfm& o);
    ~Wvfm() = default;

    /// Frees samples and current, then allocates samples [1..n][1..4] and a zeroed current; bgni 1,
    /// endi n, status STS_INITD. Returns 1, or 0 (status STS_NO_MEM) when memory runs out.
    int dim(int n);

    int rows() const { return m_rows; }
    int scanl() const { return m_rows; }
    void rows(int n) { m_rows = n; }
    int cols() const { return m_cols; }
    int lanes() const { return m_cols; }
    void cols(int n) { m_cols = n; }
    int bgni() const { return m_bgni; }
    int endi() const { return m_endi; }
    void bgni(int i) { m_bgni = i; }
    void endi(int i) { m_endi = i; }
    int obgni() const { return m_obgni; }
    int oendi() const { return m_oendi; }
    void getRawBgnEndPts(int& bgn, int& end) const
    {
        bgn = m_rawBgn;
        end = m_rawEnd;
    }
    void resol(int& a, int& b) const
    {
        a = m_resol[0];
        b = m_resol[1];
    }
    DATASRC ds() const { return m_ds; }
    void ds(DATASRC d) { m_ds = d; }
    Method method() const { return m_method; }
    INTERPOLATE_BY smplRate() const { return m_smplRate; }
    void smplRate(INTERPOLATE_BY r) { m_smplRate = r; }
    int peakSpacing() const { return m_peakSpacing; }

    // Samples, 1-based scan line i and lane j, unchecked.
    double sc_la(int i, int j) const { return m_pm[i][j]; }
    void sc_la_set(int i, int j, double v) { m_pm[i][j] = v; }
    void sc_la_mul(int i, int j, double f) { m_pm[i][j] *= f; }
    void sc_la_sub(int i, int j, double v) { m_pm[i][j] -= v; }
    double* operator[](int i) { return m_pm[i]; }
    const double* operator[](int i) const { return m_pm[i]; }
    const numkit::DMatrix& pwvfm() const { return m_pm; }

    float getCurr(int i) const { return m_curr.empty() ? 0.0f : m_curr[i]; }
    void setCurr(int i, float v)
    {
        if (!m_curr.empty())
            m_curr[i] = v;
    }
    double envv(int i) const { return m_envv.empty() ? 0.0 : m_envv[i]; }
    int envi(int i) const { return m_envi.empty() ? 0 : m_envi[i]; }
    double xbnd(int i) const { return m_xbnd.empty() ? 0.0 : m_xbnd[i]; }
    float buzz(int i) const { return m_buzz.empty() ? 0.0f : m_buzz[i]; }

    const char* lnordr() const { return m_lnordr; }
    /// Copies 6 characters, upper-cased.
    void lnordr(const char* order);
    /// The 16 matrix values, row-major (row = input lane, column = output dye).
    const double* ssm() const { return &m_ssm[0][0]; }
    void ssm(const double* m, int derive);
    bool deriveSsm() const { return m_deriveSsm != 0; }
    const ObsInpSpec& ispec() const { return m_ispec; }
    ObsInpSpec& ispec() { return m_ispec; }
    void ispec(const ObsInpSpec& spec) { m_ispec = spec; }
    int hasSSTPattern() const { return m_hasSstPattern; }
    const SSTLUT* sstlut() const { return m_sst; }
    void setSSTPattern(const SSTLUT records[4]);
    void setMCoef(int lane, int samples, float a, float b, float c);
    int annotate() const { return m_annotate; }
    void annotate(int on) { m_annotate = on; }
    Annotate* getAnnotation() { return m_annotate ? &m_annotation : nullptr; }
    const Annotate* getAnnotation() const { return m_annotate ? &m_annotation : nullptr; }
    Status status() const { return m_status; }
    void status(Status s) { m_status = s; }

    /// Fills the envelope arrays for the shift vector (STS_NO_MEM when they cannot be allocated).
    void envelope(const ShftVect& s) const;
    double sumEnvLite(const ShftVect& s, int from, int to) const;
    void sort();
    /// Rows 1..n of this waveform followed by rows m..min(endi, rows) of other.
    void append(const Wvfm& other, int n, int m);
    void majorMinorCode(StsMajor& major, int& minor, const char*& text) const;
    const char* errmsg() const;
    void debug(const char* title = nullptr) const;

    /// Baseline subtraction and spectral separation; 1 on success, 0 with the status set.
    int specSep(const TestOptions& opt);
    /// Power spectrum in decibels of every lane over the read into out[1..4][1..n]; n a power of 2.
    void psd(numkit::DMatrix& out, int n) const;
    void VoskarMeasurement();

    /// Preprocesses the trace and reads it in overlapping 2048-line segments, a spacing read and a
    /// calling read per pass, pouring each calling read into out. Returns 1 when at least the first
    /// pass was added (with verbose -99: right after preprocessing), else 0; with verbose non-zero
    /// a first-pass failure is reported on standard error. Clears option bits 4 and 8 as the passes
    /// go.
    int nfeeder(RdrOut& out, TestOptions& opt, int verbose);
    /// The passes of nfeeder over a trace already preprocessed; same result and messages.
    int readSegments(RdrOut& out, TestOptions& opt, int verbose);
    /// Per lane, the sum and count of short peak-to-peak distances in the first 1000 lines.
    void microBursts(int sums[4], int counts[4]) const;
    /// Resamples the trace so that gap i (rows pos[i]..pos[i] + gaps[i]) becomes gaps[i] +
    /// changes[i] rows long, moving the (begin, peak, end) triples (3n ints) with it; the trace then
    /// runs from row 1 to its new last row. Returns 1, or 0 with nothing changed when the gaps do not
    /// lie inside the trace or memory runs out.
    int chgGaps(const int* pos, const int* gaps, const int* changes, int* triples, int n, int total);
    void peakSpacing(int s) { m_peakSpacing = s; }

    // Preprocessing and its steps; each returns 1 on success, 0 with the status set.
    /// The whole preparation of a raw trace for the reader passes; may clear the option bit of value
    /// 32 when no mobility table can be built.
    int preproc(TestOptions& opt);
    int qvtxpre(TestOptions& opt);
    /// Exact zeros inside the read become 2^-52, so that later logarithms and ratios stay finite.
    void noZeros();
    /// Three-point smoothing of every lane over all rows (first and last row unchanged).
    void prbevington();
    /// Finds the read's begin and end unless the caller gave usable ones (STS_BOGUS_BGN_OR_END);
    /// records them as obgni and oendi.
    int bgnEnd(const TestOptions& opt);
    /// The rows worked on become the read bgnEnd recorded (obgni .. oendi).
    void narrowToRead()
    {
        m_bgni = m_obgni;
        m_endi = m_oendi;
    }

    // Trace conditioning of the older builds (qkprev and basecall only).
    /// Three-point smoothing (1/4, 1/2, 1/4) of every lane from bgni + 1 to endi - 1, from the old
    /// values.
    void smooth3();
    /// Subtracts from every lane between bgni and endi the running minimum over the w rows before
    /// each row, the row and the w - 1 after it; the ends repeat the first and last values.
    void baseline(int w);
    /// Gray-scale correction of raw 8-bit values between bgni and endi, each lane then moved down to
    /// its smallest value.
    void truvelAdjust();
    /// qkprev: Savitzky-Golay smoothing (degree 4) of every lane between bgni and endi over 2 x
    /// (2 x peak spacing / 3) + 1 rows, rows outside the read counting as 0. Returns 0, or the
    /// coefficient routine's failure result with the samples unchanged.
    int savitzkyGolay();
    /// qkprev: the spacing of rising edges of the envelope between rows from and to: their mean,
    /// standard deviation and count (all 0 without two edges).
    void decStats(int from, int to, float& mean, float& sd, int& count) const;
    /// qkprev: rate conversion segment by segment. seg[i] = {first scan line, band spacing there};
    /// segment i runs up to the scan line before the next segment's first (the last to endi) and is
    /// resampled by k / spacing so that its bands come k scan lines apart. Each segment is printed
    /// ("%5d..%5d %5d\n": its first and last scan line, the output so far); the converted segments,
    /// one after another, replace the samples and the current, and the read becomes all of them.
    /// Returns 1, or 0 with nothing changed when a segment lies outside the read or out of order,
    /// or k or a spacing is not positive.
    int equalizer(const float* const* seg, int n, int k);
    /// basecall: the resolution pair from the bands of w between the dips dip[1..np + 1] around the
    /// peaks pk[1..np], counted from band j0; also handed to the observed-input description.
    void resRpt(const Wvfm& w, const int* pk, const int* dip, int np, int j0);
    /// basecall: the stretch a separation matrix is estimated from, from the reference start found
    /// with the read towards endi.
    int sstBgn() const { return (m_endi + 4 * m_ref[0]) / 5; }
    int sstEnd() const { return (3 * m_endi + 2 * m_ref[0]) / 5; }
    /// basecall: the reference start and a point between start and end.
    void refPair(int& start, int& point) const
    {
        start = m_ref[0];
        point = m_ref[1];
    }
    /// Rate test on the read; decimates when the bands lie far apart. 1 when decimated, else 0. With
    /// record 0 the findings go to a scratch record that is thrown away.
    int decimateP(int record);
    /// Current repair, start and end detection, rate test and interpolation without separation.
    void rawRateCnvrt(const TestOptions& opt);
    /// Undoes the recorded rate change and recomputes the envelope; nothing for no change.
    void resize();
    /// Repairs current sags against the current's quadratic trend. 0 when repaired or no sag was
    /// found; else why the trace was left alone: 164 no positive current in the first 99 rows, 233 a
    /// rising straight trend, 217 a convex trend ending higher than it starts, 247 a poor fit.
    int fixCurrent();
    /// Resamples rows bgn..end to the length the charge at the expected current gives, writing from
    /// row dst on and advancing dst; copies them unchanged when they would shrink by less than a
    /// quarter.
    void fixCurrentSag(long& dst, long bgn, long end, float expected);
    /// Zeroes 51 rows around every burst in which all four lanes rise together far above the rest
    /// (the largest z-scores of the lanes' product and sum within 10 rows, their geometric mean above
    /// 9.5). Returns 1, or 0 when a work vector cannot be had or the product or sum does not vary.
    int unstop();
    /// Per scan line (1..rows) the product and the sum of the four lanes; empty when the vector
    /// cannot be had.
    numkit::DVector dmscanlprod() const;
    numkit::DVector dmscanlsum() const;
    /// Interpolation of a slowly sampled read by 2 (smplRate 1) or 3 (smplRate 0): cubic pieces
    /// through four rows give k samples per row from bgni on (samples floored when asked); rows
    /// before the new begin are 0. Returns 1, or 0 with STS_NO_MEM.
    int interpolate(bool floorSamples);
    void bestBaseline_();
    void fbbls_(int lane, numkit::DVector& base, DIRECTION_ dir, float& floor) const;

private:
    int nreader(int fbw, int mode, SegRead& reader, int pass, TestOptions& opt, ClassicRand& rng);
    void clearArrays();
    void resetFields();
    // The phases of the file constructor; each sets the status and answers false when it refuses.
    void copyGivenLaneOrder(const char* laneOrder);
    bool readSsmFile(const char* ssmFile, const char* laneOrder);
    bool readDataHeader(std::istream& in, int& count);
    void readDataRows(std::istream& in, int count);
    /// dim(samples.rows()) with the samples and current copied in (current of the same rows).
    int dim(const numkit::DMatrix& samples, const numkit::FVector& current);
    /// The end of either dim: rows 1..m_rows in use, or on failure no arrays and STS_NO_MEM.
    int dimmed(bool ok);
    /// Adopts the given samples and current; bgni := bgn, endi := min(end, n).
    void pm(numkit::DMatrix&& samples, numkit::FVector&& current, int n, int bgn, int end);

    int m_annotate = 0;
    Annotate m_annotation;
    int m_rows = 0;
    int m_cols = 0;
    int m_bgni = 0;
    int m_endi = 0;
    DATASRC m_ds = UNKNOWN;
    numkit::DMatrix m_pm;
    mutable numkit::DVector m_envv;
    mutable numkit::IVector m_envi;
    mutable numkit::DVector m_xbnd;
    mutable numkit::FVector m_buzz;
    Method m_method = MAX_INTEGRAL;
    char m_lnordr[7] = {};
    double m_ssm[4][4] = {};
    mutable Status m_status = STS_NO_SIZE;
    INTERPOLATE_BY m_smplRate = INTERP_BY_2;
    unsigned char m_deriveSsm = 1;
    int m_obgni = 0, m_oendi = 0;
    int m_mcoefSamples = 0;
    float m_mcoef[4][3] = {};
    int m_peakSpacing = 0;
    int m_resol[2] = {0, 0};
    int m_ref[2] = {0, 0};
    int m_hasSstPattern = 0;
    SSTLUT m_sst[4];
    ObsInpSpec m_ispec;
    int m_rawBgn = 0, m_rawEnd = 0;
    numkit::FVector m_curr;
};

/// First scan line of each pass's 2048-line segment over the read bgni..endi: 1900 lines apart, the
/// last ones pulled back to end 2048 lines before endi; at most 12.
std::vector<int> segmentStarts(int bgni, int endi);

/// Fills m[1..rows][1..cols] row by row with the run generator's uniform draws.
void randPadd(numkit::DMatrix& m, int rows, int cols, ClassicRand& rng);

} // namespace qkcore
