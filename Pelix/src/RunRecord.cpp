// RunRecord.cpp -- reading the run record of a request.
#include <pelix/RunRecord.h>

#include <os/ByteOrder.h>

#include <cstring>

namespace {
// The result is a view into msg and must not outlive it.
std::span<const std::byte> payloadOf(const SCAN_MSG& msg)
{
    return os::bytesOf(std::span<const std::uint8_t>(msg.payload));
}
} // namespace

// Accepts well-formed UTF-8 without control characters; an empty name passes too. It steps one
// code point at a time, with plain ASCII taking the short way.
bool PrintableName(std::string_view name)
{
    std::size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        if (lead < 0x20 || lead == 0x7F)
            return false;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The length of a UTF-8 sequence and the least code point it may carry (no overlong forms).
        std::size_t length = 0;
        std::uint32_t point = 0, least = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, point = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, point = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, point = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the name is refused before its missing bytes could be
        // read.
        if (name.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29 =
            // 0xE9.
            point = point << 6 | (next & 0x3F);
        }
        // C0 AF decodes to 0x2F, below the least value 0x80 for two bytes, and is refused as
        // overlong. Surrogates and the control range 0x80 to 0x9F fail here as well.
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF) ||
            (point >= 0x80 && point <= 0x9F))
            return false;
        i += length;
    }
    return true;
}

// Flags are 32-bit little-endian words in which any nonzero value means true. A rejected name is
// left empty with nameOk false, while the other fields are still filled.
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
    // strnlen stops at the end of the payload; a size equal to room means there is no terminator,
    // and the name is refused.
    std::size_t size = strnlen(name, room);
    r.nameOk = size < room && size < kDataNameMax && PrintableName(std::string_view(name, size));
    if (r.nameOk)
        r.name.assign(name, size);
    return r;
}

// The cast keeps the bit pattern, so ReadRunRecord gets the same signed value back.
void SetRunInterval(SCAN_MSG& msg, std::int32_t interval)
{
    os::storeLE32(os::writableBytesOf(std::span<std::uint8_t>(msg.payload)), kRunIntervalOffset,
                  static_cast<std::uint32_t>(interval));
}
