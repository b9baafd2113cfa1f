// Base caller: piecewise-linear fuzzy sets (membership, union and intersection, hedges, height,
// centroid) for the band checks and the quality values.
#pragma once

#include <memory>
#include <vector>

namespace qkcore {

/// A fuzzy set given by n points (x ascending, y the membership); left of the first point the first
/// y holds, right of the last point the last y. A set without points is empty ("invalid"). Every y
/// read passes through the set's read hedge; every y that `cj` stores through its write hedge, the
/// read hedge's inverse:
///   code 0: y / y;  1: sqrt(y) / y^2;  2: y^2 / sqrt(y);
///   3: y^2 below 0.5, else sqrt(y) / y^2 from sqrt(0.5) on, else sqrt(y).
/// Sets are made by `ConstructCFuzzySet` and freed by `DestructCFuzzySet` (or `FuzzySetPtr`).
struct CFuzzySet {
    using Hedge = double (*)(double);

    /// Centroid of the area under the set into c (0 first); 1, or 0 for fewer than two points or no
    /// area.
    int fcentroid(double& c) const;
    /// Replaces this set by the point-wise maximum (mode 0) or minimum (other modes) of this set and
    /// b, with a point at every crossing. Nothing happens to an empty set; an empty b empties it.
    void cj(const CFuzzySet& b, int mode);
    int invalid() const { return n == 0; }
    /// Membership of v: linear between the neighbouring points, hedged; 0 for an empty set.
    double membership(double v) const;
    /// Height: the hedged largest y (0 for an empty set).
    double compatIndex() const;
    /// y := 1 - y for every stored point.
    void negate();
    /// Prints the points (x and hedged y) to standard output under the given name.
    void print(const char* name) const;
    /// y := y k for every stored point.
    void scale(double k);

    const double* x() const { return xy.data(); }
    const double* y() const { return xy.data() + n; }

    int n = 0;
    /// x values then y values, one allocation.
    std::vector<double> xy;
    int hedge = 0;
    Hedge hread = nullptr;
    Hedge hwrite = nullptr;
};

/// A new set holding copies of the n points of x and y with the given hedge code (codes outside 0..3
/// become 0). Null when the record cannot be allocated; an empty set when n < 1, a point array is
/// null, or the points cannot be allocated.
CFuzzySet* ConstructCFuzzySet(int n, const double* x, const double* y, int hedge);
/// Frees a set; null is ignored.
void DestructCFuzzySet(CFuzzySet* set);

struct FuzzySetDeleter {
    void operator()(CFuzzySet* set) const { DestructCFuzzySet(set); }
};
/// Owns a set, so that every path out of a check frees it.
using FuzzySetPtr = std::unique_ptr<CFuzzySet, FuzzySetDeleter>;

/// `ConstructCFuzzySet` into an owner (null when the record cannot be allocated).
inline FuzzySetPtr makeFuzzySet(int n, const double* x, const double* y, int hedge = 0)
{
    return FuzzySetPtr(ConstructCFuzzySet(n, x, y, hedge));
}

} // namespace qkcore
