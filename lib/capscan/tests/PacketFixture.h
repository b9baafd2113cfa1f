// PacketFixture.h -- generated strokes as response packets for the locator tests.
#pragma once

#include <cstring>
#include <memory>

#include "capscan/Irsp.h"
#include "siminstrument/ScanPacket.h"
#include "siminstrument/StrokeGenerator.h"

/// Every one of the six locator sections switched on.
inline constexpr int kAll[6] = {1, 1, 1, 1, 1, 1};

inline std::unique_ptr<IRSP_TYPE> toPacket(const siminstrument::Stroke& stroke)
{
    auto pkt = std::make_unique<IRSP_TYPE>();
    const std::vector<std::uint8_t> bytes = siminstrument::makeScanPacket(stroke);
    std::memcpy(pkt->bytes, bytes.data(), sizeof pkt->bytes);
    return pkt;
}

/// A clean configuration: every capillary a bright peak on a flat background.
inline siminstrument::StrokeConfig cleanConfig()
{
    siminstrument::StrokeConfig c;
    c.noiseSigma = 3;
    c.maxJitter = 1;
    c.setUniformIntensity(1500, 1200);
    return c;
}
