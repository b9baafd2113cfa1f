// ReadOnlyFile.cpp -- a file opened for reading while others may still append to it.
#include "ReadOnlyFile.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace sampleio {

ReadOnlyFile::~ReadOnlyFile()
{
    Close();
}

bool ReadOnlyFile::Open(const std::filesystem::path& path, CFileException& error)
{
    Close();
    m_path = path;
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        error = CFileException::fromErrno(errno, path.string());
        return false;
    }
    struct stat st { };
    // A folder opens on Linux but is no file to read.
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        error = CFileException{CFileException::accessDenied, path.string()};
        return false;
    }
    return true;
}

void ReadOnlyFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool ReadOnlyFile::Length(std::uint64_t& length, CFileException& error) const
{
    struct stat st { };
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        error = CFileException::fromErrno(m_fd < 0 ? EBADF : errno, m_path.string());
        return false;
    }
    length = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool ReadOnlyFile::ReadAt(std::uint64_t offset, std::byte* to, std::size_t n, std::size_t& got,
                          CFileException& error) const
{
    got = 0;
    if (m_fd < 0) {
        error = CFileException::fromErrno(EBADF, m_path.string());
        return false;
    }
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        error = CFileException{CFileException::badSeek, m_path.string()};
        return false;
    }
    while (got < n) {
        const ssize_t r = ::pread(m_fd, to + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            error = CFileException::fromErrno(errno, m_path.string());
            return false;
        }
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

bool ReadOnlyFile::ReadExact(std::uint64_t offset, std::byte* to, std::size_t n, CFileException& error) const
{
    std::size_t got = 0;
    if (!ReadAt(offset, to, n, got, error))
        return false;
    if (got < n) {
        error = CFileException{CFileException::endOfFile, m_path.string()};
        return false;
    }
    return true;
}

} // namespace sampleio
