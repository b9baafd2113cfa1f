// RunScanReader.h -- ZQRunScanReader: the run scan file of a run read back in blocks of scans.
#pragma once

#include "ReadOnlyFile.h"

#include <sampleio/CapFileInfo.h>
#include <sampleio/ErrorCode.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace sampleio {

/// The run scan file ("~" in the run folder): one record of all capillaries per scan, then the
/// run's 632-byte header. Blocks of records are read into a cache, so a watcher that reads
/// capillary after capillary of the same scans reads the disk once per block.
class ZQRunScanReader {
public:
    /// Largest block one read may ask for (bounds the buffer a bad argument can ask for).
    static constexpr std::uint64_t kMaxBlockBytes = std::uint64_t{1} << 30;

    static std::filesystem::path RunScanPath(const std::filesystem::path& folder);

    /// Opens the file for reading. With `readHeader` (a finished run) its standard header is
    /// read: 102 when the file is shorter than it, 103 when its "File Type" is not 0.
    [[nodiscard]] bool Open(const std::filesystem::path& path, bool readHeader, CErrorCode& error);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    const std::filesystem::path& Path() const { return m_path; }
    /// The header read by Open (the defaults of a new header when none was read).
    const ZQCapFileInfo& Header() const { return m_header; }
    /// The file's length now; 0 when it is not open.
    std::uint64_t Length() const;

    /// A finished run's file must hold exactly its header and `lines` records of `scanLength`
    /// bytes; otherwise 102 with "Mismatched numbers on Open(): %d, %d, %d" (file length,
    /// lines, records the length holds).
    [[nodiscard]] bool CheckLength(int lines, std::size_t scanLength, CErrorCode& error);

    /// Makes lines first to first + count - 1 (from 1) the cached block unless they lie in it
    /// already; records beyond the end of the file read as zeros. 108 for a first line below 1
    /// or a block too large; file errors.
    [[nodiscard]] bool ReadBlock(int first, int count, std::size_t scanLength, CErrorCode& error);
    /// The record of `line` of the block last read, which must lie in that block.
    const std::byte* Record(int line) const;
    const std::byte* BlockData() const { return m_block.data(); }
    int CachedFirst() const { return m_cachedFirst; }
    /// Records of the cached block that were read from the disk.
    int CachedCount() const { return m_cachedCount; }
    /// Records of the block last read, those beyond the end of the file included.
    int BlockCount() const { return m_blockCount; }
    void ForgetBlock()
    {
        m_cachedFirst = 0;
        m_cachedCount = 0;
        m_blockCount = 0;
    }
    /// Times the disk was read for a block (for tests of the cache).
    int DiskReads() const { return m_diskReads; }

private:
    ReadOnlyFile m_file;
    std::filesystem::path m_path;
    ZQCapFileInfo m_header;
    std::vector<std::byte> m_block;
    std::size_t m_blockScanLength = 0;
    int m_cachedFirst = 0;
    int m_cachedCount = 0;
    int m_blockCount = 0;
    int m_diskReads = 0;
};

} // namespace sampleio
