// LocalServerHost.cpp -- the listening socket of a local server and its call loop.
#include <com/LocalServerHost.h>

#include <com/LocalServer.h>

#include "LocalWire.h"

#include <os/SocketIo.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace com {

LocalServerHost::~LocalServerHost()
{
    removeName();
}

void LocalServerHost::removeName()
{
    if (m_named.exchange(false))
        ::unlink(m_path.c_str());
}

bool LocalServerHost::listen(std::string* error)
{
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what;
        m_listener.reset();
        return false;
    };
    const std::filesystem::path path = localServerSocket(m_clsid);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Only this user may reach the socket even before its own mode is set.
    if (ec || ::chmod(path.parent_path().c_str(), 0700) != 0)
        return fail("cannot make the folder " + path.parent_path().string() + ": " +
                    (ec ? ec.message() : std::strerror(errno)));
    sockaddr_un addr{};
    std::string why;
    if (!wire::socketAddress(path.string(), &addr, &why))
        return fail(why);
    m_listener.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!m_listener)
        return fail(std::string("cannot make a socket: ") + std::strerror(errno));
    const auto* sa = reinterpret_cast<const sockaddr*>(&addr);
    if (::bind(m_listener.get(), sa, sizeof addr) != 0) {
        if (errno != EADDRINUSE)
            return fail("cannot bind " + path.string() + ": " + std::strerror(errno));
        // The name is taken: by a live server (leave it be) or by one that died without cleaning up.
        os::UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (probe && ::connect(probe.get(), sa, sizeof addr) == 0)
            return fail("another server already listens on " + path.string());
        ::unlink(path.c_str());
        if (::bind(m_listener.get(), sa, sizeof addr) != 0)
            return fail("cannot bind " + path.string() + ": " + std::strerror(errno));
    }
    m_path = path.string();
    if (::chmod(m_path.c_str(), 0600) != 0 || ::listen(m_listener.get(), 8) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(m_path.c_str());
        return fail("cannot listen on " + m_path + ": " + reason);
    }
    m_named = true;
    return true;
}

void LocalServerHost::serve(const LocalCallHandler& handler, const std::function<bool()>& stopAfter,
                            const std::function<void(const std::string&)>& log)
{
    while (m_listener) {
        os::UniqueFd client(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client) {
            // Listening has stopped and no client waits any more.
            if (m_stopping || m_closing)
                return;
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            log(std::string("accept failed: ") + std::strerror(errno));
            return;
        }
        if (!os::peerIsSameUser(client.get())) {
            log("refused a client of another user");
            continue;
        }
        m_client = client.get();
        // A stop between the accept and here would otherwise miss this client.
        if (m_stopping)
            ::shutdown(client.get(), SHUT_RDWR);
        const bool more = serveClient(client.get(), handler, stopAfter, log);
        m_client = -1;
        if (!more)
            return;
    }
}

void LocalServerHost::stopListening()
{
    m_closing = true;
    // The name goes first: a client that no longer finds it starts a fresh server, which may take
    // the name before this one ends. A listening socket shut down refuses the clients that found
    // the name just before, and wakes the accept that waits on it; the clients that connected
    // before are still accepted.
    removeName();
    if (m_listener)
        ::shutdown(m_listener.get(), SHUT_RDWR);
}

void LocalServerHost::stop()
{
    m_stopping = true;
    stopListening();
    // The client being served (a program keeps its connection for as long as it holds the object)
    // is hung up on.
    const int client = m_client;
    if (client >= 0)
        ::shutdown(client, SHUT_RDWR);
}

bool LocalServerHost::serveClient(int fd, const LocalCallHandler& handler,
                                  const std::function<bool()>& stopAfter,
                                  const std::function<void(const std::string&)>& log)
{
    for (;;) {
        std::uint8_t header[8];
        if (!wire::readAll(fd, header, sizeof header))
            return true; // the client hung up
        const std::uint32_t method = wire::getWord(header);
        const std::uint32_t length = wire::getWord(header + 4);
        std::uint8_t answer[4];
        if (length > kLocalCallLimit) {
            // The rest of the stream cannot be trusted to be in step: answer and drop the client.
            log("refused a call of " + std::to_string(length) + " bytes (at most " +
                std::to_string(kLocalCallLimit) + ")");
            wire::putWord(answer, static_cast<std::uint32_t>(E_INVALIDARG));
            wire::writeAll(fd, answer, sizeof answer);
            return true;
        }
        std::vector<std::uint8_t> arguments(length);
        if (!wire::readAll(fd, arguments.data(), arguments.size())) {
            log("a client hung up in the middle of a call");
            return true;
        }
        const HRESULT hr = handler(method, arguments);
        wire::putWord(answer, static_cast<std::uint32_t>(hr));
        wire::writeAll(fd, answer, sizeof answer);
        if (stopAfter && stopAfter())
            return false;
    }
}

} // namespace com
