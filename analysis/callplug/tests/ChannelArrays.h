// ChannelArrays.h -- zero-filled channel arrays that a test well wraps, and the clean bands drawn on them.
#pragma once

#include <initializer_list>
#include <vector>

namespace callplug_test {

/// numChnls channel arrays of n scans, with the pointers a well is built from.
struct ChannelArrays {
    std::vector<std::vector<double>> channels;
    std::vector<double*> pointers;

    explicit ChannelArrays(int n, int numChnls = 4) : channels(numChnls, std::vector<double>(n, 0.0))
    {
        for (auto& c : channels)
            pointers.push_back(c.data());
    }
    /// Samples from scan first on.
    void put(int c, int first, std::initializer_list<double> v)
    {
        for (double x : v)
            channels[c][first++] = x;
    }
    /// A clean five-scan band of height h centred on scan t.
    void band(int c, int t, double h) { put(c, t - 2, {0.3 * h, 0.7 * h, h, 0.7 * h, 0.3 * h}); }
};

} // namespace callplug_test
