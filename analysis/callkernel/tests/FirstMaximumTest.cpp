// FirstMaximumTest.cpp -- the summit's place against max_element's: ties, signed zeros and NaNs.
#include <callkernel/FirstMaximum.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FirstMaximum, AgreesWithMaxElement)
{
    const std::vector<std::vector<double>> cases = {
        {5.0},
        {1.0, 2.0, 3.0, 4.0},
        {4.0, 3.0, 2.0, 1.0},
        {1.0, 3.0, 2.0, 3.0, 1.0}, // equal highest: the first
        {-0.0, 0.0, -0.0}, // signed zeros compare equal: the first
        {-3.0, -1.0, -2.0, -1.0}, // all negative
        {kNaN, 1.0, 2.0}, // a NaN first sample is kept
        {1.0, kNaN, 0.5, 2.0, kNaN}, // later NaNs passed over
        {-kInf, -kInf, -5.0},
        {2.0, 2.0, 2.0, 2.0, 2.0},
    };
    for (const auto& v : cases) {
        const auto want = static_cast<std::size_t>(std::max_element(v.begin(), v.end()) - v.begin());
        EXPECT_EQ(callkernel::firstMaximumIndex(v.data(), v.size()), want) << "case of " << v.size();
    }
    EXPECT_EQ(callkernel::firstMaximumIndex(cases[3].data(), cases[3].size()), 1U);
}

} // namespace
