// ScanPacket.h -- the instrument's scan-data response packet, built from a stroke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <pktcodec/Pktcodec.h>

#include "siminstrument/StrokeGenerator.h"

namespace siminstrument {

/// A complete packet of CPktcodec::kPacketSize bytes carrying the stroke's samples in the wrapper's
/// layout, with a valid header checksum. Samples beyond what the data length can hold are dropped.
std::vector<std::uint8_t> makeScanPacket(const Stroke& stroke);

/// The same packet in the scan-packet wrapper (raw pixels, two channels).
CPktcodec makePktcodec(const Stroke& stroke);

/// True when the 24-byte header's checksum adds up (the sum over the header words with the link
/// word taken as 0, and over the whole payload words, is 0).
bool checksumValid(std::span<const std::uint8_t> packetBytes);

} // namespace siminstrument
