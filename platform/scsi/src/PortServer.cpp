// PortServer.cpp -- the socket side of a served port.
#include "scsi/PortServer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "scsi/Wire.h"

namespace scsi {

namespace {

// Makes a port reachable through a local socket and passes what hosts send to the Target. listen()
// binds the socket, run() accepts one connection after another, and serve() runs the request loop
// beside a watcher thread that turns a hang-up into a bus reset. The m_stop eventfd is polled but
// not read, so a single write from stop() stays visible to both poll loops and ends them in turn.
bool socketAddress(const std::filesystem::path& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The path needs room for its terminating zero as well: where sun_path has 108 bytes, 107
    // characters is the longest that fits.
    if (text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

PortServer::PortServer(int port, Target& target) : m_port(port), m_target(target) { }

std::unique_ptr<PortServer> PortServer::listen(int port, Target& target, std::string* error)
{
    auto fail = [&](std::string why) -> std::unique_ptr<PortServer> {
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    if (port < 0 || port >= kPortCount)
        return fail("port " + std::to_string(port) + " is not 0 to 9");
    std::filesystem::path path;
    try {
        path = portSocketPath(port);
        std::filesystem::create_directories(path.parent_path());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    ::chmod(path.parent_path().c_str(), 0700);
    sockaddr_un address;
    if (!socketAddress(path, address))
        return fail("socket path too long: " + path.string());

    // make_unique cannot reach the private constructor, hence the plain new.
    std::unique_ptr<PortServer> server(new PortServer(port, target));
    server->m_stop.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    server->m_listen.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!server->m_stop || !server->m_listen)
        return fail(std::strerror(errno));
    const auto* sa = reinterpret_cast<const sockaddr*>(&address);
    // symlink_status looks at the name itself, so a dangling symbolic link counts as present too;
    // bind() would fail on any name that is already there.
    if (std::filesystem::exists(std::filesystem::symlink_status(path))) {
        // A socket that still answers belongs to a live server; one that refuses was left behind.
        os::UniqueFd probe(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        if (probe && ::connect(probe.get(), sa, sizeof address) == 0)
            return fail(path.string() + " is served already");
        ::unlink(path.c_str());
    }
    if (::bind(server->m_listen.get(), sa, sizeof address) != 0)
        return fail(path.string() + ": " + std::strerror(errno));
    // Nobody else can reach the socket before this: its folder is the owner's alone.
    ::chmod(path.c_str(), 0600);
    if (::listen(server->m_listen.get(), 4) != 0)
        return fail(path.string() + ": " + std::strerror(errno));
    return server;
}

PortServer::~PortServer()
{
    if (m_listen) {
        std::error_code ignored;
        std::filesystem::remove(portSocketPath(m_port), ignored);
    }
}

void PortServer::stop()
{
    // An eventfd takes writes of eight bytes. The write comes before the bus reset so that the
    // transfer woken by the reset finds m_stop readable at the next poll, instead of waiting for
    // another request.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_stop.get(), &one, sizeof one);
    m_target.busReset();
}

void PortServer::run()
{
    for (;;) {
        pollfd p[2] = {{m_stop.get(), POLLIN, 0}, {m_listen.get(), POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The stop is looked at first, so a host already queued is not served after it.
        if (p[0].revents)
            return;
        if (p[1].revents & POLLIN) {
            // A failed accept only skips this round. The descriptor is closed at the end of this
            // block, after serve() has joined the watcher that polls it.
            os::UniqueFd connection(::accept4(m_listen.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (connection)
                serve(connection.get());
        }
    }
}

void PortServer::serve(int connection)
{
    // A transfer may wait in the target for a long time-out; a host that leaves meanwhile must
    // end that wait at once, so a watcher looks for the hang-up beside the transfers.
    os::UniqueFd done(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    std::thread watcher([&] {
        // POLLRDHUP reports the hang-up without reading anything, so requests stay in the socket
        // for serveRequests().
        pollfd p[2] = {{done.get(), POLLIN, 0}, {connection, POLLRDHUP, 0}};
        while (::poll(p, 2, -1) < 0 && errno == EINTR) { }
        if (!p[0].revents && (p[1].revents & (POLLRDHUP | POLLHUP | POLLERR)))
            m_target.busReset();
    });
    serveRequests(connection);
    // The watcher polls without a time limit, so it must be told before the join; a host that is
    // still connected, as after stop(), would otherwise keep it waiting.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(done.get(), &one, sizeof one);
    watcher.join();
    // This reset comes however the connection ended, so a host that hangs up may cause two.
    m_target.busReset();
}

void PortServer::serveRequests(int connection)
{
    std::vector<std::byte> message(wire::kMaxMessage + 1);
    std::vector<std::byte> data;
    for (;;) {
        pollfd p[2] = {{m_stop.get(), POLLIN, 0}, {connection, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (p[0].revents)
            break;
        // MSG_TRUNC returns the message's real length even when the buffer is shorter, so an
        // oversized message is noticed below rather than decoded from its first part.
        const ssize_t n = ::recv(connection, message.data(), message.size(), MSG_TRUNC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        const auto decoded = static_cast<std::size_t>(n) <= wire::kMaxMessage
                                 ? wire::decodeRequest(std::span(message).first(static_cast<std::size_t>(n)))
                                 : std::nullopt;
        if (!decoded)
            break; // a host that speaks nonsense is dropped like one that left
        Result result;
        data.clear();
        if (decoded->operation == wire::kOpDeviceList) {
            data = m_target.deviceList();
            if (data.size() > decoded->readSize)
                data.resize(decoded->readSize);
            result.moved = data.size();
        } else {
            // dataOut still points into message, which must stay untouched until execute()
            // returns; only dataIn is set to the local buffer.
            Request request = decoded->request;
            data.assign(request.direction == Direction::In ? decoded->readSize : 0, std::byte{0});
            request.dataIn = data;
            result = m_target.execute(request);
            // decodeAnswer() refuses an answer that claims more bytes than it carries. A read of
            // 64 bytes that moved 20 sends 20; a write has no data here, so its answer says 0
            // moved.
            result.moved = std::min(result.moved, data.size());
            data.resize(request.direction == Direction::In ? result.moved : 0);
        }
        const std::vector<std::byte> answer = wire::encodeAnswer(decoded->serial, result, data);
        // MSG_NOSIGNAL makes a vanished host an error here instead of a SIGPIPE that would end the
        // process.
        if (::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL) < 0)
            break;
    }
}

} // namespace scsi
