// Numerical kit: index-ranged vector (normally 1-based) backed by std::vector.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <span>
#include <vector>

#include <numkit/Alloc.h>

namespace numkit {

/// A vector whose elements are indexed lo..hi (1..n for the base caller). Indexing is not
/// bounds-checked, as the callers index within ranges they computed themselves.
template <class T>
class Vector {
public:
    Vector() = default;
    /// Elements 1..n, value-initialised (zero). Ends the process when memory runs out.
    explicit Vector(long n) { resize(1, n); }
    Vector(long lo, long hi) { resize(lo, hi); }

    /// Gives the vector the range lo..hi with zeroed elements; false (vector empty) when memory runs
    /// out or the range is negative in length.
    bool tryResize(long lo, long hi) noexcept
    {
        m_data.clear();
        m_lo = lo;
        m_hi = lo - 1;
        if (hi < lo - 1)
            return false;
        try {
            m_data.assign(static_cast<std::size_t>(hi - lo + 1), T{});
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
        m_hi = hi;
        return true;
    }
    void resize(long lo, long hi)
    {
        if (!tryResize(lo, hi))
            runtimeError("allocation failure in vector");
    }
    void release() noexcept
    {
        std::vector<T>().swap(m_data);
        m_hi = m_lo - 1;
    }

    T& operator[](long i) { return m_data[static_cast<std::size_t>(i - m_lo)]; }
    const T& operator[](long i) const { return m_data[static_cast<std::size_t>(i - m_lo)]; }
    T& operator()(long i) { return (*this)[i]; }
    const T& operator()(long i) const { return (*this)[i]; }

    long lo() const { return m_lo; }
    long hi() const { return m_hi; }
    long size() const { return static_cast<long>(m_data.size()); }
    bool empty() const { return m_data.empty(); }
    /// Element lo.
    T* data() { return m_data.data(); }
    const T* data() const { return m_data.data(); }
    std::span<T> span() { return m_data; }
    std::span<const T> span() const { return m_data; }
    void fill(const T& v) { std::fill(m_data.begin(), m_data.end(), v); }

private:
    long m_lo = 1;
    long m_hi = 0;
    std::vector<T> m_data;
};

using DVector = Vector<double>;
using FVector = Vector<float>;
using IVector = Vector<int>;

} // namespace numkit
