// FuzzCapscanPacket.cpp -- the intensity reader and the locator fed untrusted response packets.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "capscan/ZQCapDetectn.h"
#include "capscan/ZQCapReader.h"

// The first byte picks the bank installation; the rest is one packet, repeated as the strokes of
// both directions (the direction byte is flipped every stroke) so that the searches run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    int installed[6];
    for (int s = 0; s < 6; ++s)
        installed[s] = (data[0] >> s) & 1;
    auto packet = std::make_unique<IRSP_TYPE>();
    std::memset(packet->bytes, 0, sizeof packet->bytes);
    std::memcpy(packet->bytes, data + 1, std::min(size - 1, sizeof packet->bytes));
    ZQCapReader reader;
    ZQCapDetectn det;
    const std::uint8_t direction = packet->bytes[74];
    // Sixteen strokes reach the dip searches of the reader; the locator shares their code and
    // gets a few strokes only, to keep a run short.
    for (int k = 0; k < 16; ++k) {
        if (direction == 'F' || direction == 'R')
            packet->bytes[74] = (k % 2) ? 'R' : 'F';
        reader.Initiate(*packet, installed, k % 3);
        if (k < 4)
            det.InitiateLoc(*packet, installed, 1);
    }
    std::uint32_t out0[96], out1[96];
    reader.GetIntensity(*packet, out0, out1);
    reader.GetErrorMessage();
    ZQCapLoc loc;
    det.UpdateLoc(*packet, &loc);
    det.alignIRSP(*packet);
    return 0;
}
