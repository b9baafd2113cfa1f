// FuzzVQTemplate.cpp -- the bytes as a template file, loaded into a record and written back.
#include "quant/CVQParameters.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string dir = [] {
        const auto d = std::filesystem::temp_directory_path() / ("fuzz-tpv-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    const std::string in = dir + "/in.tpv";
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CVQTemplate t;
    if (size > 0)
        t.parameters().smoothTimes = data[0] & 1;
    t.read(in);
    CVQParameters p;
    t.copyValuesTo(p);
    t.write(dir + "/out");
    CVQTemplate again;
    again.read(dir + "/out.tpv");
    return 0;
}
