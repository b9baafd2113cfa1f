// AppendFile.cpp -- appending blocks to a file, with errors as file exceptions.
#include "AppendFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sampleio {

AppendFile::~AppendFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool AppendFile::open(const std::filesystem::path& path, CFileException& error)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_path = path;
    m_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        error = CFileException::fromErrno(errno, path.string());
        return false;
    }
    return true;
}

bool AppendFile::write(std::span<const std::byte> bytes, CFileException& error)
{
    const std::byte* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = CFileException::fromErrno(n < 0 ? errno : ENOSPC, m_path.string());
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AppendFile::sync(CFileException& error)
{
    if (m_fd >= 0 && ::fsync(m_fd) != 0) {
        error = CFileException::fromErrno(errno, m_path.string());
        return false;
    }
    return true;
}

bool AppendFile::close(CFileException& error)
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        error = CFileException::fromErrno(errno, m_path.string());
        return false;
    }
    return true;
}

} // namespace sampleio
