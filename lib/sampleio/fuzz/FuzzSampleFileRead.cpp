// FuzzSampleFileRead.cpp -- feeds arbitrary bytes, as a file, to the readers of finished sample
// files and of a run scan file.
#include "RunReader.h"
#include "RunScanReader.h"

#include <os/ByteOrder.h>
#include <testkit/MemoryFile.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sampleio;
    const testkit::MemoryFile file("fuzz.rsd", os::bytesOf(std::span(data, size)));
    if (!file.ok())
        return 0;

    for (ValueKind kind : {ValueKind::Integer, ValueKind::Float}) {
        const ZQScanDataHandler handler(kind, false);
        ZQRunReader reader;
        std::uint32_t* current = nullptr;
        std::uint32_t** channels = nullptr;
        int lines = 0;
        ZQCapFileInfo header;
        std::vector<std::uint8_t> ext;
        CErrorCode error;
        // The whole file, then a block inside it and one running past its end.
        for (auto [first, count] :
             {std::pair{1, 1 << 16}, std::pair{2, 3}, std::pair{0x7FFFFFF0, 0x7FFFFFFF}}) {
            if (reader.Read(file.path(), handler, &current, &channels, first, count, &lines, &header, &ext,
                            error)) {
                volatile std::uint32_t sink = 0;
                for (int k = 0; k < lines; ++k)
                    sink = sink + current[k] + channels[0][k] + channels[3][k];
                if (ext.size() != header.extHeaderLength && !ext.empty())
                    __builtin_trap();
            }
        }
    }

    // The same bytes as a run's scan file, cut into scans of the capillaries its header names.
    ZQRunScanReader runScan;
    CErrorCode error;
    if (runScan.Open(file.path(), true, error)) {
        const int caps = runScan.Header().numCapillaries;
        const std::size_t scanLength = 12 + 20 * static_cast<std::size_t>(caps);
        (void)runScan.CheckLength(runScan.Header().numLines, scanLength, error);
        if (runScan.ReadBlock(1, 4, scanLength, error)) {
            volatile std::uint8_t sink = 0;
            for (int line = 1; line <= 4; ++line)
                sink = sink + static_cast<std::uint8_t>(*runScan.Record(line));
        }
    }
    return 0;
}
