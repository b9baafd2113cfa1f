// WholeReadTest.cpp -- a good-class synthetic read driven through the module's exports as the batch
// caller drives them, its calls scored against the truth.
#include "PluginModule.h"

#include <qksynth/ReadScore.h>
#include <qksynth/SynthTrace.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using callplug::test::PluginModule;

namespace {

TEST(WholeRead, GoodReadIsCalledWithFewErrorsInItsGoodRegion)
{
    const qksynth::SynthTrace t = qksynth::makeTrace(qksynth::readParams(qksynth::ReadClass::good, 1));
    const int n = static_cast<int>(t.observed.size());
    // The host's five buffers: raw counts of the four channels, then the current.
    std::vector<std::vector<double>> buffers(5, std::vector<double>(static_cast<std::size_t>(n)));
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        for (std::size_t c = 0; c < 4; ++c)
            buffers[c][i] = std::round(t.observed[i][c]);
        buffers[4][i] = t.current[i];
    }
    double* rows[5] = {buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data(),
                       buffers[4].data()};
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float* matrix[4] = {identity[0], identity[1], identity[2], identity[3]};

    PluginModule m;
    const float rate = 2.89f; // scan-rate code 1
    m.SetNumSamples(1);
    m.SetRawData(0, rows, 4, n, rate, "ACGT");
    m.SetSignalRange(0, static_cast<int>(static_cast<double>(rate) * 800.0), n - 1);
    m.SetApproxiamtePeakWidth(0, -1);
    m.SetSpecSepMatrix(0, matrix);
    for (short p = 0; p <= 5; ++p)
        ASSERT_EQ(m.ExecuteProcedure(0, p, 0), 1) << "procedure " << p;

    int num = 0, first = 0, last = 0;
    float quality = 0;
    const callplug::CalledBaseRecord* r = m.ReportSequence(0, &num, &first, &last, &quality);
    EXPECT_GT(quality, 0.0f);
    std::string calls;
    for (int i = 0; i < num; ++i)
        calls += r[i].letter;
    ASSERT_GE(first, 0);
    ASSERT_LT(last, num);
    ASSERT_GT(last, first);
    const qksynth::ReadScore good =
        qksynth::scoreCalls(t.sequence, calls.substr(static_cast<std::size_t>(first),
                                                     static_cast<std::size_t>(last - first + 1)));
    const qksynth::ReadScore whole = qksynth::scoreCalls(t.sequence, calls);
    RecordProperty("GoodRegionBases", last - first + 1);
    std::printf(
        "good region %d bases: %ld errors (%ld mism, %ld ins, %ld del, %ld IUPAC) over %ld truth bases; "
        "whole read %zu calls: %ld errors over %ld truth bases; quality %.3f\n",
        last - first + 1, good.errors(), good.mismatches, good.insertions, good.deletions, good.ambiguous,
        good.truth, calls.size(), whole.errors(), whole.truth, quality);
    ASSERT_GT(good.truth, 0);
    EXPECT_LT(1000.0 * static_cast<double>(good.errors()) / static_cast<double>(good.truth), 10.0);
}

} // namespace
