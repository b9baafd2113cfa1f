// TrailerFile.h -- the run folder's trailer file, read under its mutex by watchers of a run.
#pragma once

#include <sampleio/CapFileInfo.h>
#include <sampleio/ErrorCode.h>

#include <filesystem>
#include <string>

namespace sampleio {

/// The trailer file of a run folder: the folder followed by "~" and ".t".
std::filesystem::path TrailerFilePath(const std::filesystem::path& folder);
/// The name of the mutex that guards it: the folder's name, lower-cased.
std::string TrailerMutexName(const std::filesystem::path& folder);

/// Reads the trailer of a run being recorded, holding its mutex (at most 1000 ms, else error
/// 3006). A missing trailer is error 2 naming the file (the run is over, see
/// CErrorCode::TrailerFileNotFound); one that is not exactly 632 bytes is 102; a "File Type"
/// other than 3 is 103.
[[nodiscard]] bool ReadTrailerFile(const std::filesystem::path& folder, ZQCapFileInfo& header,
                                   CErrorCode& error);

} // namespace sampleio
