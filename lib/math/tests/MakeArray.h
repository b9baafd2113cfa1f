// MakeArray.h -- a flat array filled from a list, for the array tests.
#pragma once
#include <math/ZQdbAry.h>

#include <vector>

namespace mathtest {

inline ZQdbAry make(const std::vector<double>& v)
{
    ZQdbAry a(static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i)
        a[static_cast<int>(i)] = v[i];
    return a;
}

} // namespace mathtest
