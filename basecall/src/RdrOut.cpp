// Base caller: the reader output's record, its quality control and clip node.
#include <qkcore/RdrOut.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qkcore {

void SSNODE::debug() const
{
    std::printf("SSNODE @ %p\n", static_cast<const void*>(this));
    std::printf("  fltwid  = %4d\n", m_fltwid);
    std::printf("  SWold   = %4d\n", m_SWold);
    std::printf("  start   = %4d\n", m_start);
    std::printf("  finish  = %4d\n", m_finish);
    std::printf("  rdlen   = %4d\n", rdlen());
    std::printf("  thresh  = %4.2f\n", static_cast<double>(m_thresh));
}

void QualCtrl::shft(int i, const ShftVect& v)
{
    if (inRange(i))
        m_shft[i] = v;
}

void QualCtrl::fbw(int i, int v)
{
    if (inRange(i))
        m_fbw[i] = v;
}

void QualCtrl::bspac(int i, int v)
{
    if (inRange(i))
        m_bspac[i] = v;
}

ShftVect QualCtrl::shft(int i) const
{
    return i >= 0 && i < m_nseg && inRange(i) ? m_shft[i] : m_shft[0];
}

int QualCtrl::fbw(int i) const
{
    return inRange(i) ? m_fbw[i] : -1;
}

int QualCtrl::bspac(int i) const
{
    return inRange(i) ? m_bspac[i] : -1;
}

const char* QualCtrl::shft(int i, char* buf, int size) const
{
    if (!buf || size < 1)
        return buf;
    if (size >= 15 && i >= 0 && i < m_nseg && inRange(i)) {
        const ShftVect& v = m_shft[i];
        std::snprintf(buf, static_cast<std::size_t>(size), "[%2hd,%2hd,%2hd,%2hd]", v.s(1), v.s(2), v.s(3),
                      v.s(4));
    } else {
        std::snprintf(buf, static_cast<std::size_t>(size), "?");
    }
    return buf;
}

void QualCtrl::debug() const
{
    std::printf("QualCtrl @ %p\n", static_cast<const void*>(this));
    std::printf("  elapsed=%d(Sec)\n", static_cast<int>(m_stop - m_start));
    m_cut.debug();
    for (int i = 0; i < m_nseg && i < kPasses; ++i) {
        std::printf("  idx=%d: fbw=%2d, bspac=%2d\t", i, m_fbw[i], m_bspac[i]);
        m_shft[i].debug();
    }
}

RdrOut::RdrOut() = default;

RdrOut::RdrOut(const Wvfm& w) : m_accIndex(1), m_iS1(w.bgni() + 1), m_segIndex(1)
{
    std::strncpy(m_lnordr, w.lnordr(), sizeof m_lnordr - 1);
    for (int k = 1; k <= 20; ++k)
        m_xfade[k] = (20.0 - k) / 19.0;
}

const char* RdrOut::sequence(char* buf, int size) const
{
    const int n = std::clamp(m_bands.len(), 0, std::max(size, 0));
    for (int i = 0; i < n; ++i)
        buf[i] = m_bands.call(i);
    buf[n] = '\0';
    return buf;
}

const char* RdrOut::iubcodes(char* buf, int size) const
{
    const int n = std::clamp(m_bands.len(), 0, std::max(size, 0));
    for (int i = 0; i < n; ++i)
        buf[i] = m_bands.iubc(i);
    buf[n] = '\0';
    return buf;
}

void RdrOut::Edit(const char*) { }

void RdrOut::Beautify(int, int, int, int, int) { }

} // namespace qkcore
