// FuzzLagText.cpp -- lag text files from untrusted bytes, corrected and written to memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "capscan/ZQDelayCorrectn.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    std::FILE* f = fmemopen(bytes.data(), bytes.size(), "r");
    if (!f)
        return 0;
    ZQScanLagCorrectn lag(static_cast<int>(data[0] % 3));
    if (lag.inputText(f))
        lag.correctLag(static_cast<char>(data[size - 1]));
    std::fclose(f);
    return 0;
}
