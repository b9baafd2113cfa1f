// RemoteServer.h -- the listening socket of the remote-control object and its thread, which
// answers one request per connection.
#pragma once

#include <remotelink/RemoteWire.h>

#include <os/UniqueFd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace remotelink {

using RequestHandler = std::function<RemoteReply(const RemoteRequest&)>;

class RemoteServer {
public:
    explicit RemoteServer(RequestHandler handler) : m_handler(std::move(handler)) { }
    ~RemoteServer();
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    /// Binds `path` (mode 0600 in a folder of mode 0700) and starts the thread. A socket left by a
    /// program that is gone is replaced; false with a text while another one listens.
    bool start(const std::filesystem::path& path, std::string* error);

private:
    void run();
    void answer(int fd);

    RequestHandler m_handler;
    os::UniqueFd m_listener;
    os::UniqueFd m_wake[2];
    std::string m_path;
    std::thread m_thread;
};

} // namespace remotelink
