// FirstMaximum.h -- the place of an event's highest sample, the first of equal ones.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace callkernel {

// The index max_element gives over d[0..n) (n > 0): the first sample no later one exceeds, NaNs
// passed over unless the first sample is one. A walk that branches on each new maximum is
// mispredicted wherever the noise rises, and the events are short (a few samples), so the
// maximum and its place are selected without a branch instead: the same compare, m < v, decides
// both.
inline std::size_t firstMaximumIndex(const double* d, std::size_t n)
{
    double m = d[0];
    std::size_t k = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const double v = d[i];
        const bool higher = m < v;
        k = higher ? i : k;
        m = higher ? v : m;
    }
    return k;
}

#ifndef NDEBUG
/// Debug builds hold every summit found against max_element's.
inline void checkFirstMaximum(const double* d, std::size_t n, std::size_t found)
{
    const auto want = static_cast<std::size_t>(std::max_element(d, d + n) - d);
    if (found != want) {
        std::fprintf(stderr, "firstMaximumIndex: %zu of %zu samples, max_element says %zu\n", found, n, want);
        std::abort();
    }
}
#endif

} // namespace callkernel
