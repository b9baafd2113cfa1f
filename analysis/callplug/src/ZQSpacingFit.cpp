// ZQSpacingFit.cpp -- the spacing fit and the resampling of the stretches between moved blocks.
#include <callplug/ZQSpacingFit.h>

#include <math/LegPol.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace callplug {

namespace {

// Neville's scheme through the four points at x = x0 .. x0 + 3, in exactly the steps and order
// ZQXY::polynomInterpolat takes, so every value is the same; without the table a point list and its
// two working arrays cost more than the interpolation (mobility correction resamples every gap of
// every channel). K, the point nearest x, fixes which corrections are added, so with it known
// every index is a constant and the working values stay in registers. With ExactSteps the caller
// knows that every xa[i] - x is exact, so each denominator (xa[i] - x) - (xa[i + m] - x) is
// exactly -m: dividing by -1 or -2 is then an exact negation or halving, and only the division by
// -3 is left of the six, whose latency dominated the resampling's time.
template <int K, bool ExactSteps>
double neville(const double* ya, const double* xa, double x)
{
    constexpr int n = 4;
    double c[n], d[n];
    for (int i = 0; i < n; ++i)
        c[i] = d[i] = ya[i];
    double y = ya[K];
    int p = K - 1;
    for (int m = 1; m < n; ++m) {
        for (int i = 0; i < n - m; ++i) {
            const double ho = xa[i] - x;
            const double hp = xa[i + m] - x;
            const double w = c[i + 1] - d[i];
            double den;
            if constexpr (ExactSteps)
                den = m == 1 ? -w : (m == 2 ? w * -0.5 : w / -3.0);
            else
                den = w / (ho - hp);
            d[i] = hp * den;
            c[i] = ho * den;
        }
        double dy;
        if (2 * (p + 1) < n - m) {
            dy = c[p + 1];
        } else {
            dy = d[p];
            --p;
        }
        y += dy;
    }
    return y;
}

// From x = 2 on, the ulp of x divides every integer and the points lie within 3 of x, less than
// 2^(e+1) for x in [2^e, 2^(e+1)): every xa[i] - x is then exact, and so is each difference of two.
template <int K>
double nevilleAt(const double* ya, const double* xa, double x)
{
    if (x < 2.0)
        return neville<K, false>(ya, xa, x);
    const double y = neville<K, true>(ya, xa, x);
#ifndef NDEBUG
    const double general = neville<K, false>(ya, xa, x);
    if (std::memcmp(&y, &general, sizeof y) != 0)
        std::abort();
#endif
    return y;
}

#ifndef NDEBUG
// The point of xa nearest x, the first of equals: the general choice the resampling narrows.
int nearestOfFour(const double* xa, double x)
{
    constexpr int n = 4;
    int k = 0;
    double nearest = std::fabs(x - xa[0]);
    for (int i = 1; i < n; ++i) {
        const double dif = std::fabs(x - xa[i]);
        if (dif < nearest) {
            k = i;
            nearest = dif;
        }
    }
    return k;
}
#endif

// Where a resampled sample lies in its stretch: the first of its four points and the nearest.
struct GapPoint {
    int first = 0;
    int nearest = 1;
    bool atEnd = false;
    double xa[4]{};
};

GapPoint locate(double x, int p)
{
    GapPoint g;
    // x > -1, so the first point at or above x is its truncation or the scan after it.
    int f = static_cast<int>(x);
    if (f < x)
        ++f;
    g.atEnd = f + 4 > p + 3;
    if (g.atEnd)
        f = p - 1;
    g.first = f;
    for (int j = 0; j < 4; ++j)
        g.xa[j] = f - 2 + j;
    // x lies between the middle two points (f - 1 < x <= f), or, where the stretch's end pulls
    // the points back a scan, between the last two (f < x < f + 1). Rounding keeps the distances
    // in the order of the points, so the nearest is one of those two, the first on a tie.
    g.nearest = g.atEnd ? (std::fabs(x - g.xa[3]) < std::fabs(x - g.xa[2]) ? 3 : 2)
                        : (std::fabs(x - g.xa[2]) < std::fabs(x - g.xa[1]) ? 2 : 1);
    assert(g.nearest == nearestOfFour(g.xa, x));
    return g;
}

double nevilleAt(const GapPoint& g, const double* ya, double x)
{
    switch (g.nearest) {
    case 1:
        return nevilleAt<1>(ya, g.xa, x);
    case 2:
        return nevilleAt<2>(ya, g.xa, x);
    default:
        return nevilleAt<3>(ya, g.xa, x);
    }
}

#ifndef NDEBUG
double nevilleGeneral(const GapPoint& g, const double* ya, double x)
{
    switch (g.nearest) {
    case 1:
        return neville<1, false>(ya, g.xa, x);
    case 2:
        return neville<2, false>(ya, g.xa, x);
    default:
        return neville<3, false>(ya, g.xa, x);
    }
}
#endif

// neville<K, true> for x >= 2 between the middle two points (K 1 or 2, f the first point at or
// above x) up to its last level: head is ya[K] with the first two levels' corrections added, and
// the last correction is scale * (last / -3), the division left to the caller. Every xa[i] - x is
// exact, so each is t + (i - 2) for t = f - x, formed exactly from t; the two choices of K add
// ya[K] and the same difference times xa[K] - x, and xa[2] - x is xa[1] - x + 1 exactly, so the
// nearer point is selected by arithmetic instead of a branch that alternates with the stretch.
void interiorLevels(const double* ya, int f, double x, double& head, double& scale, double& last)
{
    const double t = static_cast<double>(f) - x;
    const double h0 = t - 2.0, h1 = t - 1.0, h2 = t;
    // |x - xa[2]| < |x - xa[1]|: the second of the middle points is nearer, the first on a tie.
    const int second = t < -h1 ? 1 : 0;
    const double den10 = -(ya[1] - ya[0]);
    const double den11 = -(ya[2] - ya[1]);
    const double den12 = -(ya[3] - ya[2]);
    const double d10 = h1 * den10;
    const double c11 = h1 * den11;
    const double d11 = h2 * den11;
    const double c12 = h2 * den12;
    const double den20 = (c11 - d10) * -0.5;
    const double den21 = (c12 - d11) * -0.5;
    const double d20 = h2 * den20;
    const double c21 = h1 * den21;
    double y = ya[1 + second];
    y += (h1 + static_cast<double>(second)) * den11;
    y += d20;
    head = y;
    scale = h0;
    last = c21 - d20;
}

// Two interior samples side by side, in the steps of interiorLevels and then the last level's: each
// lane is an ordinary double operation (the build allows no contraction), so each result has the
// scalar steps' bits, and two samples cost little more than one.
using Pair = double __attribute__((vector_size(2 * sizeof(double))));
using PairMask = long long __attribute__((vector_size(2 * sizeof(long long))));

void interiorPair(const double* src, const double* xs, double* out)
{
    // x > -1, so the first point at or above x is its truncation or the scan after it.
    auto first = [](double x) {
        int f = static_cast<int>(x);
        if (f < x)
            ++f;
        return f;
    };
    const int f0 = first(xs[0]), f1 = first(xs[1]);
    auto at = [&](int k) { return Pair{src[f0 + k], src[f1 + k]}; };
    const Pair y0 = at(-2), y1 = at(-1), y2 = at(0), y3 = at(1);
    Pair x;
    std::memcpy(&x, xs, sizeof x);
    const Pair t = Pair{static_cast<double>(f0), static_cast<double>(f1)} - x;
    const Pair h0 = t - 2.0, h1 = t - 1.0, h2 = t;
    const PairMask second = t < -h1;
    const Pair den10 = -(y1 - y0);
    const Pair den11 = -(y2 - y1);
    const Pair den12 = -(y3 - y2);
    const Pair d10 = h1 * den10;
    const Pair c11 = h1 * den11;
    const Pair d11 = h2 * den11;
    const Pair c12 = h2 * den12;
    const Pair den20 = (c11 - d10) * -0.5;
    const Pair den21 = (c12 - d11) * -0.5;
    const Pair d20 = h2 * den20;
    const Pair c21 = h1 * den21;
    const Pair one = {1.0, 1.0};
    Pair y =
        std::bit_cast<Pair>((std::bit_cast<PairMask>(y2) & second) | (std::bit_cast<PairMask>(y1) & ~second));
    y += (h1 + std::bit_cast<Pair>(std::bit_cast<PairMask>(one) & second)) * den11;
    y += d20;
    const Pair result = y + h0 * ((c21 - d20) / -3.0);
    std::memcpy(out, &result, sizeof result);
}

// The spacing passes fit at most this degree.
constexpr int kStackDegree = 20;

} // namespace

void resampleGap(const double* src, int p, double* dst, int q)
{
    if (q <= 0 || p < 1)
        return;
    if (p == q) {
        for (int i = 0; i < q; ++i)
            dst[i] = src[i];
        return;
    }
    // The last two samples before the gap, the gap and the first sample after it, at x = -2 .. p:
    // sample j of that stretch is src[j - 2] at x = j - 2.
    // The two divisions of each sample, its position and the last Neville level's, were each the
    // end of a long chain; over a block of samples each is taken in a loop of its own, where two
    // samples share one packed division and no sample waits on another's.
    constexpr int kBlock = 64;
    double xs[kBlock];
    for (int b = 0; b < q; b += kBlock) {
        const int n = std::min(kBlock, q - b);
        for (int j = 0; j < n; ++j)
            xs[j] = static_cast<double>(b + j + 1) * (p + 1) / (q + 1) - 1;
        // The edges take the general path.
        auto edge = [&](int j) {
            const GapPoint g = locate(xs[j], p);
            dst[b + j] = nevilleAt(g, src + g.first - 2, xs[j]);
        };
        // The interior is 2 <= x <= p - 1 (there the first point at or above x, at most p - 1,
        // leaves the four points inside the stretch). The positions rise with j, so it is one run
        // of samples, found from both ends, and its loop has no branch on where a sample lies.
        int from = 0, to = n;
        while (from < n && !(xs[from] >= 2.0 && xs[from] <= p - 1))
            edge(from++);
        while (to > from && !(xs[to - 1] >= 2.0 && xs[to - 1] <= p - 1))
            edge(--to);
        int j = from;
        for (; j + 1 < to; j += 2)
            interiorPair(src, xs + j, dst + b + j);
        for (; j < to; ++j) {
            const double x = xs[j];
            // x > -1, so the first point at or above x is its truncation or the scan after it.
            int f = static_cast<int>(x);
            if (f < x)
                ++f;
            double head, scale, last;
            interiorLevels(src + f - 2, f, x, head, scale, last);
            dst[b + j] = head + scale * (last / -3.0);
        }
#ifndef NDEBUG
        for (int j = 0; j < n; ++j) {
            const GapPoint g = locate(xs[j], p);
            const double general = nevilleGeneral(g, src + g.first - 2, xs[j]);
            if (std::memcmp(&dst[b + j], &general, sizeof general) != 0)
                std::abort();
        }
#endif
    }
}

bool ZQSpacingFit::setUpCurve()
{
    lowOrder = degree <= 3 ? static_cast<unsigned short>(degree - 1) : 3;
    std::vector<double> ridge(static_cast<std::size_t>(degree) + 1, 0.0);
    for (int j = lowOrder + 1; j <= degree; ++j)
        ridge[static_cast<std::size_t>(j)] = 0.0010001;
    if (!ZQcurveFit::setUpCurve(ridge.data()))
        return false;
    std::vector<double> J(static_cast<std::size_t>(degree) + 1);
    integratedLegPol(lowOrder + 1, degree, -1.0, J.data());
    integralAtStart = 0.0;
    for (int j = lowOrder + 1; j <= degree; ++j)
        integralAtStart += coefficients(j) * J[static_cast<std::size_t>(j)];
    return true;
}

bool ZQSpacingFit::highOrdersAreStrong() const
{
    const int d = degree, m = lowOrder;
    if (d <= m + 1)
        return false;
    const int j1 = d == m + 2 ? d : d - 1;
    double s1 = 0.0, s2 = 0.0;
    for (int j = m + 1; j <= j1 - 1; ++j)
        s1 += coefficients(j) * coefficients(j);
    for (int j = j1; j <= d; ++j)
        s2 += coefficients(j) * coefficients(j);
    s1 /= j1 - 1 - m;
    s2 /= d - j1 + 1;
    return s2 / s1 >= 1.75001;
}

double ZQSpacingFit::predictShift(double x) const
{
    if (!(xMin < x && x < xMax))
        return 0.0;
    // Asked once per band of every channel and pass: the antiderivatives of the usual degrees stay
    // on the stack, and the trend's orders, never read, are not formed.
    double onStack[kStackDegree + 1];
    std::vector<double> onHeap;
    double* J = onStack;
    if (degree > kStackDegree) {
        onHeap.resize(static_cast<std::size_t>(degree) + 1);
        J = onHeap.data();
    }
    integratedLegPol(lowOrder + 1, degree, getNormalizedLocatn(x), J);
    double sum = 0.0;
    for (int j = lowOrder + 1; j <= degree; ++j)
        sum += coefficients(j) * J[j];
    return sum - integralAtStart;
}

} // namespace callplug
