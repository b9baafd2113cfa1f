// ZQunAry.cpp -- storage and copying of unsigned 16-bit arrays.
#include <math/ZQdbAry.h>
#include <math/ZQdbSpectra.h>

#include "ArrayStorage.h"

// Manages a 16-bit array that either has its own allocation or wraps a caller's buffer. Pointer,
// length and ownership flag are handed together to the math_detail helpers, which keep them in
// step. lowPass() writes its result back into the same samples, a wrapped buffer included.
ZQunAry::ZQunAry() = default;

ZQunAry::ZQunAry(int n)
{
    init(n);
}

ZQunAry::ZQunAry(int n, unsigned short* buffer)
{
    init(n, buffer);
}

ZQunAry::ZQunAry(const ZQunAry& other)
{
    math_detail::assignStorage(m_data, m_numData, m_ownsMemory, other.m_data, other.m_numData);
}

ZQunAry::~ZQunAry()
{
    release();
}

void ZQunAry::release()
{
    math_detail::releaseStorage(m_data, m_numData, m_ownsMemory);
}

ZQunAry& ZQunAry::operator=(const ZQunAry& other)
{
    if (this != &other)
        math_detail::assignStorage(m_data, m_numData, m_ownsMemory, other.m_data, other.m_numData);
    return *this;
}

void ZQunAry::init(int n)
{
    math_detail::allocateStorage(m_data, m_numData, m_ownsMemory, n);
}

void ZQunAry::init(int n, unsigned short* buffer)
{
    math_detail::wrapStorage(m_data, m_numData, m_ownsMemory, n, buffer);
}

void ZQunAry::lowPass(double p1, double p2, TAPPER_TYPE taper)
{
    // Filtered values come back truncated to 16 bits: negatives become 0 and 70000.9 becomes 4464.
    ZQdbSpectra spectra;
    spectra.lowPass(m_data, m_numData, p1, p2, taper);
}
