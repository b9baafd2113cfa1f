// FakePelix.h -- the scan controller as the monitor's link sees it, in the test's own process: a
// listening pipe socket that echoes records with status 66, the status database and the shutdown
// event.
#pragma once

#include <hoststate/ZQStatus.h>
#include <os/NamedObjects.h>
#include <os/UniqueFd.h>
#include <scanlink/ScanlinkClient.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace morveltest {

using namespace std::chrono_literals;

/// Deadline for anything the test waits for, in real time.
constexpr auto kDeadline = 20s;

/// The scan controller's side, as far as the link sees it.
class FakePelix {
public:
    FakePelix() { start(); }
    ~FakePelix() { stop(); }

    void start()
    {
        ASSERT_TRUE(m_status.Create());
        ASSERT_TRUE(m_shutdown.create("~$PelixShutdownEvent", false, false));
        std::filesystem::create_directories(ScanlinkPipePath().parent_path());
        m_listen = os::UniqueFd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = ScanlinkPipePath().string();
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ::unlink(path.c_str());
        ASSERT_EQ(::bind(m_listen.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(m_listen.get(), 10), 0);
        m_running = true;
        m_thread = std::thread([this] { serve(); });
    }

    /// The scan controller shutting down: the event, then the pipe goes.
    void stop() { end(true); }
    /// The scan controller killed: the pipe goes without the event.
    void crash() { end(false); }
    /// Only the shutdown event, the pipe staying open, as in the moment before it goes.
    void announceShutdown() { m_shutdown.set(); }

    void end(bool announced)
    {
        if (!m_running)
            return;
        if (announced)
            m_shutdown.set();
        m_running = false;
        m_thread.join();
        m_listen.reset();
        ::unlink(ScanlinkPipePath().c_str());
        m_shutdown.close();
        m_status.Close();
    }

    /// Waits for the `count`th record; a copy of it.
    bool waitFor(std::size_t count, SCAN_MSG* got = nullptr)
    {
        std::unique_lock lock(m_lock);
        bool ok = m_changed.wait_for(lock, kDeadline, [&] { return m_received.size() >= count; });
        if (ok && got)
            *got = m_received[count - 1];
        return ok;
    }
    std::size_t count()
    {
        std::lock_guard guard(m_lock);
        return m_received.size();
    }
    std::vector<std::array<std::byte, 1024>> wire()
    {
        std::lock_guard guard(m_lock);
        return m_wire;
    }

    ZQStatus& status() { return m_status; }

    /// While held, records wait unread and unanswered, as for a scan controller that is busy.
    void hold(bool held) { m_held = held; }
    /// Waits until `count` clients have connected.
    bool waitConnected(std::size_t count)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, kDeadline, [&] { return m_connected >= count; });
    }

private:
    void serve()
    {
        std::vector<os::UniqueFd> clients;
        while (m_running) {
            std::vector<pollfd> fds{{m_listen.get(), POLLIN, 0}};
            for (auto& c : clients)
                fds.push_back({c.get(), static_cast<short>(m_held ? 0 : POLLIN), 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                clients.emplace_back(::accept4(m_listen.get(), nullptr, nullptr, SOCK_CLOEXEC));
                std::lock_guard guard(m_lock);
                ++m_connected;
                m_changed.notify_all();
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                std::array<std::byte, 1024> wire{};
                if (::recv(fds[i].fd, wire.data(), wire.size(), 0) != 1024)
                    continue;
                SCAN_MSG msg = SCAN_MSG::load(wire);
                msg.status = 66;
                msg.store(wire);
                ::send(fds[i].fd, wire.data(), wire.size(), MSG_NOSIGNAL);
                std::lock_guard guard(m_lock);
                m_received.push_back(SCAN_MSG::load(wire));
                m_wire.push_back(wire);
                m_changed.notify_all();
            }
        }
    }

    ZQStatus m_status;
    os::NamedEvent m_shutdown;
    os::UniqueFd m_listen;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_held{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<SCAN_MSG> m_received;
    std::size_t m_connected = 0;
    std::vector<std::array<std::byte, 1024>> m_wire;
};

} // namespace morveltest
