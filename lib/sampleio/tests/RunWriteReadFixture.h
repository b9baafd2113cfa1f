// RunWriteReadFixture.h -- runs written with the library's own writer, for the reader tests.
#pragma once

#include "SampleFileSet.h"
#include "ScanPacketMaker.h"

#include <sampleio/CapFileInfo.h>

#include <os/NamedObjects.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace runfixture {

constexpr int kCaps = 96;

// Headers of a run: one per capillary and the run scan file's last.
inline std::vector<ZQCapFileInfo> runHeaders()
{
    std::vector<ZQCapFileInfo> h(kCaps + 1);
    for (int i = 0; i <= kCaps; ++i) {
        SetHeaderText(h[static_cast<std::size_t>(i)].sampleName,
                      std::string("S").append(std::to_string(i)).c_str());
        h[static_cast<std::size_t>(i)].numCapillaries = kCaps;
    }
    return h;
}

// A two-channel scan of one line in the given stroke direction: capillary i (delivered in stroke
// order) reads 10 i + n and 10 i + n + 5 in its two channels.
inline CPktcodec scan(int n, char direction)
{
    testpkt::ScanPacket s;
    s.direction = direction;
    s.currents.resize(96);
    for (int k = 0; k < 96; ++k)
        s.currents[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(7000 + k);
    s.raw.resize(192);
    for (int k = 0; k < 96; ++k) {
        const int cap = direction == 'F' ? k : 95 - k; // a reverse stroke delivers them backwards
        s.raw[static_cast<std::size_t>(2 * k)] = static_cast<std::uint16_t>(10 * cap + n);
        s.raw[static_cast<std::size_t>(2 * k + 1)] = static_cast<std::uint16_t>(10 * cap + n + 5);
    }
    return s.make();
}

// Scan n (from 0) of a two-channel run, one line per packet; odd scans are reverse strokes.
// Capillary i reads current 7000 + (95 - i) and channels 10 i + n and 10 i + n + 5.
inline CPktcodec scan(int n)
{
    return scan(n, n % 2 ? 'R' : 'F');
}

inline std::uint32_t current(int capillary)
{
    return 7000u + static_cast<std::uint32_t>(95 - capillary);
}
inline std::uint32_t channel1(int capillary, int line)
{
    return static_cast<std::uint32_t>(10 * capillary + line - 1);
}
inline std::uint32_t channel2(int capillary, int line)
{
    return channel1(capillary, line) + 5;
}

inline std::filesystem::path capFile(const std::filesystem::path& folder, int i)
{
    return sampleio::ZQSampleFileSet::DefaultPath(folder, i, kCaps, true);
}

// Publishes `xh` as the run control does for capillary A01 before a run: the "A01E HDR" mapping
// holds its length (4 bytes) and then its bytes.
inline bool publishExtendedHeader(os::NamedMapping& mapping, const std::vector<std::uint8_t>& xh)
{
    if (!mapping.create("A01E HDR", 4 + xh.size()))
        return false;
    const std::uint32_t len = static_cast<std::uint32_t>(xh.size());
    std::memcpy(mapping.data(), &len, 4);
    std::memcpy(mapping.data() + 4, xh.data(), xh.size());
    return true;
}

} // namespace runfixture
