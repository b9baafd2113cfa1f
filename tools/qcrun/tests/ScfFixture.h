// ScfFixture.h -- a small SCF file of the plain (version 2) layout: two-byte samples and base
// records, written by hand so the tests need no writer of the format.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace {

inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<std::uint8_t>(v >> s));
}

/// Version 2.00, two-byte samples (A, C, G, T per scan line), then the base records.
inline std::vector<std::uint8_t> scfFile(std::uint32_t samples, const std::string& bases)
{
    std::vector<std::uint8_t> b;
    const std::uint32_t samplesOffset = 128;
    const std::uint32_t basesOffset = samplesOffset + samples * 8;
    b.insert(b.end(), {'.', 's', 'c', 'f'});
    put32(b, samples);
    put32(b, samplesOffset);
    put32(b, static_cast<std::uint32_t>(bases.size()));
    put32(b, 0);
    put32(b, 0);
    put32(b, basesOffset);
    put32(b, 0);
    put32(b, basesOffset + static_cast<std::uint32_t>(bases.size()) * 12);
    b.insert(b.end(), {'2', '.', '0', '0'});
    put32(b, 2);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    b.resize(128, 0);
    for (std::uint32_t i = 0; i < samples; ++i)
        for (std::uint32_t c = 0; c < 4; ++c) {
            const std::uint32_t v = 1000 * (c + 1) + i;
            b.push_back(static_cast<std::uint8_t>(v >> 8));
            b.push_back(static_cast<std::uint8_t>(v));
        }
    for (std::size_t i = 0; i < bases.size(); ++i) {
        put32(b, static_cast<std::uint32_t>(i * 2));
        b.insert(b.end(), {10, 20, 30, 40, static_cast<std::uint8_t>(bases[i]), 0, 0, 0});
    }
    return b;
}

} // namespace
