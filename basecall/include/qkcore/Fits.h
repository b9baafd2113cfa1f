// Base caller: least-squares line, parabola and polynomial fits and the correlation coefficient.
#pragma once

#include <span>

#include <numkit/Vector.h>

namespace qkcore {

/// Weighting of `polfit`: statistical (1/|y|), none, instrumental (1/sigma^2).
enum PFWGHT { PF_STATISTICAL = -1, PF_NONE = 0, PF_INSTRUMENTAL = 1 };

/// Straight line y = coef[0] + coef[1] x through the points 1..n of x and y; coef[2] is the
/// residual variance (n > 2). r2, when given, receives explained / total variation.
/// Returns 1, or 0 for fewer than 2 points or singular normal equations.
int ilinreg(const numkit::IVector& x, const numkit::IVector& y, int n, std::span<float, 3> coef,
            float* r2 = nullptr);
int linreg(const numkit::FVector& x, const numkit::FVector& y, int n, std::span<float, 3> coef,
           float* r2 = nullptr);

/// Parabola y = coef[0] + coef[1] x + coef[2] x^2 through the points 1..n; coef[3] is the residual
/// variance. Returns 1, or 0 for fewer than 4 points or singular normal equations. A constant y
/// gives its mean in coef[0] and zeros elsewhere.
int iquadratic(const numkit::IVector& x, const numkit::IVector& y, int n, std::span<float, 4> coef);
int dquadratic(const numkit::DVector& x, const numkit::DVector& y, int n, std::span<float, 4> coef);

/// Sample correlation coefficient of x[0..n-1] and y[0..n-1]; 0 for n < 2 or a constant series.
double corrcoef(std::span<const float> x, std::span<const float> y, int n);

/// Weighted polynomial of nterms terms (constant first into coef[1..nterms]) through the points
/// 1..n. Returns 0 on success with chisqr the reduced chi-square; 1 for n < 2, for n == nterms
/// (chisqr untouched) and for singular normal equations.
int polfit(const numkit::FVector& x, const numkit::FVector& y, const numkit::FVector& sigma, int n,
           int nterms, PFWGHT mode, numkit::FVector& coef, float& chisqr);

} // namespace qkcore
