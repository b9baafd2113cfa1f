// WholeReadTest.cpp -- a good-class synthetic read driven through the module's exports as the batch
// caller drives them, its calls scored against the truth.
#include "PluginModule.h"

#include <qksynth/ReadScore.h>
#include <qksynth/SynthTrace.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using callplug::test::PluginModule;

namespace {

// 64-bit FNV-1a over the bytes of what the plug-in handed back.
struct Digest {
    std::uint64_t h = 1469598103934665603ULL;
    template <class T>
    void add(const T* p, std::size_t n)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n * sizeof(T); ++i) {
            h ^= b[i];
            h *= 1099511628211ULL;
        }
    }
    template <class T>
    void add(const T& v)
    {
        add(&v, 1);
    }
};

struct CalledRead {
    std::string sequence; ///< the truth
    std::string calls;
    int first = 0, last = 0;
    float quality = 0;
    std::uint64_t digest = 0; ///< the caller's arrays after procedure 5 and every reported record
};

// A read from raw counts through all six procedures.
CalledRead callRead(const qksynth::SynthParams& params)
{
    const qksynth::SynthTrace t = qksynth::makeTrace(params);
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
    CalledRead out;
    out.sequence = t.sequence;
    for (short p = 0; p <= 5; ++p)
        if (m.ExecuteProcedure(0, p, 0) != 1) {
            ADD_FAILURE() << "procedure " << p << " failed";
            return out;
        }
    int num = 0;
    const callplug::CalledBaseRecord* r = m.ReportSequence(0, &num, &out.first, &out.last, &out.quality);
    Digest d;
    for (const auto& b : buffers)
        d.add(b.data(), b.size());
    d.add(num);
    d.add(out.first);
    d.add(out.last);
    d.add(out.quality);
    for (int i = 0; i < num; ++i) {
        out.calls += r[i].letter;
        d.add(r[i].letter);
        d.add(r[i].numPeaks);
        d.add(r[i].confidence);
        d.add(r[i].probability, 4);
        d.add(r[i].descriptor);
        d.add(r[i].peaks, static_cast<std::size_t>(r[i].numPeaks));
    }
    out.digest = d.h;
    return out;
}

// Good read 1, called once for the tests below.
const CalledRead& goodRead()
{
    static const CalledRead read = callRead(qksynth::readParams(qksynth::ReadClass::good, 1));
    return read;
}

TEST(WholeRead, GoodReadIsCalledWithFewErrorsInItsGoodRegion)
{
    const CalledRead& read = goodRead();
    const int num = static_cast<int>(read.calls.size());
    EXPECT_GT(read.quality, 0.0f);
    ASSERT_GE(read.first, 0);
    ASSERT_LT(read.last, num);
    ASSERT_GT(read.last, read.first);
    const qksynth::ReadScore good = qksynth::scoreCalls(
        read.sequence, read.calls.substr(static_cast<std::size_t>(read.first),
                                         static_cast<std::size_t>(read.last - read.first + 1)));
    const qksynth::ReadScore whole = qksynth::scoreCalls(read.sequence, read.calls);
    RecordProperty("GoodRegionBases", read.last - read.first + 1);
    std::printf(
        "good region %d bases: %ld errors (%ld mism, %ld ins, %ld del, %ld IUPAC) over %ld truth bases; "
        "whole read %zu calls: %ld errors over %ld truth bases; quality %.3f\n",
        read.last - read.first + 1, good.errors(), good.mismatches, good.insertions, good.deletions,
        good.ambiguous, good.truth, read.calls.size(), whole.errors(), whole.truth, read.quality);
    ASSERT_GT(good.truth, 0);
    EXPECT_LT(1000.0 * static_cast<double>(good.errors()) / static_cast<double>(good.truth), 10.0);
}

// Speed work must not change a single output: the processed arrays and every reported record of
// the read above hash to the value recorded when the procedures were last changed on purpose. A
// deliberate change of results updates kRecorded (the failure prints the new value);
// bench/callplug's callplug_digest checks the whole fixed read set the same way.
TEST(WholeRead, OutputsMatchTheRecordedDigest)
{
    constexpr std::uint64_t kRecorded = 0xa3e1216922dbe739ULL;
    EXPECT_EQ(goodRead().digest, kRecorded) << std::hex << "digest 0x" << goodRead().digest;
}

} // namespace

namespace {

// Reads whose last event in a channel has its first peak on the signal's last scan: a channel search
// finds that event and the merged search does not, so a recorded walk must not hand it to a merged
// walk, nor end a channel walk before it. Debug builds hold every walk against a fresh search and
// stop the process where they differ.
TEST(WholeRead, AnEventPeakingOnTheLastScanIsWalkedAsTheSearchesFindIt)
{
    for (auto [c, i] : {std::pair{qksynth::ReadClass::medium, 0}, std::pair{qksynth::ReadClass::poor, 3}}) {
        const CalledRead read = callRead(qksynth::readParams(c, i, qksynth::Variety::wide));
        EXPECT_GT(read.calls.size(), 100u) << qksynth::readClassName(c) << " " << i;
    }
}

} // namespace
