// FuzzGraphFileBytes.cpp -- arbitrary bytes opened as a graph file, so damaged headers reach the
// checks in front of the netCDF library (the other graph targets write well-formed files). Paste
// opens its bytes through the same document reader, after a durable temporary-file write that
// would cost more than the reading: it is left to FuzzGraphFile.
#include "GraphFileFuzzInput.h"

#include <testkit/MemoryFile.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::byte> bytes = std::as_bytes(std::span(data, size));
    testkit::MemoryFile file("graph.gph", bytes);
    if (!file.ok())
        return 0;
    {
        C2DDataVect profiles;
        profiles.OnOpenDocument(file.path().c_str());
        for (int i = 0; i < profiles.GetSize(); ++i)
            graphfilefuzz::useSeries(*profiles.GetAt(i));
        CNDataVector lines;
        lines.loadDocument(file.path().c_str());
    }
    return 0;
}
