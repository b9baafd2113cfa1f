// Base caller: current-sag repair: stretches of slow migration are resampled to the length the
// charge that flowed would have given at the trend current.
#include <qkcore/Fits.h>
#include <qkcore/LMConvert.h>
#include <qkcore/Wvfm.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qkcore {

namespace {

// A sag must hold this many rows below 90 % of the trend to count, and as many rows back above it to
// end.
constexpr int kSagRun = 45;
constexpr double kSagRatio = 0.9;
constexpr int kMaxSags = 15;

struct Sag {
    long bgn, end;
    float expected;
};

} // namespace

int Wvfm::fixCurrent()
{
    const int n = m_rows;
    float cmax = 0.0f, cmin = 0.0f;
    int imax = 0;
    for (int r = 1; r <= std::min(99, n); ++r) {
        if (getCurr(r) > cmax) {
            cmax = getCurr(r);
            imax = r;
        }
    }
    if (imax == 0)
        return 164;
    cmin = cmax;
    for (int r = imax + 1; r <= n; ++r)
        cmin = std::min(cmin, getCurr(r));

    std::vector<float> sorted(static_cast<std::size_t>(n));
    for (int r = 1; r <= n; ++r)
        sorted[static_cast<std::size_t>(r - 1)] = getCurr(r);
    // Selected rather than sorted: the same value.
    const auto at = sorted.begin() + (n - (3 * n) / 4 - 1);
    std::nth_element(sorted.begin(), at, sorted.end());
    const float quartile = *at;

    numkit::FVector x(n), y(n), sig(n), coef(3);
    int npts = 0;
    for (int r = imax; r <= n; ++r) {
        if (getCurr(r) >= quartile) {
            ++npts;
            x[npts] = static_cast<float>(r);
            y[npts] = getCurr(r);
        }
    }
    float chi = 0.0f;
    // Without a free degree the trend says nothing about the fit: leave the trace alone.
    if (npts < 4 || polfit(x, y, sig, npts, 3, PF_NONE, coef, chi) != 0)
        return 247;
    const double c1 = coef[1], c2 = coef[2], c3 = coef[3];
    auto trend = [&](double r) { return c1 + c2 * r + c3 * r * r; };

    // The fit is single precision: a curvature or rise smaller than a ten-thousandth of the
    // current is rounding, so a flat or straight current is judged as flat or straight.
    const double tol = 1e-4 * cmax;
    double fitMax = 0.0, fitMin = 0.0;
    const double yn = trend(n);
    if (std::fabs(c3) * n * n < tol) {
        if (c2 * n > tol)
            return 233;
        fitMax = std::max(c1, yn);
        fitMin = std::min(c1, yn);
    } else {
        const double xv = -c2 / (2 * c3), yv = trend(xv);
        const bool inside = imax <= xv && xv <= n;
        if (c3 < 0.0) {
            fitMax = inside ? yv : std::max(c1, yn);
            fitMin = std::min(yn, c1);
        } else {
            fitMin = inside ? yv : std::min(yn, c1);
            if (yn - c1 > tol)
                return 217;
            fitMax = c1;
        }
    }
    if (fitMin < 0.95 * cmin || fitMin < 0.0 || fitMax > 1.05 * cmax || chi >= 12.0f)
        return 247;

    std::vector<Sag> sags;
    bool inSag = false;
    int counter = 0;
    long sagBgn = 0, sagEnd = 0;
    double fs = 0.0, lastTrend = 0.0;
    for (int r = imax; r <= n && static_cast<int>(sags.size()) < kMaxSags; ++r) {
        const double f = trend(r);
        if (f <= 0.0)
            continue;
        lastTrend = f;
        const double q = getCurr(r) / f;
        if (!inSag) {
            counter = q < kSagRatio ? counter + 1 : std::max(0, counter - 1);
            if (counter == kSagRun) {
                sagBgn = r - (kSagRun - 1);
                sagEnd = r;
                fs = f;
                inSag = true;
                counter = 0;
            }
        } else {
            sagEnd = r;
            counter = q >= kSagRatio ? counter + 1 : std::max(0, counter - 1);
            if (counter > kSagRun) {
                sags.push_back({sagBgn, r - kSagRun, static_cast<float>((fs + f) / 2)});
                inSag = false;
                counter = 0;
            }
        }
    }
    if (inSag && static_cast<int>(sags.size()) < kMaxSags)
        sags.push_back({sagBgn, sagEnd, static_cast<float>((fs + lastTrend) / 2)});
    if (sags.empty())
        return 0;

    auto copyRow = [this](long to, long from) {
        if (to == from)
            return;
        for (int lane = 1; lane <= 4; ++lane)
            m_pm[to][lane] = m_pm[from][lane];
        setCurr(static_cast<int>(to), getCurr(static_cast<int>(from)));
    };
    long src = 1, dst = 1;
    for (const Sag& s : sags) {
        for (long r = src; r < s.bgn; ++r)
            copyRow(dst++, r);
        fixCurrentSag(dst, s.bgn, s.end, s.expected);
        src = s.end + 1;
    }
    for (long r = src; r <= n; ++r)
        copyRow(dst++, r);
    m_rows = static_cast<int>(dst - 1);
    m_endi = m_rows;
    return 0;
}

void Wvfm::fixCurrentSag(long& dst, long bgn, long end, float expected)
{
    const long L = end - bgn + 1;
    constexpr int kParts = 5;
    long first[kParts], last[kParts];
    int newLen[kParts], oldLen[kParts];
    double total = 0.0;
    long b = bgn;
    for (int k = 0; k < kParts; ++k) {
        first[k] = b;
        last[k] = k < kParts - 1 ? std::min(end, b + L / kParts) : end;
        b = last[k] + 1;
        double charge = 0.0;
        for (long r = first[k]; r <= last[k]; ++r)
            charge += getCurr(static_cast<int>(r));
        // Never below zero nor past the sag: a part of negative charge would let another part
        // grow past the sag's end while the total still looks like a sag.
        const double rows = last[k] >= first[k] && expected > 0.0f ? (charge / expected) + 0.5 : 0.0;
        newLen[k] = rows > 0.0 ? static_cast<int>(std::min(rows, static_cast<double>(L))) : 0;
        oldLen[k] = static_cast<int>(std::max(0L, last[k] - first[k] + 1));
        total += newLen[k];
    }
    // The sag's rows are read from a copy: a part may grow while the sag as a whole shrinks, and its
    // output must not overwrite rows of the next part before they are read.
    const bool repair = L >= kParts && expected > 0.0f && total / L < 0.75;
    numkit::DMatrix rows(L, 4);
    std::vector<float> curr(static_cast<std::size_t>(L));
    for (long r = 0; r < L; ++r) {
        for (int lane = 1; lane <= 4; ++lane)
            rows[r + 1][lane] = m_pm[bgn + r][lane];
        curr[static_cast<std::size_t>(r)] = getCurr(static_cast<int>(bgn + r));
    }
    if (!repair) {
        for (long r = 0; r < L; ++r, ++dst) {
            for (int lane = 1; lane <= 4; ++lane)
                m_pm[dst][lane] = rows[r + 1][lane];
            setCurr(static_cast<int>(dst), curr[static_cast<std::size_t>(r)]);
        }
        return;
    }
    for (int k = 0; k < kParts; ++k) {
        const int l = oldLen[k], nk = newLen[k];
        if (m_annotate)
            m_annotation.recordCurrFix(first[k], last[k], nk, l);
        if (l < 1 || nk < 1)
            continue;
        for (int i = 0; i < nk; ++i)
            setCurr(static_cast<int>(dst + i), expected);
        std::vector<float> buffer(static_cast<std::size_t>(l + 1));
        for (int lane = 1; lane <= 4; ++lane) {
            for (int i = 0; i < l; ++i)
                buffer[static_cast<std::size_t>(i)] = static_cast<float>(rows[first[k] - bgn + 1 + i][lane]);
            buffer[static_cast<std::size_t>(l)] = buffer[static_cast<std::size_t>(l - 1)];
            const LMConvert conv(buffer, l + 1, nk, l);
            for (int i = 0; i < nk && i < conv.nout(); ++i)
                m_pm[dst + i][lane] = conv.output(i);
        }
        dst += nk;
    }
}

} // namespace qkcore
