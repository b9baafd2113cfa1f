// SharedScanBuffer.cpp -- ZQSharedScanBuffer, the shared-memory buffer of lines not yet in a sample file.
#include "SharedScanBuffer.h"

#include "AppendFile.h"
#include "Checksum.h"
#include "ExtendedHeaderEnd.h"

#include <sampleio/CapFileInfo.h>

#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <os/UniqueFd.h>
#include <os/TextCase.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace sampleio {

namespace {

std::atomic<int> g_sequence{0};

// Holds a named mutex for a scope; a mutex left by a process that died counts as taken.
class MutexHold {
public:
    explicit MutexHold(os::NamedMutex& m) : m_mutex(m)
    {
        const os::WaitStatus s = m.wait(os::kWaitInfinite);
        m_held = s == os::WaitStatus::Signaled || s == os::WaitStatus::Abandoned;
    }
    ~MutexHold()
    {
        if (m_held)
            m_mutex.release();
    }
    bool held() const { return m_held; }

private:
    os::NamedMutex& m_mutex;
    bool m_held = false;
};

} // namespace

ZQSharedScanBuffer::ZQSharedScanBuffer(std::size_t records, std::size_t recordSize)
    : m_records(records), m_recordSize(recordSize), m_sequence(g_sequence++)
{ }

ZQSharedScanBuffer::~ZQSharedScanBuffer()
{
    CErrorCode ignored;
    Detach(ignored, false);
}

void ZQSharedScanBuffer::ResetSequence()
{
    g_sequence = 0;
}

std::string ZQSharedScanBuffer::BufferName(const std::filesystem::path& file)
{
    return os::lowerAscii(file.parent_path().filename().string() + file.stem().string());
}

std::string ZQSharedScanBuffer::HeaderMappingName(const std::filesystem::path& file)
{
    return file.stem().string() + "E HDR";
}

bool ZQSharedScanBuffer::openMutex(CErrorCode& error)
{
    if (m_mutex.isOpen())
        return true;
    std::string why;
    if (!m_mutex.create(m_name + "M", false, &why)) {
        error.SetError(kErrSharedMemoryAlloc, m_file.string().c_str(), why.c_str());
        return false;
    }
    return true;
}

bool ZQSharedScanBuffer::AttachWriter(const std::filesystem::path& file, std::uint32_t* checksum,
                                      CErrorCode& error)
{
    m_file = file;
    m_name = BufferName(file);
    m_checksum = checksum;
    m_writer = true;
    m_count = 0;
    m_linesInFile = 0;
    const std::size_t size = m_records * m_recordSize;
    const std::string path = file.string();
    // Another handle of this name is released and creation tried once more; if the name is
    // still taken, a live writer holds it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_buffer.create(m_name, size)) {
            error.SetError(kErrSharedMemoryAlloc, path.c_str());
            return false;
        }
        if (!m_buffer.alreadyExisted() && m_buffer.size() >= size)
            break;
        m_buffer.close();
    }
    if (!m_buffer.isOpen()) {
        const std::string quoted = "\"" + m_name + "\"";
        error.SetError(kErrMappingExists, path.c_str(), quoted.c_str());
        return false;
    }
    if (!openMutex(error)) {
        m_buffer.close();
        return false;
    }
    // The run-control program may give this file no extended header; then none is written.
    (void)m_header.open(HeaderMappingName(file), false);
    m_headerBytes = 0;
    m_headerEnd = 0;
    m_firstFlushPending = true;
    return true;
}

bool ZQSharedScanBuffer::AttachReader(const std::filesystem::path& file, CErrorCode& error)
{
    m_file = file;
    m_name = BufferName(file);
    m_writer = false;
    // Without the buffer the reader still reads what the file holds, under the same mutex.
    if (!openMutex(error))
        return false;
    if (!m_buffer.open(m_name, false)) {
        error.SetError(kErrSharedMemoryAlloc, file.string().c_str());
        return false;
    }
    return true;
}

bool ZQSharedScanBuffer::MakeRoom(CErrorCode& error)
{
    if (!m_writer || !m_buffer.isOpen()) {
        error.SetError(kErrWrongOpenFunction, m_file.string().c_str());
        return false;
    }
    // A full buffer is one whose flush failed; the disk may have room again by now.
    return m_count < m_records || Flush(error);
}

bool ZQSharedScanBuffer::Append(std::span<const std::byte> record, CErrorCode& error)
{
    if (!MakeRoom(error))
        return false;
    std::memcpy(m_buffer.data() + m_count * m_recordSize, record.data(),
                std::min(record.size(), m_recordSize));
    ++m_count;
    const bool due =
        m_firstFlushPending ? m_count > static_cast<std::size_t>(m_sequence) : m_count >= m_records;
    // A first flush that waits for a sequence number above the buffer size still flushes when
    // the buffer is full, so no record ever goes beyond the N slots.
    if (due || m_count >= m_records)
        return Flush(error);
    return true;
}

bool ZQSharedScanBuffer::Flush(CErrorCode& error)
{
    if (!m_writer || !m_buffer.isOpen())
        return false;
    MutexHold hold(m_mutex);
    if (!hold.held()) {
        error.SetError(kErrMutexTimeout, m_file.string().c_str());
        return false;
    }
    m_firstFlushPending = false;
    if (!appendLocked(std::span<const std::byte>(m_buffer.data(), m_count * m_recordSize), error))
        return false;
    m_linesInFile += m_count;
    m_count = 0;
    return true;
}

bool ZQSharedScanBuffer::CutBack(std::uint64_t lines, CErrorCode& error)
{
    if (!m_writer || !m_buffer.isOpen())
        return false;
    MutexHold hold(m_mutex);
    if (!hold.held()) {
        error.SetError(kErrMutexTimeout, m_file.string().c_str());
        return false;
    }
    m_count = 0;
    if (lines >= m_linesInFile)
        return true;
    const std::uint64_t keep = lines * m_recordSize;
    const std::uint64_t end = m_linesInFile * m_recordSize;
    CFileException fe;
    std::vector<std::byte> dropped(static_cast<std::size_t>(end - keep));
    const os::UniqueFd in(::open(m_file.c_str(), O_RDONLY | O_CLOEXEC));
    const os::IoResult r =
        in ? os::preadAll(in.get(), dropped, static_cast<off_t>(keep)) : os::IoResult{0, errno};
    if (!r.ok() || r.bytes != dropped.size()) {
        fe = CFileException::fromErrno(r.ok() ? EIO : r.error, m_file.string());
        error.SetError(&fe);
        return false;
    }
    AppendFile out;
    if (!out.open(m_file, fe) || !out.truncate(keep, fe)) {
        error.SetError(&fe);
        return false;
    }
    out.keepRoom(TailRoom());
    // The lines start at a multiple of 4: folding them again takes them out of the checksum.
    if (m_checksum)
        FoldChecksum(*m_checksum, dropped);
    m_linesInFile = lines;
    return true;
}

std::uint64_t ZQSharedScanBuffer::TailRoom() const
{
    const std::uint64_t mapped = m_header.isOpen() && m_header.size() >= 4 ? m_header.size() - 4 : 0;
    return (mapped + 3) / 4 * 4 + capfile::kSize;
}

bool ZQSharedScanBuffer::appendLocked(std::span<const std::byte> block, CErrorCode& error)
{
    CFileException fe;
    AppendFile out;
    bool ok = out.open(m_file, fe);
    if (ok) {
        out.keepRoom(TailRoom());
        ok = out.write(block, fe) && out.close(fe);
    }
    if (!ok) {
        error.SetError(&fe);
        return false;
    }
    if (m_checksum)
        FoldChecksum(*m_checksum, block);
    return true;
}

bool ZQSharedScanBuffer::appendHeader(CErrorCode& error)
{
    const std::string mappingName = HeaderMappingName(m_file);
    const std::size_t mapped = m_header.size();
    const std::uint32_t declared =
        mapped >= 4 ? os::loadLE32(std::span<const std::byte>(m_header.data(), 4)) : 0;
    // The length comes from another program: it must fit in what is mapped.
    if (mapped < 4 || declared > mapped - 4) {
        const std::string quoted = "\"" + mappingName + "\"";
        error.SetError(kErrSharedMemoryRead, m_file.string().c_str(), quoted.c_str());
        return false;
    }
    const std::span<const std::byte> header(m_header.data() + 4, declared);
    // Bytes after the end marker belong to no element; keeping only the header itself keeps the
    // file's offset and length fields consistent for every reader.
    const auto end = ExtendedHeaderEnd(header);
    // Without an end marker the mapping holds no header that any reader could walk: its
    // "Extended Header Length" is 0, and its bytes are left out, because an offset that points
    // at bytes a length of 0 does not cover would make every reader refuse the file.
    if (!end) {
        m_headerBytes = 0;
        m_headerEnd = 0;
        return true;
    }
    const std::size_t keep = *end;
    std::vector<std::byte> block(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(keep));
    block.resize((keep + 3) / 4 * 4, std::byte{0});

    MutexHold hold(m_mutex);
    if (!hold.held()) {
        error.SetError(kErrMutexTimeout, m_file.string().c_str());
        return false;
    }
    if (!appendLocked(block, error))
        return false;
    m_headerBytes = static_cast<std::uint32_t>(block.size());
    m_headerEnd = static_cast<std::uint32_t>(keep);
    return true;
}

bool ZQSharedScanBuffer::Detach(CErrorCode& error, bool finish)
{
    bool ok = true;
    if (finish && m_writer && m_buffer.isOpen())
        ok = Flush(error);
    m_buffer.close();
    if (finish && m_writer && m_header.isOpen() && ok)
        ok = appendHeader(error);
    m_header.close();
    m_mutex.close();
    m_writer = false;
    m_count = 0;
    return ok;
}

bool ZQSharedScanBuffer::ReadFromBuffer(std::byte* destination, std::size_t bytes, CErrorCode& error)
{
    if (!m_buffer.isOpen() || bytes > m_buffer.size()) {
        error.SetError(kErrSharedMemoryRead, m_file.string().c_str());
        return false;
    }
    std::memcpy(destination, m_buffer.data(), bytes);
    return true;
}

namespace {

// Reads `lines` lines from line `first` (counted from 1) of the file; false with the cause.
bool readFileLines(const std::filesystem::path& file, std::uint32_t first, std::uint32_t lines,
                   std::size_t recordSize, std::byte* to, CErrorCode& error)
{
    if (lines == 0)
        return true;
    const os::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        const CFileException fe = CFileException::fromErrno(errno, file.string());
        error.SetError(&fe);
        return false;
    }
    const std::size_t want = static_cast<std::size_t>(lines) * recordSize;
    const off_t at = static_cast<off_t>(first - 1) * static_cast<off_t>(recordSize);
    const os::IoResult r = os::preadAll(fd.get(), std::span(to, want), at);
    // The lines asked for were counted as written: a file that ends before them is an error.
    if (!r.ok() || r.bytes < want) {
        const CFileException fe = CFileException::fromErrno(r.ok() ? EIO : r.error, file.string());
        error.SetError(&fe);
        return false;
    }
    return true;
}

std::uint64_t fileLength(const std::filesystem::path& file)
{
    std::error_code ec;
    const auto n = std::filesystem::file_size(file, ec);
    return ec ? 0 : n;
}

} // namespace

bool ZQSharedScanBuffer::ReadLines(std::uint32_t first, std::uint32_t count, std::byte* destination,
                                   std::uint32_t& linesRead, CErrorCode& error)
{
    linesRead = 0;
    if (first < 1 || count == 0)
        return count == 0;
    const std::string path = m_file.string();
    std::uint64_t length = 0;
    {
        MutexHold hold(m_mutex);
        length = fileLength(m_file);
    }
    const std::uint64_t inFile = length / m_recordSize;
    const std::uint32_t fromFile =
        first <= inFile ? static_cast<std::uint32_t>(std::min<std::uint64_t>(count, inFile - first + 1)) : 0;
    if (!readFileLines(m_file, first, fromFile, m_recordSize, destination, error))
        return false;
    linesRead = fromFile;
    if (fromFile == count)
        return true;

    MutexHold hold(m_mutex);
    const std::uint32_t next = first + fromFile; // the first line still wanted
    const std::uint64_t nowInFile = fileLength(m_file) / m_recordSize;
    if (nowInFile != inFile) {
        // The writer flushed meanwhile: the lines are in the file now.
        const std::uint32_t more =
            next <= nowInFile
                ? static_cast<std::uint32_t>(std::min<std::uint64_t>(count - fromFile, nowInFile - next + 1))
                : 0;
        if (!readFileLines(m_file, next, more, m_recordSize, destination + fromFile * m_recordSize, error))
            return false;
        linesRead += more;
        return true;
    }
    if (!m_buffer.isOpen()) {
        error.SetError(kErrFileCorrupted, path.c_str());
        return false;
    }
    // The buffer holds the lines after the file's last one, record 0 first.
    const std::uint64_t skip = next - 1 - nowInFile;
    const std::uint64_t available = skip < m_records ? m_records - skip : 0;
    const std::uint32_t fromBuffer =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(count - fromFile, available));
    if (static_cast<std::size_t>(skip + fromBuffer) * m_recordSize > m_buffer.size()) {
        error.SetError(kErrSharedMemoryRead, path.c_str());
        return false;
    }
    std::memcpy(destination + static_cast<std::size_t>(fromFile) * m_recordSize,
                m_buffer.data() + static_cast<std::size_t>(skip) * m_recordSize,
                static_cast<std::size_t>(fromBuffer) * m_recordSize);
    linesRead += fromBuffer;
    return true;
}

} // namespace sampleio
