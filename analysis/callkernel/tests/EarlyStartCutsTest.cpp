// EarlyStartCutsTest.cpp -- the cut after a primer's smooth remains and after a low early stretch,
// under both generations' rules, on hand-made channels at one scan a second.
#include <callkernel/LowEarlyStretch.h>
#include <callkernel/PrimerResidual.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using Channels = std::vector<std::vector<double>>;

double at(const Channels& x, int c, int s)
{
    const auto& t = x[static_cast<std::size_t>(c)];
    return t[static_cast<std::size_t>(std::clamp(s, 0, static_cast<int>(t.size()) - 1))];
}

bool dipIn(const Channels& x, int c, int s)
{
    return s > 0 && s + 1 < static_cast<int>(x[0].size()) && at(x, c, s) < at(x, c, s - 1) &&
           at(x, c, s) < at(x, c, s + 1);
}

bool peakIn(const Channels& x, int c, int s)
{
    return s > 0 && s + 1 < static_cast<int>(x[0].size()) && at(x, c, s) > at(x, c, s - 1) &&
           at(x, c, s) > at(x, c, s + 1);
}

template <class Real>
std::optional<int> residualCut(const Channels& x, double rate,
                               const callkernel::PrimerResidualRules<Real>& rules)
{
    const int n = static_cast<int>(x[0].size());
    return callkernel::startAfterPrimerResidual(
        static_cast<int>(x.size()), 0, n - 1, rate, rules, [&](int c, int s) { return at(x, c, s); },
        [&](int c, int s) { return dipIn(x, c, s); }, [&](int c, int s) { return peakIn(x, c, s); });
}

// 1000 scans: a rippled hump over scans 0..59 (5 up to 20 at scan 30, odd scans 1 higher), then
// noise alternating 1 and 2. The stretch after 300 s sets a lift of 2 and a fall of 1 over three
// scans; the hump's fall ends its run at scan 32, and the first dip after it is scan 34.
Channels residual()
{
    Channels x(2, std::vector<double>(1000));
    for (auto& t : x)
        for (int s = 0; s < 1000; ++s)
            t[static_cast<std::size_t>(s)] = s < 60 ? 20 - 0.5 * std::abs(s - 30) + s % 2 : 1.0 + s % 2;
    return x;
}

TEST(PrimerResidual, BothGenerationsCutAtTheFirstDipAfterTheRun)
{
    const Channels x = residual();
    EXPECT_EQ(residualCut(x, 1.0, callkernel::kNewerPrimerResidual), 34);
    EXPECT_EQ(residualCut(x, 1.0, callkernel::kOlderPrimerResidual), 34);
}

TEST(PrimerResidual, NoCutWithoutASmoothRunOrWithAHostileRate)
{
    Channels flat(2, std::vector<double>(1000));
    for (auto& t : flat)
        for (int s = 0; s < 1000; ++s)
            t[static_cast<std::size_t>(s)] = 1.0 + s % 2;
    EXPECT_EQ(residualCut(flat, 1.0, callkernel::kNewerPrimerResidual), std::nullopt);
    EXPECT_EQ(residualCut(flat, 1.0, callkernel::kOlderPrimerResidual), std::nullopt);
    // A rate whose 300 s overflow a scan count saturates and leaves no stretch to measure; a rate
    // of no time at all measures nothing either.
    for (const double rate : {1e12, 1e300, -1e12, 0.0})
        EXPECT_EQ(residualCut(residual(), rate, callkernel::kOlderPrimerResidual), std::nullopt) << rate;
}

// 1000 scans: low noise (1 and 2) up to scan 39, a ramp from 2 at scan 40 to 100 at scan top, then
// blocks of 15 scans whose odd scans reach 99 and 60 by turns (10 elsewhere). The last dip below a
// fifth of the maximum is scan 38.
Channels lowStart(int top)
{
    Channels x(2, std::vector<double>(1000));
    for (auto& t : x)
        for (int s = 0; s < 1000; ++s) {
            double v = 10.0;
            if (s < 40)
                v = 1.0 + s % 2;
            else if (s <= top)
                v = 2.0 + (s - 40) * (98.0 / (top - 40));
            else if (s >= top + 15 && s % 2 == 1)
                v = (s - top - 15) / 15 % 2 == 0 ? 99.0 : 60.0;
            t[static_cast<std::size_t>(s)] = v;
        }
    return x;
}

std::optional<int> lowStretchCut(const Channels& x, callkernel::LowEarlyStretchRules rules)
{
    return callkernel::startAfterLowEarlyStretch(
        static_cast<int>(x.size()), 0, static_cast<int>(x[0].size()) - 1, 1.0, rules,
        [&](int c, int s) { return at(x, c, s); }, [&](int c, int s) { return dipIn(x, c, s); },
        [&](int c, int lo, int hi) {
            double m = at(x, c, lo);
            for (int s = lo; s <= hi; ++s)
                m = std::max(m, at(x, c, s));
            return m;
        });
}

TEST(LowEarlyStretch, CutsAtTheLastLowDipBeforeTheMaximum)
{
    // The maximum inside the first 150 s: both generations cut; on the window's last scan only
    // the newer one takes it.
    EXPECT_EQ(lowStretchCut(lowStart(100), callkernel::kNewerLowEarlyStretch), 38);
    EXPECT_EQ(lowStretchCut(lowStart(100), callkernel::kOlderLowEarlyStretch), 38);
    EXPECT_EQ(lowStretchCut(lowStart(150), callkernel::kNewerLowEarlyStretch), 38);
    EXPECT_EQ(lowStretchCut(lowStart(150), callkernel::kOlderLowEarlyStretch), std::nullopt);
}

} // namespace
