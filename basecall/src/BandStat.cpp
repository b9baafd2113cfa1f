// Base caller: band records, their array and the splice that joins two segments' records.
#include <qkcore/BandStat.h>

#include <algorithm>
#include <cstdio>
#include <new>

namespace qkcore {

void BandStat::squad(std::span<const float, 4> q)
{
    std::copy(q.begin(), q.end(), m_quad);
}

void BandStat::gquad(std::span<float, 4> q) const
{
    std::copy(m_quad, m_quad + 4, q.begin());
}

void BandStat::debug() const
{
    std::printf(" %3d %4d %4d %4d %5.2f %5.2f %4.2f %3.2f %5.2f %5.2f %5.2f %5.2f %4.2f %d %3.1f %c\n",
                m_ntnr, m_bbgn, m_posn, m_bend, m_hght, m_lowv, m_xbnd, m_buzz, m_shap, m_widt, m_lgap,
                m_sgap, m_qual, m_insr, m_snr, m_call);
}

BandStatArray::BandStatArray(const BandStatArray& o)
{
    *this = o;
}

// Running out of memory does not throw here: the array ends up empty, which callers can tell only
// from len().
BandStatArray& BandStatArray::operator=(const BandStatArray& o)
{
    if (this == &o)
        return *this;
    try {
        m_rec = o.m_rec;
    } catch (const std::bad_alloc&) {
        std::vector<BandStat>().swap(m_rec);
    }
    return *this;
}

// The old records go whatever n is. Returns the length reached: n, or 0 when n is below 1 or
// memory runs out.
int BandStatArray::init(int n)
{
    std::vector<BandStat>().swap(m_rec);
    if (n < 1)
        return 0;
    try {
        m_rec.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        std::vector<BandStat>().swap(m_rec);
    }
    return len();
}

int BandStatArray::declen()
{
    if (!m_rec.empty())
        m_rec.pop_back();
    return len();
}

// Keeps the first i records and continues with o's from its j-th on (i counts from 0, j from 1),
// so record i gives way to o's anchor. When it returns 0, this array is unchanged.
int BandStatArray::append(const BandStatArray& o, int i, int j)
{
    if (i < 0 || i >= len() || j < 1 || j > o.len())
        return 0;
    const BandStat& anchor = o.band(j - 1);
    const int d = posn(i) - anchor.posn();
    std::vector<BandStat> joined;
    try {
        // The exact final length is reserved, so filling joined needs no further allocation and
        // m_rec is still untouched if memory runs out.
        joined.reserve(static_cast<std::size_t>(i) + static_cast<std::size_t>(o.len() - j + 1));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    joined.assign(m_rec.begin(), m_rec.begin() + i);
    for (int k = j - 1; k < o.len(); ++k) {
        BandStat b = o.band(k);
        b.bbgn(b.bbgn() + d);
        b.posn(b.posn() + d);
        b.bend(b.bend() + d);
        // The anchor becomes number i + 1: with i = 100 and an anchor numbered 8, o's record 9
        // becomes 102.
        b.ntnr(i + b.ntnr() - anchor.ntnr() + 1);
        joined.push_back(b);
    }
    m_rec.swap(joined);
    return 1;
}

void BandStatArray::upSmpl(int k)
{
    if (k < 1)
        return;
    for (BandStat& b : m_rec) {
        b.bbgn(b.bbgn() * k);
        b.posn(b.posn() * k);
        b.bend(b.bend() * k);
    }
}

void BandStatArray::dnSmpl(int k)
{
    if (k < 1)
        return;
    for (BandStat& b : m_rec) {
        // Division drops the remainder: 17 / 4 gives 4, which upSmpl(4) turns into 16.
        b.bbgn(b.bbgn() / k);
        b.posn(b.posn() / k);
        b.bend(b.bend() / k);
    }
}

void BandStatArray::debug() const
{
    std::printf("BandStatArray @ %p\n", static_cast<const void*>(this));
    std::printf(" nt# bbgn bmid bend  hght  lowv xbnd buzz  shap  widt  lgap  sgap qual I snr seq\n");
    for (const BandStat& b : m_rec)
        b.debug();
}

} // namespace qkcore
