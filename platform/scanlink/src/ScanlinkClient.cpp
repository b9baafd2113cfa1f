// ScanlinkClient.cpp -- connecting to the scan controller's pipe and exchanging records.
#include <scanlink/ScanlinkClient.h>

#include <os/Clock.h>
#include <os/Root.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace {
constexpr std::chrono::milliseconds kLeastRealWait{5000};
} // namespace

std::filesystem::path ScanlinkPipePath()
{
    return os::runtimeDir() / "pipe" / "KestanePelix";
}

bool ScanlinkClient::Connect(std::uint32_t busyWaitMs)
{
    Close();
    std::string path = ScanlinkPipePath().string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    auto deadline = os::clock().now() + std::chrono::milliseconds(busyWaitMs);
    for (;;) {
        os::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!fd)
            return false;
        if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            int flags = ::fcntl(fd.get(), F_GETFL);
            ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
            m_fd = std::move(fd);
            return true;
        }
        // A full backlog answers EAGAIN: every instance is busy, so wait as the pipe's default
        // time-out allows. Anything else means no server.
        if (errno != EAGAIN || os::clock().now() >= deadline)
            return false;
        os::clock().sleepFor(std::chrono::milliseconds(10));
    }
}

void ScanlinkClient::Close()
{
    m_fd.reset();
}

bool ScanlinkClient::PeerGone() const
{
    if (!m_fd)
        return true;
    // A socket whose peer has closed polls as hung up whether or not unread messages remain.
    pollfd state{m_fd.get(), POLLRDHUP, 0};
    int n;
    do
        n = ::poll(&state, 1, 0);
    while (n < 0 && errno == EINTR);
    return n > 0 && (state.revents & (POLLHUP | POLLRDHUP | POLLERR));
}

bool ScanlinkClient::Send(std::span<const std::byte> bytes)
{
    if (!m_fd)
        return false;
    ssize_t sent;
    do
        sent = ::send(m_fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(bytes.size());
}

bool ScanlinkClient::Receive(SCAN_MSG& reply, long timeoutMs)
{
    if (!m_fd)
        return false;
    pollfd ready{m_fd.get(), POLLIN, 0};
    int waitMs = -1;
    if (timeoutMs >= 0) {
        // A faster clock shortens the service's work, not the time a loaded machine takes to
        // schedule its answer: the wait never falls below the time-out in real time, up to a cap.
        const auto asked = std::chrono::milliseconds(timeoutMs);
        const auto real =
            std::max(std::chrono::duration_cast<std::chrono::milliseconds>(os::clock().toReal(asked)),
                     std::min(asked, kLeastRealWait));
        waitMs = static_cast<int>(real.count());
    }
    int n;
    do
        n = ::poll(&ready, 1, waitMs);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    std::array<std::byte, kScanMsgSize> wire{};
    ssize_t got = ::recv(m_fd.get(), wire.data(), wire.size(), MSG_TRUNC);
    if (got != static_cast<ssize_t>(kScanMsgSize))
        return false;
    reply = SCAN_MSG::load(wire);
    return true;
}

bool ScanlinkClient::Exchange(const SCAN_MSG& request, SCAN_MSG& reply, long timeoutMs)
{
    std::array<std::byte, kScanMsgSize> wire;
    request.store(wire);
    return Send(wire) && Receive(reply, timeoutMs);
}

int ScanlinkCall(const SCAN_MSG& request, SCAN_MSG* reply, long timeoutMs)
{
    ScanlinkClient client;
    SCAN_MSG answer;
    if (!client.Connect() || !client.Exchange(request, answer, timeoutMs))
        return 0;
    if (reply)
        *reply = answer;
    return 1;
}
