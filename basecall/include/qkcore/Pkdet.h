// Base caller: the bands of one segment as peak detection found them (peaks, the troughs between
// them, gaps and widths), and the value record of one band.
#pragma once

#include <numkit/Vector.h>

namespace qkcore {

/// One band: its boundaries (the troughs), its peak, the width that peak detection measured (or an
/// insertion gave it) and whether the band refinement inserted it.
class Band {
public:
    Band() = default;
    Band(int bgn, int mid, int end, int mwid, int ins)
        : m_bgn(bgn), m_mid(mid), m_end(end), m_mwid(mwid), m_ins(ins)
    { }

    int bgn() const { return m_bgn; }
    int mid() const { return m_mid; }
    int end() const { return m_end; }
    int mwid() const { return m_mwid; }
    int ins() const { return m_ins; }
    void bgn(int v) { m_bgn = v; }
    void mid(int v) { m_mid = v; }
    void end(int v) { m_end = v; }
    void mwid(int v) { m_mwid = v; }
    void ins(int v) { m_ins = v; }
    /// Scan lines the band spans, end - begin + 1 (not the measured width).
    int wid() const { return m_end - m_bgn + 1; }

private:
    int m_bgn = 0;
    int m_mid = 0;
    int m_end = 0;
    int m_mwid = 0;
    int m_ins = 0;
};

using BandVector = numkit::Vector<Band>;

/// The peak-detection record: bands 1..Np, band i spanning troughs i and i + 1. All arrays are
/// 1-based; the element accessors do not check the band index.
class PKDET {
public:
    enum Status { READY = 1, NOMEM = 2 };

    PKDET() = default;
    /// Copies every array; when memory runs out the copy is empty with status NOMEM.
    PKDET(const PKDET& o);
    PKDET& operator=(const PKDET& o);

    /// From peak detection's lists: peaks 1..np with their widths, troughs 1..nt. A first peak before
    /// the first trough and a last peak after the last trough are dropped; the rest must pair up with
    /// the troughs (nt == np + 1). Returns 1, or 0 (the record empty, the reason on standard error).
    int set(const numkit::IVector& peaks, int np, const numkit::IVector& troughs, int nt,
            const numkit::IVector& widths);
    /// From a band table, bands 1..n. Overlapping or separated neighbours are first made to meet:
    /// the wider of the two gives way. The table is changed accordingly. Returns 1, or 0.
    int set(BandVector& bands, int n);
    /// Frees the arrays; the record then has no bands.
    void release();

    int status() const { return m_status; }
    int npk() const { return m_np; }
    int ntr() const { return m_nt; }
    int medGap() const { return m_medGap; }
    int medWid() const { return m_medWid; }

    int bmid(int i) const { return ppk_[i]; }
    int bbgn(int i) const { return ptr_[i]; }
    int bend(int i) const { return ptr_[i + 1]; }
    int lgap(int i) const { return gap_[i]; }
    int rgap(int i) const { return gap_[i + 1]; }
    int bwid(int i) const { return wid_[i]; }
    int ins(int i) const { return ins_[i]; }
    Band band(int i) const { return Band(ptr_[i], ppk_[i], ptr_[i + 1], wid_[i], ins_[i]); }

    /// Peaks 1..Np.
    const numkit::IVector& pks() const { return ppk_; }
    /// Gaps 1..Nt: entry i is the left gap of band i; entries 1 and Nt hold the median gap.
    const numkit::IVector& gaps() const { return gap_; }
    /// Widths 1..Np.
    const numkit::IVector& wids() const { return wid_; }
    /// Right gaps 1..Np (the gaps shifted by one).
    numkit::IVector rgaps() const;

    void debug() const;

private:
    bool allocate(int np, int nt);
    void medians();
    void fail(int status);

    int m_status = READY;
    numkit::IVector ppk_;
    numkit::IVector ptr_;
    numkit::IVector gap_;
    numkit::IVector wid_;
    numkit::IVector ins_;
    int m_np = 0;
    int m_nt = 0;
    int m_medGap = 0;
    int m_medWid = 0;
};

} // namespace qkcore
