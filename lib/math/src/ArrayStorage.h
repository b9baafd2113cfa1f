// ArrayStorage.h -- the owning-or-wrapping storage both numeric array classes keep.
#pragma once

#include <algorithm>

namespace math_detail {

/// Frees owned storage and leaves the array empty and not owning.
template <class T>
void releaseStorage(T*& data, int& count, bool& owns)
{
    if (owns)
        delete[] data;
    data = nullptr;
    count = 0;
    owns = false;
}

/// n zeroed elements of the array's own; empty when n is not positive.
template <class T>
void allocateStorage(T*& data, int& count, bool& owns, int n)
{
    releaseStorage(data, count, owns);
    if (n > 0) {
        data = new T[n]();
        count = n;
        owns = true;
    }
}

/// Wraps a caller's buffer without owning it; empty when n is not positive or buffer is null.
template <class T>
void wrapStorage(T*& data, int& count, bool& owns, int n, T* buffer)
{
    releaseStorage(data, count, owns);
    if (n > 0 && buffer) {
        data = buffer;
        count = n;
    }
}

/// Assignment of the arrays: an empty array first takes the source's size; then as many
/// elements are copied as both hold, so a shorter source is never read past its end.
template <class T>
void assignStorage(T*& data, int& count, bool& owns, const T* source, int sourceCount)
{
    if (count == 0) {
        // Every element of fresh storage is copied over below, so it is not cleared first.
        releaseStorage(data, count, owns);
        if (sourceCount > 0) {
            data = new T[sourceCount];
            count = sourceCount;
            owns = true;
        }
    }
    const int n = std::min(count, sourceCount);
    if (n > 0)
        std::copy(source, source + n, data);
}

} // namespace math_detail
