// ZQdbFunc.h -- abstract function objects handed to the library's integration and searches.
#pragma once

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
