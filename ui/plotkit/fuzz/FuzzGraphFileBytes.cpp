// FuzzGraphFileBytes.cpp -- arbitrary bytes opened as a graph file and pasted, so damaged headers
// reach the checks in front of the netCDF library (the other graph targets write well-formed files).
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
    for (C2DData* pasted : plotkit::pasteProfiles({reinterpret_cast<const char*>(data), size})) {
        std::unique_ptr<C2DData> series(pasted);
        graphfilefuzz::useSeries(*series);
    }
    return 0;
}
