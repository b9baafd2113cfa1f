// ZQdbAry.h -- flat arrays of doubles and of 16-bit integers that own or wrap their storage.
#pragma once

#include <math/ZQdbSpectra.h>

#include <span>

/// An array of doubles indexed from 0. It either owns its storage or wraps a caller's buffer,
/// which it never frees. Indices get no bounds test.
class ZQdbAry {
public:
    /// Empty: no elements, no storage.
    ZQdbAry();
    /// Owns n elements (zero until written; n <= 0 gives an empty array).
    explicit ZQdbAry(int n);
    /// Wraps the caller's n elements at buffer; the buffer must outlive the array.
    ZQdbAry(int n, double* buffer);
    /// Always owns a copy of all of other's elements.
    ZQdbAry(const ZQdbAry& other);
    ~ZQdbAry();

    /// An empty array first takes other's count and owns new storage; then this array's elements
    /// are copied from other (a wrapped buffer is written and stays wrapped).
    ZQdbAry& operator=(const ZQdbAry& other);

    /// Frees owned storage and owns n new elements.
    void init(int n);
    /// Frees owned storage and wraps the caller's buffer.
    void init(int n, double* buffer);
    /// A wrapping array copies the caller's elements into storage of its own; owning arrays are
    /// unchanged.
    void makeOwnMemory();

    double& operator[](int i) { return m_data[i]; }
    double operator[](int i) const { return m_data[i]; }
    int getNumData() const { return m_numData; }
    /// Address of element i, or null when i lies outside 0..numData-1.
    double* getDataAddress(int i) const;

    ZQdbAry& operator+=(double v);
    ZQdbAry& operator-=(double v);
    ZQdbAry& operator*=(double v);
    ZQdbAry& operator/=(double v);

    /// A new array of the same length holding this one moved n places (positive n to higher
    /// indices). Mode 0 fills with zeros; any other mode prints a message and ends the process
    /// with exit code 911.
    ZQdbAry shift(int n, int mode) const;
    /// A new array: element 0 is 0, element i is x[i] - x[i-1].
    ZQdbAry diff() const;

    /// Largest or smallest of x[from..to] (no bounds test).
    double getMaxData(int from, int to) const;
    double getMinData(int from, int to) const;
    /// Position of the largest or smallest element in [max(from, 0), min(to, n - 1)], the first
    /// on ties; from itself when that range is empty.
    int getMaxPnt(int from, int to) const;
    int getMinPnt(int from, int to) const;
    /// Mean absolute value over [from, to].
    double getNorm1(int from, int to) const;
    /// Sum of the absolute values of all elements.
    double norm1() const;
    /// The mode by a histogram of bins of width w starting at the smallest element: the centre of
    /// the first fullest bin. 0 for an empty array; the smallest element when w is not positive.
    double mostProbableValue(double w) const;
    /// From the steepest fall, the point of largest non-negative curvature before stopCount
    /// consecutive negative curvatures.
    int maxPnt2ndDeriv(int stopCount) const;
    /// Position of the local maximum nearest to i.
    int getMaxPntNear(int i) const;

    /// Low-pass filters the elements in place (ZQdbSpectra::lowPass).
    void lowPass(double p1, double p2, TAPPER_TYPE taper);

protected:
    void release();

    bool m_ownsMemory = false;
    int m_numData = 0;
    double* m_data = nullptr;
};

/// Dot product summed over a's elements (b must hold at least as many).
double operator*(const ZQdbAry& a, const ZQdbAry& b);

/// ZQdbAry::mostProbableValue of the values xs, read in place.
double mostProbableValueOf(std::span<const double> xs, double w);

/// Uncentred correlation coefficient of a and b over the indices start .. a's count - 1.
double corCoef(const ZQdbAry& a, const ZQdbAry& b, int start);

/// x rounded up to one significant decimal digit: 0.0234 gives 0.03, -234 gives -200. Zero and
/// values that are not finite come back unchanged.
double singleDigitCeil(double x);

/// An array of unsigned 16-bit values indexed from 0, owning or wrapping its storage like
/// ZQdbAry. Indices get no bounds test.
class ZQunAry {
public:
    ZQunAry();
    explicit ZQunAry(int n);
    ZQunAry(int n, unsigned short* buffer);
    /// Always owns a copy of all of other's elements.
    ZQunAry(const ZQunAry& other);
    ~ZQunAry();
    /// As ZQdbAry's assignment.
    ZQunAry& operator=(const ZQunAry& other);

    void init(int n);
    void init(int n, unsigned short* buffer);

    unsigned short& operator[](int i) { return m_data[i]; }
    unsigned short operator[](int i) const { return m_data[i]; }
    int getNumData() const { return m_numData; }

    /// Smallest value of all elements (0 for an empty array) or of [from, to].
    unsigned short getMinData() const;
    unsigned short getMinData(int from, int to) const;
    /// Weighted mean position over [from, to], rounded; the middle of the range when all its
    /// values are 0.
    int centroid(int from, int to) const;
    /// Correlation of this series, less thisBase, with other (less otherBase) moved by shift:
    /// x[k] pairs with other[k - shift].
    double correlatnCoef(const unsigned short* other, int shift, int otherBase, int thisBase) const;
    /// The shift in (-maxShift, maxShift) of best correlation with other, found by walking from 0
    /// uphill; maxShift or -maxShift when the walk reaches it, maxShift + 1 when the best
    /// correlation is below leastCorrelation.
    int optimalSmallShifting(const unsigned short* other, int maxShift, double leastCorrelation,
                             int otherBase, int thisBase) const;
    /// Moving average in place over 2 * (width / 2) - 1 points, rounded; width < 2 does nothing.
    void smoothing(int width);
    /// Value of the nth lowest strict local minimum in (from, to); with fewer minima the highest
    /// one found, 0 when there is none.
    unsigned short findNthDeepestMin(int from, int to, int nth) const;

    /// Low-pass filters the elements in place (ZQdbSpectra::lowPass).
    void lowPass(double p1, double p2, TAPPER_TYPE taper);

protected:
    void release();

    bool m_ownsMemory = false;
    int m_numData = 0;
    unsigned short* m_data = nullptr;
};

/// A view of a caller's signed 16-bit values; it never owns or frees them.
class ZQnAry {
public:
    ZQnAry(int n, short* buffer) : m_numData(n), m_data(buffer) { }
    ~ZQnAry() = default;

protected:
    bool m_ownsMemory = false;
    int m_numData = 0;
    short* m_data = nullptr;
};
