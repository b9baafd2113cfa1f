// FuzzCommandLine.cpp -- the argument splitter on arbitrary bytes: no argument is invented from
// nothing, no argument is longer than the line it came from, and quoting round-trips.
#include <os/CommandLine.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto args = os::splitCommandLine(line);
    std::size_t total = 0;
    for (const auto& a : args)
        total += a.size();
    if (total > size || args.size() > size)
        std::abort();
    // Any argument, quoted, comes back whole.
    if (os::splitCommandLine("p " + os::quoteArgument(line)) !=
        std::vector<std::string>{"p", std::string(line)})
        std::abort();
    return 0;
}
