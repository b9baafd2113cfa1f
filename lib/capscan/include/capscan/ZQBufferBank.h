// ZQBufferBank.h -- one stored stroke of a bank, as the bank stacker keeps it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

/// One stored stroke of a bank: its pixels, noise level and pixel shift.
class ZQBufferBank {
public:
    /// n pixels of 0, level and shift 0.
    void init(int n);
    void update(const std::uint16_t* pixels, std::uint16_t noiseLevel, int shift);
    std::uint16_t getNoiseLevel() const { return m_noise; }
    int getShift() const { return m_shift; }
    int getNumData() const { return static_cast<int>(m_pixels.size()); }
    const std::uint16_t* data() const { return m_pixels.data(); }
    bool saveCurrentState(std::FILE* f) const;

private:
    std::vector<std::uint16_t> m_pixels;
    std::uint16_t m_noise = 0;
    int m_shift = 0;
};
