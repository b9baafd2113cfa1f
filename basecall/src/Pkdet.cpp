// Base caller: the peak-detection record, built from detection lists or from a band table.
#include <qkcore/Pkdet.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

namespace qkcore {

namespace {

// Median as the detector has always taken it: the mean of the two middle values truncated when the
// count is even; 0 for no values.
int evenTruncatedMedian(std::vector<int> v)
{
    // The vector arrives by value, so sorting it leaves the caller's data alone. The 1-based
    // helper then picks the middle: for 3, 4, 7, 9 it reads ranks 2 and 3 and gives (4 + 7) / 2 =
    // 5; for five values it reads rank 3.
    const int n = static_cast<int>(v.size());
    if (n == 0)
        return 0;
    std::sort(v.begin(), v.end());
    auto at = [&](int k) { return v[static_cast<std::size_t>(k - 1)]; };
    return n % 2 == 0 ? (at(n / 2) + at(n / 2 + 1)) / 2 : at(n / 2 + 1);
}

} // namespace

PKDET::PKDET(const PKDET& o)
{
    *this = o;
}

PKDET& PKDET::operator=(const PKDET& o)
{
    // Self-assignment has to leave before release(), which would empty the very arrays about to be
    // copied.
    if (this == &o)
        return *this;
    release();
    try {
        ppk_ = o.ppk_;
        ptr_ = o.ptr_;
        gap_ = o.gap_;
        wid_ = o.wid_;
        // If one of these copies runs out of memory, fail() drops the arrays already copied too,
        // so the record never holds a mixture of full and empty arrays.
        ins_ = o.ins_;
    } catch (const std::bad_alloc&) {
        fail(NOMEM);
        return *this;
    }
    m_status = o.m_status;
    m_np = o.m_np;
    m_nt = o.m_nt;
    m_medGap = o.m_medGap;
    m_medWid = o.m_medWid;
    return *this;
}

// Empties the arrays and both counts together, because the loops here take their limits from m_np
// and m_nt. The status and the two medians keep their old values.
void PKDET::release()
{
    ppk_.release();
    ptr_.release();
    gap_.release();
    wid_.release();
    ins_.release();
    m_np = m_nt = 0;
}

void PKDET::fail(int status)
{
    release();
    m_status = status;
}

// Sizes the arrays for indexes starting at 1: one entry per peak in ppk_, wid_ and ins_, one per
// trough in ptr_ and gap_. If one resize fails, the whole record is emptied and marked NOMEM, so
// callers need only return 0.
bool PKDET::allocate(int np, int nt)
{
    if (ppk_.tryResize(1, np) && ptr_.tryResize(1, nt) && gap_.tryResize(1, nt) && wid_.tryResize(1, np) &&
        ins_.tryResize(1, np))
        return true;
    fail(NOMEM);
    return false;
}

// Needs m_np, m_nt and the inner gaps to be in place, so both set() methods call it last.
void PKDET::medians()
{
    // A single band has no inner gap; its median gap is 0.
    std::vector<int> g, w;
    // Starts at 2 because gap_[i] is the distance from peak i - 1 to peak i, and the first peak
    // has no left neighbour.
    for (int i = 2; i <= m_np; ++i)
        g.push_back(gap_[i]);
    for (int i = 1; i <= m_np; ++i)
        w.push_back(wid_[i]);
    m_medGap = evenTruncatedMedian(std::move(g));
    m_medWid = evenTruncatedMedian(std::move(w));
    // The outermost gaps have a peak on one side only, so they take the median. This also gives
    // rgaps() and debug() a valid right gap for the last peak, at index m_np + 1.
    gap_[1] = gap_[m_nt] = m_medGap;
}

int PKDET::set(const numkit::IVector& peaks, int np, const numkit::IVector& troughs, int nt,
               const numkit::IVector& widths)
{
    release();
    // The end values fall back to 0 for an empty list, which avoids reading index 1 of a list with
    // no entries.
    const int px1 = np >= 1 ? peaks[1] : 0, pxn = np >= 1 ? peaks[np] : 0;
    const int tx1 = nt >= 1 ? troughs[1] : 0, txn = nt >= 1 ? troughs[nt] : 0;
    int first = 1, last = np;
    // Each peak must lie between two troughs, so a peak past the last trough or before the first
    // is dropped, at most one per end. With peaks 10, 20, 30 and troughs 15, 25 only peak 20
    // stays: kept is 1 and nt is 2, which passes the test below.
    if (last >= first && pxn > txn)
        --last;
    if (last >= first && px1 < tx1)
        ++first;
    const int kept = last - first + 1;
    // Asking for at least two troughs also rejects the case where no peak is left, since kept = 0
    // with nt = 1 would satisfy the second test.
    if (nt < 2 || nt != kept + 1) {
        std::fprintf(stderr, "PKDET::set, Np=%d, Nt=%d: Nt should == Np+1\n", kept, nt);
        std::fprintf(stderr, "\tpx1=%d tx1=%d pxn=%d txn=%d\n", px1, tx1, pxn, txn);
        return 0;
    }
    try {
        if (!allocate(kept, nt))
            return 0;
        for (int i = 1; i <= kept; ++i) {
            // Peaks and widths are read from the first kept peak onward, while troughs are read
            // from 1, since only peaks were trimmed.
            const int p = first + i - 1;
            ppk_[i] = peaks[p];
            ptr_[i] = troughs[i];
            wid_[i] = widths[p];
            ins_[i] = 0;
            if (i > 1)
                gap_[i] = ppk_[i] - ppk_[i - 1];
        }
        ptr_[nt] = troughs[nt];
        m_np = kept;
        m_nt = nt;
        medians();
    } catch (const std::bad_alloc&) {
        fail(NOMEM);
        return 0;
    }
    return 1;
}

// Builds the record from a band table, and changes that table: neighbouring bands that do not meet
// are made to share a border before they are read.
int PKDET::set(BandVector& bands, int n)
{
    release();
    if (n + 1 < 2) {
        std::fprintf(stderr, "PKDET::set, Np=%d, Nt=%d: Nt!=Np+1\n", n, n + 1);
        return 0;
    }
    for (int i = 1; i < n; ++i) {
        Band& a = bands[i];
        Band& b = bands[i + 1];
        if (a.end() == b.bgn())
            continue;
        // The longer band of the pair gives or takes the difference. With bands 10-20 and 22-27
        // the first is longer, so its end moves to 22; on equal lengths the second band's start
        // moves. The next pair then sees the adjusted borders.
        if (a.end() - a.bgn() > b.end() - b.bgn())
            a.end(b.bgn());
        else
            b.bgn(a.end());
    }
    try {
        if (!allocate(n, n + 1))
            return 0;
        for (int i = 1; i <= n; ++i) {
            const Band& b = bands[i];
            ppk_[i] = b.mid();
            ptr_[i] = b.bgn();
            ins_[i] = b.ins();
            if (i < n) {
                wid_[i] = b.wid();
                // Gaps are stored one place ahead, at the right-hand band of each pair, as in the
                // other set().
                gap_[i + 1] = bands[i + 1].mid() - b.mid();
            } else {
                // The last band has always been counted one line short.
                wid_[i] = b.end() - b.bgn();
                // Each band supplies its left border as a trough; only the last one must also
                // supply its right border, which fills entry n + 1.
                ptr_[i + 1] = b.end();
            }
        }
        m_np = n;
        m_nt = n + 1;
        medians();
    } catch (const std::bad_alloc&) {
        fail(NOMEM);
        return 0;
    }
    return 1;
}

// Right-hand gaps are the left-hand gaps shifted by one, so the last entry is the median that
// medians() stored at m_nt. If memory runs out, the vector comes back without values filled in.
numkit::IVector PKDET::rgaps() const
{
    numkit::IVector r;
    if (!r.tryResize(1, m_np))
        return r;
    for (int i = 1; i <= m_np; ++i)
        r[i] = gap_[i + 1];
    return r;
}

void PKDET::debug() const
{
    std::printf("PKDET::debug\n");
    std::printf("Np=%3d   Nt=%3d   medGap=%2d   medWid=%2d\n", m_np, m_nt, m_medGap, m_medWid);
    const struct {
        const char* name;
        const numkit::IVector& v;
    } arrays[] = {{"ptr_", ptr_}, {"ppk_", ppk_}, {"gap_", gap_}, {"wid_", wid_}, {"ins_", ins_}};
    // Checks each array before the table is printed, since a row reads all five; the first empty
    // one ends the dump.
    for (const auto& a : arrays) {
        if (a.v.empty()) {
            std::printf("PKDET::debug failed: %s=%p\n", a.name, static_cast<const void*>(nullptr));
            return;
        }
    }
    for (int i = 1; i <= m_np; ++i) {
        std::printf("%3d: %4d|%4d|%4d, lgap=%2d rgap=%2d width=%2d ins=%d\n", i, ptr_[i], ppk_[i],
                    ptr_[i + 1], gap_[i], gap_[i + 1], wid_[i], ins_[i]);
        std::fflush(stdout);
    }
}

} // namespace qkcore
