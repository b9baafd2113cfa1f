// ZQCapscan.cpp -- single-stroke location: noise, bank borders, dips on a straight line, centres.
#include "capscan/ZQCapscan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <os/AtomicFile.h>

#include "MemoryText.h"
#include "ScanOps.h"

using capscan::ops::itrunc;

namespace {
// Rounding of this locator: to the nearest integer with halves rounded down.
int roundHalfDown(double x)
{
    // The result moves towards negative infinity on a tie: 2.5 gives 2 and -2.5 gives -3, while
    // 2.6 gives 3.
    return static_cast<int>(std::ceil(x - 0.5));
}
} // namespace

// ---- ZQCapBank ----

void ZQCapBank::init(int n)
{
    // Two is the least count that leaves one dip between capillaries; setupCenters reads m_dips[0]
    // and m_dips[n - 2] without a check.
    m_n = std::max(n, 2);
    m_start = m_end = -1;
    m_dips.assign(m_n - 1, 0);
    m_centres.assign(m_n, 0);
}

// Looks for the lowest pixel in three windows around the expected position x, which counts from
// the start of P. For a bank 672 pixels wide with 16 capillaries the pitch is 42 and w is 6, so
// the windows are x-9..x-5, x-3..x+1 and x+3..x+7. The middle window wins outright when its
// minimum is strictly the lowest; otherwise it competes with the deeper side window.
int ZQCapBank::searchAndSetDip(int x, const std::uint16_t* P, int count, int) const
{
    const int w = itrunc((m_end - m_start) / static_cast<double>(m_n) * 0.15);
    const int a = x - itrunc(0.5 * w);
    auto minOf = [&](int from, int to, int* pos) {
        // Larger than any 16-bit sample, so the first pixel inside the data replaces it. A window
        // wholly outside the data keeps this value, with its position clamped.
        int best = 1 << 30;
        *pos = std::clamp(from, 0, std::max(0, count - 1));
        for (int i = from; i <= to; ++i) {
            if (i < 0 || i >= count)
                continue;
            if (P[i] < best) {
                best = P[i];
                *pos = i;
            }
        }
        return best;
    };
    int p0, pL, pR;
    const int m0 = minOf(a, a + w - 2, &p0), mL = minOf(a - w, a - 2, &pL),
              mR = minOf(a + w, a + 2 * w - 2, &pR);
    if (m0 < mR && m0 < mL)
        return p0;
    const int cand = mR < mL ? pR : pL;
    const int m = mR < mL ? mR : mL;
    // T is the highest pixel on the way from the middle minimum to the side candidate. The middle
    // position stays if it lies at least half as deep below that ridge as the candidate does. With
    // T = 100 and a candidate at 30, a middle minimum of 60 stays (80 >= 70), but one of 70 gives
    // way (60 < 70).
    int T = 0;
    const int dir = cand >= p0 ? 1 : -1;
    for (int q = p0; q != cand; q += dir)
        if (q >= 0 && q < count)
            T = std::max<int>(T, P[q]);
    return 2 * (T - m0) >= T - m ? p0 : cand;
}

// Dips are stored relative to the bank's start, so pixels must already point at that start and the
// borders must be set. setupCenters adds m_start back later.
void ZQCapBank::setupDips(const std::uint16_t* pixels, int count)
{
    const double pitch = (m_end - m_start) / static_cast<double>(m_n);
    for (int k = 0; k < m_n - 1; ++k)
        m_dips[k] = searchAndSetDip(itrunc((k + 1) * pitch), pixels, count, k);
}

// Replaces dips that stray from an evenly spaced row and returns how many it replaced;
// ZQStroke::setupCapLocatns uses that count to judge the whole stroke. A return of 0 can also mean
// that no line could be fitted, in which case the dips stay as found.
int ZQCapBank::regulateDips()
{
    // Least-squares line dip[k] ~ s k + o over k = 0..n-2.
    const int K = m_n - 1;
    double sk = 0, skk = 0, sd = 0, skd = 0;
    for (int k = 0; k < K; ++k) {
        sk += k;
        skk += static_cast<double>(k) * k;
        sd += m_dips[k];
        skd += static_cast<double>(k) * m_dips[k];
    }
    // For 15 dips sk is 105 and skk is 1015, so det is 15 * 1015 - 105 * 105 = 4200. A single dip
    // gives 0, and the test below stops the division.
    const double det = K * skk - sk * sk;
    if (K < 2 || det == 0)
        return 0;
    const double s = (K * skd - sk * sd) / det;
    const int o = roundHalfDown((skk * sd - sk * skd) / det);
    if (s == 0)
        return 0;
    std::vector<bool> good(K);
    int bad = 0;
    for (int k = 0; k < K; ++k) {
        // The slope s is the fitted pitch, so the tolerance is a tenth of a capillary: with s = 40
        // a dip may lie up to 4 pixels off the line.
        good[k] = std::fabs(s * k + o - m_dips[k]) / s <= 0.1;
        if (!good[k])
            ++bad;
    }
    const std::vector<int> original = m_dips;
    for (int k = 0; k < K; ++k) {
        if (good[k])
            continue;
        int g = -1;
        // Finds the nearest good dip, taking the lower index when both sides are equally near.
        // Only measured dips serve as a reference, so one repair never builds on another.
        for (int d = 1; d < K && g < 0; ++d) {
            if (k - d >= 0 && good[k - d])
                g = k - d;
            else if (k + d < K && good[k + d])
                g = k + d;
        }
        // Steps from the good dip by whole pitches: from a dip at 200 with s = 41.6, the next one
        // goes to 241. The fitted line itself is used only if no dip was good.
        m_dips[k] = g >= 0 ? original[g] + itrunc((k - g) * s) : itrunc(k * s) + o;
    }
    return bad;
}

// Turns bank-relative dips into centres on the scan line, so it must run after regulateDips. An
// inner centre is midway between its two dips: dips 40 and 82 in a bank starting at 100 give 161.
// The two outer capillaries have a dip on one side only and are placed h beyond it.
void ZQCapBank::setupCenters()
{
    const int n = m_n;
    for (int c = 1; c <= n - 2; ++c)
        m_centres[c] = (m_dips[c - 1] + m_dips[c]) / 2 + m_start;
    double spacing = 0;
    for (int c = 2; c <= n - 2; ++c)
        spacing += m_centres[c] - m_centres[c - 1];
    // The n - 2 inner centres have n - 3 gaps between them, and h is half their mean. With two or
    // three capillaries there is no such gap, so half the pitch from the borders is used, which
    // also avoids dividing by zero.
    const int h =
        n > 3 ? roundHalfDown(spacing / (n - 3) * 0.5) : roundHalfDown((m_end - m_start) / (2.0 * n));
    m_centres[0] = m_dips[0] - h + m_start;
    m_centres[n - 1] = m_dips[n - 2] + h + m_start;
}

// ---- ZQScanLine ----

void ZQScanLine::init(int pixels, int banks, int capsPerBank, const std::uint16_t* data)
{
    // The samples are copied, so the caller's buffer may go away afterwards. The bank width is not
    // set here; setBankWidth has to be called before the noise and border steps, which derive the
    // pitch from it.
    m_pixels.assign(data, data + std::max(pixels, 0));
    m_banks = std::max(banks, 0);
    m_capsPerBank = std::max(capsPerBank, 2);
    m_capBanks.assign(m_banks, ZQCapBank());
    for (ZQCapBank& b : m_capBanks)
        b.init(m_capsPerBank);
}

// Takes the peak of the margin at each end of the line and returns 1.5 times the larger, or 0 for
// no usable estimate. Margins whose peaks differ more than sevenfold are refused: 40 and 60 give
// 90, but 10 and 80 give 0.
std::uint16_t ZQScanLine::setNoiseCeiling(int m) const
{
    const int n = numPixels();
    int a = 0, b = 0;
    for (int x = 2; x <= m && x < n; ++x)
        a = std::max<int>(a, m_pixels[x]);
    for (int x = std::max(0, n - 1 - m); x < n; ++x)
        b = std::max<int>(b, m_pixels[x]);
    if (a == 0 || b == 0)
        return 0;
    const double r = static_cast<double>(b) / a;
    if (r < 1.0 / 7.0 || r > 7.0)
        return 0;
    return static_cast<std::uint16_t>(std::min(65535, itrunc(1.5 * std::max(a, b))));
}

// Returns 1 with m_noise set, or 0 with m_noise left as it was. The border search takes its
// threshold from m_noise, so a caller must stop on 0.
int ZQScanLine::setBackgroundNoiseLevel(char scheme, int m)
{
    const int ceiling = setNoiseCeiling(m);
    if (ceiling == 0)
        return 0;
    // An exported call with a scheme the line does not know fails like any other estimate;
    // the process that called it (the scan service among them) goes on.
    if (scheme != 0 && scheme != 1) {
        std::printf("ZQScanLine::setBackgroundNoiseLevel: scheme not defined\n");
        std::fflush(stdout);
        return 0;
    }
    const int d = itrunc(m_bankWidth * 0.15 / m_capsPerBank);
    const std::vector<int> gathered = capscan::ops::gatherNoisePeaks(m_pixels, m, d, ceiling);
    if (gathered.empty())
        return 0;
    const int V = *std::max_element(gathered.begin(), gathered.end());
    if (V <= 0)
        return 0;
    const std::vector<int> bins = capscan::ops::noisePeakBins(gathered, V);
    const int B = static_cast<int>(bins.size());
    int i = 0;
    if (scheme == 1) {
        i = capscan::ops::noiseBin(bins, static_cast<int>(gathered.size()));
    } else {
        // Scheme 0 finds the fullest bin, the first one on a tie, then takes the bin with the
        // steepest rise on the way up to it. Bins 1, 2, 9, 10 have their maximum at index 3 but
        // the largest step, 7, at index 2, so i becomes 2.
        int j = 0;
        for (int q = 1; q < B; ++q)
            if (bins[q] > bins[j])
                j = q;
        // With the fullest bin first there is no rise before it: that bin itself is taken.
        i = j;
        int rise = 0;
        for (int q = 1; q <= j; ++q) {
            const int r = bins[q] - bins[q - 1];
            if (q == 1 || r > rise) {
                rise = r;
                i = q;
            }
        }
    }
    // Levels count down from V as the bin index grows: with V = 200, 10 bins and i = 7 the level
    // is (1 - 0.75) * 200 = 50. The floor of 4 keeps the threshold off zero on a very quiet line.
    m_noise = static_cast<std::uint16_t>(std::max(4, itrunc((1.0 - (i + 0.5) / B) * V)));
    return 1;
}

// Estimates the base from local minima below the noise ceiling and takes it off the whole line.
// Without a ceiling the line stays unchanged. Flat stretches inside the line count once per pixel,
// while the end pixels must be strictly below their neighbour.
void ZQScanLine::baselineSubtractn(int m, int k)
{
    const int ceiling = setNoiseCeiling(m);
    if (ceiling == 0)
        return;
    const int n = numPixels();
    std::vector<int> minima;
    for (int x = 0; x < n; ++x) {
        const int v = m_pixels[x];
        if (v >= ceiling)
            continue;
        bool isMin;
        if (x == 0)
            isMin = n > 1 && v < m_pixels[1];
        else if (x == n - 1)
            isMin = v < m_pixels[x - 1];
        else
            isMin = v <= m_pixels[x - 1] && v <= m_pixels[x + 1];
        if (isMin)
            minima.push_back(v);
    }
    const int base = capscan::ops::baselineFromMinima(minima, k);
    // Clamped at 0 because a negative difference would wrap to a large unsigned sample.
    for (std::uint16_t& v : m_pixels)
        v = static_cast<std::uint16_t>(std::max(0, v - base));
}

// Fills valleys that reach zero. From each run of zeros it climbs both sides to the nearest
// shoulders and raises what lies between them to the lower one: 5 0 0 3 9 becomes 5 5 5 5 9, and 9
// 3 0 5 becomes 9 5 5 5. A run touching either end of the line has a shoulder of 0 there and stays
// as it is.
void ZQScanLine::cleaning()
{
    const int n = numPixels();
    int x = 0;
    while (x < n) {
        if (m_pixels[x] != 0) {
            ++x;
            continue;
        }
        int e = x;
        while (e + 1 < n && m_pixels[e + 1] == 0)
            ++e;
        int l = x;
        while (l - 1 >= 0 && m_pixels[l - 1] >= m_pixels[l])
            --l;
        int r = e;
        while (r + 1 < n && m_pixels[r + 1] >= m_pixels[r])
            ++r;
        const int level = std::min(m_pixels[l], m_pixels[r]);
        if (m_pixels[r] >= m_pixels[l]) {
            for (int q = l; q <= r && m_pixels[q] <= level; ++q)
                m_pixels[q] = static_cast<std::uint16_t>(level);
        } else {
            int q = l + 1;
            while (q < r && m_pixels[q] >= level)
                ++q;
            for (; q < r; ++q)
                m_pixels[q] = static_cast<std::uint16_t>(std::max<int>(m_pixels[q], level));
        }
        x = std::max(r, e) + 1;
    }
}

int ZQScanLine::detectSignal(int start, int span, int thr, int dir) const
{
    return capscan::ops::detectSignal(m_pixels, start, span, thr, dir, m_bankWidth / m_capsPerBank, m_noise);
}

// Moves a detected edge outwards, against dir. A[i] is the mean of 2h + 1 pixels centred i steps
// back from x; with a bank width of 665 and 16 capillaries the pitch is 41, n is 6 and h is 1. The
// signal must fall from the first mean to the last, otherwise ok stays false and x comes back
// unchanged.
int ZQScanLine::refineSignalEdge(int x, int dir, bool* ok) const
{
    const int pitch = m_bankWidth / m_capsPerBank;
    const int n = itrunc(0.15 * pitch);
    const int h = std::max(1, itrunc(0.3 * n) / 2);
    *ok = false;
    if (n < 2)
        return x;
    std::vector<double> A(n);
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int q = -h; q <= h; ++q)
            s += getData(x - i * dir + q);
        A[i] = s / (2 * h + 1);
    }
    if (!(A[0] > A[n - 1]))
        return x;
    *ok = true;
    return x - capscan::ops::maxPnt2ndDeriv(A, h) * dir;
}

// Finds the outer edges of the signal first, then the gaps between banks from left to right. It
// needs the bank width and the noise level. On a return of 0 some banks may already hold new
// borders, so none of them should be used.
int ZQScanLine::detectBordersOfEachBank(int left, int right, double factor)
{
    const int n = numPixels();
    const int thr = itrunc(m_noise * factor);
    const int pitch = m_bankWidth / m_capsPerBank;
    if (m_banks < 1)
        return 0;
    int start = detectSignal(left, 800, thr, +1);
    int end = detectSignal(n - right - 1, 800, thr, -1);
    if (start < 0 || end < 0)
        return 0;
    bool ok = false;
    start = refineSignalEdge(start, +1, &ok);
    if (!ok)
        return 0;
    for (int b = 0; b + 1 < m_banks; ++b) {
        // The gap is guessed by sharing what remains equally among the remaining banks: from 100
        // to 2100 with three banks, the first guess is 766. Since start moves to each new bank,
        // errors do not add up.
        int g = start + (end - start) / (m_banks - b);
        // A guess that lands on signal may be one capillary off. Exactly one of the places a pitch
        // away must be dark; if both or neither are, the gap is ambiguous and the search fails.
        if (getData(g) > thr) {
            const bool l = getData(g - pitch) > thr, r = getData(g + pitch) > thr;
            if (l == r)
                return 0;
            g = getData(g - pitch) <= getData(g + pitch) ? g - pitch : g + pitch;
        }
        int bankEnd = detectSignal(g, 800, thr, -1);
        if (bankEnd < 0)
            return 0;
        bankEnd = refineSignalEdge(bankEnd, -1, &ok);
        if (!ok)
            return 0;
        m_capBanks[b].setBorders(start, bankEnd);
        start = detectSignal(g, 800, thr, +1);
        if (start < 0)
            return 0;
        start = refineSignalEdge(start, +1, &ok);
        if (!ok)
            return 0;
    }
    end = refineSignalEdge(end, -1, &ok);
    if (!ok)
        return 0;
    m_capBanks[m_banks - 1].setBorders(start, end);
    for (const ZQCapBank& b : m_capBanks)
        if (b.getStartPnt() < 0 || b.getEndPnt() >= n || b.getEndPnt() <= b.getStartPnt())
            return 0;
    return 1;
}

void ZQScanLine::setupDipLocatnEachBank()
{
    for (ZQCapBank& b : m_capBanks) {
        // The pointer is shifted by the bank's start because dips are bank-relative, and the
        // remaining length keeps the search within the line.
        const int s = std::clamp(b.getStartPnt(), 0, numPixels());
        b.setupDips(m_pixels.data() + s, numPixels() - s);
    }
}

int ZQScanLine::regulateDips()
{
    int bad = 0;
    for (ZQCapBank& b : m_capBanks)
        bad += b.regulateDips();
    return bad;
}

void ZQScanLine::setupCapLocatns()
{
    for (ZQCapBank& b : m_capBanks)
        b.setupCenters();
}

unsigned ZQScanLine::getAveIntensity(int capillary, int w) const
{
    const int bank = capillary / 16, c = capillary % 16;
    if (bank < 0 || bank >= m_banks || w <= 0)
        return 0;
    const ZQCapBank& b = m_capBanks[bank];
    int lo = b.getCenterLocatn(c) - w / 2, hi = b.getCenterLocatn(c) + w / 2;
    // Neighbouring dips limit the window, so a wide w does not collect light from the next
    // capillary.
    if (c > 0)
        lo = std::max(lo, b.getDipLocatn(c - 1) + b.getStartPnt());
    if (c < 15 && c < b.getNumCaps() - 1)
        hi = std::min(hi, b.getDipLocatn(c) + b.getStartPnt());
    double sum = 0;
    for (int x = lo; x <= hi; ++x)
        sum += getData(x);
    return static_cast<unsigned>(std::max(0, roundHalfDown(sum / w)));
}

bool ZQScanLine::report() const
{
    capscan::MemoryText text;
    if (!text.file())
        return false;
    for (const ZQCapBank& b : m_capBanks) {
        std::fputs("\n", text.file());
        for (int c = 0; c < b.getNumCaps(); ++c)
            std::fprintf(text.file(), "%d\n", b.getCenterLocatn(c));
    }
    return os::replaceFile("capLocatn.txt", text.text());
}

// ---- ZQStroke ----

ZQStroke::ZQStroke(const IRSP_TYPE& packet, int banks, int capsPerBank, bool stack) : m_banks(banks)
{
    const int length = pktcodec::decodeScanFields(os::bytesOf(packet.bytes)).length;
    // A length shorter than the header gives 0 samples rather than a negative size, and the upper
    // limit bounds the buffer.
    m_samples =
        std::clamp((length - capscan::kSampleHeader) / 2, 0, static_cast<int>(CPktcodec::MaxRawValues()));
    std::vector<std::uint16_t> samples(m_samples);
    capscan::copySamples(packet, m_samples, samples.data());
    setup(samples.data(), capsPerBank, stack);
}

ZQStroke::ZQStroke(const std::uint16_t* samples, int count, int channels, int banks, int capsPerBank,
                   bool stack)
    : m_channels(std::max(channels, 1)), m_banks(banks), m_samples(std::max(count, 0))
{
    setup(samples, capsPerBank, stack);
}

void ZQStroke::setup(const std::uint16_t* samples, int capsPerBank, bool stack)
{
    const int pixels = m_samples / m_channels;
    if (stack) {
        std::vector<std::uint16_t> line(pixels);
        capscan::ops::stackChannels(samples, m_samples, m_channels, line);
        m_channels = 1;
        m_lines.assign(1, ZQScanLine());
        m_lines[0].init(pixels, m_banks, capsPerBank, line.data());
    } else {
        m_lines.assign(m_channels, ZQScanLine());
        std::vector<std::uint16_t> line(pixels);
        for (int c = 0; c < m_channels; ++c) {
            for (int i = 0; i < pixels; ++i)
                line[i] = samples[i * m_channels + c];
            m_lines[c].init(pixels, m_banks, capsPerBank, line.data());
        }
    }
}

int ZQStroke::setupCapLocatns(int left, int right)
{
    int total = 0;
    for (ZQScanLine& l : m_lines) {
        // Each step feeds the next: noise, borders, dips, repaired dips, centres. The smaller
        // margin is used for the noise because the same width is read at both ends of the line.
        if (!l.setBackgroundNoiseLevel(1, std::min(left, right)))
            return 0;
        if (!l.detectBordersOfEachBank(left, right, 3.0))
            return 0;
        l.setupDipLocatnEachBank();
        total += l.regulateDips();
        l.setupCapLocatns();
    }
    // More than six repaired dips per line on average counts as failure, although the centres have
    // been set by then.
    return total <= 6 * numLines();
}

void ZQStroke::baselineSubtractn(int m, int k)
{
    for (ZQScanLine& l : m_lines)
        l.baselineSubtractn(m, k);
}

void ZQStroke::smoothing(int w)
{
    for (ZQScanLine& l : m_lines)
        capscan::ops::smoothing(l.pixels(), w);
}

void ZQStroke::setBankWidth(int w)
{
    for (ZQScanLine& l : m_lines)
        l.setBankWidth(w);
}

void ZQStroke::initRefLocatn(std::uint16_t t)
{
    double total = 0;
    int lines = 0;
    for (const ZQScanLine& l : m_lines) {
        double sum = 0;
        int count = 0;
        // Averages the positions of pixels above t without weighting them by brightness; the first
        // and last pixel are left out.
        for (int x = 1; x + 1 < l.numPixels(); ++x)
            if (l.getData(x) > t) {
                sum += x;
                ++count;
            }
        // A line with nothing above the threshold takes no part in the mean.
        if (count > 0) {
            total += sum / count;
            ++lines;
        }
    }
    m_refLocation = lines > 0 ? total / lines : 0.0;
}

std::uint16_t ZQStroke::dataOf(int line, int pixel, double reference) const
{
    if (line < 0 || line >= numLines())
        return 0;
    // Shifts the read by the stroke's displacement: with a location of 1003 and a reference of
    // 1000, pixel 50 reads pixel 53.
    return m_lines[line].getData(pixel + itrunc(m_refLocation - reference));
}

// ---- ZQCapscan ----

int ZQCapscan::CalCapLoc(const IRSP_TYPE* packet, const int* installation, ZQCapLoc* out)
{
    if (!packet || !installation || !out)
        return 0;
    const pktcodec::ScanFields fields = pktcodec::decodeScanFields(os::bytesOf(packet->bytes));
    const char direction = static_cast<char>(fields.direction);
    int k = 0, f = -1, last = -1;
    for (int s = 0; s < 6; ++s)
        if (installation[s]) {
            ++k;
            if (f < 0)
                f = s;
            last = s;
        }
    const int length = fields.length;
    if (length < 1 || length > capscan::kMaxDataLength || k == 0)
        return 0;
    // Empty slots at the ends widen the dark margins by 650 pixels each. With only slots 2 to 5
    // installed, f is 2 and t is 0, so a forward stroke gets left = 1350 and right = 50, and a
    // reverse stroke gets them swapped.
    const int t = 5 - last;
    int left, right;
    if (direction == 'F') {
        left = 650 * f + 50;
        right = 650 * t + 50;
    } else if (direction == 'R') {
        left = 650 * t + 50;
        right = 650 * f + 50;
    } else {
        return 0;
    }
    ZQStroke stroke(*packet, k, 16, true);
    // The baseline comes off before setupCapLocatns measures the noise, so the threshold belongs
    // to the corrected line.
    stroke.baselineSubtractn(50, 96);
    stroke.setBankWidth(665);
    const int r = stroke.setupCapLocatns(left, right);
    // Banks are counted over the installed slots only, so a slot left out between installed ones
    // does not push the later banks past the last one.
    int b = 0;
    for (int s = 0; s < 6; ++s) {
        if (!installation[s])
            continue;
        for (int c = 0; c < 16; ++c) {
            // A reverse stroke sees banks and capillaries mirrored: the first installed bank's
            // capillary 0 is read from bank k - 1, capillary 15.
            const int B = direction == 'F' ? b : k - 1 - b;
            const int C = direction == 'F' ? c : 15 - c;
            const int p = std::max(0, stroke.getCapLocatn(0, B, C));
            // Each pixel yields two consecutive indices, the second stored 96 entries later: pixel
            // 300 gives 600 and 601. Entries of empty slots are not written.
            out->loc[16 * s + c] = static_cast<std::uint16_t>(2 * p);
            out->loc[96 + 16 * s + c] = static_cast<std::uint16_t>(2 * p + 1);
        }
        ++b;
    }
    // The locations are filled in even when r is 0, so the caller has to check the result before
    // using them.
    return r;
}
