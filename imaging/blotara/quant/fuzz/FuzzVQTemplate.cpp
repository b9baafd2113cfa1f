// FuzzVQTemplate.cpp -- the bytes as a template file, loaded into a record and written back, and
// loaded as the spot finder pane's default template.
#include "quant/CVQParameters.h"
#include "quant/SpotFinderParameters.h"

#include <testkit/ScratchFolder.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The template code takes paths and replaces files durably: a folder of this process on the
    // memory file system.
    static const testkit::ScratchFolder folder("fuzz-tpv");
    const std::string dir = folder.path().string();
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
    // As the spot finder pane loads it: a default template, with its fallback to the reset values.
    CVQParameters pane;
    spotfinder::loadDefaultTemplate(in, pane, CBgCorrectionSettings{});
    return 0;
}
