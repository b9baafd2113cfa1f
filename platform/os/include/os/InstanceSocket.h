// InstanceSocket.h -- how a later start of a program finds the running one: the running instance
// listens on a socket named after its main window's class in the run-time folder; a later start
// connects, sends one message and reads a yes/no answer.
#pragma once

#include <os/UniqueFd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace os {

class InstanceSocket {
public:
    /// Answers one message from a later start; runs on the socket's own thread.
    using Handler = std::function<bool(std::string_view message)>;

    InstanceSocket() = default;
    ~InstanceSocket();
    InstanceSocket(const InstanceSocket&) = delete;
    InstanceSocket& operator=(const InstanceSocket&) = delete;

    /// runtimeDir()/folder/name: the socket of a window class.
    static std::filesystem::path PathOf(std::string_view folder, std::string_view name);

    /// Listens at `path` (mode 0600 in a folder of mode 0700), replacing a socket nobody answers
    /// on. False when the path is taken by a live instance or the socket cannot be made.
    bool Listen(const std::filesystem::path& path, Handler handler);
    /// Whether an instance listens at `path`.
    static bool IsRunning(const std::filesystem::path& path);
    /// Sends `message` and waits at most `timeoutMs` for the answer; nullopt when no instance
    /// listens, false when it answered no or not in time.
    static std::optional<bool> Send(const std::filesystem::path& path, std::string_view message,
                                    int timeoutMs);

    static constexpr std::size_t kMaxMessage = 32768;

private:
    void serve();

    std::filesystem::path m_path;
    UniqueFd m_listen;
    UniqueFd m_wake[2];
    Handler m_handler;
    std::thread m_thread;
};

} // namespace os
