// ZQdbAry.cpp -- storage, copying, scalar arithmetic, shift and difference of double arrays.
#include <math/ZQdbAry.h>
#include <math/ZQdbSpectra.h>

#include "ArrayStorage.h"

#include "MathExit.h"

#include <algorithm>

// Manages arrays of doubles that either own their memory or use a caller's buffer, with
// m_ownsMemory telling which. Setup, copying and release pass the pointer, length and ownership
// flag together to the math_detail helpers, so the three stay consistent. Scalar operators change
// the elements in place, while shift and diff build new arrays.
ZQdbAry::ZQdbAry() = default;

ZQdbAry::ZQdbAry(int n)
{
    init(n);
}

ZQdbAry::ZQdbAry(int n, double* buffer)
{
    init(n, buffer);
}

ZQdbAry::ZQdbAry(const ZQdbAry& other)
{
    math_detail::assignStorage(m_data, m_numData, m_ownsMemory, other.m_data, other.m_numData);
}

ZQdbAry::~ZQdbAry()
{
    release();
}

void ZQdbAry::release()
{
    math_detail::releaseStorage(m_data, m_numData, m_ownsMemory);
}

ZQdbAry& ZQdbAry::operator=(const ZQdbAry& other)
{
    // Self-assignment is skipped so that assignStorage never gets one array as both source and
    // target.
    if (this != &other)
        math_detail::assignStorage(m_data, m_numData, m_ownsMemory, other.m_data, other.m_numData);
    return *this;
}

void ZQdbAry::init(int n)
{
    math_detail::allocateStorage(m_data, m_numData, m_ownsMemory, n);
}

void ZQdbAry::init(int n, double* buffer)
{
    math_detail::wrapStorage(m_data, m_numData, m_ownsMemory, n, buffer);
}

void ZQdbAry::makeOwnMemory()
{
    if (m_ownsMemory || m_numData == 0)
        return;
    double* own = new double[m_numData];
    std::copy(m_data, m_data + m_numData, own);
    // The old pointer is dropped without a delete because this array did not own it; the elements
    // were copied first.
    m_data = own;
    m_ownsMemory = true;
}

double* ZQdbAry::getDataAddress(int i) const
{
    // Callers must be ready for a null pointer when i lies outside 0 to m_numData - 1.
    if (i < 0 || i >= m_numData)
        return nullptr;
    return m_data + i;
}

ZQdbAry& ZQdbAry::operator+=(double v)
{
    for (int i = 0; i < m_numData; ++i)
        m_data[i] += v;
    return *this;
}

ZQdbAry& ZQdbAry::operator-=(double v)
{
    for (int i = 0; i < m_numData; ++i)
        m_data[i] -= v;
    return *this;
}

ZQdbAry& ZQdbAry::operator*=(double v)
{
    for (int i = 0; i < m_numData; ++i)
        m_data[i] *= v;
    return *this;
}

ZQdbAry& ZQdbAry::operator/=(double v)
{
    for (int i = 0; i < m_numData; ++i)
        m_data[i] /= v;
    return *this;
}

double operator*(const ZQdbAry& a, const ZQdbAry& b)
{
    double sum = 0.0;
    // The length comes from a alone, so b must hold at least as many elements.
    for (int i = 0; i < a.getNumData(); ++i)
        sum += a[i] * b[i];
    return sum;
}

ZQdbAry ZQdbAry::shift(int n, int mode) const
{
    if (mode == 1 || mode == 2)
        math_detail::fatalExit("MATHXY: to be finished");
    if (mode != 0)
        math_detail::fatalExit("MATHXY: unrecognized case");

    ZQdbAry out(m_numData);
    // A positive n moves values to higher indices: {1, 2, 3} becomes {0, 1, 2} for n = 1 and {2,
    // 3, 0} for n = -1.
    for (int i = 0; i < m_numData; ++i) {
        // A shift as long as the array or longer leaves only the fill.
        const long src = static_cast<long>(i) - n;
        out.m_data[i] = (src >= 0 && src < m_numData) ? m_data[src] : 0.0;
    }
    return out;
}

ZQdbAry ZQdbAry::diff() const
{
    ZQdbAry out(m_numData);
    // The first element has no predecessor, so it is set to 0 and the length is kept: {3, 5, 4}
    // gives {0, 2, -1}.
    if (m_numData > 0)
        out.m_data[0] = 0.0;
    for (int i = 1; i < m_numData; ++i)
        out.m_data[i] = m_data[i] - m_data[i - 1];
    return out;
}

void ZQdbAry::lowPass(double p1, double p2, TAPPER_TYPE taper)
{
    ZQdbSpectra spectra;
    spectra.lowPass(m_data, m_numData, p1, p2, taper);
}
