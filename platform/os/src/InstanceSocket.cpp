// InstanceSocket.cpp -- the running instance's socket and a later start's message to it.
#include <os/InstanceSocket.h>

#include <os/Root.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace os {

namespace {

// The path must fit in sun_path together with its terminating zero. With the 108 bytes Linux gives
// that array, 107 characters pass and 108 are refused, since a shortened path would name a
// different socket.
bool addressOf(const std::filesystem::path& path, sockaddr_un& address)
{
    const std::string text = path.string();
    if (text.empty() || text.size() >= sizeof address.sun_path)
        return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// The caller owns the connected descriptor. Every failure gives an empty one, so a bad path and a
// socket nobody listens on look the same to IsRunning and Send.
UniqueFd connectTo(const std::filesystem::path& path)
{
    sockaddr_un address;
    if (!addressOf(path, address))
        return {};
    // SOCK_SEQPACKET keeps message boundaries: one send arrives as one recv, so neither side needs
    // a length prefix or a read loop.
    UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return {};
    return fd;
}

// A peer that hung up also counts as readable, because poll reports that too; the recv that
// follows then has to cope with getting no data.
bool readable(int fd, int timeoutMs)
{
    pollfd ready{fd, POLLIN, 0};
    int got;
    // An interrupted poll starts again with the full timeout, so signals can stretch the wait
    // beyond timeoutMs.
    do
        got = ::poll(&ready, 1, timeoutMs);
    while (got < 0 && errno == EINTR);
    return got == 1;
}

} // namespace

std::filesystem::path InstanceSocket::PathOf(std::string_view folder, std::string_view name)
{
    return runtimeDir() / folder / name;
}

InstanceSocket::~InstanceSocket()
{
    // The byte ends the endless poll in serve(), and the join waits for a handler call still in
    // progress, so the members outlive the thread's use of them.
    if (m_thread.joinable()) {
        const char stop = 0;
        (void)::write(m_wake[1].get(), &stop, 1);
        m_thread.join();
    }
    // m_listen is set only once Listen has succeeded, so an object whose Listen was refused does
    // not remove the running instance's socket.
    if (m_listen)
        ::unlink(m_path.c_str());
}

bool InstanceSocket::Listen(const std::filesystem::path& path, Handler handler)
{
    sockaddr_un address;
    if (m_listen || !addressOf(path, address))
        return false;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    ::chmod(path.parent_path().c_str(), 0700);
    // This has to precede the unlink: removing a live instance's socket file would leave it
    // running where no later start could reach it.
    if (IsRunning(path))
        return false;
    // Nobody answers at this path: what is left there belongs to an instance that is gone.
    ::unlink(address.sun_path);
    UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    int pipeFds[2];
    if (!fd)
        return false;
    // The folder is private, so nobody else reaches the socket before it is made private too.
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, 0600) != 0 || ::listen(fd.get(), 8) != 0 ||
        ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    m_wake[0] = UniqueFd(pipeFds[0]);
    m_wake[1] = UniqueFd(pipeFds[1]);
    m_path = path;
    m_listen = std::move(fd);
    m_handler = std::move(handler);
    // The thread starts last because serve() reads m_listen, m_wake and m_handler without a lock.
    m_thread = std::thread([this] { serve(); });
    return true;
}

void InstanceSocket::serve()
{
    std::vector<char> message(kMaxMessage);
    for (;;) {
        pollfd fds[] = {{m_listen.get(), POLLIN, 0}, {m_wake[0].get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        UniqueFd peer(::accept4(m_listen.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!peer)
            continue;
        // Only the same user's programs may talk to this one.
        ucred credentials{};
        socklen_t size = sizeof credentials;
        // Peers are served one after another, so a silent one may hold up the others for about a
        // second, not forever.
        if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
            credentials.uid != ::getuid() || !readable(peer.get(), 1000))
            continue;
        // With MSG_TRUNC the result is the message's real length even when the buffer was too
        // small, so an oversized message is dropped instead of reaching the handler cut short.
        const ssize_t got = ::recv(peer.get(), message.data(), message.size(), MSG_TRUNC);
        if (got < 0 || static_cast<std::size_t>(got) > message.size())
            continue;
        const bool yes =
            m_handler && m_handler(std::string_view(message.data(), static_cast<std::size_t>(got)));
        const char answer = yes ? 1 : 0;
        (void)::send(peer.get(), &answer, 1, MSG_NOSIGNAL);
    }
}

bool InstanceSocket::IsRunning(const std::filesystem::path& path)
{
    return static_cast<bool>(connectTo(path));
}

// Empty means no connection could be made; false means an instance was reached but the message was
// too long, failed to go out, got no answer in time or was declined.
std::optional<bool> InstanceSocket::Send(const std::filesystem::path& path, std::string_view message,
                                         int timeoutMs)
{
    UniqueFd fd = connectTo(path);
    if (!fd)
        return std::nullopt;
    if (message.size() > kMaxMessage ||
        ::send(fd.get(), message.data(), message.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(message.size()) ||
        !readable(fd.get(), timeoutMs))
        return false;
    char answer = 0;
    return ::recv(fd.get(), &answer, 1, 0) == 1 && answer == 1;
}

} // namespace os
