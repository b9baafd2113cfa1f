// FuzzPsdSheet.cpp -- sheet texts split into pairs.
#include <psdreader/Psdreader.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Feeds arbitrary bytes to parseSheet as one text and drops the pairs, since only a crash or
// sanitizer report matters.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    psdreader::parseSheet(std::string(reinterpret_cast<const char*>(data), size), pairs);
    return 0;
}
