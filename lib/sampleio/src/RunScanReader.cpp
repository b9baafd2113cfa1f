// RunScanReader.cpp -- ZQRunScanReader: the run scan file of a run read back in blocks of scans.
#include "RunScanReader.h"

#include <array>
#include <cstdio>
#include <new>

namespace sampleio {

std::filesystem::path ZQRunScanReader::RunScanPath(const std::filesystem::path& folder)
{
    return folder / "~";
}

bool ZQRunScanReader::Open(const std::filesystem::path& path, bool readHeader, CErrorCode& error)
{
    Close();
    m_path = path;
    m_header = ZQCapFileInfo{};
    const std::string pathText = path.string();
    CFileException fe;
    if (!m_file.Open(path, fe)) {
        error.SetError(&fe);
        return false;
    }
    if (!readHeader)
        return true;
    std::uint64_t length = 0;
    if (!m_file.Length(length, fe)) {
        error.SetError(&fe);
        Close();
        return false;
    }
    if (length < capfile::kSize) {
        error.SetError(kErrFileCorrupted, pathText.c_str());
        Close();
        return false;
    }
    std::array<std::uint8_t, capfile::kSize> bytes{};
    if (!m_file.ReadExact(length - capfile::kSize, reinterpret_cast<std::byte*>(bytes.data()), bytes.size(),
                          fe)) {
        error.SetError(&fe);
        Close();
        return false;
    }
    m_header = ZQCapFileInfo::Decode(bytes);
    if (m_header.fileType != kFileTypeRunScan) {
        error.SetError(kErrWrongFileType, pathText.c_str());
        Close();
        return false;
    }
    return true;
}

void ZQRunScanReader::Close()
{
    m_file.Close();
    ForgetBlock();
}

std::uint64_t ZQRunScanReader::Length() const
{
    std::uint64_t length = 0;
    CFileException ignored;
    return m_file.IsOpen() && m_file.Length(length, ignored) ? length : 0;
}

bool ZQRunScanReader::CheckLength(int lines, std::size_t scanLength, CErrorCode& error)
{
    const std::uint64_t length = Length();
    const std::uint64_t body = length >= capfile::kSize ? length - capfile::kSize : 0;
    const std::uint64_t held = scanLength ? body / scanLength : 0;
    // The remainder counts too: one byte more than whole records is a damaged file.
    if (lines < 0 || length < capfile::kSize || held != static_cast<std::uint64_t>(lines) ||
        body % scanLength != 0) {
        char extra[96];
        std::snprintf(extra, sizeof extra, "Mismatched numbers on Open(): %lld, %d, %lld",
                      static_cast<long long>(length), lines, static_cast<long long>(held));
        error.SetError(kErrFileCorrupted, m_path.string().c_str(), extra);
        return false;
    }
    return true;
}

bool ZQRunScanReader::ReadBlock(int first, int count, std::size_t scanLength, CErrorCode& error)
{
    const std::string pathText = m_path.string();
    if (first < 1 || count < 0 || scanLength == 0) {
        error.SetError(kErrArgumentsOutOfRange, pathText.c_str());
        return false;
    }
    const std::int64_t last = std::int64_t{first} + count - 1;
    if (scanLength == m_blockScanLength && m_cachedCount > 0 && first >= m_cachedFirst &&
        last <= std::int64_t{m_cachedFirst} + m_cachedCount - 1)
        return true;
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * scanLength;
    if (bytes > kMaxBlockBytes) {
        error.SetError(kErrArgumentsOutOfRange, pathText.c_str());
        return false;
    }
    ForgetBlock();
    try {
        m_block.assign(static_cast<std::size_t>(bytes), std::byte{0});
    } catch (const std::bad_alloc&) {
        error.SetError(kErrOutOfMemory);
        return false;
    }
    std::size_t got = 0;
    CFileException fe;
    // A short read leaves the rest of the block zero: those scans are not written yet.
    if (!m_file.ReadAt(static_cast<std::uint64_t>(first - 1) * scanLength, m_block.data(), m_block.size(),
                       got, fe)) {
        error.SetError(&fe);
        return false;
    }
    ++m_diskReads;
    m_blockScanLength = scanLength;
    m_cachedFirst = first;
    m_blockCount = count;
    // Only records that were on disk are kept for later reads: scans that a live run has not
    // written yet must be read again, not served as zeros from the cache.
    m_cachedCount = static_cast<int>(got / scanLength);
    return true;
}

const std::byte* ZQRunScanReader::Record(int line) const
{
    return m_block.data() + static_cast<std::size_t>(line - m_cachedFirst) * m_blockScanLength;
}

} // namespace sampleio
