// SocketIo.cpp -- whole sends and receives on a connected local socket, and its peer check.
#include <os/SocketIo.h>

#include <os/FileIo.h>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace os {

bool sendAll(int fd, std::span<const std::byte> bytes) noexcept
{
    while (!bytes.empty()) {
        // A client that went away must not kill a server with SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

bool receiveAll(int fd, std::span<std::byte> into) noexcept
{
    const IoResult r = readAll(fd, into);
    return r.ok() && r.bytes == into.size();
}

bool peerIsSameUser(int fd) noexcept
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

} // namespace os
