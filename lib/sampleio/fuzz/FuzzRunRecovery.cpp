// FuzzRunRecovery.cpp -- a killed run's folder as a damaged disk leaves it: the trailer is the
// input's first 632 bytes (or fewer), one sample file the rest. The trailer is read as a watcher
// reads it, then the run is recovered.
#include "TrailerFile.h"

#include <sampleio/CapFileInfo.h>
#include <sampleio/RunRecovery.h>
#include <testkit/ScratchFolder.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void put(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A folder of its own per user, under a root of its own so the run's named objects stay there.
    static const std::filesystem::path base = [] {
        // Recovery replaces files durably: on a memory file system its syncs cost nothing.
        std::error_code ec;
        const auto folder = testkit::memoryFolder() / ("fuzz-recovery-" + std::to_string(::getuid()));
        std::filesystem::create_directories(folder / "root", ec);
        ::setenv("CORVEX_ROOT", (folder / "root").c_str(), 1);
        return folder;
    }();
    const std::filesystem::path run = base / "run001";
    std::error_code ec;
    std::filesystem::remove_all(run, ec);
    std::filesystem::create_directories(run, ec);
    const std::size_t trailer = std::min<std::size_t>(size, capfile::kSize);
    put(sampleio::TrailerFilePath(run), data, trailer);
    put(run / "A01.rsd", data + trailer, size - trailer);

    ZQCapFileInfo header;
    CErrorCode error;
    (void)sampleio::ReadTrailerFile(run, header, error);
    (void)sampleio::RecoverRun(run);
    return 0;
}
