// ZQMultiDimFunc.cpp -- exhaustive grid search for the maximum of a function of n doubles.
#include <math/ZQdbFunc.h>

#include <cmath>
#include <vector>

// Searches for a function's maximum by evaluating it at the cell centres of a grid over ranges.
// GlobalMax steps through the cells like an odometer, coordinate 0 fastest, and keeps only the
// winning cell's number, from which it rebuilds the point. Both steps and best need dimension
// elements.
ZQMultiDimFunc::ZQMultiDimFunc(int n) : dimension(n > 0 ? n : 0), ranges(static_cast<std::size_t>(dimension))
{ }

ZQMultiDimFunc& ZQMultiDimFunc::operator=(const ZQMultiDimFunc& o)
{
    if (this == &o)
        return *this;
    if (dimension != o.dimension) {
        dimension = o.dimension;
        ranges.resize(static_cast<std::size_t>(dimension));
    }
    for (int i = 0; i < dimension; ++i)
        ranges[i] = o.ranges[i];
    return *this;
}

void ZQMultiDimFunc::GlobalMax(const double* steps, double* best)
{
    const int n = dimension;
    if (n <= 0)
        return;
    std::vector<long long> count(static_cast<std::size_t>(n));
    std::vector<double> step(static_cast<std::size_t>(n));
    std::vector<double> start(static_cast<std::size_t>(n));
    std::vector<double> top(static_cast<std::size_t>(n));
    long long points = 1;
    for (int i = 0; i < n; ++i) {
        const double L = ranges[i].getMax() - ranges[i].getMin();
        // Rounding up keeps cells no wider than asked: length 10 with step 3 gives 4 cells of 2.5,
        // the first centred 1.25 above the minimum.
        double c = std::trunc(L / steps[i]);
        if (std::fmod(L, steps[i]) != 0.0)
            c += 1.0;
        top[i] = ranges[i].getMax();
        // Bounded so the grid's point count stays countable; beyond that the search is
        // hopeless anyway.
        if (!(c >= 1.0) || !(c <= 1e9)) {
            // The negated tests also catch NaN and the infinity of a zero step; the coordinate
            // then stays at its minimum.
            count[i] = 1;
            step[i] = 0.0;
            start[i] = ranges[i].getMin();
            top[i] = start[i]; // always carries to the next coordinate
        } else {
            count[i] = static_cast<long long>(c);
            step[i] = L / count[i];
            start[i] = ranges[i].getMin() + step[i] / 2.0;
        }
        points *= count[i];
    }

    double* x = best;
    for (int i = 0; i < n; ++i)
        x[i] = start[i];
    double bestValue = -1e100;
    long long kbest = 0;
    for (long long k = 0; k < points; ++k) {
        const double v = function(n, x);
        // Ties keep the earliest cell and NaN never wins; if nothing exceeds -1e100, cell 0 is the
        // answer.
        if (v > bestValue) {
            bestValue = v;
            kbest = k;
        }
        for (int i = 0; i < n; ++i) {
            x[i] += step[i];
            if (x[i] < top[i])
                break;
            x[i] = start[i];
        }
    }

    // The scan used best as its moving point, so the winner is decoded here: with counts 4 and 3,
    // cell 6 gives indices 2 and 1.
    long long stride = 1;
    for (int i = 0; i < n; ++i) {
        best[i] = static_cast<double>((kbest / stride) % count[i]) * step[i] + start[i];
        stride *= count[i];
    }
}
