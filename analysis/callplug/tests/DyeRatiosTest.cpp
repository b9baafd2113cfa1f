// DyeRatiosTest.cpp -- the cross-talk ratios read in place against the well's own ratio mode over a
// copy of the listed scans.
#include "../src/DyeRatios.h"

#include <tracekit/ZQWell.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// What the well answers for every other dye when it holds only the listed scans.
std::vector<double> ratiosOfCopy(const std::vector<std::vector<double>>& samples,
                                 const std::vector<int>& scans, int d)
{
    const int n = static_cast<int>(samples.size());
    std::vector<std::vector<double>> copy(samples.size());
    std::vector<double*> rows(samples.size());
    for (int c = 0; c < n; ++c) {
        for (const int i : scans)
            copy[c].push_back(samples[c][i]);
        rows[c] = copy[c].data();
    }
    const tracekit::ZQWell well(n, static_cast<int>(scans.size()), rows.data(), 1.0);
    std::vector<double> out(samples.size());
    for (int c = 0; c < n; ++c)
        if (c != d)
            out[c] = well.mostProbableRatioOf(c, d, 0.95);
    return out;
}

TEST(DyeRatios, InPlaceRatiosAreTheCopiedWellsBitForBit)
{
    // Channel counts on both paths, with samples below zero, ratios past the limit and scans the
    // measured dye is too low in; a short list keeps few ratios, so that the smallest sets the
    // bin; the last case gives the dye no positive sample at all.
    struct Case {
        int channels;
        int length;
        double lowest;
        bool dyePositive;
    };
    const Case cases[] = {{4, 400, -0.2, true}, {4, 400, 0.0, true}, {4, 24, -0.2, true},
                          {3, 400, -0.2, true}, {3, 24, 0.0, true},  {5, 400, -0.1, true},
                          {4, 400, -0.2, false}};
    std::mt19937 random(7);
    for (const Case& k : cases) {
        std::uniform_real_distribution<double> sample(k.lowest, 1.5);
        std::vector<std::vector<double>> samples(static_cast<std::size_t>(k.channels),
                                                 std::vector<double>(static_cast<std::size_t>(k.length)));
        for (auto& column : samples)
            for (double& v : column)
                v = sample(random);
        std::vector<int> scans;
        for (int i = 3; i < k.length; i += 1 + static_cast<int>(random() % 3))
            scans.push_back(i);
        std::vector<std::vector<double>> kept;
        for (int d = 0; d < k.channels; ++d) {
            if (!k.dyePositive)
                for (double& v : samples[d])
                    v = -std::abs(v);
            std::vector<double*> cols;
            for (auto& column : samples)
                cols.push_back(column.data());
            std::vector<double> got(samples.size(), -1.0);
            callplug::detail::ratiosToDye(cols, scans, d, 0.95, got, kept);
            const std::vector<double> want = ratiosOfCopy(samples, scans, d);
            for (int c = 0; c < k.channels; ++c) {
                if (c == d)
                    continue;
                SCOPED_TRACE(testing::Message() << k.channels << " channels, " << k.length << " scans, dye "
                                                << d << ", channel " << c);
                EXPECT_EQ(std::memcmp(&got[c], &want[c], sizeof(double)), 0) << got[c] << " vs " << want[c];
                if (!k.dyePositive) {
                    EXPECT_EQ(got[c], 0.0);
                }
            }
        }
    }
}

} // namespace
