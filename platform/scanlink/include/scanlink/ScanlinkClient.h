// ScanlinkClient.h -- the client side of the scan controller's pipe.
#pragma once

#include <scanlink/ScanMsg.h>

#include <os/UniqueFd.h>

#include <cstdint>
#include <filesystem>
#include <span>

/// The socket that stands for the pipe "\\.\pipe\KestanePelix": run/pipe/KestanePelix under the
/// root folder; its lock file has ".lock" appended.
std::filesystem::path ScanlinkPipePath();

/// One connection to the scan controller's pipe.
class ScanlinkClient {
public:
    /// Connects; while every instance of the server is busy (its backlog is full) it tries again
    /// for up to busyWaitMs of os::clock(). False when no server listens or the wait ran out.
    bool Connect(std::uint32_t busyWaitMs = 1000);
    void Close();
    bool IsConnected() const { return static_cast<bool>(m_fd); }
    /// True when the server has closed its end (it ended or died), without waiting. Messages it
    /// sent before are left to be read.
    bool PeerGone() const;

    /// Sends one message of these bytes as they are (a request is 1024 bytes).
    bool Send(std::span<const std::byte> bytes);
    /// Waits up to timeoutMs of os::clock() (-1: no limit) for one 1024-byte reply.
    bool Receive(SCAN_MSG& reply, long timeoutMs);
    /// Send and Receive of one record.
    bool Exchange(const SCAN_MSG& request, SCAN_MSG& reply, long timeoutMs);

private:
    os::UniqueFd m_fd;
};

/// Connects (1000 ms busy wait), exchanges one record and closes; nonzero on success.
int ScanlinkCall(const SCAN_MSG& request, SCAN_MSG* reply, long timeoutMs = 5000);
