// SingleInstance.cpp -- the instance lock and the raise request.
#include <morvel/SingleInstance.h>

#include <os/Root.h>

#include <fcntl.h>
#include <string_view>
#include <sys/file.h>

namespace morvel {

namespace {

constexpr std::string_view kRaise = "raise";
// How long a later start waits for the first to take its request.
constexpr int kAnswerMs = 1000;

} // namespace

// Acquire takes its lock on this file and creates the parent directory from this path, which also
// holds the socket.
std::filesystem::path SingleInstance::LockPath()
{
    return os::runtimeDir() / "morvel" / "instance.lock";
}

std::filesystem::path SingleInstance::SocketPath()
{
    return os::runtimeDir() / "morvel" / "instance";
}

bool SingleInstance::Acquire()
{
    std::error_code error;
    // A directory that already exists is no error. If it cannot be made, the open below fails and
    // Acquire returns false.
    std::filesystem::create_directories(LockPath().parent_path(), error);
    // The lock belongs to the open descriptor, not to the file's existence, so a lock file left by
    // an ended process does not block the next start.
    os::UniqueFd fd(::open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    m_lock = std::move(fd);
    return true;
}

bool SingleInstance::Listen(std::function<void()> onRaise)
{
    // Listening needs the lock from Acquire, so a process that lost the race cannot take over the
    // socket path.
    if (!m_lock)
        return false;
    return m_socket.Listen(SocketPath(), [onRaise = std::move(onRaise)](std::string_view message) {
        if (message != kRaise || !onRaise)
            return false;
        onRaise();
        return true;
    });
}

bool SingleInstance::AskFirstToRaise()
{
    // A send that yields no answer counts as a refusal.
    return os::InstanceSocket::Send(SocketPath(), kRaise, kAnswerMs).value_or(false);
}

} // namespace morvel
