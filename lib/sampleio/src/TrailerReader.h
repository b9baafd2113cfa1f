// TrailerReader.h -- ZQTrailerReader: a watcher's read of a run's trailer file under its mutex.
#pragma once

#include <sampleio/CapFileInfo.h>
#include <sampleio/ErrorCode.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace sampleio {

/// The trailer file ("~.t" in the run folder) holds the header of a run being recorded, with the
/// number of lines written so far. The writer rewrites it in place under a mutex named after the
/// run folder; a reader takes the same mutex before it reads.
class ZQTrailerReader {
public:
    /// How long a reader waits for the trailer file's mutex.
    static constexpr std::uint32_t kMutexWaitMs = 1000;

    static std::filesystem::path TrailerPath(const std::filesystem::path& folder);
    /// The run folder's name, lower-cased (Run001 gives run001).
    static std::string MutexName(const std::filesystem::path& folder);

    /// Reads the trailer file of `folder` into `header`. Errors: 3006 when the mutex is not had
    /// within 1000 ms; the file error of its cause (2 when the file is gone: the run is over);
    /// 102 when the file is not exactly 632 bytes; 103 when its "File Type" is not 3.
    static bool Read(const std::filesystem::path& folder, ZQCapFileInfo& header, CErrorCode& error);
};

} // namespace sampleio
