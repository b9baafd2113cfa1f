// ZQEventFit.cpp -- Gaussian peaks of an event: starting estimates, the damped Gauss-Newton fit, ordering.
#include <traceanl/ZQEvent.h>

#include <math/ZQdbTensor.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace traceanl {

namespace {
// A step limited to at most twice the value and at least minus half of it.
double limitStep(double step, double value)
{
    // For a value of 10 a step of 25 becomes 20 and a step of -8 becomes -5, so a positive value
    // at most triples and keeps at least half.
    return std::max(std::min(step, 2 * value), -0.5 * value);
}
} // namespace

// Fills out with n peaks whose centres are indexes into data, so the humps must already have been
// through setup. Every hump gets at least one peak, and out is not written when the result is
// false.
bool ZQEvent::startingEstimates(int n, Estimate* out) const
{
    const int width = getOuterWidth();
    const int m = humps.getNumHumps();
    // One slot per hump at least, and the samples to measure them in.
    if (!data || n < m || m < 1)
        return false;
    std::vector<Estimate> est;
    for (const ZQHump* h = humps.getFisrtHump(); h; h = h->getNext()) {
        const int a = h->getApex();
        const int v = h->getValley();
        if (a < 0 || a >= width || v < 0 || v >= width)
            return false;
        const double H = data[a];
        // 0.6065306 is exp(-0.5), a Gaussian's height one sigma from its centre. The formula below
        // allows for the sample actually found: H = 100 with a value of 50 five samples before the
        // apex gives 5 / sqrt(2 ln 2), about 4.25.
        const int j = pointWithValueCloseTo(H * 0.6065306, v, a);
        // The point one standard deviation below the apex gives the width; without one, a unit
        // width just past the apex.
        if (j < a && data[j] < H && data[j] > 0)
            est.push_back({H, static_cast<double>(a), (a - j) / std::sqrt(2 * std::log(H / data[j]))});
        else
            est.push_back({H, a + 1.0, 1.0});
    }
    std::vector<int> count(m, 1);
    for (int extra = n - m; extra > 0; --extra) {
        int pick = 0;
        for (int k = 1; k < m; ++k)
            if (est[k].height > est[pick].height)
                pick = k;
        // Each extra peak goes to the hump whose peaks are highest at that moment. With c peaks,
        // height and sigma are both the original divided by sqrt(c), so the total area stays the
        // same: a height of 100 becomes 70.7 for two peaks and 57.7 for three.
        const double f = std::sqrt(static_cast<double>(count[pick]) / (count[pick] + 1));
        est[pick].height *= f;
        est[pick].sigma *= f;
        ++count[pick];
    }
    int p = 0;
    for (int k = 0; k < m; ++k) {
        const int c = count[k];
        if (c == 1) {
            out[p++] = est[k];
            continue;
        }
        // The sigma is already reduced here, and the spacing makes the outer peaks reach one
        // original sigma from the centre. Four peaks from a sigma of 4 have sigma 2 and offsets of
        // about -2, -0.67, 0.67 and 2.
        const double spacing = 2 * (std::sqrt(static_cast<double>(c)) - 1) * est[k].sigma / (c - 1);
        for (int j = 0; j < c; ++j)
            out[p++] = {est[k].height, est[k].centre + (j - (c - 1) / 2.0) * spacing, est[k].sigma};
    }
    return true;
}

void ZQEvent::writePeaks(const Estimate* est, int n, double base, double variance, ZQPeak* peaks) const
{
    for (int p = 0; p < n; ++p) {
        ZQPeak& pk = peaks[p];
        pk.setHeight(est[p].height);
        pk.setLocatn(outerBounds[0] + est[p].centre);
        pk.setSigma(est[p].sigma);
        pk.setBase(base);
        pk.setStartPnt(outerBounds[0]);
        pk.setEndPnt(outerBounds[1]);
        pk.setTraceCode(traceCode);
        pk.setVariance(variance);
    }
    // Stable insertion sort by location.
    for (int i = 1; i < n; ++i) {
        const ZQPeak key = peaks[i];
        int j = i - 1;
        while (j >= 0 && peaks[j].getLocatn() > key.getLocatn()) {
            peaks[j + 1] = peaks[j];
            --j;
        }
        peaks[j + 1] = key;
    }
    // Peaks at one location are spread evenly between their neighbours.
    for (int g = 0; g < n;) {
        int h = g;
        while (h + 1 < n && peaks[h + 1].getLocatn() == peaks[g].getLocatn())
            ++h;
        if (h > g) {
            const double left = g == 0 ? peaks[g].getStartPnt() : peaks[g - 1].getLocatn();
            const double right = h == n - 1 ? peaks[h].getEndPnt() : peaks[h + 1].getLocatn();
            // Two peaks at 50 between neighbours at 40 and 60 get a step of 10 and move to 45 and
            // 55.
            const double step = (right - left) / (h - g + 1);
            for (int j = 0; j <= h - g; ++j)
                peaks[g + j].setLocatn(left + (j + 0.5) * step);
        }
        g = h + 1;
    }
}

// Writes the starting estimates without fitting them; peaks needs room for n entries and is left
// alone when no estimates can be made.
void ZQEvent::peakFit1(ZQPeak* peaks) const
{
    const int n = numPeaks.getMin();
    std::vector<Estimate> est(std::max(n, 0));
    if (!startingEstimates(n, est.data()))
        return;
    writePeaks(est.data(), n, 0.0, 0.0, peaks);
}

void ZQEvent::peakFit(ZQPeak* peaks) const
{
    const int n = numPeaks.getMin();
    std::vector<Estimate> est(std::max(n, 0));
    if (!startingEstimates(n, est.data()))
        return;
    const int w = getOuterWidth();
    // Parameter 0 is the baseline; peak p has its height at 3p+1, its centre at 3p+2 and its sigma
    // at 3p+3, in A, damping, g, delta and J alike.
    const int P = 3 * n + 1;
    const double area = getArea();
    ZQdbMatrix damping(0, P - 1, 0, P - 1);
    damping = 0.0;
    damping(0, 0) = area / w;
    for (int p = 0; p < n; ++p) {
        damping(3 * p + 1, 3 * p + 1) = area / w;
        damping(3 * p + 2, 3 * p + 2) = area / n / est[p].height;
        damping(3 * p + 3, 3 * p + 3) = area / n / est[p].height;
    }
    double sumSquares = 0.0;
    for (int i = 0; i < w; ++i)
        sumSquares += data[i] * data[i];
    const double lo = innerBounds[0] - outerBounds[0];
    const double hi = innerBounds[1] - outerBounds[0];

    double base = 0.0;
    // Makes rel close to 1 on the first pass for an ordinary chi. Later passes divide by a chi of
    // at least 0.01, as a smaller one ends the loop.
    double prev = 9999.0;
    double chi = 0.0;
    ZQdbMatrix A(0, P - 1, 0, P - 1);
    ZQdbVector g(0, P - 1), delta(0, P - 1);
    std::vector<double> J(P), e(n);
    for (int updates = 0;;) {
        A = 0.0;
        g = 0.0;
        double residuals = 0.0;
        for (int i = 0; i < w; ++i) {
            double model = base;
            J[0] = 1.0;
            for (int p = 0; p < n; ++p) {
                const double dx = i - est[p].centre;
                const double s = est[p].sigma;
                e[p] = std::exp(-dx * dx / (2 * s * s));
                model += est[p].height * e[p];
                J[3 * p + 1] = e[p];
                J[3 * p + 2] = est[p].height * e[p] * dx / (s * s);
                J[3 * p + 3] = est[p].height * e[p] * dx * dx / (s * s * s);
            }
            const double r = data[i] - model;
            residuals += r * r;
            for (int u = 0; u < P; ++u) {
                g(u) += r * J[u];
                for (int v = 0; v < P; ++v)
                    A(u, v) += J[u] * J[v];
            }
        }
        chi = sumSquares > 0 ? residuals / sumSquares : 0.0;
        const double rel = (prev - chi) / prev;
        prev = chi;
        if (rel < 0)
            break;
        // A positive diagonal added to the sums of products keeps the system solvable when
        // overlapping peaks make columns of J nearly alike.
        A += damping;
        delta = 0.0;
        delta.beSolutionOf(A, g, 0);
        base += 0.7 * delta(0);
        for (int p = 0; p < n; ++p) {
            Estimate& q = est[p];
            q.height += limitStep(0.7 * delta(3 * p + 1), q.height);
            // The centre and sigma columns of J scale with the height and would vanish at zero;
            // the floor on sigma below keeps the divisions by it finite.
            if (q.height < 1.0)
                q.height = 1.0;
            q.centre = std::max(lo, std::min(hi, q.centre + 0.7 * delta(3 * p + 2)));
            q.sigma += limitStep(0.7 * delta(3 * p + 3), q.sigma);
            if (q.sigma < 1.0)
                q.sigma = 1.0;
        }
        if (chi < 0.01)
            break;
        if (++updates >= 8 || rel <= 0.05)
            break;
    }
    writePeaks(est.data(), n, base, chi, peaks);
}

} // namespace traceanl
