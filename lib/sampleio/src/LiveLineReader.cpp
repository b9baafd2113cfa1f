// LiveLineReader.cpp -- ZQLiveLineReader: lines of a sample file still being written, from the
// file and from the writer's shared scan buffer.
#include "LiveLineReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sampleio {

namespace {

class Hold {
public:
    explicit Hold(os::NamedMutex& m) : m_mutex(m)
    {
        const os::WaitStatus s = m.wait(os::kWaitInfinite);
        m_held = s == os::WaitStatus::Signaled || s == os::WaitStatus::Abandoned;
    }
    ~Hold()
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

ZQLiveLineReader::ZQLiveLineReader(std::size_t records, std::size_t recordSize)
    : m_records(records), m_recordSize(recordSize), m_buffer(records, recordSize)
{
}

void ZQLiveLineReader::Attach(const std::filesystem::path& file, CErrorCode& attachError)
{
    m_path = file;
    if (m_buffer.AttachReader(file, attachError))
        return;
    m_buffer.Detach(attachError, false);
    // Without the buffer the file length is still compared under the writer's mutex.
    m_ownMutex.create(ZQSharedScanBuffer::BufferName(file) + "M");
}

bool ZQLiveLineReader::readFromFile(const ReadOnlyFile& file, std::size_t first,
                                    std::size_t count, std::byte* to, CErrorCode& error)
{
    CFileException fe;
    if (count > 0 && !file.ReadExact((first - 1) * m_recordSize, to, count * m_recordSize, fe)) {
        error.SetError(&fe);
        return false;
    }
    return true;
}

bool ZQLiveLineReader::Read(const ReadOnlyFile& file, std::size_t first, std::size_t count,
                            std::byte* to, CErrorCode& error)
{
    if (first < 1 || count == 0)
        return true;
    const std::string pathText = m_path.string();
    CFileException fe;
    std::uint64_t length = 0;
    {
        Hold hold(mutex());
        if (!hold.held()) {
            error.SetError(kErrMutexTimeout, pathText.c_str());
            return false;
        }
        if (!file.Length(length, fe)) {
            error.SetError(&fe);
            return false;
        }
    }
    // Lines wholly in the file need no lock: the writer only appends.
    const std::uint64_t inFile = length / m_recordSize;
    const std::size_t fromFile =
        inFile >= first ? static_cast<std::size_t>(std::min<std::uint64_t>(count, inFile - first + 1)) : 0;
    if (!readFromFile(file, first, fromFile, to, error))
        return false;
    std::size_t next = first + fromFile;
    std::size_t rest = count - fromFile;
    if (rest == 0)
        return true;

    Hold hold(mutex());
    if (!hold.held()) {
        error.SetError(kErrMutexTimeout, pathText.c_str());
        return false;
    }
    if (!file.Length(length, fe)) {
        error.SetError(&fe);
        return false;
    }
    // A flush may have moved lines from the buffer into the file meanwhile.
    const std::uint64_t inFileNow = length / m_recordSize;
    if (inFileNow >= next) {
        const std::size_t more =
            static_cast<std::size_t>(std::min<std::uint64_t>(rest, inFileNow - next + 1));
        if (!readFromFile(file, next, more, to + (next - first) * m_recordSize, error))
            return false;
        next += more;
        rest -= more;
    }
    if (rest == 0)
        return true;
    if (!m_buffer.IsAttached()) {
        error.SetError(kErrFileCorrupted, pathText.c_str());
        return false;
    }
    // The buffer's record 0 is the line after the file's last one; a range that starts further
    // on is taken from its own place, not from the start of the buffer.
    const std::uint64_t skip = next - inFileNow - 1;
    if (skip + rest > m_records) {
        error.SetError(kErrSharedMemoryRead, pathText.c_str());
        return false;
    }
    std::vector<std::byte> copy((skip + rest) * m_recordSize);
    if (!m_buffer.ReadFromBuffer(copy.data(), copy.size(), error))
        return false;
    std::memcpy(to + (next - first) * m_recordSize, copy.data() + skip * m_recordSize,
                rest * m_recordSize);
    return true;
}

} // namespace sampleio
