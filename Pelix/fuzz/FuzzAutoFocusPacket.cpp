// FuzzAutoFocusPacket.cpp -- the autofocus analysis on arbitrary scan packets: the first bytes
// choose the scan geometry, the rest is cut into packets of the sizes the next bytes name.
#include <pelix/FocusAnalysis.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    FocusAnalysis analysis(1 + data[0] % 96);
    analysis.SetGeometry(1 + data[1] % 60, data[2] * 10, 1 + 2 * (data[3] % 11));
    const bool fine = data[0] & 0x80;
    analysis.PrepareScan(1 + data[1] % 180, fine);
    std::size_t at = 4;
    std::vector<std::byte> packet;
    while (at + 2 <= size) {
        std::size_t length = (static_cast<std::size_t>(data[at]) << 8 | data[at + 1]) % 29025;
        at += 2;
        packet.assign(length, std::byte{0});
        for (std::size_t i = 0; i < length && at + i < size; ++i)
            packet[i] = static_cast<std::byte>(data[at + i]);
        at += length;
        analysis.OnScanPacket(packet);
    }
    analysis.RatePeakHeights();
    analysis.FindFocus(data[2]);
    return 0;
}
