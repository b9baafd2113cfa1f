// CurrentMonitor.cpp -- current readouts, the graph threshold and the SCL line check.
#include <morvel/CurrentMonitor.h>

#include <os/ByteOrder.h>
#include <scanlink/Scanlink.h>
#include <sclutil/Scl.h>

#include <algorithm>
#include <cstdio>

namespace morvel {

namespace {

// Byte offsets into the status record. The counts start at an odd offset, one 16-bit word per
// capillary, so they are read byte-wise by loadLE16.
constexpr std::size_t kResponseCode = 24;
constexpr std::size_t kPacketNumber = 60;
constexpr std::size_t kCounts = 89;
constexpr std::uint16_t kScanDataPacket = 14;

// Pads to at least four characters with one decimal: 3.14 gives " 3.1", 12.34 gives "12.3"; larger
// values simply take more room.
std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%4.1f", value);
    return text;
}

} // namespace

std::optional<CurrentReadings> ReadCurrents(std::span<const std::byte> record)
{
    // The size is tested first, so no word is loaded from a record too short for it; this also
    // covers the packet number at 60.
    if (record.size() < kCounts + 2 * kCapillaries || os::loadLE16(record, kResponseCode) != kScanDataPacket)
        return std::nullopt;
    CurrentReadings r;
    for (int k = 0; k < kCapillaries; ++k) {
        const double current = os::loadLE16(record, kCounts + 2 * k) * Pelix_GetUAmpsPerCount();
        // The total adds unrounded values, so it can differ from the sum of the shown texts: two
        // currents of 0.04 each show " 0.0" but total " 0.1".
        r.total += static_cast<float>(current);
        r.currents[k] = number(current);
    }
    r.totalText = number(r.total);
    r.packetText = std::to_string(os::loadLE16(record, kPacketNumber));
    return r;
}

std::string OutputCurrentText(std::uint16_t value)
{
    return number(value);
}

std::uint16_t ThresholdMaximum(int threshold)
{
    // Samples are 16 bits: a threshold past them clips nothing. Wrapping it (70000 to 4464) would
    // flatten the graphs far below what was asked for.
    return static_cast<std::uint16_t>(std::clamp(threshold, 0, 0xFFFF));
}

std::optional<std::string> CheckThreshold(int threshold)
{
    // Only negatives are refused; ThresholdMaximum later limits anything above 65535.
    if (threshold >= 0)
        return std::nullopt;
    return "Invalid Graphing Threshold " + std::to_string(threshold);
}

std::optional<std::string> CheckSclLine(const std::string& line)
{
    // The null outputs make this a check only: nothing is kept but the error code.
    const int error = ParseSCL(line.c_str(), nullptr, nullptr, nullptr);
    if (error == 0)
        return std::nullopt;
    char text[128] = {};
    FormatSCLError(error, text);
    return std::string(text) + ":  " + line;
}

} // namespace morvel
