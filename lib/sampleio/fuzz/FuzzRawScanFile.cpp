// FuzzRawScanFile.cpp -- feeds arbitrary bytes to the raw scan file reader and the packet splitter.
#include "RawScanFile.h"

#include <os/ByteOrder.h>
#include <pktcodec/Pktcodec.h>
#include <testkit/MemoryFile.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An in-memory file, reached by path as the reader expects.
    const testkit::MemoryFile memory("raw", os::bytesOf(std::span(data, size)));
    if (!memory.ok())
        return 0;
    const std::string path = memory.path();
    sampleio::ZQRawScanFile file;
    CErrorCode error;
    if (file.Open(path, 0, error)) {
        CPktcodec packet;
        sampleio::RawSplit split;
        bool eof = false;
        for (int n = 0; n < 64 && !eof; ++n) {
            if (!file.ReadPacket(packet, eof, n % 3 != 2, error))
                break;
            if (!eof) {
                (void)sampleio::SplitRawPacket(packet, 96, split, error);
                packet.InvertCapOrder();
            }
        }
    }
    CErrorCode ignored;
    file.Close({}, ignored);
    return 0;
}
