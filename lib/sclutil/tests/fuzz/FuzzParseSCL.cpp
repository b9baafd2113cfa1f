// FuzzParseSCL.cpp -- feeds arbitrary lines to the SCL line parser in every output form.
#include <sclutil/Scl.h>
#include <testkit/TempRoot.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Lines longer than a SCAN_MSG payload never reach the parser in the system; keep runs fast.
    if (size > 4096)
        return 0;
    // Script look-ups read the registry: keep them inside a private root.
    static testkit::TempRoot root;
    std::string line(reinterpret_cast<const char*>(data), size);
    SetNeedIndexPosition(size % 2 == 0);

    int id = 0;
    ParseSCL(line.c_str(), &id, nullptr, nullptr);

    // Exactly sized areas, so any write past them is caught.
    std::vector<std::uint8_t> out(kSclOutputSize, 0);
    ParseSCL(line.c_str(), &id, out.data(), nullptr);

    std::vector<std::uint8_t> first(36, 0), second(36, 0);
    ParseSCL(line.c_str(), &id, first.data(), second.data());

    char text[80];
    FormatSCLError(id, text);
    return 0;
}
