// ZQcurveFit.h -- a Legendre least-squares fit fed one observation at a time, solved with a ridge.
#pragma once

#include <math/ZQdbTensor.h>

/// Fits y against x by sum_k c_k P~k(t), k = 0..degree, t = x mapped from [xMin, xMax] onto
/// [-1, 1]. Observations accumulate from construction on.
class ZQcurveFit {
public:
    ZQcurveFit(unsigned short degree, double xMin, double xMax);
    ~ZQcurveFit();

    /// Adds the observation when xMin <= x <= xMax; anything else (NaN included) is ignored and
    /// not counted.
    void addNewObservatn(double x, double y);
    /// Adds mean(diagonal of A) * ridge[k] to A(k, k) (kept in A) and solves for the coefficients.
    /// False, with nothing changed, when there are no more observations than the degree or the
    /// mean diagonal is not positive.
    bool setUpCurve(const double* ridge);
    /// The fitted series at x, with the coefficients of the last successful setUpCurve.
    double getPredictn(double x) const;

protected:
    /// 2 (x - xMin) / (xMax - xMin) - 1, not clamped.
    double getNormalizedLocatn(double x) const;

    unsigned short degree;
    int numObservations = 0;
    double xMin;
    double xMax;
    ZQdbVector rhs; ///< b, over [0, degree]
    ZQdbMatrix normalMatrix; ///< A, over [0, degree] x [0, degree]; its lower triangle is filled when solved
    ZQdbVector coefficients; ///< over [0, degree]
    ZQdbVector workVector;
    ZQdbMatrix workMatrix; ///< A's inverse after setUpCurve
};
