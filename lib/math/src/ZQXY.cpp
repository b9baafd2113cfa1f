// ZQXY.cpp -- point table and Neville interpolation.
#include <math/ZQXY.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Keeps a table of x and y values, zero-filled at construction, and interpolates in it.
// polynomInterpolat starts from the y whose x lies nearest, then adds one correction per column of
// Neville's scheme; the last correction stays in dy as an error estimate.
ZQXY::ZQXY(int n)
    : m_n(n > 0 ? n : 0), m_x(static_cast<std::size_t>(m_n), 0.0), m_y(static_cast<std::size_t>(m_n), 0.0)
{ }

void ZQXY::polynomInterpolat(double x, double& y, double& dy, int start, int count) const
{
    if (count < 1)
        return;
    const double* xa = m_x.data() + start;
    const double* ya = m_y.data() + start;
    int k = 0;
    double nearest = std::fabs(x - xa[0]);
    for (int i = 1; i < count; ++i) {
        const double dif = std::fabs(x - xa[i]);
        if (dif < nearest) {
            k = i;
            nearest = dif;
        }
    }
    // The usual few points live on the stack: callers interpolate once per resampled scan.
    constexpr int kLocal = 16;
    double localC[kLocal], localD[kLocal];
    std::vector<double> heapC, heapD;
    double* c = localC;
    double* d = localD;
    if (count > kLocal) {
        heapC.resize(static_cast<std::size_t>(count));
        heapD.resize(static_cast<std::size_t>(count));
        c = heapC.data();
        d = heapD.data();
    }
    std::copy(ya, ya + count, c);
    std::copy(ya, ya + count, d);
    y = ya[k];
    int p = k - 1;
    for (int m = 1; m < count; ++m) {
        for (int i = 0; i < count - m; ++i) {
            const double ho = xa[i] - x;
            const double hp = xa[i + m] - x;
            const double w = c[i + 1] - d[i];
            // ho - hp equals xa[i] - xa[i + m], so the x values used must all differ.
            const double den = w / (ho - hp);
            d[i] = hp * den;
            c[i] = ho * den;
        }
        // Chooses the correction that keeps the path near the tableau's middle: with count 3 and k
        // 1, m = 1 takes d[0] and p drops to -1, then m = 2 takes c[0].
        if (2 * (p + 1) < count - m) {
            dy = c[p + 1];
        } else {
            dy = d[p];
            --p;
        }
        y += dy;
    }
}
