// Base caller: the reader of one 2048-line segment of the trace: its waveform, lane shifts, band
// table, call letters, band statistics and spacing model, and the level normalisation that prepares
// each segment.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <numkit/Matrix.h>
#include <qkcore/BandStat.h>
#include <qkcore/Pkdet.h>
#include <qkcore/ShftVect.h>
#include <qkcore/TestOptions.h>
#include <qkcore/Zvm.h>

namespace qkcore {

class ClassicRand;
class Wvfm;

class SegRead {
public:
    /// Room of the band table and the call letters (used 1..2047).
    static constexpr int kBands = 2048;

    /// Status 0, nothing owned; writes a trace line to standard error (the base caller does not use
    /// it).
    SegRead();
    /// Status 1 at the given start scan line, with a spacing model for the data source (fluor: data
    /// source 3); the model is absent when memory runs out.
    SegRead(int iS1, int fluor);
    /// Copies status, start, shift vector and band statistics and deep-copies the waveform and the
    /// spacing model; the band table and the letters are not copied.
    SegRead(const SegRead& o);
    SegRead& operator=(const SegRead& o);
    ~SegRead();

    int status() const { return m_status; }
    void status(int s) { m_status = s; }
    int iS1() const { return m_iS1; }
    void iS1(int v) { m_iS1 = v; }
    /// The segment waveform, or null before the first read.
    const Wvfm* wvfm() const { return m_wvfm.get(); }
    Wvfm* wvfm() { return m_wvfm.get(); }
    /// Keeps a copy of w in place of the previous waveform.
    void wvfm(const Wvfm& w);
    ShftVect& nsv() { return m_nsv; }
    const ShftVect& nsv() const { return m_nsv; }
    BandStatArray& bandStats() { return m_stats; }
    const BandStatArray& bandStats() const { return m_stats; }
    Band& band(int i) { return m_bands[i]; }
    char& letter(int i) { return m_letters[static_cast<std::size_t>(i)]; }
    Zvm* zvm() { return m_zvm.get(); }
    const Zvm* zvm() const { return m_zvm.get(); }

    /// Filter bandwidth for a band spacing (clamped to 1..33); fbw is untouched without a model.
    void fbwlut(int spacing, int& fbw) const;

    /// Level normalisation of the segment waveform seg. With opts bit 1: removes bursts on all lanes
    /// from a copy, searches the lanes' shift vector (unless t has bit 32) and measures each lane's
    /// level in full (the segment's unprocessed copy) and share of the envelope over rows up to last
    /// (unless t has bit 64); then, unless t has bit 64, damps the weakest lane of seg when it
    /// carries under 15 % of the envelope. Returns 1, or 0 when a copy cannot be made, the burst
    /// removal fails or the ranking fails.
    int xtranorm(Wvfm& seg, const Wvfm& full, int last, int opts, const TestOptions& t, ClassicRand& rng);

    /// Envelope peaks and troughs over rows up to v into rec (peaks wider than three times the mean
    /// width dropped). Returns 1 (rec tells whether the lists paired up).
    int peakdet(int v, PKDET& rec) const;
    /// Band statistics of the bands of rec; the calling read (mode bit 2) adds IUB codes, quality
    /// components, shapes, widths and gap ratios. Returns 1, or 0 with the status set.
    int setBandStats(const PKDET& rec, int fbw, const char* letters, int mode);
    /// Signal-to-noise value of every band: the strongest over the second strongest lane of the
    /// unprocessed segment at the band's position, lane shifts (and table shifts) undone.
    void measSNR(const Wvfm& raw, int tablen, const numkit::IMatrix* table);
    /// The 40th-percentile spacing of the called bands; 0 with fewer than two bands.
    int fBandSpace(int& spacing) const;
    /// Cepstral sharpening of lanes 1..4 of a 2048-row segment, re-blurred to bandwidth fbw.
    void blindeconv(Wvfm& seg, int fbw, const TestOptions& t);
    /// The segment's final bands, letters and statistics from its envelope peaks. Returns the band
    /// statistics' result (1), or 0 with the status telling why where it can.
    int nrefine(const char* lnordr, int fbw, int v, int mode, int pass, TestOptions& t);
    /// Area centroid of the envelope over rows b..e; the middle row when that has no area.
    int centroid_(int b, int e) const;
    /// Splits bands between rows lo and hi that carry a second dye of at least 60 % of the first.
    void splitMixed_(const char* lnordr, int& n, int lo, int hi);
    // nrefine's steps.
    void keepStrongRun_(PKDET& rec);
    template <class LetterOf>
    int omissionCheck_(PKDET& rec, int v, numkit::IVector& codes, LetterOf letterOf, bool firstCheck);
    int gapBands_(PKDET& rec, int n);
    /// Lane codes of rows up to v: 1..4 the one lane reaching 80 % of the envelope, 5 several, 0 none.
    bool maxlanecode_(int v, numkit::IVector& codes) const;
    /// Cross-band or buzz value of the waveform at each band's peak (1-based); empty when memory
    /// runs out.
    numkit::FVector xbndara_(const PKDET& rec) const;
    numkit::FVector buzzara_(const PKDET& rec) const;

private:
    void measHHFW(const numkit::IVector& peaks, numkit::IVector& widths, int n) const;

    int m_status = 0;
    int m_iS1 = 0;
    std::unique_ptr<Wvfm> m_wvfm;
    ShftVect m_nsv;
    BandStatArray m_stats;
    BandVector m_bands = BandVector(0, kBands - 1);
    std::vector<char> m_letters = std::vector<char>(kBands, '\0');
    std::unique_ptr<Zvm> m_zvm;
};

/// Reverses a[1..n].
void dfliplr(numkit::DVector& a, int n);
/// IUB letter of the band b..e with peak p called c; q receives each lane's area near the peak
/// relative to the largest (the called lane's own area).
char iubCode(const Wvfm& w, int b, int p, int e, char c, float q[4]);
/// 1 when the lane has a local maximum strictly inside b..e.
int lanePeak(const Wvfm& w, int lane, int b, int e);
/// Robust quadratic trend of y over x (bands 1..n) into t. Returns 1, or 0 for n < 4, values that
/// do not vary, or a failed fit.
int insMetric(const numkit::IVector& x, const numkit::IVector& y, numkit::IVector& t, int n);
/// Bands hidden in a long gap: the gap of `gap` lines after the peak at `peak`, over the expected
/// spacing, rounded up from 0.3, is split into that many equal parts, and spans receives the
/// (begin, end) lines of the bands between them. Returns 1, or 0 for an expected spacing of 0 or a
/// gap too short to hold even one part.
int hiddenBands(int peak, int gap, int expected, std::vector<std::pair<int, int>>& spans);
/// What a lane's deconvolved values are divided by, from their largest value: small lanes stay as
/// they are, those up to 1 are brought to a largest value of 0.5, larger ones to 1.
double deconvDivisor(double top);

} // namespace qkcore
