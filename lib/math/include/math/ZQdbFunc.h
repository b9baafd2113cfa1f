// ZQdbFunc.h -- abstract function objects handed to the library's integration and searches.
#pragma once

#include <math/ZQRange.h>

#include <vector>

/// A function of one double over the interval [lower, upper], with trapezoid and Romberg
/// integration. Each object keeps its own trapezoid refinement state.
class ZQdbFunc {
public:
    /// Interval [0, 0].
    ZQdbFunc() = default;
    ZQdbFunc(double lower, double upper) : lower(lower), upper(upper) { }
    /// Copies the interval, not the refinement state.
    ZQdbFunc(const ZQdbFunc& o) : lower(o.lower), upper(o.upper) { }
    ZQdbFunc& operator=(const ZQdbFunc& o)
    {
        lower = o.lower;
        upper = o.upper;
        return *this;
    }
    virtual ~ZQdbFunc() = default;

    virtual double function(double x) = 0;

    /// The next stage of the extended trapezoid rule over [lower, upper]. Stage 1 starts afresh
    /// (two points); each later stage, called in sequence, doubles the points. Only whether n is 1
    /// matters.
    double trapezoidal(int n);
    /// The integral over [lower, upper] to relative accuracy eps by Romberg extrapolation of up to
    /// 16 trapezoid stages. When that fails and the last error estimate is also above eps times
    /// the function's root-mean-square on 50 points, prints "RombergInteg: Too many steps" on
    /// standard output and ends the process with exit code 911.
    double RombergInteg(double eps);

protected:
    double lower = 0.0;
    double upper = 0.0;

private:
    int m_points = 1;
    double m_estimate = 0.0;
};

/// A function of one integer over the bracket [lower, upper], with a golden-section search for
/// its maximum.
class ZQdbFuncOfInt {
public:
    /// Bracket [0, 0].
    ZQdbFuncOfInt() = default;
    ZQdbFuncOfInt(const ZQdbFuncOfInt&) = default;
    /// Copies both ends of the bracket.
    ZQdbFuncOfInt& operator=(const ZQdbFuncOfInt&) = default;
    virtual ~ZQdbFuncOfInt() = default;

    virtual double function(int i) = 0;

    /// An argument in [lower, upper] at which function is largest, by golden-section search down
    /// to a bracket of width tol. The bracket is narrowed in place.
    int goldenSearchMax(int tol);

protected:
    int lower = 0;
    int upper = 0;
};

/// A function of n doubles over n ranges, with an exhaustive grid search for its maximum.
class ZQMultiDimFunc {
public:
    /// Dimension 0, no ranges.
    ZQMultiDimFunc() = default;
    /// n ranges, each [0, 0]; subclasses fill them.
    explicit ZQMultiDimFunc(int n);
    ZQMultiDimFunc(const ZQMultiDimFunc&) = default;
    /// Takes the source's dimension when it differs, then copies each range.
    ZQMultiDimFunc& operator=(const ZQMultiDimFunc&);
    virtual ~ZQMultiDimFunc() = default;

    virtual double function(int n, const double* x) = 0;

    /// Grid search over the centres of equal cells no wider than steps[i] per coordinate; best
    /// (n places) receives the first point of largest value. A range of zero length (or a step
    /// that is not positive) gives that coordinate the single grid point at its min.
    void GlobalMax(const double* steps, double* best);

protected:
    int dimension = 0;
    std::vector<ZQdbRange> ranges;
};

/// A row of n selection flags (bytes 0 or 1, owned by the caller) with a step to the next
/// selection of the same size.
class ZQSet {
public:
    explicit ZQSet(int n) : size(n) { }
    ~ZQSet() = default;

    /// Moves the leftmost 1 of the rightmost run of 1s that has a 0 to its left one place to the
    /// left; false, with the flags unchanged, when there is none. The int is not used.
    bool becomNextCombo(int unused, char* flags) const;

protected:
    int size = 0;
};
