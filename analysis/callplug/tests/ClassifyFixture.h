// ClassifyFixture.h -- small wells of hand-drawn band events and a mobility model of fixed interval for
// the classification and band-filter tests.
#pragma once

#include "ChannelArrays.h"

#include <callplug/adapter/ZQCapSequen.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace classify_test {

/// A model whose interval is the same everywhere and whose shifts are zero.
class FixedInterval : public callplug::ZQMobilShift {
public:
    explicit FixedInterval(double interval) : callplug::ZQMobilShift(4)
    {
        startScan = 0;
        endScan = 100000;
        intervalCoef[0] = interval / 0.7071068;
    }
};

/// Four channel arrays of n scans, wrapped by a well with refHeight 100 and a fixed interval.
struct Fixture : callplug_test::ChannelArrays {
    std::unique_ptr<callplug::ZQCapSequen> well;

    using ChannelArrays::ChannelArrays;
    /// Three isolated bands of ordinary height in every channel from scan `from` on, so that the
    /// peak-width model can be fitted.
    void widthSamples(int from)
    {
        for (int c = 0; c < static_cast<int>(channels.size()); ++c)
            for (int k = 0; k < 3; ++k)
                band(c, from + 40 * k + 10 * c, 100.0);
    }
    callplug::ZQCapSequen& make(double interval = 10.0, double rate = 1.0)
    {
        well = std::make_unique<callplug::ZQCapSequen>(
            static_cast<int>(channels.size()), static_cast<int>(channels[0].size()), pointers.data(), rate);
        well->setRefHeight(100.0);
        well->setMobilityModel(std::make_unique<FixedInterval>(interval));
        return *well;
    }
};

} // namespace classify_test
