// Base caller: the last touches on the reader output: where bands stop being resolved (the
// crossover cut), level flattening, a limit on negative swings, the return to the input rate and the
// band-spacing regularisation.
#include <numkit/Fft.h>
#include <qkcore/Complex.h>
#include <qkcore/Fits.h>
#include <qkcore/RdrOut.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qkcore {

using numkit::DVector;

void RdrOut::Beautify(int flatten, int minNegSwing, int resizeOpt, int spacing, int xover)
{
    Annotate* ann = m_wvfm.getAnnotation();
    if (xover == 1 || m_wvfm.annotate() == 1)
        xOverCut(xover);
    if (flatten == 1)
        flatten_();
    if (minNegSwing == 1)
        minNegSwing_();
    // Any nonzero spacing rules out the resize, even 4, whose low two bits select no
    // regularisation below.
    if (resizeOpt == 1 && spacing == 0) {
        resize();
        if (ann)
            ann->setNScnl(Annotate::TAX_RESIZE, m_wvfm.rows());
    }
    const int step = spacing & 3;
    if (step == 1)
        phredify();
    else if (step == 2)
        phredify2(9, 15);
    else if (step == 3)
        phredify2(10, 12);
    if (step != 0 && ann)
        ann->setNScnl(Annotate::TAX_QUALCAL, m_wvfm.rows());
}

// Sets m_xOverCut to the band count, then lowers it only if apply is 1 and some window of bands
// passes the test on spacing against width.
void RdrOut::xOverCut(int apply)
{
    const int n = m_bands.len();
    m_xOverCut = n;
    if (n < 100)
        return;
    // Mean band spacing between the bands at n / 8 and n / 2, plus 1; n of at least 100 keeps the
    // divisor at 38 or more.
    const int S = (m_bands.posn(n / 2) - m_bands.posn(n / 8)) / (n / 2 - n / 8) + 1;
    if (S == 0)
        return;
    using Cand = std::pair<float, int>;
    std::vector<Cand> cands;
    DVector x, y;
    const int rows = m_wvfm.rows();
    for (int i = 1; i <= n - 2; ++i) {
        const int a = ((m_bands.posn(i) - m_bands.posn(i - 1)) + (m_bands.posn(i + 1) - m_bands.posn(i))) / 2;
        const int b = m_bands.bbgn(i), e = m_bands.bend(i);
        const int w = e - b + 1;
        if (a < 4 || a > 2 * S || w < 4 || w > 2 * S || b < 1 || e > rows)
            continue;
        if (!x.tryResize(1, w) || !y.tryResize(1, w))
            return;
        for (int r = b; r <= e; ++r) {
            double top = m_wvfm.sc_la(r, 1);
            for (int c = 2; c <= 4; ++c)
                if (m_wvfm.sc_la(r, c) > top)
                    top = m_wvfm.sc_la(r, c);
            x[r - b + 1] = r - b + 1;
            // With half the band's height taken off, the fitted parabola's roots are the
            // half-height crossings, and their distance h is the band's width there.
            y[r - b + 1] = top - m_bands.hght(i) / 2;
        }
        float c[4];
        if (!dquadratic(x, y, w, c))
            continue;
        const float D = c[1] * c[1] - 4 * c[2] * c[0];
        // Only a parabola that opens downward and has real roots gives a usable width.
        if (!(D >= 0 && c[2] < 0))
            continue;
        const float r1 = (-c[1] + std::sqrt(D)) / (2 * c[2]);
        const float r2 = (-c[1] - std::sqrt(D)) / (2 * c[2]);
        const float h = std::abs(r1 - r2);
        if (h == 0)
            continue;
        // Spacing over width falls as bands merge: 12 / 8 gives 1.5, 10 / 10 gives 1.0.
        const float ratio = static_cast<float>(a) / h;
        if (ratio >= 0.5f && ratio <= 2.0f)
            cands.emplace_back(ratio, i);
    }
    if (apply != 1)
        return;
    std::vector<Cand> win;
    auto test = [&] {
        const std::size_t m = win.size();
        std::stable_sort(win.begin(), win.end(),
                         [](const Cand& p, const Cand& q) { return p.first < q.first; });
        // For 25 entries this is index 13, the fourteenth smallest ratio. The index needs at least
        // 3 entries, which both callers ensure.
        if (win[m / 2 + 1].first < 1.15f)
            return false;
        std::stable_sort(win.begin(), win.end(),
                         [](const Cand& p, const Cand& q) { return p.second < q.second; });
        // Back in band order, the window's middle places the cut: 25 entries with band 240 at
        // index 13 give 12 + 240 = 252. This can pass n, hence the final min.
        m_xOverCut = static_cast<int>(m / 2) + win[m / 2 + 1].second;
        return true;
    };
    bool found = false;
    int misses = 0;
    for (const Cand& c : cands) {
        // A full window is tested when the next candidate arrives. Each pass overwrites the cut,
        // so the last passing window decides; after a first pass, eight failures in a row end the
        // scan.
        if (win.size() == 25) {
            if (test()) {
                found = true;
                misses = 0;
            } else if (found && ++misses == 8) {
                // Emptied so that the test after the loop does not run on the window that has just
                // failed.
                win.clear();
                break;
            }
            win.clear();
        }
        win.push_back(c);
    }
    if (win.size() > 12)
        test();
    m_xOverCut = std::min(m_xOverCut, n);
}

void RdrOut::flatten_()
{
    const int b = m_wvfm.bgni(), e = m_wvfm.endi();
    const int R = e - b + 1;
    if (R < 1 || b < 1 || e > m_wvfm.rows())
        return;
    long N = 1;
    // The window reaches 128 points either way, so N of at least R + 128 keeps wrapped points from
    // adding one end of the read to the other.
    while (N < R + 128)
        N *= 2;
    DVector E(1, 2 * N), P(1, 2 * N);
    for (long k = 1; k <= 2 * N; ++k)
        E[k] = 0;
    // The joined trace's envelope is not kept up to date by the joins: measure it afresh.
    m_wvfm.envelope(ShftVect());
    for (int k = 1; k <= R; ++k)
        E[2 * k - 1] = m_wvfm.envv(b + k - 1);
    // The window's transform depends on N alone: kept per thread for the next read.
    thread_local DVector F;
    if (F.size() != 2 * N) {
        F = DVector(1, 2 * N);
        for (long k = 1; k <= 2 * N; ++k)
            F[k] = 0;
        for (long k = 1; k <= 129; ++k)
            F[2 * k - 1] = 1.0 / 129;
        // The window's negative lags, stored wrapped at the end. With the 129 weights above they
        // sum to about 2, so a sample equal to a steady envelope comes out near 0.5 away from the
        // read's ends.
        for (long k = N - 127; k <= N; ++k)
            F[2 * k - 1] = 1.0 / 129;
        numkit::fft(F, N, 1);
    }
    numkit::fft(E, N, 1);
    dCMul(E, F, P, static_cast<int>(N));
    numkit::fft(P, N, -1);
    for (int k = 1; k <= R; ++k) {
        // N makes up for the unscaled inverse transform; the tiny term avoids dividing by zero
        // where P is 0.
        const double gain = static_cast<double>(N) / (2.220446049250313e-16 + P[2 * k - 1]);
        for (int c = 1; c <= 4; ++c) {
            double v = m_wvfm.sc_la(b + k - 1, c) * gain;
            // 1.5574 is tan(1), so the curve joins the straight part at 1 and stays below pi / 2:
            // 2 becomes about 1.26.
            if (v > 1.0)
                v = std::atan(1.5574 * v);
            m_wvfm.sc_la_set(b + k - 1, c, v);
        }
    }
}

void RdrOut::minNegSwing_()
{
    const int b = std::max(1, m_wvfm.bgni()), e = std::min(m_wvfm.endi(), m_wvfm.rows());
    for (int c = 1; c <= m_wvfm.cols(); ++c) {
        double m = 0;
        for (int r = b; r <= e; ++r)
            m = std::min(m, m_wvfm.sc_la(r, c));
        if (m >= 0)
            continue;
        // Brings the lane's deepest swing to -0.02 and scales its other negatives alike: with m =
        // -0.1, f is 0.2 and -0.05 becomes -0.01. A swing shallower than -0.02 is deepened to it.
        const double f = -0.02 / m;
        for (int r = b; r <= e; ++r)
            if (m_wvfm.sc_la(r, c) < 0)
                m_wvfm.sc_la_mul(r, c, f);
    }
}

} // namespace qkcore
