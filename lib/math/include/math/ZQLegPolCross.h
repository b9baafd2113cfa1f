// ZQLegPolCross.h -- the product of two normalised Legendre polynomials (or their derivatives) as
// a function to integrate.
#pragma once

#include <math/ZQdbFunc.h>

class ZQLegPolCross : public ZQdbFunc {
public:
    /// Interval [0, 0]; order and degrees 0 until assigned.
    ZQLegPolCross() = default;
    /// Interval [-1, 1]. order 0 multiplies the polynomials of degrees i and j, 1 their first
    /// derivatives, 2 their second derivatives.
    ZQLegPolCross(int order, int i, int j);
    ZQLegPolCross(const ZQLegPolCross&) = default;
    ZQLegPolCross& operator=(const ZQLegPolCross&) = default;

    /// The product at x; 0 for an order other than 0, 1 or 2.
    double function(double x) override;

protected:
    int order = 0;
    int degree1 = 0;
    int degree2 = 0;
};
