// ZQunAry.cpp -- storage and copying of unsigned 16-bit arrays.
#include <math/ZQdbAry.h>

#include <algorithm>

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
    init(other.m_numData);
    if (m_numData > 0)
        std::copy(other.m_data, other.m_data + m_numData, m_data);
}

ZQunAry::~ZQunAry()
{
    release();
}

void ZQunAry::release()
{
    if (m_ownsMemory)
        delete[] m_data;
    m_data = nullptr;
    m_numData = 0;
    m_ownsMemory = false;
}

ZQunAry& ZQunAry::operator=(const ZQunAry& other)
{
    if (this == &other)
        return *this;
    if (m_numData == 0)
        init(other.m_numData);
    const int n = std::min(m_numData, other.m_numData);
    if (n > 0)
        std::copy(other.m_data, other.m_data + n, m_data);
    return *this;
}

void ZQunAry::init(int n)
{
    release();
    if (n > 0) {
        m_data = new unsigned short[n]();
        m_numData = n;
        m_ownsMemory = true;
    }
}

void ZQunAry::init(int n, unsigned short* buffer)
{
    release();
    if (n > 0 && buffer) {
        m_data = buffer;
        m_numData = n;
    }
}
