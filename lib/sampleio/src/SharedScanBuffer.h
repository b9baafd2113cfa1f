// SharedScanBuffer.h -- ZQSharedScanBuffer, the shared-memory buffer of lines not yet in a sample file.
#pragma once

#include <sampleio/ErrorCode.h>

#include <os/NamedObjects.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace sampleio {

/// The lines of one sample file that are not on disk yet, in a named mapping that a reader in
/// another process can see, guarded by a named mutex. The writer appends in blocks of N lines;
/// the file with sequence number k is first written after k + 1 lines, so a run's files reach
/// the disk one after the other.
class ZQSharedScanBuffer {
public:
    /// A buffer of `records` records of `recordSize` bytes; takes the next sequence number.
    ZQSharedScanBuffer(std::size_t records, std::size_t recordSize);
    /// Detaches without finishing (the file is left as it is).
    ~ZQSharedScanBuffer();
    ZQSharedScanBuffer(const ZQSharedScanBuffer&) = delete;
    ZQSharedScanBuffer& operator=(const ZQSharedScanBuffer&) = delete;

    /// Starts the process-wide sequence numbers at 0 again (when a run's files are closed).
    static void ResetSequence();
    /// Folder name and file name without extension, lower-cased: Run001/A01.rsd gives run001a01.
    static std::string BufferName(const std::filesystem::path& file);
    /// File name without folder and extension followed by "E HDR".
    static std::string HeaderMappingName(const std::filesystem::path& file);

    /// Writer: creates the buffer mapping (error 3005 when another live writer has it, 3000 when
    /// it cannot be created) and opens the file's extended-header mapping when there is one.
    /// `checksum` is the sample file's running checksum, which flushes fold into.
    [[nodiscard]] bool AttachWriter(const std::filesystem::path& file, std::uint32_t* checksum,
                                    CErrorCode& error);
    /// Reader: opens the buffer mapping read-only (error 3000 when there is none; ReadLines then
    /// still reads the lines the file holds).
    [[nodiscard]] bool AttachReader(const std::filesystem::path& file, CErrorCode& error);

    /// Writer: stores one record; flushes when due. A full buffer (a flush that failed before) is
    /// flushed first: when that flush fails too, Append fails with its error and the record is not
    /// stored, so no record ever goes beyond the N slots. False also when a due flush failed; the
    /// record is then stored and goes to the file with a later flush.
    [[nodiscard]] bool Append(std::span<const std::byte> record, CErrorCode& error);
    /// Writer: makes room for one record, flushing a full buffer; false with the flush's error.
    [[nodiscard]] bool MakeRoom(CErrorCode& error);
    /// Writer: appends the buffered records to the file under the buffer mutex and empties it.
    [[nodiscard]] bool Flush(CErrorCode& error);
    /// Writer: gives up every line after the first `lines` (the file is cut back, its checksum
    /// folded back, room for the closing headers kept) and the lines waiting in the buffer, so
    /// that the file ends where the run's other files end. False with the error when the file
    /// cannot be read or cut.
    [[nodiscard]] bool CutBack(std::uint64_t lines, CErrorCode& error);
    /// With finish: flushes, closes the buffer and appends the extended header from its mapping
    /// (see HeaderBytes, HeaderEnd). Without: closes the buffer and mapping only.
    bool Detach(CErrorCode& error, bool finish);

    /// Reader: copies bytes from the start of the buffer (caller holds the mutex).
    [[nodiscard]] bool ReadFromBuffer(std::byte* destination, std::size_t bytes, CErrorCode& error);
    /// Reader: lines first to first + count - 1 (counted from 1) of a file being written: those
    /// already in the file from the file, the newer ones from the writer's buffer. `linesRead`
    /// gets how many were copied. Without a buffer, lines beyond the file are error 102. The
    /// caller clamps the range to the lines that exist.
    [[nodiscard]] bool ReadLines(std::uint32_t first, std::uint32_t count, std::byte* destination,
                                 std::uint32_t& linesRead, CErrorCode& error);
    os::NamedMutex& Mutex() { return m_mutex; }

    /// Bytes of extended header appended by Detach (a multiple of 4), and the position after its
    /// end marker (the "Extended Header Length" of the file).
    std::uint32_t HeaderBytes() const { return m_headerBytes; }
    std::uint32_t HeaderEnd() const { return m_headerEnd; }
    [[nodiscard]] bool HasHeaderMapping() const { return m_header.isOpen(); }
    std::size_t Count() const { return m_count; }
    /// Writer: the records flushed to the file so far (whole lines it holds).
    std::uint64_t LinesInFile() const { return m_linesInFile; }
    /// Writer: what the file still needs at its end when it is finished: the extended header from
    /// the mapping (padded) and the standard header. Kept allocated beyond the file's end.
    std::uint64_t TailRoom() const;
    int Sequence() const { return m_sequence; }
    [[nodiscard]] bool IsAttached() const { return m_buffer.isOpen(); }

private:
    [[nodiscard]] bool openMutex(CErrorCode& error);
    [[nodiscard]] bool appendHeader(CErrorCode& error);
    // Appends a block to the file and folds it into the checksum; call with the mutex held.
    [[nodiscard]] bool appendLocked(std::span<const std::byte> block, CErrorCode& error);

    std::size_t m_records;
    std::size_t m_recordSize;
    int m_sequence;
    std::filesystem::path m_file;
    std::string m_name;
    std::uint32_t* m_checksum = nullptr;
    os::NamedMapping m_buffer;
    os::NamedMutex m_mutex;
    os::NamedMapping m_header;
    std::size_t m_count = 0;
    std::uint64_t m_linesInFile = 0;
    bool m_firstFlushPending = false;
    bool m_writer = false;
    std::uint32_t m_headerBytes = 0;
    std::uint32_t m_headerEnd = 0;
};

} // namespace sampleio
