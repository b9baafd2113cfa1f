// SampleFile.h -- the end of a sample data file as Tagedit reads and rewrites it.
#pragma once

#include <sampleio/CapFileInfo.h>

#include <os/LockFile.h>
#include <os/UniqueFd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tagedit {

using Record = std::array<std::uint8_t, capfile::kSize>;

/// The lowest file version Tagedit opens.
inline constexpr double kMinimumVersion = 1.1;
/// The version that came before the magic: the oldest one a sample file's record can hold.
inline constexpr double kOldestVersion = 1.0;

/// A new file's standard header: the record's defaults.
Record DefaultRecord();
/// The defaults, then magic "ESD1", version 1.1, no extended header and the record's checksum.
Record NewFileRecord();

float RecordVersion(const Record& record);
std::uint32_t RecordField(const Record& record, std::size_t offset);
void SetRecordField(Record& record, std::size_t offset, std::uint32_t value);

/// What a file's end holds.
struct SampleTail {
    Record record{};
    std::uint64_t fileSize = 0;
    std::uint64_t dataEnd = 0; ///< where the scan data end: the extended header's start, else the record's
    std::vector<std::uint8_t> extHeader; ///< the stored extended header (its length field's bytes)
    /// The XOR of the words from the scan data's end up to the checksum as the file holds them: the
    /// old extended header with its padding (whichever of the two lengths the file stores) and the
    /// record before any change.
    std::uint32_t oldWords = 0;
    bool hadMagic = false; ///< the record carried "ESD1" as read
    float versionRead = 0; ///< the version as read, before a writer raised it
};

/// The end of a file that does not exist yet: a new record (NewFileRecord), nothing before it.
SampleTail NewFileTail();

/// Why reading a file's end failed.
enum class TailFailure { none, readError, tooShort, oldVersion, corrupt };

/// Reads the standard header and the extended header of the open file `fd`. With `writing` an old
/// version becomes 1.1 and the magic "ESD1"; without it an old version fails. The extended header's
/// offset and length must fit in the file (offset at most the file's size, length at most
/// offset - 632) whether writing or not, and its bytes are read only then. `message` gets the text
/// to show ("File is too short to be an ESD file !" and the rest), or the errno text of a read
/// error.
TailFailure ReadTail(int fd, bool writing, SampleTail& tail, std::string& message);

/// The standard header that goes with a new extended header `ext` (padded) in place of the old
/// one: length and offset set, and the checksum brought forward from the old one by taking out
/// the old record's and old extended header's words and putting in the new ones, so the scan
/// data need not be read.
Record ComposeRecord(const SampleTail& tail, std::span<const std::uint8_t> ext);

/// A file opened for reading under a share lock: shared while reading, exclusive while the file
/// is about to be rewritten, so that two programs never rewrite one file at once.
struct LockedFile {
    os::UniqueFd fd;
    std::string error; ///< why it could not be opened or locked
    bool Open(const std::filesystem::path& path, os::LockFile::Kind kind);
};

/// Writes a complete sample file at `target`: the first `dataBytes` of `source` (none when
/// `source` is -1), then `extHeader`, then `record`, through a temporary file renamed over the
/// target only when complete. With `replace` false an existing target is never replaced. False
/// with the reason in `error`; the target is then as it was.
bool WriteSample(const std::filesystem::path& target, int source, std::uint64_t dataBytes,
                 std::span<const std::uint8_t> extHeader, const Record& record, bool replace,
                 std::string& error);

/// True when the file exists and nobody may write it (no write permission bit: the read-only
/// attribute).
bool IsReadOnlyFile(const std::filesystem::path& path);

} // namespace tagedit
