// FuzzGraphFile.cpp -- the graph file loaders and paste against files whose attributes the input
// chooses, with the graph library's own kinds of series only.
#include "GraphFileFuzzInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    graphfilefuzz::runGraphFile(data, size);
    return 0;
}
