// RunRecord.cpp -- reading the run record of a request.
#include <pelix/RunRecord.h>

#include <os/ByteOrder.h>

#include <cstring>

namespace {
std::span<const std::byte> payloadOf(const SCAN_MSG& msg)
{
    return os::bytesOf(std::span<const std::uint8_t>(msg.payload));
}
} // namespace

RunRecord ReadRunRecord(const SCAN_MSG& msg)
{
    auto p = payloadOf(msg);
    RunRecord r;
    r.lengthNotNegative = os::loadLE32(p, kRunLengthSignOffset) != 0;
    r.minutes = os::loadLE32(p, kRunUnitsOffset) != 0;
    r.lcd = os::loadLE32(p, kRunLcdOffset) != 0;
    r.currentFile = os::loadLE32(p, 12) != 0;
    r.sampleFiles = os::loadLE32(p, 16) != 0;
    r.capErrFiles = os::loadLE32(p, 20) != 0;
    r.rawFile = os::loadLE32(p, 24) != 0;
    r.interval = static_cast<std::int32_t>(os::loadLE32(p, kRunIntervalOffset));
    r.length = static_cast<std::int32_t>(os::loadLE32(p, kRunLengthOffset));
    const char* name = reinterpret_cast<const char*>(msg.payload + kRunNameOffset);
    std::size_t room = kScanMsgPayloadSize - kRunNameOffset;
    std::size_t size = strnlen(name, room);
    r.nameOk = size < room && size < kDataNameMax;
    if (r.nameOk)
        r.name.assign(name, size);
    return r;
}

void SetRunInterval(SCAN_MSG& msg, std::int32_t interval)
{
    os::storeLE32(os::writableBytesOf(std::span<std::uint8_t>(msg.payload)), kRunIntervalOffset,
                  static_cast<std::uint32_t>(interval));
}
