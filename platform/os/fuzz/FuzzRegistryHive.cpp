// FuzzRegistryHive.cpp -- the hive parser on arbitrary bytes; what it accepts must write back and
// read again to the same text.
#include "RegistryHive.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    os::detail::RegKey root;
    std::string error;
    if (!os::detail::parseHive(text, root, &error))
        return 0;
    std::string written = os::detail::serializeHive(root);
    os::detail::RegKey again;
    if (!os::detail::parseHive(written, again, &error) || os::detail::serializeHive(again) != written)
        std::abort();
    return 0;
}
