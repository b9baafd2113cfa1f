// FuzzAreaTemplate.cpp -- area templates (.tpa) of arbitrary bytes: loading (which rewrites a valid
// template in its normalised form) never fails on the input, and the record it leaves saves and
// loads back to the same values.
#include <plotkit/SlopeInteg.h>
#include <testkit/ScratchFolder.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Saving replaces the file durably (synced, renamed): in memory that costs next to nothing.
    static const std::string path =
        (testkit::useMemoryTempFolder() / ("fuzz-area-" + std::to_string(::getpid()) + ".tpa")).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CSlopeInteg read;
    read.bLoadFile(path);
    if (read.iGetBaselineType() < 0 || read.iGetBaselineType() >= CSlopeInteg::m_iNumBaseline)
        std::abort();
    // A record saved whole reads back as it was (numbers as the file writes them).
    CSlopeInteg again;
    if (read.bSaveFile(path)) {
        again.bLoadFile(path);
        if (again.iGetKernel() != read.iGetKernel() || again.iGetBaselineType() != read.iGetBaselineType() ||
            again.bGetAutoNoise() != read.bGetAutoNoise())
            std::abort();
    }
    // Saving leaves the lock file the profile writer takes beside the template.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(path + ".lock", ec);
    return 0;
}
