// PelixMsg.cpp -- packet records passed between tasks, and the fields the tasks read from them.
#include <pelix/PelixMsg.h>

#include <capscan/Irsp.h>
#include <os/ByteOrder.h>
#include <scanlink/ScanMsg.h>

namespace {
// Reads and writes 16-bit and 32-bit little-endian fields inside packet and message records,
// through byte views of the arrays they hold. Offsets are handed on unscaled, so callers must not
// pass a field index.
std::span<const std::byte> bytes(const IRSP_TYPE& packet)
{
    return os::bytesOf(packet.bytes);
}
std::span<const std::byte> bytes(const SCAN_MSG& msg)
{
    return os::bytesOf(msg.payload);
}
} // namespace

std::unique_ptr<IRSP_TYPE> NewPacket()
{
    return MakeRecord<IRSP_TYPE>();
}

std::uint16_t PacketWord(const IRSP_TYPE& packet, std::size_t at)
{
    return os::loadLE16(bytes(packet), at);
}

std::uint32_t PacketLong(const IRSP_TYPE& packet, std::size_t at)
{
    return os::loadLE32(bytes(packet), at);
}

std::uint16_t PayloadWord(const SCAN_MSG& msg, std::size_t at)
{
    return os::loadLE16(bytes(msg), at);
}

std::uint32_t PayloadLong(const SCAN_MSG& msg, std::size_t at)
{
    return os::loadLE32(bytes(msg), at);
}

void SetPayloadLong(SCAN_MSG& msg, std::size_t at, std::uint32_t value)
{
    // Takes the writable view because the value is stored in the caller's own message, not in a
    // copy.
    os::storeLE32(os::writableBytesOf(msg.payload), at, value);
}
