// ZQdbVector.cpp -- rank-1 tensors: dot and matrix products and the Cholesky solution.
#include <math/ZQdbTensor.h>

#include <algorithm>
#include <cmath>

ZQdbVector::ZQdbVector() : ZQdbTensor(1, 0) { }

ZQdbVector::ZQdbVector(int i0, int i1)
{
    shapeAs({ZQRange(i0, i1)});
}

ZQdbVector::ZQdbVector(const ZQdbVector&) = default;

ZQdbVector& ZQdbVector::operator=(const ZQdbVector& v)
{
    ZQdbTensor::operator=(v);
    return *this;
}

ZQdbVector& ZQdbVector::operator=(double x)
{
    for (double& e : m_data)
        e = x;
    return *this;
}

void ZQdbVector::reset(const ZQRange& range)
{
    shapeAs({range});
}

double ZQdbVector::operator*(const ZQdbVector& v) const
{
    double sum = 0.0;
    for (int k = 0; k < m_numElements; ++k)
        sum += m_data[k] * v.m_data[k];
    return sum;
}

void ZQdbVector::beProductOf(const ZQdbMatrix& M, const ZQdbVector& v)
{
    const ZQRange rows = M.getRowRange();
    const ZQRange cols = M.getColRange();
    // Built apart so that v may be this vector.
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(std::max(rows.getLength(), 0)));
    const double* x = v.getDataAddress();
    for (int i = rows.getMin(); i <= rows.getMax(); ++i) {
        double sum = 0.0;
        for (int k = 0; k < cols.getLength(); ++k)
            sum += M(i, cols.getMin() + k) * x[k];
        out.push_back(sum);
    }
    if (isEmpty())
        reset(rows);
    // By position, so a result over another range of the same length is never written past.
    const std::size_t n = std::min(out.size(), m_data.size());
    std::copy(out.begin(), out.begin() + static_cast<long>(n), m_data.begin());
}

void ZQdbVector::beSolutionOf(const ZQdbMatrix& M, const ZQdbVector& b, char method)
{
    if (method != 0)
        return;
    const int lo = b.getRange().getMin();
    const int hi = b.getRange().getMax();
    if (M.getColRange() != b.getRange() || b.isEmpty())
        return;
    const int n = hi - lo + 1;

    // R is upper triangular, M = R^T R; only M's upper triangle is read.
    std::vector<double> R(static_cast<std::size_t>(n) * n, 0.0);
    auto r = [&](int i, int j) -> double& { return R[static_cast<std::size_t>(i - lo) * n + (j - lo)]; };
    for (int j = lo; j <= hi; ++j) {
        for (int i = lo; i < j; ++i) {
            double s = M(i, j);
            for (int k = lo; k < i; ++k)
                s -= r(k, i) * r(k, j);
            r(i, j) = s / r(i, i);
        }
        double d = M(j, j);
        for (int k = lo; k < j; ++k)
            d -= r(k, j) * r(k, j);
        if (!(d > 0.0))
            return; // not positive definite: the result stays as it was
        r(j, j) = std::sqrt(d);
    }

    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = lo; i <= hi; ++i) {
        double s = b(i);
        for (int k = lo; k < i; ++k)
            s -= r(k, i) * y[k - lo];
        y[i - lo] = s / r(i, i);
    }
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = hi; i >= lo; --i) {
        double s = y[i - lo];
        for (int k = i + 1; k <= hi; ++k)
            s -= r(i, k) * x[k - lo];
        x[i - lo] = s / r(i, i);
    }

    if (isEmpty())
        reset(M.getRowRange());
    for (int i = lo; i <= hi; ++i)
        (*this)(i) = x[i - lo];
}
