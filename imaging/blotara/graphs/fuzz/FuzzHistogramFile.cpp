// FuzzHistogramFile.cpp -- graph files read as the image program reads them, with its region
// histograms registered: the histogram series read from a file or pasted, exported as text and
// drawn by the histogram graph.
#include "GraphFileFuzzInput.h"

#include <graphs/GraphSeriesKinds.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    blotara::registerGraphSeriesKinds();
    graphfilefuzz::runGraphFile(data, size);
    return 0;
}
