// The holder of the fuzz targets' precompiled header links like a fuzz target: libFuzzer's main,
// or the replay main without it, calls this.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t)
{
    return 0;
}
