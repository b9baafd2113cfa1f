// Base caller: the reader output's record, its quality control and clip node.
#include <qkcore/RdrOut.h>
#include <qkcore/SegRead.h>

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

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

// The setters silently ignore an index outside the table, so a pass number that is too high does
// no damage.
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
    // An index not yet covered by m_nseg gets the first pass's shifts, where fbw() and bspac()
    // answer -1.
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
    // Four two-character numbers, three commas and two brackets make 13 characters plus the
    // terminator, so shorter buffers get a question mark. Wider numbers are cut off by snprintf.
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
    // Four lanes and their terminator: what the waveform holds beyond that is not kept.
    std::string_view(w.lnordr()).substr(0, sizeof m_lnordr - 1).copy(m_lnordr, sizeof m_lnordr - 1);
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

namespace {

// Bands to try as the joining point, from the middle of the segment's first ten outward.
constexpr int kChkOrdr[10] = {5, 6, 4, 7, 3, 8, 2, 9, 1, 10};
// Expected distance in rows between the starts of successive segments.
constexpr int kSegStep = 1900;

} // namespace

// Adds one segment to the output. Passes count from 1 and must come in order, since each is
// matched against the positions saved by the one before; the first is copied whole.
int RdrOut::add(int pass, int fbw, int bspac, const SegRead& seg)
{
    m_qc.shft(pass - 1, seg.nsv());
    m_qc.fbw(pass - 1, fbw);
    m_qc.bspac(pass - 1, bspac);
    // Must come before was_at(), because shft() falls back to the first entry for an index not
    // below m_nseg.
    m_qc.nseg(pass);
    if (!seg.wvfm())
        return 0;
    if (pass == 1) {
        m_bands = seg.bandStats();
        m_wvfm = *seg.wvfm();
    } else if (was_at(seg, pass)) {
        join(seg);
    } else {
        return 0;
    }
    const BandStatArray& sb = seg.bandStats();
    // Saved only after was_at() has used the previous segment's positions. An empty list makes
    // closesTo() report an infinite distance, so the next segment cannot match.
    m_prevN = sb.len();
    if (m_prevN == 0 || !m_prevPos.tryResize(1, m_prevN)) {
        m_prevN = 0;
        m_prevPos.release();
        return 0;
    }
    for (int k = 1; k <= m_prevN; ++k)
        m_prevPos[k] = sb.posn(k - 1);
    return 1;
}

// Finds a band that this segment and the previous one have in common, and sets m_accIndex and
// m_segIndex to its place in the output and in the segment.
int RdrOut::was_at(const SegRead& seg, int pass)
{
    // Starting at 4 means a match must be within 3 rows. Only a strictly smaller distance replaces
    // it, so on a tie the band tried first is kept.
    int best = 4, foundK = 0, foundI = 0;
    const int offset = seg.iS1() - (m_iS1 + (pass - 2) * kSegStep);
    const BandStatArray& sb = seg.bandStats();
    const ShftVect prev = m_qc.shft(pass - 2), cur = m_qc.shft(pass - 1);
    for (int k : kChkOrdr) {
        if (k > sb.len())
            continue;
        const char call = sb.call(k - 1);
        int j = 0;
        for (int l = 1; l <= 4; ++l)
            if (m_lnordr[l - 1] == call && call != '\0') {
                j = l;
                break;
            }
        // A call that is not one of the four lane letters has no mobility shift to apply, so the
        // band is passed over.
        if (j == 0)
            continue;
        // Removes this segment's lane shift, moves to the previous segment's rows and adds that
        // segment's shift. With position 60, shifts 2 and 1 and an offset of 1900, the target is 1
        // + 1900 + 58 = 1959.
        const int target = prev.s(j) + offset + (sb.posn(k - 1) - cur.s(j));
        int d = 0, i = 0;
        closesTo(target, d, i);
        if (d < best) {
            best = d;
            foundK = k;
            foundI = i;
            if (d == 0)
                break;
        }
    }
    if (foundK == 0)
        return 0;
    // The old m_segIndex and m_accIndex name the same band, so the step within the previous
    // segment is also the step in the output. From output 120 and segment 5, a match at 130 gives
    // 120 + 125 = 245.
    m_accIndex += foundI - m_segIndex;
    m_segIndex = foundK;
    return 1;
}

// Binary search over the previous segment's positions, which must be ascending. It narrows to the
// neighbours on either side and takes the nearer one.
void RdrOut::closesTo(int target, int& dist, int& index) const
{
    if (m_prevN < 1) {
        dist = INT_MAX;
        index = 0;
        return;
    }
    int lo = 1, hi = m_prevN, below = 1, above = m_prevN;
    // Both neighbours start at the ends of the list, so a target outside the range still gets the
    // nearest end.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (m_prevPos[mid] == target) {
            dist = 0;
            index = mid;
            return;
        }
        if (target < m_prevPos[mid]) {
            above = mid;
            hi = mid - 1;
        } else {
            below = mid;
            lo = mid + 1;
        }
    }
    const int db = std::abs(target - m_prevPos[below]), da = std::abs(m_prevPos[above] - target);
    // Among 10, 20, 30 a target of 24 picks 20; the tie at 25 goes to the higher entry, 30.
    if (db < da) {
        dist = db;
        index = below;
    } else {
        dist = da;
        index = above;
    }
}

void RdrOut::join(const SegRead& seg)
{
    const int a = m_accIndex, s = m_segIndex;
    const BandStatArray& sb = seg.bandStats();
    const Wvfm& sw = *seg.wvfm();
    if (a < 1 || a > m_bands.len() || s < 1 || s > sb.len())
        return;
    // The blend covers 20 rows with the shared band on the tenth, in both traces.
    int r = m_bands.posn(a - 1) - 9;
    int q = sb.posn(s - 1) - 9;
    const int rows = m_wvfm.rows();
    // Counts the rows by which the window passes the end of the output. With 1000 rows and a start
    // of 990 only 11 remain, so both starts move back 9, to 981 in the output.
    const int d = 20 - (rows - r + 1);
    if (d >= 1) {
        r -= d;
        q -= d;
    }
    // Both starts move together so the segment stays aligned with the output; what still falls
    // outside either trace is simply not blended.
    if (q < 1) {
        r += 1 - q;
        q = 1;
    }
    if (r < 1) {
        q += 1 - r;
        r = 1;
    }
    for (int k = 1; k <= 20; ++k) {
        const int ro = r + k - 1, rs = q + k - 1;
        if (ro > rows || rs > sw.rows())
            break;
        // The output fades out as the segment fades in, so the first blended row is all output and
        // the last all segment.
        const double wo = m_xfade[k], ws = m_xfade[21 - k];
        for (int c = 1; c <= 4; ++c)
            m_wvfm.sc_la_set(ro, c, wo * m_wvfm.sc_la(ro, c) + ws * sw.sc_la(rs, c));
        m_wvfm.setCurr(ro, static_cast<float>(wo * m_wvfm.getCurr(ro) + ws * sw.getCurr(rs)));
    }
    // The segment continues on the row after the last one kept. With r = 981 and q = 41, rows up
    // to 1000 are kept and the copy starts at segment row 61.
    const int keep = std::min(r + 19, rows);
    m_wvfm.append(sw, keep, q + keep - r + 1);
    // Here a - 1 is the shared band's index in the output counted from 0, and s is the index just
    // after that band in the segment.
    m_bands.append(sb, a - 1, s);
}

void RdrOut::resize()
{
    const ObsInpSpec& spec = m_wvfm.ispec();
    // Read before the waveform is resized, since spec refers to a record inside it.
    const int f = spec.changedBy();
    if (spec.action() == ObsInpSpec::RC_DECIMATE) {
        m_wvfm.resize();
        // The band positions are scaled against the recorded action, up after decimation and down
        // after interpolation, so that they stay in step with the resized trace.
        m_bands.upSmpl(f);
    } else if (spec.action() == ObsInpSpec::RC_INTERPOLATE) {
        m_wvfm.resize();
        m_bands.dnSmpl(f);
    }
}

void RdrOut::debug() const
{
    std::printf("RdrOut at %p\n", static_cast<const void*>(this));
    std::printf("  oiS1 = %d\n", m_iS1);
    std::printf("  average quality = %2d,  %%ambig = %2d\n", avgqual(), percentN());
    m_qc.debug();
    m_bands.debug();
    m_wvfm.debug();
}

} // namespace qkcore
