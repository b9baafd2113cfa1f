// ZQCurrentFile.cpp -- one line of currents per packet.
#include <vfstore/ZQCurrentFile.h>

#include "PacketFields.h"

#include <pktcodec/Pktcodec.h>
#include <pktcodec/ScanFields.h>
#include <scanlink/Scanlink.h>

#include <cerrno>
#include <cstdio>
#include <string>

// Turns each packet's current words into one line of text, scaling the counts to microamperes.
// Open must succeed before Write can append.
int ZQCurrentFile::Open(const char* name)
{
    std::filesystem::path data = vfstore::DataPath(name);
    // An empty path is passed on as it is, so Create fails with ENOENT instead of making
    // current.txt in the working folder.
    return m_file.Create(data.empty() ? data : data / "current.txt");
}

int ZQCurrentFile::Write(std::span<const std::byte> packet)
{
    using namespace vfstore;
    std::size_t whole = WholePacketLength(packet);
    if (whole < CPktcodec::kDataOffset + 2 * kCapillaries) {
        m_file.SetError(EINVAL);
        return 0;
    }
    const std::span<const std::byte> bytes = packet.first(whole);
    const double perCount = Pelix_GetUAmpsPerCount();
    std::string line = std::to_string(pktcodec::decodeScanFields(bytes).packetNumber);
    char value[32];
    // Capillary 1 reads word 95 and capillary 96 reads word 0; at 0.13098039 per count, 2 counts
    // print as 0.262.
    for (int cap = 0; cap < kCapillaries; ++cap) {
        // The instrument stores capillary c's current at word 95 - c.
        unsigned counts = pktcodec::decodeCurrent(bytes, static_cast<std::size_t>(kCapillaries - 1 - cap));
        std::snprintf(value, sizeof value, "\t%.3f", counts * perCount);
        line += value;
    }
    line += '\n';
    return m_file.Append(line);
}
