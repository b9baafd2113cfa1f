// LegPol.cpp -- normalised Legendre polynomials: closed forms to degree 5, recurrences above.
#include <math/LegPol.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

double closedIntegrated(int n, double x)
{
    switch (n) {
    case 0:
        return 0.7071068 * x;
    case 1:
        return 0.6123724 * x * x;
    case 2:
        return 0.7905694 * (x * x - 1) * x;
    case 3:
        return 0.9354143 * (1.25 * x * x - 1.5) * x * x;
    case 4:
        return 0.265165 * ((7 * x * x - 10) * x * x + 3) * x;
    default:
        return 0.293151 * ((10.5 * x * x - 17.5) * x * x + 7.5) * x * x;
    }
}

double closedFirst(int n, double x)
{
    switch (n) {
    case 0:
        return 0.0;
    case 1:
        return 1.2247449;
    case 2:
        return 4.7434164 * x;
    case 3:
        return 2.8062432 * (5 * x * x - 1);
    case 4:
        return 5.3033 * (7 * x * x * x - 3 * x);
    default:
        return 4.397265 * (21 * x * x * x * x - 14 * x * x + 1);
    }
}

double closedSecond(int n, double x)
{
    switch (n) {
    case 0:
        return 0.0;
    case 1:
        return 0.0;
    case 2:
        return 4.7434164;
    case 3:
        return 28.062432 * x;
    case 4:
        return 15.9099 * (7 * x * x - 1);
    default:
        return 123.12342 * (3 * x * x * x - x);
    }
}

// The recurrence's factors and the antiderivatives' roots depend on the degree alone: degrees up to
// kTabled read them from tables made once with the very same expressions.
constexpr int kTabled = 64;

struct Factors {
    double scale, lead, lag;
};

Factors factorsOf(int n)
{
    return {std::sqrt(2.0 * n + 1) / n, std::sqrt(2.0 * n - 1), (n - 1) / std::sqrt(2.0 * n - 3)};
}

const std::array<Factors, kTabled + 1>& factorTable()
{
    static const std::array<Factors, kTabled + 1> table = [] {
        std::array<Factors, kTabled + 1> t{};
        for (int n = 2; n <= kTabled; ++n)
            t[static_cast<std::size_t>(n)] = factorsOf(n);
        return t;
    }();
    return table;
}

double recurrence(const Factors& f, double x, double p1, double p2)
{
    return f.scale * (f.lead * x * p1 - f.lag * p2);
}

double recurrence(int n, double x, double p1, double p2)
{
    return recurrence(n <= kTabled ? factorTable()[static_cast<std::size_t>(n)] : factorsOf(n), x, p1, p2);
}

// P~k for k = from..n from the two below it, in out[from - 2..n]. Series evaluate every degree at
// every point: inside the table the table is looked up once, not once a degree. Kept out of line,
// so that the closed forms alone stay small enough to be inlined where a short series is asked.
[[gnu::noinline]] void recurUpward(int from, int n, double x, double* out)
{
    const int tabled = std::min(n, kTabled);
    const std::array<Factors, kTabled + 1>& table = factorTable();
    int k = from;
    for (; k <= tabled; ++k)
        out[k] = recurrence(table[static_cast<std::size_t>(k)], x, out[k - 1], out[k - 2]);
    for (; k <= n; ++k)
        out[k] = recurrence(factorsOf(k), x, out[k - 1], out[k - 2]);
}

constexpr int kRoots = 2 * kTabled + 4;

// sqrt(m) for m = 0 .. 2 kTabled + 3, the roots the antiderivatives divide by.
const std::array<double, kRoots>& rootTable()
{
    static const std::array<double, kRoots> table = [] {
        std::array<double, kRoots> t{};
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = std::sqrt(static_cast<double>(i));
        return t;
    }();
    return table;
}

double root(int m)
{
    return m >= 0 && m < kRoots ? rootTable()[static_cast<std::size_t>(m)]
                                : std::sqrt(static_cast<double>(m));
}

// The antiderivative of P~k (k > 5) from P~(k-1) and P~(k+1).
double integratedAbove5(const double* p, int k, double r3, double r1, double r)
{
    return (p[k + 1] / r3 - p[k - 1] / r1) / r;
}

} // namespace

double LegPol(int n, double x)
{
    if (n < 0)
        return 0.0;
    if (n <= 5)
        return closedLegPol(n, x);
    // Upward from the closed forms: the same arithmetic as recursing on both lower degrees, in
    // linear rather than exponential time.
    double p2 = closedLegPol(4, x);
    double p1 = closedLegPol(5, x);
    for (int k = 6; k <= n; ++k) {
        const double p = recurrence(k, x, p1, p2);
        p2 = p1;
        p1 = p;
    }
    return p1;
}

void LegPol(int n, double x, double* out)
{
    // Unrolled over the closed forms: fits evaluate the whole series at every scan.
    switch (n < 5 ? n : 5) {
    case 5:
        out[5] = closedLegPol(5, x);
        [[fallthrough]];
    case 4:
        out[4] = closedLegPol(4, x);
        [[fallthrough]];
    case 3:
        out[3] = closedLegPol(3, x);
        [[fallthrough]];
    case 2:
        out[2] = closedLegPol(2, x);
        [[fallthrough]];
    case 1:
        out[1] = closedLegPol(1, x);
        [[fallthrough]];
    case 0:
        out[0] = closedLegPol(0, x);
        break;
    default:
        return;
    }
    if (n >= 6)
        recurUpward(6, n, x, out);
}

void LegPolColumns(int n, const double* x, int count, double* out)
{
    if (n < 0 || count <= 0)
        return;
    const auto column = [out, count](int k) { return out + static_cast<std::size_t>(k) * count; };
    // One degree over all points at a time, so each loop is one closed form.
    for (int k = 0; k <= std::min(n, 5); ++k) {
        double* o = column(k);
        switch (k) {
        case 0:
            for (int i = 0; i < count; ++i)
                o[i] = closedLegPol(0, x[i]);
            break;
        case 1:
            for (int i = 0; i < count; ++i)
                o[i] = closedLegPol(1, x[i]);
            break;
        case 2:
            for (int i = 0; i < count; ++i)
                o[i] = closedLegPol(2, x[i]);
            break;
        case 3:
            for (int i = 0; i < count; ++i)
                o[i] = closedLegPol(3, x[i]);
            break;
        case 4:
            for (int i = 0; i < count; ++i)
                o[i] = closedLegPol(4, x[i]);
            break;
        default:
            for (int i = 0; i < count; ++i)
                o[i] = closedLegPol(5, x[i]);
            break;
        }
    }
    for (int k = 6; k <= n; ++k) {
        double* o = column(k);
        const double* p1 = column(k - 1);
        const double* p2 = column(k - 2);
        for (int i = 0; i < count; ++i)
            o[i] = recurrence(k, x[i], p1[i], p2[i]);
    }
}

double integratedLegPol(int n, double x)
{
    if (n < 0)
        return 0.0;
    if (n <= 5)
        return closedIntegrated(n, x);
    return (LegPol(n + 1, x) / std::sqrt(2.0 * n + 3) - LegPol(n - 1, x) / std::sqrt(2.0 * n - 1)) /
           std::sqrt(2.0 * n + 1);
}

void integratedLegPol(int n, double x, double* out)
{
    integratedLegPol(0, n, x, out);
}

void integratedLegPol(int from, int n, double x, double* out)
{
    from = std::max(from, 0);
    if (n < from)
        return;
    for (int k = from; k <= std::min(n, 5); ++k)
        out[k] = closedIntegrated(k, x);
    if (n <= 5)
        return;
    // The usual degrees keep their values on the stack: fits call this at every point.
    std::array<double, kTabled + 2> local;
    std::vector<double> heap;
    double* p = local.data();
    if (n + 2 > static_cast<int>(local.size())) {
        heap.resize(static_cast<std::size_t>(n) + 2);
        p = heap.data();
    }
    LegPol(n + 1, x, p);
    const int first = std::max(from, 6);
    // Inside the table its roots are read without a bounds test per degree.
    const int tabled = std::min(n, (kRoots - 4) / 2);
    const std::array<double, kRoots>& roots = rootTable();
    int k = first;
    for (; k <= tabled; ++k)
        out[k] = integratedAbove5(p, k, roots[static_cast<std::size_t>(2 * k + 3)],
                                  roots[static_cast<std::size_t>(2 * k - 1)],
                                  roots[static_cast<std::size_t>(2 * k + 1)]);
    for (; k <= n; ++k)
        out[k] = integratedAbove5(p, k, root(2 * k + 3), root(2 * k - 1), root(2 * k + 1));
}

double dLegPol_dx(int n, double x)
{
    if (n < 0)
        return 0.0;
    if (n <= 5)
        return closedFirst(n, x);
    return std::sqrt((2.0 * n + 1) / (2.0 * n - 1)) * (x * dLegPol_dx(n - 1, x) + n * LegPol(n - 1, x));
}

double d2LegPol_dx2(int n, double x)
{
    if (n < 0)
        return 0.0;
    if (n <= 5)
        return closedSecond(n, x);
    return std::sqrt((2.0 * n + 1) / (2.0 * n - 1)) *
           (x * d2LegPol_dx2(n - 1, x) + (n + 1) * dLegPol_dx(n - 1, x));
}
