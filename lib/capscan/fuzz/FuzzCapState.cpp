// FuzzCapState.cpp -- the locator's state text and location files from untrusted bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "capscan/ZQCapDetectn.h"

// The input holds the state text, then (after a 0xFF byte) the forward location file, then (after
// another 0xFF) the reverse one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string parts[3];
    int part = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && part < 2) {
            ++part;
            continue;
        }
        parts[part].push_back(static_cast<char>(data[i]));
    }
    std::FILE* files[3] = {};
    for (int i = 0; i < 3; ++i)
        if (!parts[i].empty())
            files[i] = fmemopen(parts[i].data(), parts[i].size(), "r");
    ZQCapDetectn det;
    if (det.loadHistoryFrom(files[0], files[1], files[2])) {
        ZQScanProfile profiles[2];
        det.PeekCurrentState(profiles);
        IRSP_TYPE packet{};
        ZQCapLoc loc;
        det.UpdateLoc(packet, &loc);
    }
    for (std::FILE* f : files)
        if (f)
            std::fclose(f);
    return 0;
}
