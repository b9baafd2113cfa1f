// Numerical kit: 1-based row-major matrix backed by std::vector, with row pointers so that
// m[i][j] reads element (i, j) as the base caller's code expects of its matrices.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

#include <numkit/Alloc.h>

namespace numkit {

template <class T>
class Matrix {
public:
    Matrix() = default;
    /// Rows 1..nr, columns 1..nc, zeroed. Ends the process when memory runs out.
    Matrix(long nr, long nc) { resize(nr, nc); }
    Matrix(const Matrix& o) { copyFrom(o); }
    Matrix& operator=(const Matrix& o)
    {
        if (this != &o)
            copyFrom(o);
        return *this;
    }
    Matrix(Matrix&& o) noexcept { swap(o); }
    Matrix& operator=(Matrix&& o) noexcept
    {
        if (this != &o) {
            Matrix tmp;
            tmp.swap(o);
            swap(tmp);
        }
        return *this;
    }

    /// Rows 1..nr, columns 1..nc, zeroed; false (matrix empty) when memory runs out.
    bool tryResize(long nr, long nc) noexcept
    {
        release();
        if (nr < 0 || nc < 0)
            return false;
        try {
            // One spare leading element: row i starts one element before its column 1, so m[i][0] is
            // always inside the storage and m[i][1..nc] are the row's elements.
            m_data.assign(static_cast<std::size_t>(nr) * static_cast<std::size_t>(nc) + 1, T{});
            m_rows.assign(static_cast<std::size_t>(nr) + 1, nullptr);
        } catch (const std::bad_alloc&) {
            release();
            return false;
        } catch (const std::length_error&) {
            release();
            return false;
        }
        m_nr = nr;
        m_nc = nc;
        linkRows();
        return true;
    }
    void resize(long nr, long nc)
    {
        if (!tryResize(nr, nc))
            runtimeError("allocation failure in matrix");
    }
    void release() noexcept
    {
        std::vector<T>().swap(m_data);
        std::vector<T*>().swap(m_rows);
        m_nr = m_nc = 0;
    }
    void swap(Matrix& o) noexcept
    {
        m_data.swap(o.m_data);
        m_rows.swap(o.m_rows);
        std::swap(m_nr, o.m_nr);
        std::swap(m_nc, o.m_nc);
    }

    T* operator[](long i) { return m_rows[static_cast<std::size_t>(i)]; }
    const T* operator[](long i) const { return m_rows[static_cast<std::size_t>(i)]; }
    T& operator()(long i, long j) { return m_rows[static_cast<std::size_t>(i)][j]; }
    const T& operator()(long i, long j) const { return m_rows[static_cast<std::size_t>(i)][j]; }

    long rows() const { return m_nr; }
    long cols() const { return m_nc; }
    bool empty() const { return m_nr == 0 || m_nc == 0; }
    void fill(const T& v) { std::fill(m_data.begin(), m_data.end(), v); }

private:
    void linkRows()
    {
        m_rows[0] = nullptr;
        for (long i = 1; i <= m_nr; ++i)
            m_rows[static_cast<std::size_t>(i)] = m_data.data() + (i - 1) * m_nc;
    }
    void copyFrom(const Matrix& o)
    {
        m_data = o.m_data;
        m_rows.assign(o.m_rows.size(), nullptr);
        m_nr = o.m_nr;
        m_nc = o.m_nc;
        if (!m_rows.empty())
            linkRows();
    }

    std::vector<T> m_data;
    std::vector<T*> m_rows;
    long m_nr = 0;
    long m_nc = 0;
};

using DMatrix = Matrix<double>;
using FMatrix = Matrix<float>;
using IMatrix = Matrix<int>;

} // namespace numkit
