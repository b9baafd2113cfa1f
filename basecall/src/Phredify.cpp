// Base caller: band-spacing regularisation of the output: the gaps between called bases are moved
// towards a smooth target and the trace is resampled between band peaks so the bands land there.
#include <qkcore/Fits.h>
#include <qkcore/LMConvert.h>
#include <qkcore/RdrOut.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace qkcore {

namespace {

// Evens out the distances between neighbouring bands. collect() reads the gaps and fits a
// polynomial to them, phredify() or phredify2() chooses a whole-number change for each gap, and
// Wvfm::chgGaps() resamples the trace and moves the band triples to match. The bands are written
// back by store() only after the trace has been changed, so a refusal at an earlier step leaves
// bands and trace in agreement. A triple is the begin, peak and end of one band.
struct Gaps {
    int n = 0;
    std::vector<int> pos, gap, change, triples;
    numkit::FVector coef;
};

// Positions, gaps and triples of bases 0..n-1 and the polynomial of nterm terms through the gaps.
bool collect(const BandStatArray& bs, int n, int nterm, Gaps& g)
{
    // Gap i runs from band i to band i + 1, so band n is read too and n may be at most the number
    // of bands less one.
    g.n = n;
    g.pos.resize(static_cast<std::size_t>(n));
    g.gap.resize(static_cast<std::size_t>(n));
    g.change.assign(static_cast<std::size_t>(n), 0);
    g.triples.resize(3 * static_cast<std::size_t>(n));
    numkit::FVector x(1, n), y(1, n), sig(1, n);
    for (int i = 0; i < n; ++i) {
        const std::size_t u = static_cast<std::size_t>(i);
        g.pos[u] = bs.posn(i);
        g.gap[u] = bs.posn(i + 1) - bs.posn(i);
        g.triples[3 * u] = bs.bbgn(i);
        g.triples[3 * u + 1] = bs.posn(i);
        g.triples[3 * u + 2] = bs.bend(i);
        // The fit's arrays start at 1, but x holds the base number from 0, so coef[1] is the
        // fitted gap at base 0.
        x[i + 1] = static_cast<float>(i);
        y[i + 1] = static_cast<float>(g.gap[u]);
        // Equal weights: every gap counts the same in the fit.
        sig[i + 1] = 1.0f;
    }
    g.coef.resize(1, nterm);
    float chi = 0;
    return polfit(x, y, sig, n, nterm, PF_NONE, g.coef, chi) == 0;
}

void store(BandStatArray& bs, const Gaps& g)
{
    for (int i = 0; i < g.n; ++i) {
        const std::size_t u = static_cast<std::size_t>(i);
        bs.bbgn(i, g.triples[3 * u]);
        bs.posn(i, g.triples[3 * u + 1]);
        bs.bend(i, g.triples[3 * u + 2]);
    }
}

} // namespace

// Works on the first 150 gaps at most, with a straight line as the fit; bands beyond them keep
// their spacing and just move along.
void RdrOut::phredify()
{
    const int len = m_bands.len();
    int n = len - 1;
    if (n < 100)
        return;
    n = std::min(n, 150);
    Gaps g;
    if (!collect(m_bands, n, 2, g))
        return;
    const float c0 = g.coef[1], c1 = g.coef[2];
    const float first = c0, last = (n - 1) * c1 + c0;
    // The target line has half the fitted slope and meets the fitted line at the last gap. With c0
    // = 10, c1 = 0.02 and n = 101, last is 12, slope 0.01 and intercept 11, so targets run from 11
    // to 12.
    const float slope = (last - first) / 2 / (n - 1);
    const float intercept = last - (n - 1) * slope;
    int total = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t u = static_cast<std::size_t>(i);
        const float e = i * slope + intercept - g.gap[u];
        // Goes half the way to the target, rounded to the nearest whole number: e = 3 gives 2, e =
        // -3 gives -2 and e = 0.5 gives 0.
        const int d = static_cast<int>(e < 0 ? (e - 1) / 2 : (e + 1) / 2);
        // Peaks must stay in order and at least one row apart. Nothing has been changed yet, so
        // giving up here is harmless.
        if (g.gap[u] + d < 1 || g.gap[u] < 1) {
            std::fprintf(stderr, "Warning: phredify() quit.\n");
            return;
        }
        g.change[u] = d;
        total += d;
    }
    if (!m_wvfm.chgGaps(g.pos.data(), g.gap.data(), g.change.data(), g.triples.data(), n, total))
        return;
    store(m_bands, g);
    const std::size_t lastEnd = 3 * static_cast<std::size_t>(n - 1) + 2;
    // Band n closes the last gap but has no triple: it begins where band n - 1 now ends and, like
    // all bands after it, moves by the full total.
    m_bands.bbgn(n, g.triples[lastEnd]);
    m_bands.posn(n, m_bands.posn(n) + total);
    m_bands.bend(n, m_bands.bend(n) + total);
    for (int i = n + 1; i < len; ++i) {
        m_bands.bbgn(i, m_bands.bbgn(i) + total);
        m_bands.posn(i, m_bands.posn(i) + total);
        m_bands.bend(i, m_bands.bend(i) + total);
    }
}

void RdrOut::phredify2(int lo, int hi)
{
    const int n = m_bands.len() - 1;
    if (n < 100)
        return;
    Gaps g;
    if (!collect(m_bands, n, 3, g))
        return;
    const float c0 = g.coef[1], c1 = g.coef[2], c2 = g.coef[3];
    auto f = [&](int i) {
        return c0 + c1 * static_cast<float>(i) + c2 * static_cast<float>(i) * static_cast<float>(i);
    };
    float smallest = c0, largest = c0;
    for (int i = 1; i < n; ++i) {
        smallest = std::min(smallest, f(i));
        largest = std::max(largest, f(i));
    }
    // A flat curve has no range to map and would divide by 0 below.
    if (smallest == largest)
        return;
    // Maps the fitted curve linearly so that its smallest value lands on lo and its largest on hi.
    const float scale = static_cast<float>(hi - lo) / (largest - smallest);
    const float offset = static_cast<float>(hi) - scale * largest;
    int total = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t u = static_cast<std::size_t>(i);
        // The new gap becomes the mapped curve plus half the old gap's distance from the curve. If
        // the curve gives 8, mapped to 10, a gap of 10 has e = 10 - 9 = 1 and becomes 11.
        const float e = f(i) * scale + offset - (static_cast<float>(g.gap[u]) + f(i)) / 2;
        const int d = static_cast<int>(std::lround(e));
        if (g.gap[u] + d < 1 || g.gap[u] < 1) {
            std::fprintf(stderr, "Warning: phredify2() quit. tstL=%d tstM=%d\n", g.gap[u] + d, g.gap[u]);
            return;
        }
        g.change[u] = d;
        total += d;
    }
    if (!m_wvfm.chgGaps(g.pos.data(), g.gap.data(), g.change.data(), g.triples.data(), n, total))
        return;
    store(m_bands, g);
    // Band n was only the end of the last gap and has not been moved with the trace, unlike in
    // phredify().
    m_bands.declen();
}

// Rebuilds the trace with each gap stretched or shrunk by its change. The caller must pass total
// as the sum of the changes, as it sets the new row count. Returns 1 on success, and 0 with trace
// and triples untouched.
int Wvfm::chgGaps(const int* pos, const int* gaps, const int* changes, int* triples, int n, int total)
{
    const int R = m_rows;
    const int R2 = R + total;
    long span = 0;
    for (int i = 0; i < n; ++i)
        span += gaps[i];
    // The gaps must lie inside the trace; anything else would read outside it.
    if (n < 1 || R2 < 1 || pos[0] < 1 || pos[0] + span > R || m_pm.empty())
        return 0;
    numkit::DMatrix nm;
    numkit::FVector nc;
    if (!nm.tryResize(R2, 4) || !nc.tryResize(1, R2)) {
        m_status = STS_NO_MEM;
        return 0;
    }
    std::vector<float> buf;
    // Columns 1 to 4 are the lanes and 5 is the current, which must be resampled alike to stay in
    // step with them.
    for (int c = 1; c <= 5; ++c) {
        auto get = [&](int r) { return c <= 4 ? static_cast<float>(m_pm[r][c]) : getCurr(r); };
        auto put = [&](int r, float v) {
            if (r < 1 || r > R2)
                return;
            if (c <= 4)
                nm[r][c] = v;
            else
                nc[r] = v;
        };
        int o = 1;
        for (int r = 1; r < pos[0]; ++r)
            put(o++, get(r));
        int at = pos[0];
        for (int i = 0; i < n; ++i) {
            const int g = gaps[i], g2 = g + changes[i];
            if (g2 != g) {
                // The buffer takes both peaks, g + 1 samples, but only g2 rows are written: the
                // closing peak is the first row of the next gap. If the converter yields too few
                // values, that peak's value fills the rest.
                buf.resize(static_cast<std::size_t>(g + 1));
                for (int k = 0; k <= g; ++k)
                    buf[static_cast<std::size_t>(k)] = get(at + k);
                const LMConvert conv(buf, g + 1, g2, g);
                for (int k = 0; k < g2; ++k)
                    put(o++, k < conv.nout() ? conv.output(k) : buf[static_cast<std::size_t>(g)]);
            } else {
                for (int k = 0; k < g; ++k)
                    put(o++, get(at + k));
            }
            at += g;
        }
        for (int r = at; r <= R; ++r)
            put(o++, get(r));
    }
    // A band's peak moves by all changes before it, its end by half of its own gap's change as
    // well, and its begin is the previous end. Changes 2, -1, 3 move the peaks by 0, 2, 1 and the
    // ends by 1, 2, 2, since -1 / 2 is 0.
    triples[2] += changes[0] / 2;
    int sum = 0;
    for (int i = 1; i < n; ++i) {
        sum += changes[i - 1];
        triples[3 * i] = triples[3 * (i - 1) + 2];
        triples[3 * i + 1] += sum;
        triples[3 * i + 2] += sum + changes[i] / 2;
    }
    // The old trace is replaced only now, because every column above was read from it.
    pm(std::move(nm), std::move(nc), R2, 1, R2);
    envelope(ShftVect());
    return 1;
}

} // namespace qkcore
