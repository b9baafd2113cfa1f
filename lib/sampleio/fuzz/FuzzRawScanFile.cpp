// FuzzRawScanFile.cpp -- feeds arbitrary bytes to the raw scan file reader and the packet splitter.
#include "RawScanFile.h"

#include <pktcodec/Pktcodec.h>

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An in-memory file, reached by path as the reader expects.
    const int fd = memfd_create("raw", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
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
                sampleio::SplitRawPacket(packet, 96, split, error);
                packet.InvertCapOrder();
            }
        }
    }
    CErrorCode ignored;
    file.Close({}, ignored);
    ::close(fd);
    return 0;
}
