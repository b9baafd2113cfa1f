// CurrentMonitor.h -- the current monitoring dialog's readouts from a scan data packet, its graph
// threshold, and the SCL dialog's check of a typed line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace morvel {

inline constexpr int kCapillaries = 96;
/// The readouts of capillaries 0 to 95 are controls 1005 to 1100.
inline constexpr int kFirstCurrentId = 1005;

/// What one scan data packet shows: each capillary's current, their total and the packet number.
struct CurrentReadings {
    std::array<std::string, kCapillaries> currents;
    float total = 0;
    std::string totalText;
    std::string packetText;
};

/// The readings of an instrument record, each count in microamperes by the scan controller
/// client's factor (the one every current display uses), or nothing when it is no scan data packet (response code
/// 14 at 24) or too short to hold the 96 counts at 89.
std::optional<CurrentReadings> ReadCurrents(std::span<const std::byte> record);

/// The high voltage supply's output current (big-endian at 735 of the host record) as shown.
std::string OutputCurrentText(std::uint16_t bigEndianValue);

/// The graph threshold as the document keeps it: in 16 bits, a larger one at the largest sample.
std::uint16_t ThresholdMaximum(int threshold);
/// "Invalid Graphing Threshold %d" for a negative threshold, else nothing.
std::optional<std::string> CheckThreshold(int threshold);

/// The SCL dialog's check: nothing for a line the parser takes, else the parser's text followed
/// by ":  " and the line as typed.
std::optional<std::string> CheckSclLine(const std::string& line);

} // namespace morvel
