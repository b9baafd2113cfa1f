// FuzzPelixConfigLine.cpp -- the configuration-file line splitter and the [Arrays] section reader.
#include <pelix/PelixConfig.h>
#include <pelix/PelixUtils.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool quiet = [] {
        std::freopen("/dev/null", "w", stdout);
        return true;
    }();
    (void)quiet;
    const char* text = reinterpret_cast<const char*>(data);
    int count = 5;
    ParseInstalledArrays(text, size, &count);
    if (count != 5 && (count < 16 || count > 96 || count % 16))
        __builtin_trap();
    // The splitter takes a C string; ".." sources are left out, as they reach for the program's
    // own folder and may end the service.
    std::string line(text, size);
    line = line.c_str();
    if (line.rfind("..", 0) == 0)
        return 0;
    std::string source, target;
    if (ParseConfigLine(line.c_str(), source, target) &&
        (target.rfind("e:\\", 0) != 0 || target.size() > 2048))
        __builtin_trap();
    return 0;
}
