// AppendFile.cpp -- appending blocks to a file, with errors as file exceptions.
#include "AppendFile.h"

#include <os/FileIo.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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
    struct stat st { };
    if (::fstat(m_fd.get(), &st) != 0) {
        error = CFileException::fromErrno(errno, path.string());
        m_fd.reset();
        return false;
    }
    m_size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool AppendFile::write(std::span<const std::byte> bytes, CFileException& error)
{
    // With room kept for a closing header, a block is written only when it fits with that room
    // still behind it: on a disk that fills, the block waits (its caller keeps it) and the header
    // can always be written.
    if (m_keep > 0 && !reserve(bytes.size() + m_keep)) {
        error = CFileException::fromErrno(ENOSPC, m_path.string());
        return false;
    }
    const os::IoResult r = os::writeAll(m_fd.get(), bytes);
    if (r.ok()) {
        m_size += bytes.size();
        return true;
    }
    error = CFileException::fromErrno(r.error, m_path.string());
    // A torn tail would be read as lines or records that were never whole; the disk may well have
    // room for the block again later, and then it is written whole. Cutting frees what lay beyond
    // the end, so the room for the header is taken again.
    if (r.bytes > 0 && ::ftruncate(m_fd.get(), static_cast<off_t>(m_size)) == 0)
        (void)reserve(m_keep);
    return false;
}

bool AppendFile::truncate(std::uint64_t length, CFileException& error)
{
    if (::ftruncate(m_fd.get(), static_cast<off_t>(length)) != 0) {
        error = CFileException::fromErrno(errno, m_path.string());
        return false;
    }
    m_size = length;
    (void)reserve(m_keep);
    return true;
}

void AppendFile::keepRoom(std::uint64_t bytes)
{
    m_keep = bytes;
    (void)reserve(bytes);
}

bool AppendFile::reserve(std::uint64_t bytes)
{
    if (!m_fd || bytes == 0)
        return true;
    const auto at = static_cast<off_t>(m_size);
    if (::fallocate(m_fd.get(), FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(bytes)) == 0)
        return true;
    // A file system that cannot keep room beyond a file's end gets plain writes.
    return errno != ENOSPC;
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
