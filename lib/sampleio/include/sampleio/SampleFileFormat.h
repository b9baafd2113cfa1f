// SampleFileFormat.h -- the sample data file: scan lines, padded extended header, standard header.
#pragma once

#include <sampleio/CapFileInfo.h>
#include <sampleio/ErrorCode.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

/// Bytes of one scan line: the current, then channels 1 to 4, four bytes each.
inline constexpr std::size_t kScanLineSize = 20;
/// The header version this library writes.
inline constexpr float kWrittenHeaderVersion = 3.1f;
/// The first header version with an extended header.
inline constexpr float kExtHeaderVersion = 1.5f;

/// The running XOR of a file's 32-bit little-endian words. Blocks may be folded in any sizes;
/// each byte lands in its lane by its position in the file.
class CSampleChecksum {
public:
    void Fold(std::span<const std::uint8_t> bytes);
    std::uint32_t Value() const { return m_value; }
    std::uint64_t Position() const { return m_position; }

private:
    std::uint32_t m_value = 0;
    std::uint64_t m_position = 0;
};

/// True when `file` (a whole sample file) has a length that is a multiple of 4 and its last word
/// equals the XOR of all the words before it.
bool VerifySampleChecksum(std::span<const std::uint8_t> file);

/// Padding bytes that bring an extended header of `length` bytes to a multiple of 4.
inline std::uint32_t ExtHeaderPadding(std::uint32_t length)
{
    return (4 - length % 4) % 4;
}

/// The unpadded length of an extended header handed over in a mapping: the position just after
/// the last byte among the final four whose value is 252 to 255 (the end marker), else 0.
std::uint32_t ExtHeaderLengthFromMapping(std::span<const std::uint8_t> mapping);

/// Which file a reader expects; a mismatch of "File Type" is "Wrong file type.".
enum class SampleFileKind {
    anySample, ///< a sample file: accepted whatever its "File Type"
    /// the run scan file: "File Type" 0, records of 12 + 20 x C bytes (C = the uint16 "Number of
    /// Capillaries"); no extended header, no checksum
    runScan,
    trailer, ///< the trailer file: "File Type" 3, exactly 632 bytes, no checksum
};

struct SampleFileReadOptions {
    SampleFileKind kind = SampleFileKind::anySample;
    bool readExtendedHeader = true; ///< for versions 1.5 and later
    bool checkLineCount = true; ///< the scan lines (run scan records) must fill the file before the trailer
    bool verifyChecksum = true; ///< sample files only
    /// The extended header read must be a well-formed element list up to its end marker (pairs
    /// with text keys, list counts that the data holds); else "The file is corrupted.". Off by
    /// default: the file format leaves the extended header's content to the codec, which refuses
    /// malformed elements safely wherever it reads them.
    bool checkExtendedHeader = false;
};

/// What a reader takes from a sample file.
struct SampleFileContents {
    ZQCapFileInfo header;
    std::vector<std::uint8_t> extendedHeader; ///< the unpadded bytes; empty when there is none
    std::uint64_t scanLineBytes = 0; ///< bytes of scan lines from offset 0 (20 x lines)
};

/// The bytes that follow the scan lines of a finished file of `fileSize` bytes: "Extended Header
/// Offset" from version 1.5 (the padded extended header and the standard header), else 632. False
/// when that offset lies past the file, or it and "Extended Header Length" leave other than 0 to 3
/// bytes of padding ("The file is corrupted.").
bool SampleFileTrailingBytes(const ZQCapFileInfo& header, std::uint64_t fileSize, std::uint64_t& trailing);

/// Checks and reads a whole sample file held in memory, in this order: size, "File Type",
/// extended-header offset and length, line count, checksum, extended-header structure. False with
/// `error` set (to 102 "The file is corrupted.", 103 "Wrong file type." or 105 "Invalid security
/// code.", file = `fileName`)
/// when a check fails; nothing of the file is returned then. A header of version 1.5 or later
/// without an extended header says offset 632 and length 0 (offset 0 is corrupted). A run scan file's length mismatch says "Mismatched
/// numbers on Open(): %d, %d, %d" (file length, line count, records the length holds);
/// `scanLineBytes` is then the bytes of its records.
bool ParseSampleFile(std::span<const std::uint8_t> file, const SampleFileReadOptions& options,
                     SampleFileContents& contents, CErrorCode& error, const std::string& fileName = {});

/// Reads and checks the sample file at `path` (see ParseSampleFile); a file that cannot be read
/// gives the file error of its cause. When `scanLines` is given it receives the scan-line bytes.
bool ReadSampleFile(const std::filesystem::path& path, const SampleFileReadOptions& options,
                    SampleFileContents& contents, CErrorCode& error,
                    std::vector<std::uint8_t>* scanLines = nullptr);

/// The bytes of a complete sample file: `scanLines` (whole lines), the extended header padded
/// with zeros to a multiple of 4, then `header` with "Magic Number" "ESD1", the extended header's
/// offset and length (632 and 0 when there is none), "Number of Lines" and the checksum set.
/// Everything else of `header` is written as given. Empty when `scanLines` is not whole lines or
/// the extended header is longer than a 32-bit offset can point at.
/// Writes BuildSampleFile's bytes to `path` through a temporary file in the same folder that is
/// renamed over it only when complete. False with `error` set (a file error, or 108 when the
/// arguments cannot make a file); an old file at `path` is then left as it was.
bool WriteSampleFile(const std::filesystem::path& path, const ZQCapFileInfo& header,
                     std::span<const std::uint8_t> scanLines, std::span<const std::uint8_t> extendedHeader,
                     CErrorCode& error);

std::vector<std::uint8_t> BuildSampleFile(ZQCapFileInfo header, std::span<const std::uint8_t> scanLines,
                                          std::span<const std::uint8_t> extendedHeader);
