// ZQCapReader.cpp -- capillary location over both stroke directions and windowed intensity reading.
#include "capscan/ZQCapReader.h"

#include <os/ByteOrder.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ScanOps.h"
#include "WindowFit.h"

using capscan::ops::itrunc;
using capscan::ops::roundHalfUp;

namespace {

// Two-channel sum of a pixel held as a 16-bit value and compared as signed.
// The full sum: held in 16 signed bits, a bright pixel above 32767 would wrap negative and pass
// for the darkest one in the dip searches.
int pixelSum(const IRSP_TYPE& pkt, int p)
{
    return capscan::sampleAt(pkt, 2 * p) + capscan::sampleAt(pkt, 2 * p + 1);
}

// Shared by all readers: each GetErrorMessage call overwrites the text returned by the one before.
char g_messageBuffer[60];

} // namespace

// A minimum of -1 marks a capillary without a range, and GetIntensity and dustTreatment skip such
// entries.
ZQCapReader::ZQCapReader()
{
    for (auto& dir : m_ranges)
        for (ZQRange& r : dir)
            r.set(-1, -1);
}

// Hands m_stage to the check, which may change it; GetIntensity therefore saves and restores it
// around this call.
bool ZQCapReader::parseInfo(const pktcodec::ScanFields& header, int* direction, int* samples)
{
    return capscan::checkScanFields(header, direction, samples, &m_stage);
}

// A quarter of a capillary's share of the bank width: a bank of 320 pixels with 16 capillaries
// gives 5.
int ZQCapReader::tolerance() const
{
    return itrunc(m_scans[0].getBankWidth() * 0.25 / m_capsPerBank);
}

int ZQCapReader::Initiate(const IRSP_TYPE& packet, const int* installation, int scanRate)
{
    return Initiate(packet, pktcodec::decodeScanFields(os::bytesOf(packet.bytes)), installation, scanRate);
}

// Takes one packet per call and returns 1 only at a reverse stroke that completes both directions
// and passes the comparison. m_stage records how far the call got, and getErrorMessage translates
// it: 1 for the header, 10 for the dip search, 20 and up for the comparison, 0 for success. A 0
// after the first forward stroke is part of the normal course.
int ZQCapReader::Initiate(const IRSP_TYPE& packet, const pktcodec::ScanFields& header,
                          const int* installation, int scanRate)
{
    m_scanRate = scanRate;
    m_stage = 1;
    int d = 0, n = 0;
    if (!parseInfo(header, &d, &n))
        return 0;
    m_pixelSize = 24100.0 / (n * 0.5);
    if (!m_initialised[d]) {
        m_initialised[d] = 1;
        m_found[d] = 0;
        for (int b = 0; b < m_numBanks; ++b) {
            m_install[d][b] = d == 0 ? installation[b] : installation[m_numBanks - 1 - b];
            m_installGiven[b] = installation[b];
        }
        m_scans[d].init(m_capsPerBank, m_numBanks, m_channels, n, m_install[d],
                        static_cast<float>(m_pixelSize));
    }
    m_stage = 10;
    // Once a direction is found, its samples are not searched again.
    if (!m_found[d]) {
        std::vector<std::uint16_t> samples(n);
        capscan::copySamples(packet, n, samples.data());
        m_found[d] = m_scans[d].initDipRange(samples.data(), n, m_install[d]);
    }
    if (m_found[d])
        m_scans[d].peekCapRanges(m_install[d], m_ranges[d]);
    if (!(m_found[0] && m_found[1] && d == 1))
        return 0;
    m_stage = 20;
    // Comes before the comparison because it writes corrected ranges into the scans that the
    // comparison reads.
    deDustEffect();
    if (!twoDirectionsAreConsistent())
        return 0;
    m_stage = 0;
    return 1;
}

int ZQCapReader::twoDirectionsAreConsistent()
{
    const ZQStackedScan& f = m_scans[0];
    const ZQStackedScan& r = m_scans[1];
    const int k = f.getNumBanksInstalled();
    if (k == 0)
        return 0;
    const int t = tolerance();
    for (int b = 0; b < k; ++b) {
        // The reverse stroke sees the banks in the opposite order: of six, forward bank 0 is
        // reverse bank 5.
        const int rb = k - 1 - b;
        // Fails only when even the narrowest inner width on one side exceeds the widest on the
        // other by more than the tolerance.
        if (f.getMinBankInnerWidth(b) > r.getMaxBankInnerWidth(rb) + t) {
            m_stage = static_cast<std::uint16_t>(20 + b);
            return 0;
        }
        if (r.getMinBankInnerWidth(b) > f.getMaxBankInnerWidth(rb) + t) {
            m_stage = static_cast<std::uint16_t>(30 + b);
            return 0;
        }
    }
    return 1;
}

// Looks for boundaries between capillaries that sit differently in the two directions. Each inner
// capillary is compared with its mirror image, and a shared boundary is suspect when one neighbour
// is too wide and the other too narrow. dustTreatment then tries to move it.
void ZQCapReader::deDustEffect()
{
    const int k = m_scans[0].getNumBanksInstalled();
    const int t = tolerance();
    for (int b = 0; b < k && b < m_numBanks; ++b) {
        int mark[16] = {};
        for (int i = 1; i <= 14; ++i) {
            const int c = 16 * b + i;
            const int wf = m_ranges[0][c].getLength(), wr = m_ranges[1][95 - c].getLength();
            // With a tolerance of 5, widths 28 forward and 20 reverse give 1; 22 and 20 give 0.
            mark[i] = wf > wr + t ? 1 : (wf < wr - t ? -1 : 0);
        }
        for (int i = 1; i <= 13; ++i) {
            if (mark[i] != 0 && mark[i] + mark[i + 1] == 0) {
                // A wide capillary followed by a narrow one has its boundary too far up, so the
                // search runs down (-1); the opposite pair searches up.
                if (dustTreatment(16 * b + i, mark[i + 1]))
                    mark[i] = mark[i + 1] = 0;
            }
        }
        // Capillaries 0 and 15 carry no mark, so the boundaries next to them are judged by the
        // inner neighbour alone. If 1 is too wide its lower edge must go up, if 14 is too wide its
        // upper edge must go down, hence the changed sign.
        if (mark[1] != 0 && dustTreatment(16 * b, mark[1]))
            mark[1] = 0;
        if (mark[14] != 0 && dustTreatment(16 * b + 14, -mark[14]))
            mark[14] = 0;
    }
}

// Searches the forward profile from the boundary between c and c + 1 in direction s for a bright
// bump and takes the dip behind it as the new edge. In the reverse stroke the same boundary lies
// between j - 1 and j. Returns 0 and changes nothing when a range is missing, the neighbours do
// not touch, or no such bump lies within half a capillary width.
int ZQCapReader::dustTreatment(int c, int s)
{
    const int j = 95 - c;
    if (c < 0 || c + 1 > 95 || j - 1 < 0 || (s != 1 && s != -1))
        return 0;
    ZQRange* fwd = m_ranges[0];
    ZQRange* rev = m_ranges[1];
    if (fwd[c].getMin() < 0 || fwd[c + 1].getMin() < 0 || rev[j - 1].getMin() < 0 || rev[j].getMin() < 0)
        return 0;
    if (!(fwd[c].getMax() >= fwd[c + 1].getMin() && rev[j - 1].getMax() >= rev[j].getMin()))
        return 0;

    ZQScanProfile profile;
    profile.init(96, m_scans[0].getNumDataPerChnl());
    m_scans[0].peekGraphProfile(profile);
    auto P = [&](int x) { return static_cast<int>(profile.getProfileAt(x)); };
    const int h = itrunc(m_scans[0].getBankWidth() * 0.5 / 16);
    const int b0 = fwd[c].getMax();
    auto inside = [&](int x) { return std::abs(x - b0) <= h && x >= 0 && x < profile.getNumPix(); };

    int x = b0 + s;
    // The bump must rise above 1.7 times the boundary value and later fall below its peak divided
    // by about 1.7: from 100 it has to pass 170, and with a peak of 300 drop under 176.
    const int rise = roundHalfUp(P(b0) * 1.7);
    while (inside(x) && !(P(x) > rise))
        x += s;
    if (!inside(x))
        return 0;
    int peak = x;
    for (int y = x; inside(y); y += s)
        if (P(y) > P(peak))
            peak = y;
    const int fall = roundHalfUp(P(peak) * 0.58823526);
    x = peak + s;
    while (inside(x) && !(P(x) < fall))
        x += s;
    if (!inside(x))
        return 0;
    // Walks on downhill to the bottom of the dip, stopping before the first pixel that rises
    // again.
    while (inside(x + s) && !(P(x + s) > P(x)))
        x += s;

    const int d = x - b0;
    if (s * d > h)
        return 0;
    // Only the too wide capillary of each direction is trimmed, forward to x and reverse by the
    // same distance. Ranges that met exactly then no longer do, so resetNarrowDips reports a gap
    // there and GetIntensity searches both edges separately.
    if (s == -1) {
        fwd[c].setMax(x);
        rev[j - 1].setMax(rev[j - 1].getMax() + d);
        m_scans[0].setCapRange(c, fwd[c], m_install[0]);
        m_scans[1].setCapRange(j - 1, rev[j - 1], m_install[1]);
    } else {
        fwd[c + 1].setMin(x);
        rev[j].setMin(rev[j].getMin() + d);
        m_scans[0].setCapRange(c + 1, fwd[c + 1], m_install[0]);
        m_scans[1].setCapRange(j, rev[j], m_install[1]);
    }
    return 1;
}

// Returns the darkest pixel of a..b by two-channel sum, with the bounds limited to the scan; of
// equal pixels the first wins.
int ZQCapReader::findDip(const IRSP_TYPE& packet, int samples, int a, int b) const
{
    const int pixels = samples / 2;
    a = std::max(a, 0);
    b = std::min(b, pixels - 1);
    int best = a, bv = 1 << 30;
    for (int p = a; p <= b; ++p) {
        const int v = pixelSum(packet, p);
        if (v < bv) {
            bv = v;
            best = p;
        }
    }
    return best;
}

// Marks in gap the neighbours whose ranges do not meet, and returns how many of the remaining
// boundaries show a clear dip in this packet. GetIntensity uses the count as the base of its
// divisor for the range shift.
int ZQCapReader::resetNarrowDips(const IRSP_TYPE& packet, int samples, int direction, bool* gap) const
{
    const int pixels = samples / 2;
    // With a pixel size of 10, p is 20, m is 7 and h is 2: 11 pixels are read around the boundary
    // and give 7 sums of 5 neighbours each.
    const int p = roundHalfUp(200.0 / m_pixelSize);
    const int m = std::max(1, roundHalfUp(p * 0.2 + 3.0));
    const int h = std::max(2, roundHalfUp(p * 0.1));
    const int L = m + 2 * h;
    const ZQRange* r = m_ranges[direction];
    int deep = 0;
    std::vector<long> sums(L), S(m);
    for (int k = 0; k < kCaps - 1; ++k) {
        // Next to a bank slot without capillaries the ranges cannot meet: a gap as well.
        gap[k] = r[k].getMax() != r[k + 1].getMin();
        if (gap[k] || r[k].getMin() < 0 || r[k + 1].getMin() < 0)
            continue;
        const int start = r[k].getMax() - L / 2;
        for (int i = 0; i < L; ++i) {
            const int x = std::clamp(start + i, 0, pixels - 1);
            sums[i] = pixelSum(packet, x);
        }
        for (int q = 0; q < m; ++q) {
            long s = 0;
            for (int i = q; i <= q + 2 * h; ++i)
                s += sums[i];
            S[q] = s;
        }
        int qmin = 0;
        for (int q = 1; q < m; ++q)
            if (S[q] < S[qmin])
                qmin = q;
        // The depth is measured from the lower of the two shoulders. Shoulders of 1000 and 900
        // around 600 give 300 / 900 = 0.33, which counts. A minimum at either end of the row has
        // no shoulder there and gives a depth of 0.
        long left = S[0];
        for (int q = 1; q < qmin; ++q)
            left = std::max(left, S[q]);
        long right = S[qmin];
        for (int q = qmin; q < m; ++q)
            right = std::max(right, S[q]);
        const long peak = std::min(left, right);
        if (peak > 0 && static_cast<double>(peak - S[qmin]) / peak >= 0.3)
            ++deep;
    }
    return deep;
}

// Evens out the two flanks of a capillary in the packet itself. Pixels at equal distance from the
// two ends are compared, and the brighter is drawn towards the darker, fully at the edge and not
// at all 30 percent of the way in.
void ZQCapReader::removeDustEffect(IRSP_TYPE& packet, int samples, int lo, int hi) const
{
    const int pixels = samples / 2;
    lo = std::max(lo, 0);
    hi = std::min(hi, pixels - 1);
    if (hi < lo)
        return;
    const int w = hi - lo + 1;
    const int t = roundHalfUp(w * 0.3);
    for (int ch = 0; ch < m_channels; ++ch) {
        for (int p = lo; p <= lo + t && p <= hi; ++p) {
            const int q = hi - (p - lo);
            // For a width of 20, t is 6; three pixels in, f is 0.5, so 800 against 600 becomes
            // 700.
            const double f = t > 0 ? static_cast<double>(p - lo) / t : 0.0;
            const int sp = capscan::sampleAt(packet, 2 * p + ch), sq = capscan::sampleAt(packet, 2 * q + ch);
            if (sp > sq) {
                capscan::setSample(packet, 2 * p + ch,
                                   static_cast<std::uint16_t>(sq + roundHalfUp((sp - sq) * f)));
            } else {
                capscan::setSample(packet, 2 * q + ch,
                                   static_cast<std::uint16_t>(sp + roundHalfUp((sq - sp) * f)));
            }
        }
    }
}

void ZQCapReader::GetIntensity(IRSP_TYPE& packet, std::uint32_t* channel0, std::uint32_t* channel1)
{
    GetIntensity(packet, pktcodec::decodeScanFields(os::bytesOf(packet.bytes)), channel0, channel1);
}

// Integrates each capillary under the scan rate's window and then moves the ranges of this
// direction by the average drift, so the next stroke starts from the corrected place. The packet
// is altered along the way by removeDustEffect. Both outputs need room for kCaps values and stay
// zero if the header is refused or the direction has not been found.
void ZQCapReader::GetIntensity(IRSP_TYPE& packet, const pktcodec::ScanFields& header, std::uint32_t* channel0,
                               std::uint32_t* channel1)
{
    std::fill(channel0, channel0 + kCaps, 0UL);
    std::fill(channel1, channel1 + kCaps, 0UL);
    int d = 0, n = 0;
    const std::uint16_t keep = m_stage;
    const bool ok = parseInfo(header, &d, &n);
    m_stage = keep;
    if (!ok || !m_found[d])
        return;
    const int pixels = n / 2;
    bool gap[kCaps] = {};
    // Must see the packet before removeDustEffect changes the flanks, since it measures the dips
    // between capillaries.
    double D = resetNarrowDips(packet, n, d, gap);
    const std::vector<float>& window = capscan::integrationWindow(m_scanRate);
    const int L = static_cast<int>(window.size());
    double total = 0;
    ZQRange* ranges = m_ranges[d];
    for (int i = 0; i < kCaps; ++i) {
        int lo = ranges[i].getMin(), hi = ranges[i].getMax();
        if (lo == -1)
            continue;
        // An edge without a touching neighbour is looked up again in this packet, within 3 pixels
        // of the stored one; shared edges are used as stored.
        if (i == 0 || gap[i - 1]) {
            lo = findDip(packet, n, lo - 3, lo + 3);
            if (i > 0)
                D += 0.5;
        }
        if (i == kCaps - 1) {
            hi = findDip(packet, n, hi - 3, hi + 3);
            D += 0.5;
        } else if (gap[i]) {
            hi = findDip(packet, n, hi - 3, hi + 3);
        }
        lo = std::clamp(lo, 0, pixels - 1);
        hi = std::clamp(hi, 0, pixels - 1);
        if (hi < lo)
            continue;
        // Runs before the fit, because fitWindow compares the brightness of the two ends to place
        // an odd pixel.
        removeDustEffect(packet, n, lo, hi);
        const capscan::WindowPlacement place =
            capscan::fitWindow(lo, hi, L, [&](int p) { return pixelSum(packet, p); });
        lo = place.lo;
        hi = place.hi;
        const int start = place.start;
        double s0 = 0, s1 = 0;
        for (int p = lo; p <= hi; ++p) {
            // k is the weight index of pixel p. For a range shorter than the window, start lies
            // before lo, so the first weights go unused.
            const int k = p - start;
            if (k < 0 || k >= L)
                continue;
            s0 += capscan::sampleAt(packet, 2 * p) * static_cast<double>(window[k]);
            s1 += capscan::sampleAt(packet, 2 * p + 1) * static_cast<double>(window[k]);
        }
        channel0[i] = static_cast<std::uint32_t>(roundHalfUp(s0));
        channel1[i] = static_cast<std::uint32_t>(roundHalfUp(s1));
        // Adds how far the centre of the integrated pixels lies from that of the stored range.
        total += (lo + hi) * 0.5 - (ranges[i].getMin() + ranges[i].getMax()) * 0.5;
    }
    // With D at 0 there is nothing to average over, and the ranges stay put. Otherwise a total of
    // 6 over a D of 4 is 1.5, a shift of 2 pixels for all ranges in use.
    if (D > 0) {
        const int shift = roundHalfUp(total / D);
        if (shift != 0) {
            for (int i = 0; i < kCaps; ++i) {
                if (ranges[i].getMin() == -1)
                    continue;
                ranges[i].set(ranges[i].getMin() + shift, ranges[i].getMax() + shift);
            }
        }
    }
    // Reverse strokes are measured in the opposite order; turning the results round gives a
    // capillary the same index in both directions.
    if (d == 1) {
        std::reverse(channel0, channel0 + kCaps);
        std::reverse(channel1, channel1 + kCaps);
    }
}

std::string ZQCapReader::compileDeepLevelErrorMessage() const
{
    if (m_found[0] && m_found[1])
        return "No Errors";
    if (m_found[1])
        return "Forward: " + m_scans[0].getErrorMessage();
    if (m_found[0])
        return "Reverse: " + m_scans[1].getErrorMessage();
    // With neither direction found, the one with the higher error status is reported; a tie goes
    // to the forward one.
    if (m_scans[1].getErrorStatus() <= m_scans[0].getErrorStatus())
        return "Forward: " + m_scans[0].getErrorMessage();
    return "Reverse: " + m_scans[1].getErrorMessage();
}

std::string ZQCapReader::getErrorMessage() const
{
    static const char* const kWider[] = {
        "Inner Foward Bank 1 Measures Wider than Reverse", "Inner Foward Bank 2 Measures Wider than Reverse",
        "Inner Foward Bank 3 Measures Wider than Reverse", "Inner Foward Bank 4 Measures Wider than Reverse",
        "Inner Foward Bank 5 Measures Wider than Reverse", "Inner Foward Bank 6 Measures Wider than Reverse"};
    // Listed backwards because stage 30 + b counts reverse banks: with six banks, reverse bank 0
    // is forward bank 6 of the message.
    static const char* const kNarrower[] = {"Inner Foward Bank 6 Measures More Narrow than Reverse",
                                            "Inner Foward Bank 5 Measures More Narrow than Reverse",
                                            "Inner Foward Bank 4 Measures More Narrow than Reverse",
                                            "Inner Foward Bank 3 Measures More Narrow than Reverse",
                                            "Inner Foward Bank 2 Measures More Narrow than Reverse",
                                            "Inner Foward Bank 1 Measures More Narrow than Reverse"};
    switch (m_stage) {
    case 0:
        return "No Errors";
    case 1:
    case 2:
        return "Wrong Header of Data Packet";
    case 3:
        return "Too Few Pixels in the Scan";
    case 4:
        return "Illegal Scan Direction";
    case 10:
        return compileDeepLevelErrorMessage();
    default:
        break;
    }
    if (m_stage >= 20 && m_stage <= 25)
        return kWider[m_stage - 20];
    if (m_stage >= 30 && m_stage <= 35)
        return kNarrower[m_stage - 30];
    return "Unknown Error";
}

const char* ZQCapReader::GetErrorMessage() const
{
    const std::string text = getErrorMessage();
    std::memset(g_messageBuffer, 0, sizeof g_messageBuffer);
    // Longer texts are cut to 59 characters; the cleared buffer supplies the terminating zero.
    std::memcpy(g_messageBuffer, text.data(), std::min(text.size(), sizeof g_messageBuffer - 1));
    return g_messageBuffer;
}

int ZQCapReader::PeekCurrentState(ZQScanProfile* profiles) const
{
    for (int d = 0; d < 2; ++d) {
        profiles[d].init(kCaps, m_scans[d].getNumDataPerChnl());
        m_scans[d].peekGraphProfile(profiles[d]);
    }
    return 1;
}

// Copies the ranges as they stand now, including dust corrections and the shifts made by
// GetIntensity; each output needs room for kCaps entries.
void ZQCapReader::PeekInitialCapRanges(ZQRange* forward, ZQRange* reverse) const
{
    std::copy(m_ranges[0], m_ranges[0] + kCaps, forward);
    std::copy(m_ranges[1], m_ranges[1] + kCaps, reverse);
}
