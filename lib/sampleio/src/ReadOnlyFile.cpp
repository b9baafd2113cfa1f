// ReadOnlyFile.cpp -- a file opened for reading while others may still append to it.
#include "ReadOnlyFile.h"

#include <os/FileIo.h>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace sampleio {

// Opens a regular file and reads it by explicit offset through one descriptor, without moving a
// shared position. Failures are reported as a CFileException carrying the path given to Open.
// ReadExact builds on ReadAt and turns a short read into an error, while Length asks the system
// again on each call, so growth by a writer is seen.
bool ReadOnlyFile::Open(const std::filesystem::path& path, CFileException& error)
{
    Close();
    m_path = path;
    m_fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!m_fd) {
        error = CFileException::fromErrno(errno, path.string());
        return false;
    }
    struct stat st { };
    // A folder opens on Linux but is no file to read.
    if (::fstat(m_fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Closing here leaves IsOpen false after a refusal, so a folder's descriptor is not kept.
        Close();
        error = CFileException{CFileException::accessDenied, path.string()};
        return false;
    }
    return true;
}

void ReadOnlyFile::Close()
{
    m_fd.reset();
}

bool ReadOnlyFile::Length(std::uint64_t& length, CFileException& error) const
{
    struct stat st { };
    if (!m_fd || ::fstat(m_fd.get(), &st) != 0) {
        error = CFileException::fromErrno(!m_fd ? EBADF : errno, m_path.string());
        return false;
    }
    length = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool ReadOnlyFile::ReadAt(std::uint64_t offset, std::byte* to, std::size_t n, std::size_t& got,
                          CFileException& error) const
{
    got = 0;
    if (!m_fd) {
        error = CFileException::fromErrno(EBADF, m_path.string());
        return false;
    }
    // A larger offset would not fit the signed off_t in the cast below.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        error = CFileException{CFileException::badSeek, m_path.string()};
        return false;
    }
    const os::IoResult r = os::preadAll(m_fd.get(), std::span(to, n), static_cast<off_t>(offset));
    // Set before the result is checked, so a failed read still reports the bytes it delivered.
    got = r.bytes;
    if (!r.ok())
        error = CFileException::fromErrno(r.error, m_path.string());
    return r.ok();
}

bool ReadOnlyFile::ReadExact(std::uint64_t offset, std::byte* to, std::size_t n, CFileException& error) const
{
    std::size_t got = 0;
    if (!ReadAt(offset, to, n, got, error))
        return false;
    // Asking for 20 bytes at offset 100 of a 110-byte file gives got = 10 and ends here, with
    // those ten bytes already in the buffer.
    if (got < n) {
        error = CFileException{CFileException::endOfFile, m_path.string()};
        return false;
    }
    return true;
}

} // namespace sampleio
