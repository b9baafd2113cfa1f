// SingleInstance.h -- one monitor per user: the first holds a lock and listens on a socket in the
// run-time folder; a later one asks it over that socket to bring its window forward, then ends.
#pragma once

#include <os/InstanceSocket.h>
#include <os/UniqueFd.h>

#include <filesystem>
#include <functional>

namespace morvel {

class SingleInstance {
public:
    SingleInstance() = default;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// Takes the instance lock without waiting; false when another instance holds it.
    bool Acquire();
    /// The first instance: calls `onRaise` (on a thread of its own) whenever a later instance asks.
    /// False when the socket cannot be made.
    bool Listen(std::function<void()> onRaise);
    /// A later instance: asks the first to raise its window; false when none answered.
    static bool AskFirstToRaise();

    static std::filesystem::path LockPath();
    static std::filesystem::path SocketPath();

private:
    // The lock outlives the socket: it is released only after the socket file is gone.
    os::UniqueFd m_lock;
    os::InstanceSocket m_socket;
};

} // namespace morvel
