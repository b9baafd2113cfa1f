// ZQCDErr.cpp -- the per-packet and the whole-run capillary-detection error files.
#include <vfstore/ZQCDErr.h>

#include "PacketFields.h"

#include <os/AtomicFile.h>
#include <pktcodec/Pktcodec.h>
#include <pktcodec/ScanFields.h>

#include <cerrno>
#include <string>

// Writes a line per packet naming the missed capillaries and counts the misses in m_missed. Open
// zeroes the counts, Write adds to them and Close turns them into TotalErr.txt, so the totals
// cover one run from Open to Close.
int ZQCDErr::Open(const char* name, int)
{
    m_missed.fill(0);
    std::filesystem::path data = vfstore::DataPath(name);
    return m_file.Create(data.empty() ? data : data / "CapErr.txt");
}

int ZQCDErr::Write(std::span<const std::byte> packet)
{
    using namespace vfstore;
    std::size_t whole = WholePacketLength(packet);
    // The method byte is the furthest header field tested here, hence the + 1; an incomplete
    // packet has length 0 and is refused too.
    if (whole < CPktcodec::kMethodOffset + 1) {
        m_file.SetError(EINVAL);
        return 0;
    }
    const std::span<const std::byte> bytes = packet.first(whole);
    const pktcodec::ScanFields fields = pktcodec::decodeScanFields(bytes);
    std::string line = std::to_string(fields.packetNumber) + '\t' + std::to_string(fields.detectError);
    // Only packets of one value pair per capillary carry the flags; a raw packet's bytes there are
    // pixels.
    bool pairs = fields.method == 0;
    // The flags are 96 two-byte values after the first 192, so 288 values must fit. A shorter pair
    // packet still gets its line, but lists and counts no capillary.
    if (pairs && whole >= CPktcodec::kRawOffset + 2 * (kFoundFlagsValue + kCapillaries)) {
        bool reverse = fields.direction == 'R';
        // Collected by capillary first, so the line lists them in ascending order for both stroke
        // directions. Flag 0 marks capillary 1 going forward and capillary 96 in reverse.
        bool missed[kCapillaries] = {};
        for (int i = 0; i < kCapillaries; ++i)
            if (pktcodec::decodeRawValue(bytes, kFoundFlagsValue + static_cast<std::size_t>(i)) == 0)
                missed[reverse ? kCapillaries - 1 - i : i] = true;
        for (int cap = 0; cap < kCapillaries; ++cap) {
            if (!missed[cap])
                continue;
            ++m_missed[static_cast<std::size_t>(cap)];
            line += '\t' + std::to_string(cap + 1);
        }
    }
    line += '\n';
    return m_file.Append(line);
}

int ZQCDErr::Close()
{
    // A repeated Close succeeds without writing the totals again.
    if (!m_file.IsOpen())
        return 1;
    std::filesystem::path total = m_file.Path().parent_path() / "TotalErr.txt";
    int ok = m_file.Close();
    std::string text;
    for (int cap = 0; cap < vfstore::kCapillaries; ++cap)
        text +=
            std::to_string(cap + 1) + '\t' + std::to_string(m_missed[static_cast<std::size_t>(cap)]) + '\n';
    std::string error;
    if (!os::replaceFile(total, text, &error)) {
        m_file.SetError(EIO);
        ok = 0;
    }
    return ok;
}
