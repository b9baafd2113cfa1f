// ZQdbAry.cpp -- storage, copying, scalar arithmetic, shift and difference of double arrays.
#include <math/ZQdbAry.h>

#include "MathExit.h"

#include <algorithm>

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
    init(other.m_numData);
    if (m_numData > 0)
        std::copy(other.m_data, other.m_data + m_numData, m_data);
}

ZQdbAry::~ZQdbAry()
{
    release();
}

void ZQdbAry::release()
{
    if (m_ownsMemory)
        delete[] m_data;
    m_data = nullptr;
    m_numData = 0;
    m_ownsMemory = false;
}

ZQdbAry& ZQdbAry::operator=(const ZQdbAry& other)
{
    if (this == &other)
        return *this;
    if (m_numData == 0)
        init(other.m_numData);
    // Only as many as the source holds: a shorter source must not be read past its end.
    const int n = std::min(m_numData, other.m_numData);
    if (n > 0)
        std::copy(other.m_data, other.m_data + n, m_data);
    return *this;
}

void ZQdbAry::init(int n)
{
    release();
    if (n > 0) {
        m_data = new double[n]();
        m_numData = n;
        m_ownsMemory = true;
    }
}

void ZQdbAry::init(int n, double* buffer)
{
    release();
    if (n > 0 && buffer) {
        m_data = buffer;
        m_numData = n;
    }
}

void ZQdbAry::makeOwnMemory()
{
    if (m_ownsMemory || m_numData == 0)
        return;
    double* own = new double[m_numData];
    std::copy(m_data, m_data + m_numData, own);
    m_data = own;
    m_ownsMemory = true;
}

double* ZQdbAry::getDataAddress(int i) const
{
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
    if (m_numData > 0)
        out.m_data[0] = 0.0;
    for (int i = 1; i < m_numData; ++i)
        out.m_data[i] = m_data[i] - m_data[i - 1];
    return out;
}
