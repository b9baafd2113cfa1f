// FuzzTraceText.cpp -- feeds arbitrary bytes to the readers of the trace text layouts and to the 1 Hz
// conversion that input applies to what they read.
#include "TraceText.h"

#include <traceanl/ZQTrace.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    using namespace traceanl::text;

    TraceChannels channels;
    if (parseTraceFile(text, channels) == ParseResult::Ok) {
        const traceanl::ZQTrace converter;
        for (const auto& c : channels.channels) {
            std::vector<double> out(3 * c.size());
            converter.interpolateFrom1To3Hz(static_cast<int>(c.size()), c.data(), out.data());
        }
    }
    std::vector<double> first, second;
    (void)parseThreeColumn(text, first, second);
    std::string label;
    std::vector<std::vector<double>> four;
    (void)parseCapillaryText(text, label, four);
    return 0;
}
