// quant/Allocate2D.h -- the zeroed tables the spot finder works in: rows of values over one block,
// refused with a message when the block cannot be had.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

/// Shows "Insufficient memory to perform operation" (information icon).
void showInsufficientMemory();

template <class T>
class Table2D;

/// A zeroed table of rows x columns values of T; an empty one, after "Insufficient memory to
/// perform operation", when its bytes cannot be counted, exceed maxBytes (no limit unless given)
/// or cannot be had.
template <class T>
Table2D<T> allocate2D(std::size_t rows, std::size_t columns,
                      std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

/// rows x columns values of T, zeroed, in one block addressed by row. A table that could not be
/// had is empty and tests false.
template <class T>
class Table2D {
public:
    Table2D() = default;
    explicit operator bool() const { return m_valid; }
    std::size_t rows() const { return m_rows; }
    std::size_t columns() const { return m_columns; }
    T* operator[](std::size_t row) { return m_cells.data() + row * m_columns; }
    const T* operator[](std::size_t row) const { return m_cells.data() + row * m_columns; }

private:
    template <class U>
    friend Table2D<U> allocate2D(std::size_t, std::size_t, std::size_t);
    std::vector<T> m_cells;
    std::size_t m_rows = 0;
    std::size_t m_columns = 0;
    bool m_valid = false;
};

template <class T>
Table2D<T> allocate2D(std::size_t rows, std::size_t columns, std::size_t maxBytes)
{
    Table2D<T> table;
    const std::size_t most = maxBytes / sizeof(T);
    if (columns != 0 && rows > most / columns) {
        showInsufficientMemory();
        return table;
    }
    try {
        table.m_cells.assign(rows * columns, T{});
    } catch (const std::bad_alloc&) {
        showInsufficientMemory();
        return table;
    } catch (const std::length_error&) {
        showInsufficientMemory();
        return table;
    }
    table.m_rows = rows;
    table.m_columns = columns;
    table.m_valid = true;
    return table;
}
