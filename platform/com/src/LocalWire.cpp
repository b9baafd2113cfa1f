// LocalWire.cpp -- whole reads and writes and the socket address.
#include "LocalWire.h"

#include <os/SocketIo.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

namespace com::wire {

// Passes whole buffers on to the os socket helpers and lays out 32-bit words byte by byte, so both
// ends agree whatever the byte order of their machines.
bool writeAll(int fd, const void* data, std::size_t size)
{
    return os::sendAll(fd, std::span(static_cast<const std::byte*>(data), size));
}

bool readAll(int fd, void* data, std::size_t size)
{
    return os::receiveAll(fd, std::span(static_cast<std::byte*>(data), size));
}

bool socketAddress(const std::string& path, sockaddr_un* addr, std::string* error)
{
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    // A path that fills the field is refused too, which leaves room for the terminating zero the
    // memset put there.
    if (path.size() >= sizeof addr->sun_path) {
        if (error)
            *error = "socket path too long (" + std::to_string(path.size()) + " bytes, at most " +
                     std::to_string(sizeof addr->sun_path - 1) + "): " + path;
        return false;
    }
    std::memcpy(addr->sun_path, path.data(), path.size());
    return true;
}

void putWord(std::uint8_t* at, std::uint32_t value)
{
    // The lowest byte goes first: 0x0102 is stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getWord(const std::uint8_t* at)
{
    // Widening before the shift keeps at[3] << 24 out of the sign bit of an int.
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
           std::uint32_t(at[3]) << 24;
}

} // namespace com::wire
