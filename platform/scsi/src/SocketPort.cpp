// SocketPort.cpp -- the host side of a port served over its local socket.
#include "scsi/Port.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <os/Clock.h>
#include <os/UniqueFd.h>

#include "scsi/Wire.h"

namespace scsi {

namespace {

// A served port always answers within the request's time-out; this much more real time covers a
// loaded machine before the host gives up on a target that hangs.
constexpr auto kAnswerSlack = std::chrono::seconds(10);

// A connection to the socket at `path`; errno value in *error when there is none.
os::UniqueFd connectTo(const std::string& path, int* error)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        *error = ENAMETOOLONG;
        return {};
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    os::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd) {
        *error = errno;
        return {};
    }
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        *error = errno;
        return {};
    }
    *error = 0;
    return fd;
}

// The port is the adapter, the socket its cable to the instrument: an instrument switched off
// and on again (its server ended and started anew) is on the same port, so a broken connection
// is made again at the next transfer, as a bus finds a device that powered up.
class SocketPort final : public Port {
public:
    SocketPort(os::UniqueFd fd, std::string path)
        : m_fd(std::move(fd)), m_path(std::move(path)), m_buffer(wire::kMaxMessage)
    { }

    int deviceList(std::span<std::byte> list) override
    {
        Request r;
        r.dataIn = list;
        r.timeout = std::chrono::seconds(5);
        const Result result = exchange(wire::kOpDeviceList, r);
        return result.error;
    }

    Result passThrough(const Request& request) override
    {
        if (const int error = checkRequest(request))
            return Result{error};
        return exchange(wire::kOpPassThrough, request);
    }

    void close() override
    {
        m_closed = true;
        // Wakes a transfer waiting in poll; the descriptor itself goes with the object.
        ::shutdown(m_fd.get(), SHUT_RDWR);
    }

private:
    Result exchange(std::uint8_t operation, const Request& request)
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return Result{EBADF};
        if (m_brokenBy != 0) {
            // While nothing serves the port the transfer fails as the break did.
            int error = 0;
            const os::UniqueFd fd = connectTo(m_path, &error);
            // The new connection takes the old one's descriptor number, which close() may use
            // from another thread at any time.
            if (!fd || ::dup3(fd.get(), m_fd.get(), O_CLOEXEC) < 0)
                return Result{m_brokenBy};
            m_brokenBy = 0;
            if (m_closed) // a close that came while the new connection was made
                ::shutdown(m_fd.get(), SHUT_RDWR);
        }
        Result result = transfer(operation, request);
        if (!m_closed && (result.error == EPIPE || result.error == ECONNRESET))
            m_brokenBy = result.error;
        return result;
    }

    Result transfer(std::uint8_t operation, const Request& request)
    {
        const std::uint32_t serial = ++m_serial;
        const std::vector<std::byte> message = wire::encodeRequest(operation, serial, request);
        if (::send(m_fd.get(), message.data(), message.size(), MSG_NOSIGNAL) < 0)
            return Result{m_closed ? ECONNABORTED : errno};
        const auto limit =
            std::chrono::steady_clock::now() + os::clock().toReal(request.timeout) + kAnswerSlack;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                limit - std::chrono::steady_clock::now());
            pollfd p{m_fd.get(), POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (m_closed)
                return Result{ECONNABORTED};
            if (ready == 0)
                return Result{ETIMEDOUT};
            const ssize_t n = ::recv(m_fd.get(), m_buffer.data(), m_buffer.size(), MSG_TRUNC);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return Result{m_closed ? ECONNABORTED : ECONNRESET};
            if (static_cast<std::size_t>(n) > m_buffer.size())
                return Result{EPROTO};
            const auto answer = wire::decodeAnswer(std::span(m_buffer).first(static_cast<std::size_t>(n)));
            if (!answer)
                return Result{EPROTO};
            if (answer->serial != serial)
                continue; // the late answer of a transfer this side gave up on
            Result result = answer->result;
            result.moved = std::min(result.moved, request.dataIn.size());
            if (request.direction == Direction::In)
                std::memcpy(request.dataIn.data(), answer->data.data(), result.moved);
            return result;
        }
    }

    os::UniqueFd m_fd;
    const std::string m_path;
    int m_brokenBy = 0; // the errno value that broke the connection; 0 while it holds
    std::mutex m_mutex;
    std::atomic<bool> m_closed{false};
    std::uint32_t m_serial = 0;
    std::vector<std::byte> m_buffer;
};

} // namespace

std::unique_ptr<Port> openPort(int port, int* error)
{
    auto fail = [&](int e) -> std::unique_ptr<Port> {
        if (error)
            *error = e;
        return nullptr;
    };
    if (port < 0 || port >= kPortCount)
        return fail(EINVAL);
    std::string path;
    try {
        path = portSocketPath(port).string();
    } catch (const std::exception&) {
        return fail(ENOENT);
    }
    int e = 0;
    os::UniqueFd fd = connectTo(path, &e);
    if (!fd)
        return fail(e);
    if (error)
        *error = 0;
    return std::make_unique<SocketPort>(std::move(fd), path);
}

} // namespace scsi
