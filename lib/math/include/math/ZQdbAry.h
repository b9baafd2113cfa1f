// ZQdbAry.h -- flat arrays of doubles and of 16-bit integers that own or wrap their storage.
#pragma once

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

protected:
    void release();

    bool m_ownsMemory = false;
    int m_numData = 0;
    double* m_data = nullptr;
};

/// Dot product summed over a's elements (b must hold at least as many).
double operator*(const ZQdbAry& a, const ZQdbAry& b);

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

protected:
    void release();

    bool m_ownsMemory = false;
    int m_numData = 0;
    unsigned short* m_data = nullptr;
};

/// A view of a caller's signed 16-bit values; it never owns or frees them.
class ZQnAry {
public:
    ZQnAry(int n, short* buffer) : m_numData(n), m_data(buffer) {}
    ~ZQnAry() = default;

protected:
    bool m_ownsMemory = false;
    int m_numData = 0;
    short* m_data = nullptr;
};
