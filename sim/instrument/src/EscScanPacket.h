// EscScanPacket.h -- one scan packet of the simulated instrument, raw pixels or one value pair per
// capillary, laid out as the scan-packet wrapper reads it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "siminstrument/CapillaryContent.h"

namespace siminstrument::esc {

/// Everything one packet depends on; a stroke is a function of these and the content alone.
struct StrokeSpec {
    std::uint32_t seed = 1;
    std::uint64_t number = 0; ///< strokes since the start of the scan
    std::uint8_t dataType = 1; ///< the acquisition parameters' data type: 0 one pair per capillary
    std::uint16_t channels = 4; ///< channels of the scan
    std::uint8_t current = 1; ///< currents collected
    double focus = 1350.0; ///< stage position during the stroke
    bool focusScan = false; ///< the stage moves during the scan: capillaries show their own light only
    std::uint32_t host = 0; ///< host word of the start
    std::uint16_t status = 0; ///< instrument status (0 scan data)
    std::array<bool, kCapillaries> found{}; ///< capillaries the detection found
    bool detectFailed = false; ///< no capillary signal at all
    std::uint16_t fifoState = 0;
    std::uint16_t queued = 0;
    std::array<std::uint8_t, 9> nodeBytes{}; ///< node state bytes in the packet's order
};

/// Detector pixels of a raw stroke.
constexpr int kRawPixels = 3600;

/// The whole packet (24 + xcnt bytes), sealed.
std::vector<std::byte> makeScanPacket(const StrokeSpec& spec, const CapillaryContent& content);
/// Writes the fields a packet takes at delivery (host word, status, node bytes, fifo state, queued
/// strokes) and seals it again: the rest depends on the stroke alone.
void stampScanPacket(std::vector<std::byte>& packet, const StrokeSpec& spec);
/// Whether two specs give the same packet apart from what stampScanPacket writes.
bool sameStroke(const StrokeSpec& a, const StrokeSpec& b);

/// The dye channels (0 to 3) a stroke carries: forward strokes the first two, reverse strokes the
/// last two when four are scanned.
std::array<int, 2> strokeChannels(bool reverse, int channels);

} // namespace siminstrument::esc
