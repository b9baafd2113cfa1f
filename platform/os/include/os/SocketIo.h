// SocketIo.h -- whole sends and receives on a connected local socket, and its peer check.
#pragma once

#include <cstddef>
#include <span>

namespace os {

/// Sends every byte of `bytes`; false on any failure. A peer that went away never raises SIGPIPE.
[[nodiscard]] bool sendAll(int fd, std::span<const std::byte> bytes) noexcept;
/// Fills all of `into`; false at the end of the stream or on failure.
[[nodiscard]] bool receiveAll(int fd, std::span<std::byte> into) noexcept;
/// Whether the process at the other end of a connected local socket runs as this process's
/// effective user.
[[nodiscard]] bool peerIsSameUser(int fd) noexcept;

} // namespace os
