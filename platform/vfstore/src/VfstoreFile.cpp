// VfstoreFile.cpp -- creating and appending to the data set's files.
#include <vfstore/VfstoreFile.h>

#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <os/Root.h>

#include <cerrno>
#include <fcntl.h>
#include <system_error>

namespace vfstore {

namespace {
// Creates one file of a data set and appends to it, keeping the error number of the last failure
// for the caller. Create has to succeed before Append, which otherwise fails with EBADF. The two
// free functions let the packet writers check a packet's length and turn a data name into a path.
constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kCountOffset = 6;
} // namespace

std::size_t WholePacketLength(std::span<const std::byte> packet)
{
    if (packet.size() < kHeaderSize)
        return 0;
    // The count covers the body alone: 833 gives a whole length of 857, and a span of only 100
    // bytes of that packet gives 0.
    std::size_t whole = kHeaderSize + os::loadLE16(packet, kCountOffset);
    return whole <= packet.size() ? whole : 0;
}

std::filesystem::path DataPath(const char* name)
{
    return name && *name ? os::hostPath(name) : std::filesystem::path();
}

int VfstoreFile::Create(std::filesystem::path path)
{
    Close();
    // Cleared after Close, so a failure closing the previous file is not taken for one of the new
    // file.
    m_error = 0;
    m_path = std::move(path);
    if (m_path.empty()) {
        m_error = ENOENT;
        return 0;
    }
    std::error_code ec;
    if (m_path.has_parent_path())
        std::filesystem::create_directories(m_path.parent_path(), ec);
    if (ec) {
        m_error = ec.value();
        return 0;
    }
    int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_error = errno;
        return 0;
    }
    m_fd.reset(fd);
    return 1;
}

int VfstoreFile::Append(std::span<const std::byte> bytes)
{
    if (!m_fd) {
        m_error = EBADF;
        return 0;
    }
    os::IoResult r = os::writeAll(m_fd.get(), bytes);
    if (!r.ok()) {
        m_error = r.error;
        return 0;
    }
    // Success leaves m_error alone, so an earlier failure stays readable.
    return 1;
}

int VfstoreFile::Append(std::string_view text)
{
    return Append(std::as_bytes(std::span(text.data(), text.size())));
}

int VfstoreFile::Close()
{
    if (!m_fd)
        return 1;
    int error = m_fd.close();
    if (error) {
        m_error = error;
        return 0;
    }
    return 1;
}

} // namespace vfstore
