// Base caller: piecewise-linear fuzzy sets.
#include <qkcore/CFuzzySet.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace qkcore {

namespace {

// Keeps piecewise-linear fuzzy sets as n x values followed by n stored y values in one array. A
// hedge, chosen at construction, sits between stored and effective y: queries pass what is stored
// through hread, and cj works on effective values and returns them through hwrite. cj walks two
// sets together and swaps in their combined outline once it is complete. The x values must ascend,
// since both the lookup and the walk rely on that order.
double return_y(double y)
{
    return y;
}
double sqrt_y(double y)
{
    return std::sqrt(y);
}
double square_y(double y)
{
    return y * y;
}
// Contrast intensification and its inverse.
double contint(double y)
{
    return y < 0.5 ? y * y : std::sqrt(y);
}
double contdeint(double y)
{
    return y >= std::sqrt(0.5) ? y * y : std::sqrt(y);
}

// The two functions undo each other: an effective 0.6 under sqrt_y is stored by square_y as 0.36,
// which reads back as 0.6.
struct HedgePair {
    CFuzzySet::Hedge read;
    CFuzzySet::Hedge write;
};
constexpr HedgePair kHedges[4] = {
    {return_y, return_y}, {sqrt_y, square_y}, {square_y, sqrt_y}, {contint, contdeint}};

// The merged outline of two sets, built point by point.
class Outline {
public:
    // Reserving the caller's upper bound keeps emit from reallocating during the walk.
    explicit Outline(std::size_t room) { m_x.reserve(room), m_y.reserve(room); }

    void emit(double x, double y)
    {
        const std::size_t k = m_x.size();
        // For a repeated x the first y stays, so a tie between the two sets adds one point.
        if (k > 0 && std::fabs(x - m_x[k - 1]) < 1e-20)
            return;
        // A point in line with the two before it makes the middle one redundant.
        if (k >= 2) {
            const double x2 = m_x[k - 2], y2 = m_y[k - 2], x1 = m_x[k - 1], y1 = m_y[k - 1];
            // The expression is twice the triangle's area, zero for points in line: (0,0),
            // (1,0.5), (2,1) gives 1 - 1 = 0, so (2,1) replaces (1,0.5).
            if (std::fabs((y - y2) * x1 + (x2 - x) * y1 + x * y2 - y * x2) < 1e-10) {
                m_x[k - 1] = x;
                m_y[k - 1] = y;
                return;
            }
        }
        m_x.push_back(x);
        m_y.push_back(y);
    }
    const std::vector<double>& xs() const { return m_x; }
    const std::vector<double>& ys() const { return m_y; }

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
};

// Walks the breakpoints of one set; past its last point it offers the closing x with its last y.
class Cursor {
public:
    Cursor(const CFuzzySet& s, double closing) : m_s(s), m_closing(closing) { }
    bool more() const { return m_i < m_s.n; }
    double nx() const { return more() ? m_s.x()[m_i] : m_closing; }
    // Holding the last y matches membership, which is flat beyond the ends. The set must have a
    // point, or index n - 1 is negative.
    double ny() const { return m_s.hread(m_s.y()[more() ? m_i : m_s.n - 1]); }
    void advance() { ++m_i; }

private:
    const CFuzzySet& m_s;
    double m_closing;
    int m_i = 0;
};

} // namespace

CFuzzySet* ConstructCFuzzySet(int n, const double* x, const double* y, int hedge)
{
    CFuzzySet* s = new (std::nothrow) CFuzzySet;
    if (!s)
        return nullptr;
    // An unknown hedge falls back to 0, which leaves y as it is.
    if (hedge < 0 || hedge > 3)
        hedge = 0;
    s->hedge = hedge;
    s->hread = kHedges[hedge].read;
    s->hwrite = kHedges[hedge].write;
    // Missing points still give a usable empty set, for which membership returns 0.
    if (n < 1 || !x || !y)
        return s;
    try {
        s->xy.assign(x, x + n);
        s->xy.insert(s->xy.end(), y, y + n);
        s->n = n;
    } catch (const std::bad_alloc&) {
        // The x values may already be in place when adding y fails, so the storage is dropped and
        // n is not set.
        std::vector<double>().swap(s->xy);
    }
    return s;
}

void DestructCFuzzySet(CFuzzySet* set)
{
    delete set;
}

double CFuzzySet::membership(double v) const
{
    if (n == 0)
        return 0.0;
    const double* px = x();
    const double* py = y();
    if (v <= px[0])
        return hread(py[0]);
    if (v >= px[n - 1])
        return hread(py[n - 1]);
    // The end tests leave v strictly inside, so hi lies in 1..n-1. The point before hi is strictly
    // below v, so the division is never by zero, even with repeated x.
    const int hi = static_cast<int>(std::lower_bound(px, px + n, v) - px);
    const int lo = hi - 1;
    return hread(py[lo] + (v - px[lo]) * (py[hi] - py[lo]) / (px[hi] - px[lo]));
}

double CFuzzySet::compatIndex() const
{
    // The hedge functions rise with y on 0..1, so reading the largest stored value once gives the
    // largest effective one.
    double top = 0.0;
    for (int k = 0; k < n; ++k)
        top = std::max(top, y()[k]);
    return hread(top);
}

int CFuzzySet::fcentroid(double& c) const
{
    c = 0.0;
    if (n < 2)
        return 0;
    double moment = 0.0, area = 0.0;
    for (int k = 1; k < n; ++k) {
        const double x0 = x()[k - 1], x1 = x()[k];
        const double y0 = hread(y()[k - 1]), y1 = hread(y()[k]);
        const double d = x1 - x0;
        // Each segment adds six times its moment and twice its area, hence the 3 in the final
        // division. From (0,0) to (2,1), moment is 8, area 2 and c 8/6 = 1.33.
        moment += d * ((2 * x0 + x1) * y0 + (2 * x1 + x0) * y1);
        area += d * (y0 + y1);
    }
    // Without area there is no centroid: the result is 0 and c stays 0.
    if (std::fabs(area) <= 1e-20)
        return 0;
    c = moment / (3 * area);
    return 1;
}

void CFuzzySet::negate()
{
    for (int k = 0; k < n; ++k)
        xy[static_cast<std::size_t>(n + k)] = 1.0 - xy[static_cast<std::size_t>(n + k)];
}

void CFuzzySet::scale(double k)
{
    for (int i = 0; i < n; ++i)
        xy[static_cast<std::size_t>(n + i)] *= k;
}

void CFuzzySet::print(const char* name) const
{
    std::printf("\nCFuzzySet:[%s]\n    x        y", name ? name : "");
    for (int k = 0; k < n; ++k)
        std::printf("\n  %8.3lf %8.3lf", x()[k], hread(y()[k]));
    std::printf("\n");
}

void CFuzzySet::cj(const CFuzzySet& b, int mode)
{
    if (n == 0)
        return;
    // An empty set on either side leaves this one empty, whichever the mode.
    if (b.n == 0) {
        std::vector<double>().swap(xy);
        n = 0;
        return;
    }
    const CFuzzySet& a = *this;
    auto combine = [mode](double ya, double yb) { return mode == 0 ? std::max(ya, yb) : std::min(ya, yb); };
    try {
        // The walk takes at most one step per breakpoint and a step emits at most two points, so
        // this room suffices.
        Outline out(2 * static_cast<std::size_t>(a.n + b.n));
        const double closing = std::max(a.x()[a.n - 1], b.x()[b.n - 1]);
        Cursor ca(a, closing), cb(b, closing);

        // The first breakpoint, with both sets at their first values.
        double px = std::min(a.x()[0], b.x()[0]);
        double pya = a.hread(a.y()[0]), pyb = b.hread(b.y()[0]);
        const bool aFirst = a.x()[0] <= b.x()[0], bFirst = b.x()[0] <= a.x()[0];
        if (aFirst)
            ca.advance();
        if (bFirst)
            cb.advance();
        out.emit(px, combine(pya, pyb));

        // The other set's value at x, on its segment from the previous x to its offered point.
        auto along = [&px](double prev, const Cursor& c, double x) {
            const double span = c.nx() - px;
            const double f = span == 0.0 ? 0.0 : (x - px) / span;
            return prev + f * (c.ny() - prev);
        };
        while (ca.more() || cb.more()) {
            double x, ya, yb;
            // On a tie the first set goes first only while it has points; once it is used up the
            // other must advance, or the loop would not end.
            if (ca.nx() < cb.nx() || (ca.nx() == cb.nx() && ca.more())) {
                x = ca.nx();
                ya = ca.ny();
                yb = along(pyb, cb, x);
                ca.advance();
            } else {
                x = cb.nx();
                yb = cb.ny();
                ya = along(pya, ca, x);
                cb.advance();
            }
            const double d0 = pya - pyb, d1 = ya - yb;
            // The sets cross inside this step, so the outline bends there. With values going 0 to
            // 1 and 1 to 0 over x 0..1, d is -2 and the point is (0.5, 0.5); without it the
            // maximum would run flat at 1.
            if (x > px && ((d0 < 0 && d1 > 0) || (d0 > 0 && d1 < 0))) {
                const double d = pya - ya - pyb + yb;
                out.emit((x * pya - px * ya - x * pyb + px * yb) / d, (pya * yb - ya * pyb) / d);
            }
            out.emit(x, combine(ya, yb));
            px = x;
            pya = ya;
            pyb = yb;
        }

        const std::size_t m = out.xs().size();
        std::vector<double> merged(2 * m);
        for (std::size_t k = 0; k < m; ++k) {
            merged[k] = out.xs()[k];
            merged[m + k] = hwrite(out.ys()[k]);
        }
        // Both cursors read this set's own points, so they are replaced only after the walk and
        // the last allocation.
        xy.swap(merged);
        n = static_cast<int>(m);
    } catch (const std::bad_alloc&) {
        // Without room for the outline the set keeps its points.
    }
}

} // namespace qkcore
