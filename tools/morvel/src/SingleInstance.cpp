// SingleInstance.cpp -- the instance lock and the raise request.
#include <morvel/SingleInstance.h>

#include <os/Root.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace morvel {

namespace {

constexpr std::string_view kRaise = "raise";

bool addressOf(const std::filesystem::path& path, sockaddr_un& address)
{
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path)
        return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

std::filesystem::path SingleInstance::LockPath()
{
    return os::runtimeDir() / "morvel" / "instance.lock";
}

std::filesystem::path SingleInstance::SocketPath()
{
    return os::runtimeDir() / "morvel" / "instance";
}

SingleInstance::~SingleInstance()
{
    if (m_thread.joinable()) {
        const char stop = 0;
        (void)::write(m_wake[1].get(), &stop, 1);
        m_thread.join();
    }
    if (m_listen)
        ::unlink(SocketPath().c_str());
}

bool SingleInstance::Acquire()
{
    std::error_code error;
    std::filesystem::create_directories(LockPath().parent_path(), error);
    os::UniqueFd fd(::open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    m_lock = std::move(fd);
    return true;
}

bool SingleInstance::Listen(std::function<void()> onRaise)
{
    sockaddr_un address;
    if (!m_lock || !addressOf(SocketPath(), address))
        return false;
    // Holding the lock, any socket file left here belongs to an instance that is gone.
    ::unlink(address.sun_path);
    os::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    int pipeFds[2];
    if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), 4) != 0 || ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    ::chmod(address.sun_path, 0600);
    m_wake[0] = os::UniqueFd(pipeFds[0]);
    m_wake[1] = os::UniqueFd(pipeFds[1]);
    m_listen = std::move(fd);
    m_onRaise = std::move(onRaise);
    m_thread = std::thread([this] { serve(); });
    return true;
}

void SingleInstance::serve()
{
    for (;;) {
        pollfd fds[] = {{m_listen.get(), POLLIN, 0}, {m_wake[0].get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        os::UniqueFd peer(::accept4(m_listen.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!peer)
            continue;
        // Only the same user may bring the window forward.
        ucred credentials{};
        socklen_t size = sizeof credentials;
        if (::getsockopt(peer.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
            credentials.uid != ::getuid())
            continue;
        pollfd ready{peer.get(), POLLIN, 0};
        char request[16];
        if (::poll(&ready, 1, 1000) != 1)
            continue;
        const ssize_t got = ::recv(peer.get(), request, sizeof request, 0);
        if (got == static_cast<ssize_t>(kRaise.size()) &&
            std::string_view(request, static_cast<std::size_t>(got)) == kRaise && m_onRaise)
            m_onRaise();
    }
}

bool SingleInstance::AskFirstToRaise()
{
    sockaddr_un address;
    if (!addressOf(SocketPath(), address))
        return false;
    os::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    return fd && ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
           ::send(fd.get(), kRaise.data(), kRaise.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(kRaise.size());
}

} // namespace morvel
