// ZQdbFuncOfInt.cpp -- golden-section search for the maximum of a function of an integer.
#include <math/ZQdbFunc.h>

#include <cmath>

// Closes in on the maximum of function() between lower and upper, cutting off about 38% of the
// bracket per step. One of the two probes is reused, so a step costs one evaluation. The bounds
// themselves are narrowed, so a second search starts from what the first left.
int ZQdbFuncOfInt::goldenSearchMax(int tol)
{
    const double c = 1.0 - (std::sqrt(5.0) - 1.0) / 2.0;
    int& lo = lower;
    int& hi = upper;
    if (hi - lo <= tol)
        return (lo + hi) / 2;

    int d = static_cast<int>(c * (hi - lo));
    int x1 = lo + d;
    int x2 = hi - d;
    double f1 = function(x1);
    double f2 = function(x2);
    do {
        if (f1 <= f2) {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = hi - static_cast<int>(c * (hi - lo));
            f2 = function(x2);
        } else {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = lo + static_cast<int>(c * (hi - lo));
            f1 = function(x1);
        }
    } while (hi - lo > tol && x2 > x1 + 1);

    // An end that never moved may not have been evaluated, so the better probe is checked against
    // the end on its side.
    if (f1 <= f2)
        return function(hi) >= f2 ? hi : x2;
    return function(lo) >= f1 ? lo : x1;
}
