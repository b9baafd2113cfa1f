// RemoteServer.cpp -- the remote-control socket: bound for this user alone, one request and one
// answer per connection.
#include "RemoteServer.h"

#include <remotelink/TavikCall.h>

#include <os/Root.h>
#include <os/SocketIo.h>

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace remotelink {

namespace {

// Carries one request and one reply per connection over a Unix-domain stream socket, and holds
// both ends of that exchange. On the serving side start() binds the path and launches a thread in
// run(), which waits on the listener and a wake pipe and passes accepted clients to answer(). That
// decodes the request, calls the handler on the same thread and writes the reply, so requests are
// handled one after another. The destructor stops the thread through the pipe, and callTavik() is
// the client's end.
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);
// A client that connects and then says nothing must not hold the program's remote control.
constexpr int kClientSeconds = 10;

bool fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what;
    return false;
}

// The path must fit together with its terminating zero, so a text exactly as long as sun_path is
// refused too.
bool makeAddress(const std::filesystem::path& path, sockaddr_un* addr, std::string* error)
{
    const std::string text = path.string();
    if (text.size() >= sizeof addr->sun_path)
        return fail(error, "the socket path " + text + " is too long");
    addr->sun_family = AF_UNIX;
    std::memcpy(addr->sun_path, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

std::filesystem::path tavikSocketPath()
{
    return os::runtimeDir() / "remote" / "Tavik";
}

// The join comes before the unlink, so a request being answered is finished first. After a failed
// start() m_listener is empty and the file is left alone, as it may belong to another program.
RemoteServer::~RemoteServer()
{
    if (m_thread.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1].get(), &stop, 1);
        m_thread.join();
    }
    if (m_listener)
        ::unlink(m_path.c_str());
}

bool RemoteServer::start(const std::filesystem::path& path, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // The mode is set even when the folder existed already, since create_directories leaves an
    // existing folder's mode as it is.
    if (ec || ::chmod(path.parent_path().c_str(), 0700) != 0)
        return fail(error, "Cannot make the folder " + path.parent_path().string() + ": " +
                               (ec ? ec.message() : std::strerror(errno)));
    sockaddr_un addr{};
    if (!makeAddress(path, &addr, error))
        return false;
    os::UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener)
        return fail(error, std::string("Cannot make a socket: ") + std::strerror(errno));
    const auto* sa = reinterpret_cast<const sockaddr*>(&addr);
    if (::bind(listener.get(), sa, sizeof addr) != 0) {
        if (errno != EADDRINUSE)
            return fail(error, "Cannot bind " + path.string() + ": " + std::strerror(errno));
        // Taken by a live program (leave it be) or left by one that ended without cleaning up.
        os::UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        // A connect that succeeds proves a listener is alive. The probe closes without sending, so
        // the other server's readMessage fails and it drops the connection without calling its
        // handler.
        if (probe && ::connect(probe.get(), sa, sizeof addr) == 0)
            return fail(error, "Another Tavik is under remote control already.");
        ::unlink(path.c_str());
        if (::bind(listener.get(), sa, sizeof addr) != 0)
            return fail(error, "Cannot bind " + path.string() + ": " + std::strerror(errno));
    }
    m_path = path.string();
    int pipeFds[2];
    if (::chmod(m_path.c_str(), 0600) != 0 || ::listen(listener.get(), 8) != 0 ||
        ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        // The reason is taken before unlink, which may overwrite errno.
        const std::string reason = std::strerror(errno);
        ::unlink(m_path.c_str());
        return fail(error, "Cannot listen on " + m_path + ": " + reason);
    }
    m_wake[0].reset(pipeFds[0]);
    m_wake[1].reset(pipeFds[1]);
    m_listener = std::move(listener);
    // The thread starts last because run() reads m_listener and m_wake without a lock.
    m_thread = std::thread([this] { run(); });
    return true;
}

void RemoteServer::run()
{
    for (;;) {
        pollfd fds[2] = {{m_listener.get(), POLLIN, 0}, {m_wake[0].get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake pipe is looked at before the listener, so a stop wins over clients still
        // waiting to be accepted.
        if (fds[1].revents != 0)
            return;
        os::UniqueFd client(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client)
            continue;
        // Only a client of this user may drive the program; another is dropped unanswered.
        if (!os::peerIsSameUser(client.get()))
            continue;
        answer(client.get());
    }
}

void RemoteServer::answer(int fd)
{
    timeval limit{kClientSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::vector<std::uint8_t> body;
    if (!readMessage(fd, &body, nullptr))
        return;
    RemoteRequest request;
    RemoteReply reply;
    std::string why;
    // A complete but malformed request still gets a reply with the reason, whereas one cut off in
    // transport gets none.
    if (decodeRequest(body, &request, &why)) {
        reply = m_handler(request);
    } else {
        reply.result = kInvalidArgument;
        reply.errorText = "Bad request: " + why;
    }
    writeMessage(fd, encodeReply(reply), nullptr);
}

} // namespace remotelink

// True means only that a reply was received and decoded. A refused command also returns true, so
// the caller must look at reply->result.
bool remotelink::callTavik(const RemoteRequest& request, RemoteReply* reply, std::string* error)
{
    sockaddr_un addr{};
    if (!makeAddress(tavikSocketPath(), &addr, error))
        return false;
    os::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return fail(error, std::string("cannot make a socket: ") + std::strerror(errno));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        return fail(error, "no Tavik under remote control (" + tavikSocketPath().string() + ": " +
                               std::strerror(errno) + ")");
    // Checked before the request is written, so another user's program never receives the command.
    if (!os::peerIsSameUser(fd.get()))
        return fail(error, "the program serving " + tavikSocketPath().string() + " runs as another user");
    std::vector<std::uint8_t> body;
    if (!writeMessage(fd.get(), encodeRequest(request), error) || !readMessage(fd.get(), &body, error))
        return false;
    return decodeReply(body, reply, error);
}
