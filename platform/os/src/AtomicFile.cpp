// AtomicFile.cpp -- temp file in the same folder, fsync, rename, fsync of the folder.
#include "os/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace os {

namespace fs = std::filesystem;

static std::string sysError(const std::string& what, const fs::path& path, int err)
{
    return what + " " + path.string() + ": " + std::strerror(err);
}

AtomicFile::AtomicFile(fs::path target) : m_target(std::move(target))
{
    // Replacing a symbolic link would cut it; replace the file it points to instead.
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(m_target, ec))) {
        fs::path resolved = fs::weakly_canonical(m_target, ec);
        if (!ec)
            m_target = resolved;
    }
    fs::path dir = m_target.parent_path();
    if (dir.empty())
        dir = ".";
    std::string tmpl = (dir / ("." + m_target.filename().string() + ".tmp-XXXXXX")).string();
    m_fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_error = sysError("cannot create a temporary file for", m_target, errno);
        return;
    }
    m_temp = tmpl;
    // mkostemp makes the file 0600; give it the mode the target has, or the usual one for new files.
    struct stat st { };
    mode_t mode;
    if (::stat(m_target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(m_fd, mode);
}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::fail(std::string message)
{
    if (m_error.empty())
        m_error = std::move(message);
    return false;
}

bool AtomicFile::write(std::span<const std::byte> bytes)
{
    if (!ok())
        return false;
    const char* p = reinterpret_cast<const char*>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(sysError("cannot write", m_temp, errno));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::write(std::string_view text)
{
    return write(std::as_bytes(std::span<const char>(text.data(), text.size())));
}

bool AtomicFile::commit(std::string* error)
{
    auto finish = [&](bool result) {
        if (!result && error)
            *error = m_error;
        return result;
    };
    if (!ok()) {
        if (m_error.empty())
            m_error = "no temporary file to commit for " + m_target.string();
        discard();
        return finish(false);
    }
    if (::fsync(m_fd) != 0) {
        fail(sysError("cannot flush", m_temp, errno));
        discard();
        return finish(false);
    }
    int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) {
        fail(sysError("cannot close", m_temp, errno));
        discard();
        return finish(false);
    }
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        fail(sysError("cannot replace", m_target, errno));
        discard();
        return finish(false);
    }
    m_temp.clear();
    // Make the rename itself durable.
    fs::path dir = m_target.parent_path();
    if (dir.empty())
        dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return finish(true);
}

void AtomicFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

bool replaceFile(const fs::path& path, std::string_view bytes, std::string* error)
{
    AtomicFile file(path);
    file.write(bytes);
    return file.commit(error);
}

} // namespace os
