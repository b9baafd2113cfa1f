// SampleFileWriter.h -- ZQSampleFileWriter, one sample file being written: lines, extended header,
// standard header and checksum.
#pragma once

#include "AppendFile.h"
#include "SharedScanBuffer.h"

#include <sampleio/CapFileInfo.h>
#include <sampleio/ErrorCode.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace sampleio {

/// A sample file of a run being written. Lines go through a shared scan buffer while a run is
/// recorded (readers in other processes see them at once) or straight to the file in one-file
/// mode; Finish appends the extended header and the standard header with the checksum.
class ZQSampleFileWriter {
public:
    ZQSampleFileWriter() = default;
    ZQSampleFileWriter(const ZQSampleFileWriter&) = delete;
    ZQSampleFileWriter& operator=(const ZQSampleFileWriter&) = delete;

    /// Creates the file empty. With a buffer of `records` lines the writer appends through a
    /// shared scan buffer (errors 3000, 3005 when another writer has it).
    [[nodiscard]] bool Create(const std::filesystem::path& path, bool withBuffer, std::size_t records,
                              CErrorCode& error);
    /// Appends one 20-byte line through the shared buffer (see ZQSharedScanBuffer::Append).
    [[nodiscard]] bool AppendLine(std::span<const std::byte> line, CErrorCode& error);
    /// Makes room in the shared buffer for one line (flushing a full one); false with the error.
    [[nodiscard]] bool MakeRoom(CErrorCode& error);
    /// Appends whole lines straight to the file (one-file mode).
    [[nodiscard]] bool AppendDirect(std::span<const std::byte> lines, CErrorCode& error);
    /// The whole lines the file holds, when it is written through a shared buffer.
    std::optional<std::uint64_t> LinesInFile() const;
    /// Gives up the lines after the first `lines` (see ZQSharedScanBuffer::CutBack).
    [[nodiscard]] bool CutBack(std::uint64_t lines, CErrorCode& error);
    /// Moves buffered lines to the file.
    [[nodiscard]] bool Flush(CErrorCode& error);
    /// Appends the extended header (from the shared mapping, else the bytes kept in
    /// `extendedHeader`) and the standard header with the checksum; the file is closed after.
    /// With `stopTime` not 0 it becomes "Run Stop Time". A file written through a shared buffer
    /// gets as "Number of Lines" the whole lines it holds, whatever failed before.
    [[nodiscard]] bool Finish(std::uint32_t stopTime, CErrorCode& error);

    bool IsOpen() const { return m_open; }
    const std::filesystem::path& Path() const { return m_path; }
    std::uint32_t Checksum() const { return m_checksum; }

    ZQCapFileInfo header;
    std::vector<std::uint8_t> extendedHeader; ///< one-file mode: the caller's extended header

private:
    std::filesystem::path m_path;
    std::uint32_t m_checksum = 0;
    std::unique_ptr<ZQSharedScanBuffer> m_buffer;
    bool m_open = false;
};

/// Creates (or empties) a file; false with the cause in `error`.
[[nodiscard]] bool CreateEmptyFile(const std::filesystem::path& path, CFileException& error);

} // namespace sampleio
