// ZQdbMatrix.cpp -- rank-2 tensors: products, trace, identity test and Gauss-Jordan inverse.
#include <math/ZQdbTensor.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

ZQdbMatrix::ZQdbMatrix() : ZQdbTensor(2, 0) { }

ZQdbMatrix::ZQdbMatrix(int r0, int r1, int c0, int c1)
{
    shapeAs({ZQRange(r0, r1), ZQRange(c0, c1)});
}

ZQdbMatrix::ZQdbMatrix(const ZQRange& rows, const ZQRange& cols)
{
    shapeAs({rows, cols});
}

ZQdbMatrix::ZQdbMatrix(const ZQdbMatrix&) = default;

ZQdbMatrix& ZQdbMatrix::operator=(const ZQdbMatrix& m)
{
    ZQdbTensor::operator=(m);
    return *this;
}

ZQdbMatrix& ZQdbMatrix::operator=(double x)
{
    for (double& e : m_data)
        e = x;
    return *this;
}

void ZQdbMatrix::reset(const ZQRange& rows, const ZQRange& cols)
{
    shapeAs({rows, cols});
}

double ZQdbMatrix::trace() const
{
    const ZQRange rows = getRowRange();
    const ZQRange cols = getColRange();
    double sum = 0.0;
    for (int k = 0; k < rows.getLength(); ++k)
        sum += (*this)(rows.getMin() + k, cols.getMin() + k);
    return sum;
}

void ZQdbMatrix::swapRow(int a, int b)
{
    const ZQRange cols = getColRange();
    for (int j = cols.getMin(); j <= cols.getMax(); ++j)
        std::swap((*this)(a, j), (*this)(b, j));
}

void ZQdbMatrix::swapCol(int a, int b)
{
    const ZQRange rows = getRowRange();
    for (int i = rows.getMin(); i <= rows.getMax(); ++i)
        std::swap((*this)(i, a), (*this)(i, b));
}

bool ZQdbMatrix::isIdentity() const
{
    const ZQRange rows = getRowRange();
    const ZQRange cols = getColRange();
    if (rows != cols)
        return false;
    for (int i = rows.getMin(); i <= rows.getMax(); ++i) {
        for (int j = cols.getMin(); j <= cols.getMax(); ++j) {
            const double v = (*this)(i, j);
            const bool ok = (i == j) ? (v >= 0.999999 && v <= 1.000001) : (v >= -1e-06 && v <= 1e-06);
            if (!ok)
                return false;
        }
    }
    return true;
}

bool ZQdbMatrix::beInverseOf(const ZQdbMatrix& a)
{
    if (this != &a) {
        reset(a);
        ZQdbTensor::operator=(a);
    }
    const int stride = getColRange().getLength();
    // A matrix that is not square is read as its leading square block, never past its storage.
    const int n = std::min(getRowRange().getLength(), stride);
    if (n <= 0)
        return true;
    // Works on positions, so the index ranges play no part in the result.
    auto at = [&](int i, int j) -> double& { return m_data[static_cast<std::size_t>(i) * stride + j]; };

    std::vector<int> pivotRow(static_cast<std::size_t>(n), 0);
    std::vector<int> pivotCol(static_cast<std::size_t>(n), 0);
    // The indices not yet pivoted on, in ascending order: a pivot is sought over their rows and
    // columns alone, and each takes at most one pivot.
    std::vector<int> open(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        open[static_cast<std::size_t>(i)] = i;

    for (int step = 0; step < n; ++step) {
        // The largest magnitude, the last of equals in row order, and never a NaN. Where the
        // largest so far stands is noise, so it is carried by selects rather than a branch
        // that mispredicts at every new largest.
        double big = 0.0;
        int irow = -1;
        int icol = -1;
        for (const int j : open) {
            const double* row = &at(j, 0);
            for (const int k : open) {
                const double v = std::fabs(row[k]);
                const bool take = v >= big;
                big = take ? v : big;
                irow = take ? j : irow;
                icol = take ? k : icol;
            }
        }
        // No candidate at all happens only when every remaining element is NaN.
        if (irow < 0) {
            std::fputs("ZQdbMatrix: singular matrix - 2\n", stdout);
            return false;
        }
        open.erase(std::find(open.begin(), open.end(), icol));
        if (irow != icol) {
            for (int l = 0; l < stride; ++l)
                std::swap(at(irow, l), at(icol, l));
        }
        pivotRow[step] = irow;
        pivotCol[step] = icol;
        if (at(icol, icol) == 0.0) {
            std::fputs("ZQdbMatrix: singular matrix - 2\n", stdout);
            return false;
        }
        const double pivinv = 1.0 / at(icol, icol);
        at(icol, icol) = 1.0;
        for (int l = 0; l < n; ++l)
            at(icol, l) *= pivinv;
        for (int ll = 0; ll < n; ++ll) {
            if (ll == icol)
                continue;
            const double dum = at(ll, icol);
            at(ll, icol) = 0.0;
            for (int l = 0; l < n; ++l)
                at(ll, l) -= at(icol, l) * dum;
        }
    }
    for (int l = n - 1; l >= 0; --l) {
        if (pivotRow[l] != pivotCol[l]) {
            for (int k = 0; k < n; ++k)
                std::swap(at(k, pivotRow[l]), at(k, pivotCol[l]));
        }
    }
    return true;
}

void ZQdbMatrix::beProductOf(const ZQdbMatrix& A, const ZQdbMatrix& B)
{
    const ZQRange rows = A.getRowRange();
    const ZQRange cols = B.getColRange();
    const ZQRange inner = A.getColRange();
    ZQdbMatrix product(rows, cols);
    for (int i = rows.getMin(); i <= rows.getMax(); ++i) {
        for (int j = cols.getMin(); j <= cols.getMax(); ++j) {
            double sum = 0.0;
            for (int k = inner.getMin(); k <= inner.getMax(); ++k)
                sum += A(i, k) * B(k, j);
            product(i, j) = sum;
        }
    }
    // Built apart so that the result may be A or B.
    if (isEmpty())
        reset(rows, cols);
    ZQdbTensor::operator=(product);
}

void ZQdbMatrix::beDyadOf(const ZQdbVector& u, const ZQdbVector& v)
{
    const ZQRange rows = u.getRange();
    const ZQRange cols = v.getRange();
    if (isEmpty())
        reset(rows, cols);
    for (int i = rows.getMin(); i <= rows.getMax(); ++i)
        for (int j = cols.getMin(); j <= cols.getMax(); ++j)
            (*this)(i, j) = u(i) * v(j);
}
