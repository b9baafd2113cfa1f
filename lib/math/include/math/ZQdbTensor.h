// ZQdbTensor.h -- index-ranged tensors of doubles: the base, vectors and matrices.
#pragma once

#include <math/ZQRange.h>

#include <vector>

/// An index-ranged block of doubles: rank dimensions, each with its own closed index range that
/// need not start at 0. A tensor with no elements is empty; operations that produce a result into
/// an empty tensor first give it the shape they need. Indices get no bounds test.
class ZQdbTensor {
public:
    /// Empty, rank 0.
    ZQdbTensor();
    /// rank dimensions with unset ranges (each [0, -1], spanning no index) and numElements
    /// elements (zero until written).
    ZQdbTensor(int rank, int numElements);
    ZQdbTensor(const ZQdbTensor&);
    ~ZQdbTensor();

    /// An empty tensor first takes t's rank, element count and ranges; then the elements are copied.
    ZQdbTensor& operator=(const ZQdbTensor& t);
    /// Takes t's rank, element count and ranges with new storage.
    void reset(const ZQdbTensor& t);

    /// Element by element over this tensor's elements.
    ZQdbTensor& operator+=(const ZQdbTensor& t);
    ZQdbTensor& operator-=(const ZQdbTensor& t);
    /// this = s * t element by element (an empty tensor takes t's shape first).
    void beProductOf(double s, const ZQdbTensor& t);
    /// this = a - b element by element (an empty tensor takes a's shape first).
    void beDiffOf(const ZQdbTensor& a, const ZQdbTensor& b);

    /// Largest absolute element; 0 for an empty tensor.
    double maxAbsValue() const;
    int getNumElements() const { return m_numElements; }
    double* getDataAddress() { return m_data.empty() ? nullptr : m_data.data(); }
    const double* getDataAddress() const { return m_data.empty() ? nullptr : m_data.data(); }

protected:
    /// True when a and b have the same rank, element count and ranges.
    bool boundsBeSame(const ZQdbTensor& a, const ZQdbTensor& b) const;
    /// True when t has this tensor's rank, element count and ranges.
    bool boundsBeSame(const ZQdbTensor& t) const { return boundsBeSame(*this, t); }
    bool isEmpty() const { return m_numElements == 0; }
    /// Gives the tensor the ranges and new zeroed storage for their product.
    void shapeAs(const std::vector<ZQRange>& ranges);

    int m_rank = 0;
    int m_numElements = 0;
    std::vector<ZQRange> m_ranges;
    std::vector<double> m_data;
};

class ZQdbMatrix;

/// A rank-1 tensor: element i at position i - min.
class ZQdbVector : public ZQdbTensor {
public:
    /// Empty, rank 1.
    ZQdbVector();
    /// Range [i0, i1], elements zero until written.
    ZQdbVector(int i0, int i1);
    ZQdbVector(const ZQdbVector&);

    using ZQdbTensor::beProductOf;
    using ZQdbTensor::reset;

    ZQdbVector& operator=(const ZQdbVector& v);
    /// Sets every element.
    ZQdbVector& operator=(double x);
    void reset(const ZQRange& range);
    ZQRange getRange() const { return m_ranges[0]; }

    double& operator()(int i) { return m_data[i - m_ranges[0].getMin()]; }
    double operator()(int i) const { return m_data[i - m_ranges[0].getMin()]; }

    /// Dot product over this vector's elements, both taken by position.
    double operator*(const ZQdbVector& v) const;
    /// this = M v over M's rows, M's columns paired with v's elements by position (an empty
    /// result takes M's row range). v may be this vector.
    void beProductOf(const ZQdbMatrix& M, const ZQdbVector& v);
    /// With method 0 solves M x = b for a symmetric positive definite M by Cholesky
    /// decomposition into this vector; other methods do nothing. Nothing is reported: when M's
    /// column range differs from b's range or M is not positive definite this vector is unchanged.
    void beSolutionOf(const ZQdbMatrix& M, const ZQdbVector& b, char method);
};

/// A rank-2 tensor over rows [r0, r1] and columns [c0, c1], stored by rows.
class ZQdbMatrix : public ZQdbTensor {
public:
    /// Empty, rank 2.
    ZQdbMatrix();
    ZQdbMatrix(int r0, int r1, int c0, int c1);
    ZQdbMatrix(const ZQRange& rows, const ZQRange& cols);
    ZQdbMatrix(const ZQdbMatrix&);

    using ZQdbTensor::beProductOf;
    using ZQdbTensor::reset;

    ZQdbMatrix& operator=(const ZQdbMatrix& m);
    /// Sets every element.
    ZQdbMatrix& operator=(double x);
    void reset(const ZQRange& rows, const ZQRange& cols);
    ZQRange getRowRange() const { return m_ranges[0]; }
    ZQRange getColRange() const { return m_ranges[1]; }

    double& operator()(int i, int j) { return m_data[offset(i, j)]; }
    double operator()(int i, int j) const { return m_data[offset(i, j)]; }

    /// Sum of M(r0 + k, c0 + k) for k over the rows.
    double trace() const;
    /// Swap two rows (or columns), given as indices in the row (column) range.
    void swapRow(int a, int b);
    void swapCol(int a, int b);
    /// True for equal row and column ranges with diagonal elements in [0.999999, 1.000001] and
    /// every other element in [-1e-06, 1e-06].
    bool isIdentity() const;
    /// this = a^-1 by Gauss-Jordan elimination with full pivoting. A singular matrix prints
    /// "ZQMatrix: singular matrix" or "ZQdbMatrix: singular matrix - 2" on standard output and
    /// returns false, leaving this matrix partly transformed.
    bool beInverseOf(const ZQdbMatrix& a);
    /// this = A B: rows from A's rows, columns from B's columns, summed over A's column range.
    /// The result may be A or B.
    void beProductOf(const ZQdbMatrix& A, const ZQdbMatrix& B);
    /// this(i, j) = u(i) v(j) over u's range by v's range (an empty result takes that shape).
    void beDyadOf(const ZQdbVector& u, const ZQdbVector& v);

private:
    int offset(int i, int j) const
    {
        return (i - m_ranges[0].getMin()) * m_ranges[1].getLength() + (j - m_ranges[1].getMin());
    }
};
