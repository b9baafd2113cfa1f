// Base caller: the per-band record (where a band lies, how it looks, its call and quality) and the
// array of them that one read fills, splices and grades.
#pragma once

#include <span>
#include <vector>

namespace qkcore {

class BandStat {
public:
    BandStat() = default;

    int ntnr() const { return m_ntnr; }
    int posn() const { return m_posn; }
    int bbgn() const { return m_bbgn; }
    int bend() const { return m_bend; }
    int insr() const { return m_insr; }
    float hght() const { return m_hght; }
    float lowv() const { return m_lowv; }
    float xbnd() const { return m_xbnd; }
    float shap() const { return m_shap; }
    float buzz() const { return m_buzz; }
    float widt() const { return m_widt; }
    float lgap() const { return m_lgap; }
    float sgap() const { return m_sgap; }
    char call() const { return m_call; }
    char iubc() const { return m_iubc; }
    float qual() const { return m_qual; }
    float snr() const { return m_snr; }

    void ntnr(int v) { m_ntnr = v; }
    void posn(int v) { m_posn = v; }
    void bbgn(int v) { m_bbgn = v; }
    void bend(int v) { m_bend = v; }
    void insr(int v) { m_insr = v; }
    void hght(float v) { m_hght = v; }
    void lowv(float v) { m_lowv = v; }
    void xbnd(float v) { m_xbnd = v; }
    void shap(float v) { m_shap = v; }
    void buzz(float v) { m_buzz = v; }
    void widt(float v) { m_widt = v; }
    void lgap(float v) { m_lgap = v; }
    void sgap(float v) { m_sgap = v; }
    void call(char v) { m_call = v; }
    void iubc(char v) { m_iubc = v; }
    void qual(float v) { m_qual = v; }
    void snr(float v) { m_snr = v; }

    /// Sets the four quality components.
    void squad(std::span<const float, 4> q);
    /// Copies the four quality components out.
    void gquad(std::span<float, 4> q) const;

    /// Scan lines the band spans, bend - bbgn + 1.
    int awid() const { return m_bend - m_bbgn + 1; }
    /// The quality on the Staden scale, 98 x qual + 1.
    float StadenQual() const { return 98.0f * m_qual + 1.0f; }

    void debug() const;

private:
    int m_ntnr = 0;
    int m_posn = 0;
    int m_bbgn = 0;
    int m_bend = 0;
    int m_insr = 0;
    float m_hght = 0.0f;
    float m_lowv = 0.0f;
    float m_xbnd = 1.0f;
    float m_shap = 0.0f;
    float m_buzz = 1.0f;
    float m_widt = 0.0f;
    float m_lgap = 0.5f;
    float m_sgap = 0.5f;
    char m_call = 'X';
    // Every calling read writes the code; until then it holds no letter.
    char m_iubc = '\0';
    float m_qual = 0.5f;
    float m_snr = 0.0f;
    float m_quad[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

/// The band records of a read (or of one segment), indexed from 0. The indexed accessors do not
/// check the index; i must lie in 0..len()-1.
class BandStatArray {
public:
    BandStatArray() = default;
    /// Deep copies; when memory runs out the copy is empty.
    BandStatArray(const BandStatArray& o);
    BandStatArray& operator=(const BandStatArray& o);

    /// Discards the records and makes n default ones; returns the new length (0 when memory runs out
    /// or n < 1).
    int init(int n);
    int len() const { return static_cast<int>(m_rec.size()); }
    /// Drops the last record; returns the new length.
    int declen();
    BandStat& band(int i) { return m_rec[static_cast<std::size_t>(i)]; }
    const BandStat& band(int i) const { return m_rec[static_cast<std::size_t>(i)]; }

    int ntnr(int i) const { return band(i).ntnr(); }
    int posn(int i) const { return band(i).posn(); }
    int bbgn(int i) const { return band(i).bbgn(); }
    int bend(int i) const { return band(i).bend(); }
    int insr(int i) const { return band(i).insr(); }
    float hght(int i) const { return band(i).hght(); }
    float lowv(int i) const { return band(i).lowv(); }
    float xbnd(int i) const { return band(i).xbnd(); }
    float shap(int i) const { return band(i).shap(); }
    float buzz(int i) const { return band(i).buzz(); }
    float widt(int i) const { return band(i).widt(); }
    float lgap(int i) const { return band(i).lgap(); }
    float sgap(int i) const { return band(i).sgap(); }
    char call(int i) const { return band(i).call(); }
    char iubc(int i) const { return band(i).iubc(); }
    float qual(int i) const { return band(i).qual(); }
    float snr(int i) const { return band(i).snr(); }
    float StadenQual(int i) const { return band(i).StadenQual(); }

    void ntnr(int i, int v) { band(i).ntnr(v); }
    void posn(int i, int v) { band(i).posn(v); }
    void bbgn(int i, int v) { band(i).bbgn(v); }
    void bend(int i, int v) { band(i).bend(v); }
    void insr(int i, int v) { band(i).insr(v); }
    void hght(int i, float v) { band(i).hght(v); }
    void lowv(int i, float v) { band(i).lowv(v); }
    void xbnd(int i, float v) { band(i).xbnd(v); }
    void shap(int i, float v) { band(i).shap(v); }
    void buzz(int i, float v) { band(i).buzz(v); }
    void widt(int i, float v) { band(i).widt(v); }
    void lgap(int i, float v) { band(i).lgap(v); }
    void sgap(int i, float v) { band(i).sgap(v); }
    void call(int i, char v) { band(i).call(v); }
    void iubc(int i, char v) { band(i).iubc(v); }
    void qual(int i, float v) { band(i).qual(v); }
    void snr(int i, float v) { band(i).snr(v); }
    void squad(int i, std::span<const float, 4> q) { band(i).squad(q); }
    void quad(int i, std::span<float, 4> q) const { band(i).gquad(q); }

    /// Joins a following segment's records: keeps records 0..i-1, then takes o's records j-1 onward,
    /// moved so that o's record j-1 lands where record i was and renumbered to follow on. Returns 1,
    /// or 0 with the array unchanged when i is not a record of this array, j - 1 not one of o, or
    /// memory runs out.
    int append(const BandStatArray& o, int i, int j);
    /// Multiplies (up) or divides with truncation (dn) begin, position and end of every record by k;
    /// a factor below 1 changes nothing.
    void upSmpl(int k);
    void dnSmpl(int k);

    void debug() const;

private:
    std::vector<BandStat> m_rec;
};

} // namespace qkcore
