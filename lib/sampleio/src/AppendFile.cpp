// AppendFile.cpp -- appending blocks to a file, with errors as file exceptions.
#include "AppendFile.h"

#include <os/FileIo.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sampleio {

bool AppendFile::open(const std::filesystem::path& path, CFileException& error)
{
    m_path = path;
    m_fd.reset(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!m_fd) {
        error = CFileException::fromErrno(errno, path.string());
        return false;
    }
    return true;
}

bool AppendFile::write(std::span<const std::byte> bytes, CFileException& error)
{
    const os::IoResult r = os::writeAll(m_fd.get(), bytes);
    if (!r.ok())
        error = CFileException::fromErrno(r.error, m_path.string());
    return r.ok();
}

bool AppendFile::sync(CFileException& error)
{
    if (m_fd && ::fsync(m_fd.get()) != 0) {
        error = CFileException::fromErrno(errno, m_path.string());
        return false;
    }
    return true;
}

bool AppendFile::close(CFileException& error)
{
    if (const int err = m_fd.close(); err != 0) {
        error = CFileException::fromErrno(err, m_path.string());
        return false;
    }
    return true;
}

} // namespace sampleio
