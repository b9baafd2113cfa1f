// LocalWire.h -- what both ends of a local-server connection share: whole reads and writes and the
// socket address (the peer check is os::peerIsSameUser). A call is the method number and the
// argument length (two little-endian 32-bit words), then the arguments; the answer is the HRESULT
// as one such word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct sockaddr_un;

namespace com::wire {

/// Writes all of data; false on any failure (SIGPIPE is never raised).
bool writeAll(int fd, const void* data, std::size_t size);
/// Reads exactly size bytes; false at the end of the stream or on failure.
bool readAll(int fd, void* data, std::size_t size);
/// Fills addr with path; false (with a text) when the path is too long for a socket address.
bool socketAddress(const std::string& path, sockaddr_un* addr, std::string* error);

void putWord(std::uint8_t* at, std::uint32_t value);
std::uint32_t getWord(const std::uint8_t* at);

} // namespace com::wire
