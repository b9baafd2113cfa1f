// Base caller: the reader output of one run: the band table, the rebuilt output trace and the
// quality-control record with its clip node.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include <qkcore/BandStat.h>
#include <qkcore/ShftVect.h>
#include <qkcore/Wvfm.h>

namespace qkcore {

class SegRead;

/// The clip node: the smoothing width and threshold with which the clip points were chosen, and the
/// first and last base kept (1-based; 0 while nothing is chosen).
class SSNODE {
public:
    int fltwid() const { return m_fltwid; }
    int start() const { return m_start; }
    int finish() const { return m_finish; }
    int SWold() const { return m_SWold; }
    float thresh() const { return m_thresh; }
    void fltwid(int v) { m_fltwid = v; }
    void start(int v) { m_start = v; }
    void finish(int v) { m_finish = v; }
    void SWold(int v) { m_SWold = v; }
    void thresh(float v) { m_thresh = v; }
    int rdlen() const { return m_finish - m_start + 1; }
    void debug() const;

private:
    int m_fltwid = 0;
    int m_start = 0;
    int m_finish = 0;
    int m_SWold = 0;
    float m_thresh = 0.0f;
};

/// The quality-control record: per pass (at most 12) the shift vector, filter bandwidth and band
/// spacing, the run timer, the pass count and the clip node.
class QualCtrl {
public:
    static constexpr int kPasses = 12;

    /// Entry i (0-based) of the per-pass arrays; an index outside 0..11 is ignored.
    void shft(int i, const ShftVect& v);
    void fbw(int i, int v);
    void bspac(int i, int v);
    /// Entry i when i < nseg(), else entry 0.
    ShftVect shft(int i) const;
    /// Entry i, or -1 for an index outside 0..11.
    int fbw(int i) const;
    int bspac(int i) const;
    /// The four shifts of entry i as "[%2hd,%2hd,%2hd,%2hd]" when size >= 15 and i < nseg(), else
    /// "?". Returns buf.
    const char* shft(int i, char* buf, int size) const;
    int nseg() const { return m_nseg; }
    void nseg(int n) { m_nseg = n; }
    const SSNODE& cutdata() const { return m_cut; }
    SSNODE& cutdata() { return m_cut; }
    void cutdata(const SSNODE& n) { m_cut = n; }
    void startTimer() { m_start = std::time(nullptr); }
    void stopTimer() { m_stop = std::time(nullptr); }
    long runtime() const { return static_cast<long>(m_stop - m_start + 1); }
    /// Nothing in the library sets the ignored text.
    const char* ignoredSeq() const { return nullptr; }
    void debug() const;

private:
    bool inRange(int i) const { return i >= 0 && i < kPasses; }

    ShftVect m_shft[kPasses];
    int m_fbw[kPasses] = {};
    int m_bspac[kPasses] = {};
    std::time_t m_start = 0;
    std::time_t m_stop = 0;
    int m_nseg = 0;
    SSNODE m_cut;
    std::string m_ignored;
};

/// What the reader passes pour into one run and the wrapper reads back.
class RdrOut {
public:
    /// Empty: indexes 0, empty tables and trace, no lane order, no crossfade weights.
    RdrOut();
    /// For the conditioned trace w: match indexes 1, first line w.bgni() + 1, w's lane order, the
    /// crossfade weights (20 - k) / 19 for k = 1..20. The output trace is filled by the passes.
    explicit RdrOut(const Wvfm& w);

    int iS1() const { return m_iS1; }
    void iS1(int v) { m_iS1 = v; }
    /// Band at which the last segment was joined: in the band table, and in that segment.
    int accIndex() const { return m_accIndex; }
    int segIndex() const { return m_segIndex; }
    const char* lnordr() const { return m_lnordr; }
    BandStatArray& bandstat() { return m_bands; }
    const BandStatArray& bandstat() const { return m_bands; }
    Wvfm& wvfm() { return m_wvfm; }
    const Wvfm& wvfm() const { return m_wvfm; }
    QualCtrl& qualctrl() { return m_qc; }
    const QualCtrl& qualctrl() const { return m_qc; }
    /// Bases up to the crossover point; 0 until computed.
    int getXOverCut() const { return m_xOverCut; }
    void setXOverCut(int n) { m_xOverCut = n; }
    double crossfade(int k) const { return m_xfade[k]; }

    /// The calls (or IUB codes) of the first min(band count, size) bases and a terminating zero;
    /// buf must hold size + 1 characters. Returns buf.
    const char* sequence(char* buf, int size) const;
    const char* iubcodes(char* buf, int size) const;

    /// Takes in the segment that pass `pass` (1-based, in order) has just read: the first as it is,
    /// later ones joined at a band that both segments saw. Returns 1, or 0 when no band matched,
    /// the segment has no bands or memory runs out.
    int add(int pass, int fbw, int bspac, const SegRead& seg);

    /// Qualities of every base, then the clip points (moved behind ref when it aligns there).
    void Edit(const char* ref);
    /// Crossover cut, flattening, negative-swing limit, return to the input rate and spacing
    /// regularisation, as the options ask (spacing: its two low bits pick the step).
    void Beautify(int flatten, int minNegSwing, int resize, int spacing, int xover);
    /// Mean quality in percent and percentage of uncalled bases over the clip; 0 without a clip.
    int avgqual() const;
    int percentN() const;
    void debug() const;

private:
    struct CutWork;

    int was_at(const SegRead& seg, int pass);
    void closesTo(int target, int& dist, int& index) const;
    void join(const SegRead& seg);
    void resize();
    void pickcuts(const char* ref);
    void cutoff(int w, SSNODE& node, CutWork& work) const;
    void xOverCut(int apply);
    void flatten_();
    void minNegSwing_();
    void phredify();
    void phredify2(int lo, int hi);

    int m_accIndex = 0;
    int m_iS1 = 0;
    int m_segIndex = 0;
    char m_lnordr[6] = {};
    BandStatArray m_bands;
    Wvfm m_wvfm;
    QualCtrl m_qc;
    double m_xfade[21] = {};
    int m_xOverCut = 0;
    int m_prevN = 0;
    numkit::IVector m_prevPos;
};

} // namespace qkcore
