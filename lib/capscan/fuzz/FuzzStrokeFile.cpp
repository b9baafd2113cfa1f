// FuzzStrokeFile.cpp -- recorded .dat stroke records from untrusted bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "capscan/StrokeFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    std::FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!f)
        return 0;
    CPktcodec packet;
    for (int k = 0; k < 64 && GetNextRecord(f, packet); ++k) {
        int flags[96] = {};
        flags[k % 96] = 1;
        ZQCapLoc loc;
        for (int i = 0; i < 192; ++i)
            loc.loc[i] = static_cast<std::uint16_t>(packet.RawIntensity(i));
        std::FILE* files[96] = {};
        // The packet's own values as centres reach every corner of the sample block.
        IRSP_TYPE irsp;
        const auto* raw = reinterpret_cast<const std::uint8_t*>(packet.GetDataPacket());
        for (std::size_t i = 0; i < IRSP_TYPE::kSize; ++i)
            irsp.bytes[i] = raw[i];
        DumpData(&irsp, flags, loc, files, k);
    }
    std::fclose(f);
    return 0;
}
