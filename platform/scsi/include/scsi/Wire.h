// Wire.h -- one request or answer of a port as one message on the port's socket.
//
// Request (little-endian): u8 operation (1 device list, 2 pass-through), u8 target, u8 command
// block length, u8 direction, u32 bytes to read, u32 time-out in ms, u32 serial, 16 bytes of
// command block, then the bytes written. Answer: u32 errno value, u8 SCSI status, 3 pad bytes,
// u32 bytes moved, u32 serial of the request, then the bytes read (or the device list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "scsi/Port.h"

namespace scsi::wire {

constexpr std::uint8_t kOpDeviceList = 1;
constexpr std::uint8_t kOpPassThrough = 2;
constexpr std::size_t kRequestHeader = 32;
constexpr std::size_t kAnswerHeader = 16;
/// The largest message either side sends.
constexpr std::size_t kMaxMessage = kRequestHeader + kMaxTransfer;

/// A request as it came off the socket; the written bytes point into the message.
struct DecodedRequest {
    std::uint8_t operation = 0;
    std::uint32_t serial = 0;
    std::size_t readSize = 0;
    Request request;
};

std::vector<std::byte> encodeRequest(std::uint8_t operation, std::uint32_t serial, const Request& request);
/// Null for a message that is not a well-formed request (short, unknown operation or direction,
/// command block over 16 bytes, more to read than kMaxTransfer).
std::optional<DecodedRequest> decodeRequest(std::span<const std::byte> message);

std::vector<std::byte> encodeAnswer(std::uint32_t serial, const Result& result,
                                    std::span<const std::byte> data);

struct DecodedAnswer {
    std::uint32_t serial = 0;
    Result result;
    std::span<const std::byte> data;
};
std::optional<DecodedAnswer> decodeAnswer(std::span<const std::byte> message);

} // namespace scsi::wire
