// FuzzCallplug.cpp -- arbitrary four-channel data, signal range and rate through the plug-in's
// procedures in order, as a host would drive them, without loading the module.
#include <callplug/PluginSamples.h>

#include <os/ByteOrder.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The scans one input gives at most. The fuzzer's cap is short enough for hundreds of inputs a
// second yet long enough for every step to run on a few dozen peaks; the replay of whole reads
// (CallplugWholeReads) is built with the length of a read.
#ifndef FUZZ_CALLPLUG_MAX_SCANS
#define FUZZ_CALLPLUG_MAX_SCANS 280
#endif

// Input: rate in hundredths of a scan per second, start and end (little-endian 16-bit each), then
// scans of four little-endian signed 16-bit samples.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kHeader = 6;
    constexpr int kMaxScans = FUZZ_CALLPLUG_MAX_SCANS;
    if (size < kHeader)
        return 0;
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    const float rate = os::loadLE16(bytes.subspan(0, 2)) / 100.0f;
    const int start = os::loadLE16(bytes.subspan(2, 2));
    const int end = os::loadLE16(bytes.subspan(4, 2));
    const int scans = static_cast<int>(std::min<std::size_t>((size - kHeader) / 8, kMaxScans));
    std::vector<std::vector<double>> channels(4, std::vector<double>(static_cast<std::size_t>(scans)));
    for (int i = 0; i < scans; ++i)
        for (int c = 0; c < 4; ++c) {
            const std::size_t at =
                kHeader + static_cast<std::size_t>(i) * 8 + static_cast<std::size_t>(c) * 2;
            channels[c][i] = static_cast<std::int16_t>(os::loadLE16(bytes.subspan(at, 2)));
        }
    double* rows[4] = {channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data()};

    callplug::PluginSamples samples;
    samples.reset(1);
    samples.setRawData(0, rows, 4, scans, rate, "ACGT");
    if (start != 0 || end != 0)
        samples.setSignalRange(0, start, end);
    for (int p = 0; p < callplug::PluginSamples::kNumProcedures; ++p)
        if (!samples.execute(0, p))
            break;
    return 0;
}
