// LocalServerHost.h -- the serving side of a local server: its listening socket and the loop that
// hands each call to the server's handler.
#pragma once

#include <com/LocalServer.h>

#include <os/UniqueFd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace com {

/// Answers one call: its method number and argument bytes, to the HRESULT sent back.
using LocalCallHandler =
    std::function<HRESULT(std::uint32_t method, std::span<const std::uint8_t> arguments)>;

class LocalServerHost {
public:
    explicit LocalServerHost(REFCLSID clsid) : m_clsid(clsid) { }
    ~LocalServerHost();
    LocalServerHost(const LocalServerHost&) = delete;
    LocalServerHost& operator=(const LocalServerHost&) = delete;

    /// Binds the class's socket (mode 0600, in a folder of mode 0700). A socket left by a server
    /// that is gone is replaced; false with a text when another server already listens or the socket
    /// cannot be made.
    bool listen(std::string* error);

    /// Accepts clients one after the other and answers their calls until `handler` has run and
    /// `stopAfter` then gives true (checked after each call). A client of another user is dropped
    /// unanswered. `log` gets one line per refused client or call.
    void serve(const LocalCallHandler& handler, const std::function<bool()>& stopAfter,
               const std::function<void(const std::string&)>& log);

    /// Takes no more clients: the socket's name is removed and a client that tries to connect is
    /// refused, so that it starts a fresh server instead. serve() still answers the clients that
    /// connected before, each until it hangs up, then returns. Callable from any thread.
    void stopListening();

    /// Makes serve() return soon, quietly: no more clients are taken (as by stopListening), and a
    /// client being served or waiting is hung up on (a call in progress may lose its answer).
    /// Callable from any thread, also before serve().
    void stop();

private:
    /// Answers the calls of one client until it hangs up; false when serve should stop.
    bool serveClient(int fd, const LocalCallHandler& handler, const std::function<bool()>& stopAfter,
                     const std::function<void(const std::string&)>& log);

    /// Removes the socket's name once, while it is still this server's: a fresh server may have
    /// taken the name since.
    void removeName();

    CLSID m_clsid;
    os::UniqueFd m_listener;
    std::string m_path;
    std::atomic<bool> m_named{false};
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_client{-1}; ///< the descriptor of the client being served, or -1
};

} // namespace com
