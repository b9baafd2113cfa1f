// FuzzDataSet.cpp -- a data-set file of arbitrary bytes beside its channel directory: examined,
// every key and channel name read, some keys rewritten, and the file closed (copied into the
// directory), as the image program drives a data set it opens.
#include "imag/DataSet.h"

#include <testkit/ScratchFolder.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The key writes replace the file durably (synced, renamed): in memory that costs next to nothing.
    std::string folder = (testkit::useMemoryTempFolder() / "fuzz-dataset-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return 0;
    const std::string path = folder + "/Gel.DS";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::error_code ec;
    fs::create_directory(folder + "/Gel.DIR", ec);

    int reason = 0;
    IsZQDSFileEx(path.c_str(), reason);
    if (OpenDSFile(path.c_str())) {
        char buffer[DS_MAX_PATH];
        getDSDIRFullPath(path.c_str(), buffer);
        getDSFullPath(path.c_str(), buffer);
        getDSFileType(path.c_str());
        // The counts a file claims bound nothing: channels past them, and negative ones, are asked too.
        // Every index takes the same path; -1 to 2 match the keys the seeds hold.
        const int counts[] = {getSepChannelCount(path.c_str()), getUnSepChannelCount(path.c_str())};
        for (int n = -1; n <= 2; ++n) {
            getSepChannelName(path.c_str(), n, buffer);
            getUnSepChannelName(path.c_str(), n, buffer);
            getSepChannelFullName(path.c_str(), n, buffer);
            getUnSepChannelFullName(path.c_str(), n, buffer);
        }
        getSepChannelName(path.c_str(), counts[0], buffer);
        getUnSepChannelFullName(path.c_str(), counts[1], buffer);
        // Rewriting keys of a hostile file keeps the rest of it readable.
        setUnSepChannelCount(path.c_str(), counts[1] + 1);
        setSepChannelName(path.c_str(), 2);
        setDSFileType(path.c_str(), DS_SCAN_TYPE);
        getUnSepChannelCount(path.c_str());
        CloseDSFile(path.c_str());
    }
    fs::remove_all(folder, ec);
    return 0;
}
