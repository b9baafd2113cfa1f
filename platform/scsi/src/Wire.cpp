// Wire.cpp -- encoding and checked decoding of port messages.
#include "scsi/Wire.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include <os/ByteOrder.h>

namespace scsi::wire {

// Turns requests and answers into single flat messages and back, with integers stored
// little-endian at fixed offsets. The encoders copy the payload behind the header; the decoders
// check sizes and return spans into the message, which must therefore outlive the decoded value.
// The serial passes through unchanged so that a host can match an answer to its request.
std::vector<std::byte> encodeRequest(std::uint8_t operation, std::uint32_t serial, const Request& request)
{
    const bool out = request.direction == Direction::Out;
    std::vector<std::byte> m(kRequestHeader + (out ? request.dataOut.size() : 0));
    m[0] = std::byte{operation};
    m[1] = std::byte{request.target};
    m[2] = static_cast<std::byte>(request.cdbLength);
    m[3] = static_cast<std::byte>(request.direction);
    os::storeLE32(m, 4, out ? 0 : static_cast<std::uint32_t>(request.dataIn.size()));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(request.timeout).count();
    // The time-out is clamped, not wrapped: 5 s is sent as 5000, a negative one as 0, and anything
    // beyond 32 bits of milliseconds as UINT32_MAX.
    os::storeLE32(m, 8, static_cast<std::uint32_t>(std::clamp<long long>(ms, 0, UINT32_MAX)));
    os::storeLE32(m, 12, serial);
    for (std::size_t i = 0; i < kMaxCdb; ++i)
        m[16 + i] = std::byte{request.cdb[i]};
    if (out) {
        for (std::size_t i = 0; i < request.dataOut.size(); ++i)
            m[kRequestHeader + i] = request.dataOut[i];
    }
    return m;
}

std::optional<DecodedRequest> decodeRequest(std::span<const std::byte> m)
{
    if (m.size() < kRequestHeader)
        return std::nullopt;
    DecodedRequest d;
    d.operation = std::to_integer<std::uint8_t>(m[0]);
    if (d.operation != kOpDeviceList && d.operation != kOpPassThrough)
        return std::nullopt;
    const auto direction = std::to_integer<std::uint8_t>(m[3]);
    if (direction > 1)
        return std::nullopt;
    d.request.target = std::to_integer<std::uint8_t>(m[1]);
    d.request.cdbLength = std::to_integer<std::uint8_t>(m[2]);
    d.request.direction = static_cast<Direction>(direction);
    d.readSize = os::loadLE32(m, 4);
    // Whole seconds only: 2500 ms becomes 2 s, and anything under 1000 ms becomes 0.
    d.request.timeout =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::milliseconds(os::loadLE32(m, 8)));
    d.serial = os::loadLE32(m, 12);
    for (std::size_t i = 0; i < kMaxCdb; ++i)
        d.request.cdb[i] = std::to_integer<std::uint8_t>(m[16 + i]);
    // readSize is bounded here because the server allocates a buffer of that size before it runs
    // the request.
    if (d.request.cdbLength > kMaxCdb || d.readSize > kMaxTransfer)
        return std::nullopt;
    d.request.dataOut = m.subspan(kRequestHeader);
    // A read may not carry bytes to write; a write without any is accepted.
    if (d.request.direction == Direction::In && !d.request.dataOut.empty())
        return std::nullopt;
    return d;
}

std::vector<std::byte> encodeAnswer(std::uint32_t serial, const Result& result,
                                    std::span<const std::byte> data)
{
    // The vector starts zeroed, which leaves the pad bytes 5 to 7 at 0.
    std::vector<std::byte> m(kAnswerHeader + data.size());
    os::storeLE32(m, 0, static_cast<std::uint32_t>(result.error));
    m[4] = std::byte{result.scsiStatus};
    os::storeLE32(m, 8, static_cast<std::uint32_t>(result.moved));
    os::storeLE32(m, 12, serial);
    for (std::size_t i = 0; i < data.size(); ++i)
        m[kAnswerHeader + i] = data[i];
    return m;
}

std::optional<DecodedAnswer> decodeAnswer(std::span<const std::byte> m)
{
    if (m.size() < kAnswerHeader)
        return std::nullopt;
    DecodedAnswer a;
    a.result.error = static_cast<int>(os::loadLE32(m, 0));
    a.result.scsiStatus = std::to_integer<std::uint8_t>(m[4]);
    a.result.moved = os::loadLE32(m, 8);
    a.serial = os::loadLE32(m, 12);
    a.data = m.subspan(kAnswerHeader);
    // With this check a receiver may copy moved bytes out of data: an answer that claims 20 but
    // carries 16 is refused.
    if (a.result.moved > a.data.size())
        return std::nullopt;
    return a;
}

} // namespace scsi::wire
