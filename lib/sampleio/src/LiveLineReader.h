// LiveLineReader.h -- ZQLiveLineReader: lines of a sample file still being written, from the file
// and from the writer's shared scan buffer.
#pragma once

#include "ReadOnlyFile.h"
#include "SharedScanBuffer.h"

#include <sampleio/ErrorCode.h>

#include <os/NamedObjects.h>

#include <cstddef>
#include <filesystem>

namespace sampleio {

/// A reader in another process than the writer: the oldest lines are in the file, the newest in
/// the writer's buffer (which holds exactly the lines after the file's last line). The buffer
/// mutex is held while the file length is compared and the buffer copied, so the reader never
/// sees the buffer emptied without the file grown.
class ZQLiveLineReader {
public:
    /// `records` and `recordSize` are the sizes of the writer's buffer (N lines of R bytes).
    ZQLiveLineReader(std::size_t records, std::size_t recordSize);

    /// Opens the writer's buffer of `file`. When it cannot be opened the error goes to
    /// `attachError` and the reader goes on with the file alone.
    void Attach(const std::filesystem::path& file, CErrorCode& attachError);
    bool IsAttached() const { return m_buffer.IsAttached(); }

    /// Reads lines first to first + count - 1 (counted from 1) into `to` (count x R bytes); the
    /// caller has clamped the range to the lines that exist. Errors: 102 when lines are missing
    /// from the file and there is no buffer; 3004 when they lie beyond the buffer; file errors.
    bool Read(const ReadOnlyFile& file, std::size_t first, std::size_t count, std::byte* to,
              CErrorCode& error);

private:
    os::NamedMutex& mutex() { return m_buffer.IsAttached() ? m_buffer.Mutex() : m_ownMutex; }
    bool readFromFile(const ReadOnlyFile& file, std::size_t first, std::size_t count,
                      std::byte* to, CErrorCode& error);

    std::size_t m_records;
    std::size_t m_recordSize;
    ZQSharedScanBuffer m_buffer;
    os::NamedMutex m_ownMutex;
    std::filesystem::path m_path;
};

} // namespace sampleio
