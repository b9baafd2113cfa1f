// ShortReadTest.cpp -- reads of 10-minute runs, recorded by the simulated instrument, called
// through the module's exports as the batch caller calls them. Three good reads once made one
// procedure give up: a few scans of overlapping bands taken for a primer, a widened primer run
// that reached the end of the read, an end cut back below two baseline windows. A fourth holds a
// channel with too few clean bands for the width fit, and is not called.
#include "PluginModule.h"

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using callplug::test::PluginModule;

namespace {

// A sample file: one record of five 32-bit little-endian counts a scan (the current, then the four
// dye channels), then a trailer of 632 bytes whose field at 616 is the number of scans.
constexpr std::size_t kRecordBytes = 20;
constexpr std::size_t kTrailerBytes = 632;
constexpr std::size_t kScanCountAt = 616;

std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
}

// The host's five buffers (the four channels, then the current) of the first `scans` scans.
std::vector<std::vector<double>> readScans(const std::string& name, int scans)
{
    const std::string bytes = testkit::readFile(std::filesystem::path(CORVEX_TEST_DATA) / name);
    if (bytes.size() < kTrailerBytes) {
        ADD_FAILURE() << name << ": shorter than its trailer";
        return {};
    }
    const std::size_t recorded = le32(bytes, bytes.size() - kTrailerBytes + kScanCountAt);
    if (recorded * kRecordBytes + kTrailerBytes > bytes.size() ||
        static_cast<std::size_t>(scans) > recorded) {
        ADD_FAILURE() << name << ": " << recorded << " scans recorded, " << scans << " asked";
        return {};
    }
    std::vector<std::vector<double>> buffers(5, std::vector<double>(static_cast<std::size_t>(scans)));
    for (std::size_t i = 0; i < static_cast<std::size_t>(scans); ++i) {
        buffers[4][i] = le32(bytes, kRecordBytes * i);
        for (std::size_t c = 0; c < 4; ++c)
            buffers[c][i] = le32(bytes, kRecordBytes * i + 4 * (c + 1));
    }
    return buffers;
}

struct ShortRead {
    const char* file;
    int scans; ///< the length the run had when the read was lost
};

// A read handed to the module as the batch caller hands a sample over: its start at 800 s lies
// past the end of a 10-minute run, and the module keeps the whole run as the signal.
struct HandedOver {
    std::vector<std::vector<double>> buffers;
    double* rows[5] = {};
    float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float* matrix[4] = {identity[0], identity[1], identity[2], identity[3]};
    PluginModule m;

    explicit HandedOver(const ShortRead& read) : buffers(readScans(read.file, read.scans))
    {
        if (buffers.size() != 5u)
            return;
        for (std::size_t c = 0; c < 5; ++c)
            rows[c] = buffers[c].data();
        const float rate = 1.76f; // scan-rate code 0, the rate these runs were recorded at
        m.SetNumSamples(1);
        m.SetRawData(0, rows, 4, read.scans, rate, "ACGT");
        m.SetSignalRange(0, static_cast<int>(static_cast<double>(rate) * 800.0), read.scans - 1);
        m.SetApproxiamtePeakWidth(0, -1);
        m.SetSpecSepMatrix(0, matrix);
    }
};

class ShortReadTest : public testing::TestWithParam<ShortRead> { };

TEST_P(ShortReadTest, EveryProcedureSucceedsAndTheReadHasAGoodRegion)
{
    HandedOver h(GetParam());
    ASSERT_EQ(h.buffers.size(), 5u);
    PluginModule& m = h.m;
    for (short p = 0; p <= 5; ++p)
        ASSERT_EQ(m.ExecuteProcedure(0, p, 0), 1) << "procedure " << p;

    int num = 0, first = 0, last = 0;
    float quality = 0.0f;
    const callplug::CalledBaseRecord* r = m.ReportSequence(0, &num, &first, &last, &quality);
    ASSERT_NE(r, nullptr);
    // About 100 bases a 10-minute read, and a stretch of confident calls among them.
    EXPECT_GE(num, 80);
    EXPECT_GT(quality, 0.0f);
    EXPECT_GE(first, 0);
    EXPECT_LT(first, last);
    EXPECT_LT(last, num);
}

INSTANTIATE_TEST_SUITE_P(TenMinuteRuns, ShortReadTest,
                         testing::Values(ShortRead{"short-read-false-primer.rsd", 1192},
                                         ShortRead{"short-read-primer-to-end.rsd", 1190},
                                         ShortRead{"short-read-end-cut-back.rsd", 1177}));

// One channel of this read holds two clean single bands: too few to fit the band width along the
// read, so the band filter has no width to filter by. The read fails there and nothing is called;
// the caller's arrays are left as the earlier procedures left them.
TEST(ShortRead, TooFewCleanBandsInAChannelFailTheBandFilterAndNothingIsCalled)
{
    HandedOver h(ShortRead{"short-read-few-clean-bands.rsd", 1191});
    ASSERT_EQ(h.buffers.size(), 5u);
    PluginModule& m = h.m;
    for (short p = 0; p <= 2; ++p)
        ASSERT_EQ(m.ExecuteProcedure(0, p, 0), 1) << "procedure " << p;
    const std::vector<std::vector<double>> before = h.buffers;
    EXPECT_EQ(m.ExecuteProcedure(0, 3, 0), 0);
    EXPECT_EQ(h.buffers, before);
    int num = -1, first = 0, last = 0;
    float quality = -1.0f;
    const callplug::CalledBaseRecord* r = m.ReportSequence(0, &num, &first, &last, &quality);
    EXPECT_TRUE(r == nullptr || num == 0) << num << " bases";
}

} // namespace
