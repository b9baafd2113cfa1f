// Base caller: the band refinement of one segment: raw envelope peaks become the final band list
// with one letter per band (noise dropped, hidden bands inserted, two-dye bands split).
#include <qkcore/Fits.h>
#include <qkcore/FuzzyChecks.h>
#include <qkcore/SegRead.h>
#include <qkcore/Wvfm.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qkcore {

using numkit::DVector;
using numkit::FMatrix;
using numkit::FVector;
using numkit::IVector;

namespace {

// With this option set, pass 1 of nrefine leaves out the search for hidden bands and the second
// omission check that follows it.
constexpr std::uint32_t kMicroBurst = 0x4;
constexpr std::uint32_t kStrongRun = 0x8;
// A class 2 band whose xbndara_ value is at or below this limit loses its letter: omissionCheck_
// marks its peak with code 5.
constexpr float kLowXband = 1.1764705f;
constexpr double kWeak = 0.05;

int classOf(const FMatrix& M, int i)
{
    return static_cast<int>(std::lround(M[i][1]));
}

// Adding 0.5 before the cast rounds values from zero up to the nearest integer, 7.6 to 8. The cast
// truncates toward zero, so negative values go up instead: -1.7 gives -1.
int quadAt(const float c[4], double x)
{
    return static_cast<int>(c[1] * x + c[0] + c[2] * x * x + 0.5);
}

} // namespace

// Writes to t a smooth trend of y over x, from a quadratic fit that leaves outliers out. Arrays
// are 1-based and x must ascend. Returns 0 when there are fewer than 4 points, when y is constant,
// or when memory or a fit fails; t is then untouched, and callers in this file treat that as a
// failed check.
int insMetric(const IVector& x, const IVector& y, IVector& t, int n)
{
    if (n < 4)
        return 0;
    double mean = 0, var = 0;
    for (int i = 1; i <= n; ++i)
        mean += y[i];
    mean /= n;
    for (int i = 1; i <= n; ++i)
        var += (y[i] - mean) * (y[i] - mean);
    const double sd = std::sqrt(var / n);
    // A constant y has no spread, and the outlier test below would divide by zero.
    if (sd == 0)
        return 0;
    IVector sx, sy;
    if (!sx.tryResize(1, n) || !sy.tryResize(1, n))
        return 0;
    int m = 0;
    // Points more than 1.5 standard deviations from the mean stay out of the first fit. For y =
    // 10, 10, 10, 10, 30 the mean is 14 and the deviation 8, so the 30 lies 2.0 away and is
    // dropped, while the tens lie 0.5 away.
    for (int i = 1; i <= n; ++i)
        if (std::abs(y[i] - mean) / sd <= 1.5) {
            ++m;
            sx[m] = x[i];
            sy[m] = y[i];
        }
    float c[4];
    if (!iquadratic(sx, sy, m, c))
        return 0;
    // The fourth value from iquadratic is used as a squared distance; its root is how far a point
    // may lie from the curve and still enter the second fit.
    const double r = std::sqrt(static_cast<double>(c[3]));
    m = 0;
    for (int i = 1; i <= n; ++i) {
        const int f = quadAt(c, x[i]);
        if (std::abs(f - y[i]) < r) {
            ++m;
            sx[m] = x[i];
            sy[m] = f;
        }
    }
    // With fewer than 4 points near the curve the first fit stands.
    if (m >= 4) {
        float c2[4];
        if (!iquadratic(sx, sy, m, c2))
            return 0;
        std::copy(c2, c2 + 4, c);
    }
    for (int i = 1; i <= n; ++i)
        t[i] = quadAt(c, x[i]);
    // A parabola turns at -c1 / (2 c2), and a turn inside the data would make the trend reverse.
    // The side past a maximum, or before a minimum, is therefore held flat at the value of the
    // first point at or after the turn. With x = 10, 20, 30, 40 and a maximum at 25, k is 3 and
    // t[4] takes t[3].
    if (c[2] != 0) {
        const long v = std::lround(-c[1] / (2.0 * c[2]));
        if (v >= x[1] && v <= x[n]) {
            int k = 1;
            while (k < n && x[k] < v)
                ++k;
            if (c[2] < 0)
                for (int i = k + 1; i <= n; ++i)
                    t[i] = t[k];
            else
                for (int i = 1; i < k; ++i)
                    t[i] = t[k];
        }
    }
    // Callers use t as expected gaps and widths, so values of zero or less are raised to the
    // smallest positive one: -2, 3, 5 becomes 3, 3, 5.
    bool low = false;
    int floor = 1000000;
    for (int i = 1; i <= n; ++i) {
        low = low || t[i] <= 0;
        if (t[i] > 0)
            floor = std::min(floor, t[i]);
    }
    if (low)
        for (int i = 1; i <= n; ++i)
            t[i] = std::max(t[i], floor);
    return 1;
}

// Divides a gap into the number of band steps it should hold and returns one span per missing
// band. Zero means no step count could be formed; a gap of a single step returns 1 with spans
// empty.
int hiddenBands(int peak, int gap, int expected, std::vector<std::pair<int, int>>& spans)
{
    spans.clear();
    if (expected == 0)
        return 0;
    // Adding 0.7 rounds up from a fraction of about 0.3. A gap of 27 with 10 expected gives 3.4,
    // so 3 steps of 9 and two hidden bands; from peak 100 their spans are 105 to 114 and 114 to
    // 123.
    const int cnt = static_cast<int>(static_cast<double>(gap) / expected + 0.7);
    if (cnt <= 0)
        return 0;
    const float step = static_cast<float>(gap) / cnt;
    float x = static_cast<float>(peak);
    for (int m = 1; m < cnt; ++m) {
        x += step;
        spans.emplace_back(static_cast<int>((2 * x - step) / 2 + 0.5f),
                           static_cast<int>((2 * x + step) / 2 + 0.5f));
    }
    return 1;
}

// Finds the centre of area of the envelope over b..e, joining the samples by straight lines. The
// middle of the span is returned when it has fewer than two samples, is flat, or gives a centre
// outside itself.
int SegRead::centroid_(int b, int e) const
{
    const int w = e - b + 1;
    const int fallback = b + w / 2;
    if (w < 2)
        return fallback;
    const Wvfm& W = *m_wvfm;
    // The lowest sample is subtracted as a baseline; otherwise a constant offset would pull the
    // centre toward the middle.
    double m = 100000.0;
    for (int s = b; s <= e; ++s)
        m = std::min(m, W.envv(s));
    double S = 0, A = 0;
    for (int s = b; s < e; ++s) {
        const double y0 = W.envv(s) - m, y1 = W.envv(s + 1) - m;
        // S is six times the moment of the trapezoids and A twice their area, hence the division
        // by 3A. Heights 0, 2, 0 at 10, 11, 12 give S = 132 and A = 4, so the centre is 11.
        S += (2.0 * s + (s + 1)) * y0 + (s + 2.0 * (s + 1)) * y1;
        A += y0 + y1;
    }
    if (A == 0)
        return fallback;
    const long c = std::lround(S / (3 * A));
    return c < b || c > e ? fallback : static_cast<int>(c);
}

void SegRead::splitMixed_(const char* lnordr, int& n, int lo, int hi)
{
    const Wvfm& W = *m_wvfm;
    for (int k = 1; k <= n; ++k) {
        const Band bk = m_bands[k];
        const int b = bk.bgn(), e = bk.end();
        // The band must lie strictly between lo and hi, and its samples must be valid rows for
        // sc_la.
        if (!(b > lo && e < hi) || b < 1 || e > W.rows())
            continue;
        double sum[5] = {0, 0, 0, 0, 0};
        int top[5] = {0, 0, 0, 0, 0};
        double dominant = 0;
        for (int l = 1; l <= 4; ++l) {
            double mx = 0;
            top[l] = b;
            for (int s = b; s <= e; ++s) {
                const double v = W.sc_la(s, l);
                if (v > 0)
                    sum[l] += v;
                if (v > mx) {
                    mx = v;
                    top[l] = s;
                }
            }
            dominant = std::max(dominant, sum[l]);
        }
        if (dominant == 0)
            continue;
        int cand = 0, count = 0;
        for (int l = 1; l <= 4; ++l) {
            const double r = sum[l] / dominant;
            // The limit below 1.0 shuts out the dominant channel itself. Areas 50, 35, 10, 0 give
            // ratios 1.0, 0.7, 0.2, 0, so the second channel is the candidate. A maximum on the
            // band's edge may be just a slope, so it does not count.
            if (r > 0.6 && r < 1.0 && top[l] > b && top[l] < e) {
                cand = l;
                ++count;
            }
        }
        if (count != 1 || n + 1 > kBands - 1)
            continue;
        const int pk = top[cand];
        const int pos = pk < bk.mid() ? k : k + 1;
        // Shifting from the end down copies each entry before it is overwritten; bands and letters
        // must move together.
        for (int i = n; i >= pos; --i) {
            m_bands[i + 1] = m_bands[i];
            m_letters[static_cast<std::size_t>(i + 1)] = m_letters[static_cast<std::size_t>(i)];
        }
        auto v = [&](int s) { return W.sc_la(s, cand); };
        // The new band reaches outward from its peak for as long as the trace keeps falling, but
        // not past the old band's edges.
        int nb = pk - 1;
        while (nb > b && v(nb) < v(nb + 1))
            --nb;
        int ne = pk + 1;
        while (ne < e && v(ne) < v(ne - 1))
            ++ne;
        m_bands[pos] = Band(nb, pk, ne, m_bands[pos + 1].mwid(), 1);
        m_letters[static_cast<std::size_t>(pos)] = lnordr[cand - 1];
        ++n;
        // Steps over the extra entry, so neither half of the split is examined again.
        ++k;
    }
}

// Of a long enough read, the bands of its longest run of strong peaks alone.
void SegRead::keepStrongRun_(PKDET& rec)
{
    const Wvfm& W = *m_wvfm;
    const int np = rec.npk();
    int cnt = 0, start = 0, end = 0, bestEnd = 0, bestLen = 0;
    bool on = false, found = false;
    auto close = [&] {
        if (end - start > bestLen) {
            bestLen = end - start;
            bestEnd = end;
            found = true;
        }
    };
    // The counter goes up for a matching peak and down for a contrary one, so a few stray peaks
    // neither start nor end a run. Strong peaks from 5 on open a run at peak 15, with start 5;
    // weak peaks 41 to 51 then close it with end 40.
    for (int i = 1; i <= np; ++i) {
        const bool strong = W.envv(rec.bmid(i)) > kWeak;
        if (!on) {
            cnt = strong ? cnt + 1 : std::max(0, cnt - 1);
            if (cnt > 10) {
                on = true;
                start = i - cnt + 1;
                cnt = 0;
            }
        } else {
            end = i;
            cnt = !strong ? cnt + 1 : std::max(0, cnt - 1);
            if (cnt > 10) {
                on = false;
                end = i - cnt;
                cnt = 0;
                close();
            }
        }
    }
    if (on) {
        end = np - cnt;
        close();
    }
    const int sel = std::min(found ? bestEnd : np, kBands - 1);
    int k = 0;
    for (int i = 1; i <= sel; ++i)
        if (W.envv(rec.bmid(i)) > kWeak)
            m_bands[++k] = rec.band(i);
    rec.set(m_bands, k);
}

// One omission check over rec: keeps classes 1 and 2 in the band table, letters by letterOf; the
// number kept, or -1 with the status set.
template <class LetterOf>
int SegRead::omissionCheck_(PKDET& rec, int v, IVector& codes, LetterOf letterOf, bool firstCheck)
{
    const Wvfm& W = *m_wvfm;
    const int n = rec.npk();
    const FVector xb = xbndara_(rec);
    // An empty result for a non-empty peak list counts as a failure. An empty peak list passes
    // here and is turned down by insMetric, which needs 4 points.
    if (n >= 1 && xb.size() == 0) {
        m_status = 2;
        return -1;
    }
    // The codes are filled on the first check and reused on the second, so marks set below carry
    // over.
    if (firstCheck && !maxlanecode_(v, codes)) {
        m_status = 2;
        return -1;
    }
    if (n >= kBands) {
        m_status = 3;
        return -1;
    }
    IVector eg;
    if (!eg.tryResize(1, std::max(1, n)) || !insMetric(rec.pks(), rec.gaps(), eg, n)) {
        m_status = 4;
        return -1;
    }
    DVector ph(1, n), th(1, n), xd(1, n);
    for (int i = 1; i <= n; ++i) {
        ph[i] = W.envv(rec.bmid(i));
        th[i] = std::min(W.envv(rec.bbgn(i)), W.envv(rec.bend(i)));
        xd[i] = xb[i];
    }
    FMatrix M(n, 2);
    if (omitokn(eg, ph, th, rec.gaps(), rec.rgaps(), xd, n, M) != 1) {
        if (firstCheck)
            m_status = 4;
        return -1;
    }
    int k = 0;
    for (int i = 1; i <= n; ++i) {
        const int cls = classOf(M, i);
        if (cls != 1 && cls != 2)
            continue;
        const int pk = rec.bmid(i);
        // Code 5 lies outside 1 to 4, so a letterOf that reads codes gives the uncalled letter.
        // The mark must be set before letterOf is called below.
        if (cls == 2 && xb[i] <= kLowXband && pk >= codes.lo() && pk <= codes.hi())
            codes[pk] = 5;
        m_bands[++k] = rec.band(i);
        m_letters[static_cast<std::size_t>(k)] = letterOf(pk);
    }
    return k;
}

// The bands of rec with the bands hidden in its wide gaps between them; their number, or 0 (with
// the status set where it can) when the check cannot be made.
int SegRead::gapBands_(PKDET& rec, int n)
{
    rec.set(m_bands, n);
    n = rec.npk();
    IVector eg, ew;
    if (n < 1 || !eg.tryResize(1, n) || !ew.tryResize(1, n) || !insMetric(rec.pks(), rec.gaps(), eg, n) ||
        !insMetric(rec.pks(), rec.wids(), ew, n)) {
        m_status = 4;
        return 0;
    }
    numkit::Vector<char> calls(1, n);
    for (int i = 1; i <= n; ++i)
        calls[i] = m_letters[static_cast<std::size_t>(i)];
    FMatrix M(n, 2);
    if (gapcheck(eg, ew, rec.gaps(), rec.wids(), calls, n, M) != 1)
        return 0;
    int k = 0;
    std::vector<std::pair<int, int>> spans;
    auto add = [&](const Band& b) {
        // The tables are 1-based, so the last slot used is kBands - 1.
        if (k + 1 >= kBands) {
            m_status = 3;
            return false;
        }
        m_bands[++k] = b;
        return true;
    };
    if (!add(rec.band(1)))
        return 0;
    for (int i = 2; i <= n; ++i) {
        // Class 2 on band i refers to the gap before it, so the gap and its expected size are
        // taken from band j on the left.
        if (classOf(M, i) == 2) {
            const int j = i - 1;
            if (!hiddenBands(rec.bmid(j), rec.rgap(j), eg[j], spans)) {
                m_status = 4;
                return 0;
            }
            for (const auto& [b, en] : spans)
                if (!add(Band(b, centroid_(b, en), en, en - b + 1, 1)))
                    return 0;
        }
        if (!add(rec.band(i)))
            return 0;
    }
    n = k;
    return n;
}

// Returns 0 when a step fails or at most one band is left, otherwise the result of setBandStats.
// The order matters, since each step works on the bands left in rec or m_bands by the one before.
int SegRead::nrefine(const char* lnordr, int fbw, int v, int mode, int pass, TestOptions& t)
{
    if (!m_wvfm)
        return 0;
    const Wvfm& W = *m_wvfm;
    // lnordr must hold the four channel letters; an optional fifth character replaces '-' as the
    // letter of an uncalled band.
    const char uncalled = lnordr[4] ? lnordr[4] : '-';
    PKDET rec;
    if (peakdet(v, rec) != 1)
        return 0;

    if (t.has(kStrongRun))
        keepStrongRun_(rec);
    IVector codes;
    // One omission check over rec: keeps classes 1 and 2 in the band table.
    int n = omissionCheck_(
        rec, v, codes,
        [&](int pk) {
            const int l = W.envi(pk);
            return l >= 1 && l <= 4 ? lnordr[l - 1] : uncalled;
        },
        true);
    if (n <= 1)
        return 0;

    if (!(pass == 1 && t.has(kMicroBurst))) {
        n = gapBands_(rec, n);
        if (n <= 1)
            return 0;
        // gapBands_ renumbers the bands without touching m_letters. The second check sorts out the
        // inserted bands and also brings the letters back in line with the table.
        rec.set(m_bands, n);
        n = omissionCheck_(
            rec, v, codes,
            [&](int pk) {
                const int c = pk >= codes.lo() && pk <= codes.hi() ? codes[pk] : 0;
                return c >= 1 && c <= 4 ? lnordr[c - 1] : uncalled;
            },
            false);
        if (n <= 1)
            return 0;
    }

    if (pass == 1 && (mode & 2))
        splitMixed_(lnordr, n, 100, 1000);
    rec.set(m_bands, n);
    return setBandStats(rec, fbw, m_letters.data(), mode);
}

} // namespace qkcore
