// Base caller: what the segment reader measures on its waveform: envelope peaks and their widths,
// lane codes, per-band cross-band and buzz values, band statistics with IUB codes and shapes,
// signal-to-noise values and the band spacing.
#include <qkcore/Fits.h>
#include <qkcore/SegRead.h>
#include <qkcore/Wvfm.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace qkcore {

using numkit::DVector;
using numkit::FVector;
using numkit::IVector;

// Walks the envelope with a state: 0 before a slope is seen, 1 rising, 2 falling. A turn is
// recorded one row back, so a flat top is placed at its last row: 1, 3, 3, 2 puts the peak on the
// second 3. Returns 0 without a waveform or on a failed resize; finding no peaks still returns 1.
int SegRead::peakdet(int v, PKDET& rec) const
{
    if (!m_wvfm)
        return 0;
    const Wvfm& w = *m_wvfm;
    const int m = m_nsv.maxshft();
    v = std::min(v, w.rows() - 1);
    const int cap = std::max(1, v);
    IVector pk, tr;
    if (!pk.tryResize(1, cap) || !tr.tryResize(1, cap))
        return 0;
    int np = 0, nt = 0, state = 0;
    double prev = w.envv(m + 1), cur = w.envv(m + 2);
    for (int s = m + 2; s < v; ++s) {
        if (state == 0) {
            if (cur > prev)
                state = 1;
            else if (cur < prev)
                state = 2;
        } else if (state == 1 && cur < prev) {
            pk[++np] = s - 1;
            state = 2;
        } else if (state == 2 && cur > prev) {
            tr[++nt] = s - 1;
            state = 1;
        }
        prev = cur;
        cur = w.envv(s + 1);
    }
    IVector wid;
    if (!wid.tryResize(1, cap))
        return 0;
    measHHFW(pk, wid, np);
    if (np > 1) {
        long sum = 0;
        for (int k = 1; k <= np; ++k)
            sum += wid[k];
        // Rounded to nearest. Widths 5, 5, 5, 5, 5, 50 give a mean of 13, so the last peak is over
        // 39 and is dropped.
        const long mean = (sum + np / 2) / np;
        IVector kp(1, cap), kw(1, cap), kt(1, cap);
        int n = 0, m2 = 0;
        for (int k = 1; k <= np; ++k) {
            if (wid[k] > 3 * mean)
                continue;
            ++n;
            kp[n] = pk[k];
            kw[n] = wid[k];
            // The trough with the same index goes with a dropped peak. Peaks and troughs
            // alternate, so at most one trough is left over, and it is kept below.
            if (k <= nt)
                kt[++m2] = tr[k];
        }
        if (nt > np)
            kt[++m2] = tr[nt];
        rec.set(kp, n, kt, m2, kw);
        return 1;
    }
    rec.set(pk, np, tr, nt, wid);
    return 1;
}

// Half height comes from the envelope, but the walk outward follows the single lane that envi
// gives there. If no crossing is found, the edge falls just outside the trace, at 0 or rows + 1.
void SegRead::measHHFW(const IVector& p, IVector& w, int n) const
{
    const Wvfm& W = *m_wvfm;
    const int rows = W.rows();
    for (int k = 1; k <= n; ++k) {
        const int at = p[k];
        const double half = W.envv(at) / 2;
        const int lane = W.envi(at);
        auto val = [&](int s) { return lane >= 1 && lane <= W.cols() ? W.sc_la(s, lane) : 0.0; };
        int left = 0, right = rows + 1;
        for (int s = at - 1; s >= 1; --s)
            if (val(s) <= half) {
                left = s;
                break;
            }
        for (int s = at + 1; s <= rows; ++s)
            if (val(s) <= half) {
                right = s;
                break;
            }
        int c = 1;
        // Neighbouring peaks of the same lane inside the span share its width, so a run that stays
        // above half height is split evenly: left 10, right 21 and two peaks give 12 / 2 = 6.
        for (int j = k - 1; j >= 1 && p[j] >= left && W.envi(p[j]) == lane; --j)
            ++c;
        for (int j = k + 1; j <= n && p[j] <= right && W.envi(p[j]) == lane; ++j)
            ++c;
        w[k] = static_cast<int>(static_cast<double>(right - left + 1) / c + 0.5);
    }
}

// Codes per row: the lane number if one lane reaches 80% of the envelope, 5 if two or more do, 0
// if none does or the row lies outside the scanned range. With an envelope of 100, lanes at 90 and
// 85 give 5.
bool SegRead::maxlanecode_(int v, IVector& codes) const
{
    const Wvfm& W = *m_wvfm;
    v = std::min(v, W.rows());
    if (!codes.tryResize(1, std::max(1, W.rows())))
        return false;
    for (long s = codes.lo(); s <= codes.hi(); ++s)
        codes[s] = 0;
    for (int s = std::max(1, m_nsv.maxshft() + 1); s <= v; ++s) {
        const double e = W.envv(s);
        int code = 0;
        for (int l = 1; l <= W.cols(); ++l)
            if (W.sc_la(s, l) >= 0.8 * e) {
                if (code != 0) {
                    code = 5;
                    break;
                }
                code = l;
            }
        codes[s] = code;
    }
    return true;
}

FVector SegRead::xbndara_(const PKDET& rec) const
{
    FVector a;
    if (rec.npk() < 1 || !a.tryResize(1, rec.npk()))
        return a;
    for (int i = 1; i <= rec.npk(); ++i)
        a[i] = static_cast<float>(m_wvfm->xbnd(rec.bmid(i)));
    return a;
}

FVector SegRead::buzzara_(const PKDET& rec) const
{
    FVector a;
    if (rec.npk() < 1 || !a.tryResize(1, rec.npk()))
        return a;
    for (int i = 1; i <= rec.npk(); ++i)
        a[i] = m_wvfm->buzz(rec.bmid(i));
    return a;
}

void dfliplr(DVector& a, int n)
{
    for (int i = 1, j = n; i < j; ++i, --j)
        std::swap(a[i], a[j]);
}

// The maximum must be strict and lie inside b..e, so a flat top or a lane still rising at the edge
// does not count.
int lanePeak(const Wvfm& w, int lane, int b, int e)
{
    for (int s = b + 1; s < e; ++s)
        if (w.sc_la(s - 1, lane) < w.sc_la(s, lane) && w.sc_la(s, lane) > w.sc_la(s + 1, lane))
            return 1;
    return 0;
}

// Weighs each lane's positive signal by distance from p: 1 at p, about 0.37 two rows away. On
// return q holds the raw weighted sum for the called letter and a fraction of the largest sum for
// the others.
char iubCode(const Wvfm& w, int b, int p, int e, char c, float q[4])
{
    double A[5] = {0, 0, 0, 0, 0};
    double amax = 0.0001;
    for (int l = 1; l <= 4; ++l) {
        for (int s = b; s <= e; ++s) {
            const double v = w.sc_la(s, l);
            if (v > 0)
                A[l] += std::exp(-std::abs(s - p) / 2.0) * v;
        }
        q[l - 1] = static_cast<float>(A[l]);
        amax = std::max(amax, A[l]);
    }
    int bits = 0, counted = 0;
    for (int l = 1; l <= 4; ++l) {
        const char L = w.lnordr()[l - 1];
        bool counts = L == c;
        if (!counts) {
            q[l - 1] = static_cast<float>(A[l] / amax);
            // The called letter counts without a test; another lane must reach a quarter of the
            // largest sum and have a peak of its own.
            counts = q[l - 1] >= 0.25f && lanePeak(w, l, b, e);
        }
        if (!counts)
            continue;
        const int bit = L == 'A' ? 8 : L == 'C' ? 4 : L == 'G' ? 2 : L == 'T' ? 1 : 0;
        if (bit) {
            bits |= bit;
            ++counted;
        }
    }
    if (counted == 1 || bits == 0)
        return c;
    // The bits index the string: A with G is 8 + 2 = 10, which is R.
    return "-TGKCYSBAWRDMHVN"[bits];
}

// Bit 1 of mode adds the ambiguity codes, shapes and relative widths and gaps; without it just the
// plain values are stored. m_stats is filled band by band, so a 0 returned from inside the loop
// leaves the later bands not filled in. letters and rec count from 1, m_stats from 0.
int SegRead::setBandStats(const PKDET& rec, int fbw, const char* letters, int mode)
{
    const Wvfm& W = *m_wvfm;
    const int n = rec.npk();
    const bool calling = (mode & 2) != 0;
    const double w = (fbw - 1) * 2 * std::numbers::pi / 2048;
    const double sigma = 1 / w;
    float tmpl[4] = {0, 0, 0, 0};
    if (calling) {
        // Half the median width, rounded up, with 3 raised to 4: widths 5 to 8 all use 4 points.
        // The template is the fit to a Gaussian over these points.
        int k = (rec.medWid() + 1) / 2;
        if (k == 3)
            k = 4;
        DVector x, y;
        if (!x.tryResize(1, std::max(1, k)) || !y.tryResize(1, std::max(1, k)))
            return 0;
        for (int j = 1; j <= k; ++j) {
            x[j] = j;
            const double z = (j - (k + 1) / 2) / (sigma / 2);
            y[j] = std::exp(-0.5 * z * z);
        }
        if (!dquadratic(x, y, k, tmpl))
            return 0;
    }
    IVector expGap, expWid;
    if (n < 1 || !expGap.tryResize(1, n) || !expWid.tryResize(1, n)) {
        m_status = 2;
        return 0;
    }
    if (!insMetric(rec.pks(), rec.gaps(), expGap, n) || !insMetric(rec.pks(), rec.wids(), expWid, n)) {
        m_status = 4;
        return 0;
    }
    const FVector xb = xbndara_(rec), bz = buzzara_(rec);
    if (xb.size() == 0 || bz.size() == 0) {
        m_status = 2;
        return 0;
    }
    if (!m_stats.init(n)) {
        m_status = 2;
        return 0;
    }
    DVector x, v;
    for (int i = 1; i <= n; ++i) {
        BandStat& st = m_stats.band(i - 1);
        const int b = rec.bbgn(i), p = rec.bmid(i), e = rec.bend(i);
        st.ntnr(i);
        st.posn(p);
        st.bbgn(b);
        st.bend(e);
        st.hght(static_cast<float>(W.envv(p)));
        st.lowv(static_cast<float>(std::min(W.envv(b), W.envv(e))));
        st.xbnd(xb[i]);
        st.buzz(bz[i]);
        st.insr(rec.ins(i));
        st.call(letters[i]);
        if (!calling)
            continue;
        float q[4];
        st.iubc(iubCode(W, b, p, e, letters[i], q));
        st.squad(std::span<const float, 4>(q, 4));
        const int d = rec.bwid(i);
        float shape = 0;
        if (d <= 4) {
            shape = -1;
        } else if (b + d < W.rows()) {
            if (!x.tryResize(1, d) || !v.tryResize(1, d)) {
                m_status = 2;
                return 0;
            }
            double lo = 1000.0;
            for (int j = 1; j <= d; ++j) {
                x[j] = j;
                v[j] = W.envv(b + j - 1);
                lo = std::min(lo, v[j]);
            }
            for (int j = 1; j <= d; ++j)
                v[j] -= lo;
            float c[4];
            if (!dquadratic(x, v, d, c)) {
                m_status = 4;
                return 0;
            }
            const double r1 = corrcoef(tmpl, c, 4);
            // Fitting the mirrored band as well and keeping the better correlation lets a band
            // lean either way.
            dfliplr(v, d);
            if (!dquadratic(x, v, d, c)) {
                m_status = 4;
                return 0;
            }
            const double r2 = corrcoef(tmpl, c, 4);
            const double r = std::max(r1, r2);
            shape = std::isnan(r) ? -1.0f : static_cast<float>(r);
        }
        st.shap(shape);
        st.widt(static_cast<float>(d) / static_cast<float>(expWid[i]) - 1);
        const int g = expGap[i];
        // The ratios below divide by g, so a zero gap stores 0.5 for both and ends the call.
        if (g == 0) {
            st.lgap(0.5f);
            st.sgap(0.5f);
            return 0;
        }
        const float L = static_cast<float>(rec.lgap(i)), R = static_cast<float>(rec.rgap(i));
        float big = std::max(L, R), small = std::min(L, R);
        const float qg = g / 4.0f, h = g / 2.0f;
        if (big < qg)
            big = h - big * qg;
        if (small < qg)
            small = h - small * qg;
        st.lgap(std::fmod(big, static_cast<float>(g)) / g);
        st.sgap(std::fmod(small, static_cast<float>(g)) / g);
    }
    return 1;
}

void SegRead::measSNR(const Wvfm& raw, int tablen, const numkit::IMatrix* table)
{
    const int rows = std::min(2048, raw.rows());
    for (int i = 0; i < m_stats.len(); ++i) {
        const int p = m_stats.posn(i);
        double v[5] = {0, 0, 0, 0, 0};
        for (int l = 1; l <= 4; ++l) {
            int r = p;
            if (table && p >= 1 && p <= tablen && p <= table->cols())
                r -= (*table)[l][p];
            // Lane l is read s(l) rows before its aligned position, as in xtranorm's count. At p =
            // 100, a table entry of 2 and a shift of 3 read raw row 95.
            r -= m_nsv.s(l);
            v[l] = r >= 1 && r <= rows ? raw.sc_la(r, l) : 0.0;
        }
        double best = v[1], second = -1;
        for (int l = 2; l <= 4; ++l) {
            if (v[l] > best) {
                second = best;
                best = v[l];
            } else if (v[l] > second) {
                second = v[l];
            }
        }
        // The ratio is capped at 9.9, also where the runner-up is zero or less; 600 over 400
        // stores 1.5.
        m_stats.snr(i, second <= 0 || 9.9 * second <= best ? 9.9f : static_cast<float>(best / second));
    }
}

// Takes the gap 40% up the sorted list, which a few very long gaps move less than they would a
// mean. Ten gaps give the 4th smallest; one or two give the smallest. With fewer than two bands
// spacing is left as it was.
int SegRead::fBandSpace(int& spacing) const
{
    const int n = m_stats.len() - 1;
    if (n < 1)
        return 0;
    std::vector<int> d(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        d[static_cast<std::size_t>(i - 1)] = m_stats.posn(i) - m_stats.posn(i - 1);
    std::sort(d.begin(), d.end());
    spacing = d[static_cast<std::size_t>(std::max(1, 40 * n / 100) - 1)];
    return 1;
}

} // namespace qkcore
