// CapSampleFile.h -- one open sample data file: its record read lazily, its scan lines and
// extended header rewritten in place by Flush.
#pragma once

#include "batchcall/SampleRecord.h"

#include <os/UniqueFd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace batchcall {

/// Bytes of one scan line (raw: five unsigned words; processed: a word and four floats).
inline constexpr std::size_t kScanBytes = 20;
/// The longest extended header a file may claim.
inline constexpr std::uint32_t kMaxExtHeader = 1000000;

/// The XOR of the n / 4 little-endian words at `bytes`; the last n mod 4 bytes do not count.
std::uint32_t xhdr_checksum(const std::uint8_t* bytes, std::size_t n);

/// Every operation returns 0 on success or an error number: an errno value, -1 (already open, or
/// an extended-header item that cannot be written), 1 (an extended header longer than 1000000
/// bytes), 13 (a change to a read-only file) or 34 (a file shorter than its header says, a short
/// header, or a version outside 1.1 .. 1000.0).
class CapSampleFile {
public:
    CapSampleFile() = default;
    ~CapSampleFile();
    CapSampleFile(const CapSampleFile&) = delete;
    CapSampleFile& operator=(const CapSampleFile&) = delete;

    /// `path` may be Windows-style. With `create` (and not `readOnly`) the file must not exist yet.
    int Open(const std::string& path, bool readOnly, bool create);
    /// Copies the file at `source` into the descriptor `target` (from its start) and opens the
    /// pair: reads come from the source, and every change goes to the copy, which the caller owns,
    /// keeps open until Close and makes durable itself (Flush does not sync it).
    int OpenCopy(const std::string& source, int target);
    int ReadRecord(SampleRecord& out);
    int SetRecord(const SampleRecord& record);
    int GetScanCount(std::uint32_t& count);
    /// Copies the scan lines into `out`, which must hold GetScanCount x 20 bytes.
    int ReadScans(std::span<std::uint8_t> out);
    int SetScans(std::uint32_t count, std::span<const std::uint8_t> data);
    /// Writes what changed and commits it to disk (a copy only to its descriptor).
    int Flush();
    /// Flushes (unless read-only) and closes; 0 when nothing was open.
    int Close();

    bool isOpen() const { return static_cast<bool>(m_fd); }
    const SampleRecord& record() const { return m_record; }

private:
    int ReadHeader();
    int ReadExtHeader();
    int FileLength(std::uint64_t& length) const;
    /// Where changes go: the copy's descriptor, or the file itself.
    int Out() const { return m_copyTo >= 0 ? m_copyTo : m_fd.get(); }
    /// Fills `into` from `offset`; 34 when the file ends first.
    int ReadAt(std::uint64_t offset, std::vector<std::uint8_t>& into) const;
    /// Where the trailer (extended header and standard header) starts.
    int TrailerStart(std::uint64_t& start) const;
    int TrailerChecksum(std::uint32_t& sum);
    int WriteTrailer(std::uint64_t at, std::uint32_t scanChecksum);
    /// Puts the record's keys; the held extended header becomes the item list padded to whole words.
    int BuildExtHeader();
    void DecodeRecord();
    void EncodeHeader();

    os::UniqueFd m_fd;
    int m_copyTo = -1;
    bool m_created = false;
    bool m_readOnly = false;
    SampleRecord m_record;
    bool m_headerDirty = false;
    std::optional<std::vector<std::uint8_t>> m_header;
    std::vector<std::uint8_t> m_ext;
    std::vector<std::uint8_t> m_scans;
    bool m_scansSized = false;
    bool m_scansDirty = false;
};

} // namespace batchcall
