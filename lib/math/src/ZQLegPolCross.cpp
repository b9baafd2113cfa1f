// ZQLegPolCross.cpp -- products of normalised Legendre polynomials or their derivatives.
#include <math/ZQLegPolCross.h>
#include <math/LegPol.h>

// Evaluates the product of two normalised Legendre polynomials, degrees i and j, at one point;
// order 1 or 2 takes their first or second derivatives instead, and other orders give 0.
ZQLegPolCross::ZQLegPolCross(int order, int i, int j)
    : ZQdbFunc(-1.0, 1.0), order(order), degree1(i), degree2(j)
{ }

double ZQLegPolCross::function(double x)
{
    switch (order) {
    case 0:
        return LegPol(degree2, x) * LegPol(degree1, x);
    case 1:
        return dLegPol_dx(degree2, x) * dLegPol_dx(degree1, x);
    case 2:
        return d2LegPol_dx2(degree2, x) * d2LegPol_dx2(degree1, x);
    default:
        return 0.0;
    }
}
