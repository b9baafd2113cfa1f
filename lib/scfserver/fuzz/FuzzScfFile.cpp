// FuzzScfFile.cpp -- feeds arbitrary bytes to the SCF reader; what it accepts must write back.
#include "ScfFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    scfserver::ScfContent content;
    std::string error;
    if (scfserver::decodeScf(std::span(data, size), &content, &error)) {
        // What was read is consistent, so it encodes (bounded by the input's own size).
        std::vector<std::uint8_t> again = scfserver::encodeScf(content);
        (void)again;
    }
    return 0;
}
