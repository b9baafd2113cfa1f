// ZQBankStacker.h -- the last eight strokes of one bank, their jitter, and the stacked profile.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <math/ZQRange.h>

#include "capscan/ZQBufferBank.h"
#include "capscan/ZQScanProfile.h"
#include "capscan/ZQStackedBank.h"

/// Keeps eight strokes of a bank in a ring, refuses strokes shifted by more than 10 pixels against
/// the stack, and starts the dip search once eight strokes are stacked. Status 0 "No Errors",
/// 1 "No Enough Scans For Analysis", above 10 the stacked bank's status + 10.
class ZQBankStacker {
public:
    static constexpr int kKept = 8;
    static constexpr int kMaxJitter = 10;

    void init(int capillaries);
    void initData(const std::uint16_t* pixels, int count, int bankWidth, std::uint16_t level);
    /// Stacks one more stroke; 0 (and jitter 0) when it moved more than 10 pixels.
    int update(const std::uint16_t* pixels, std::uint16_t level);
    int initDips();
    void determineCapLocatn() { m_bank.determineCapLocatn(); }
    /// Centres plus the current jitter.
    const int* getCapCenters();
    const int* getRefCapCenters() const { return m_bank.getCapCenters(); }
    void peekGraphProfile(ZQScanProfile& profile, int offset) const
    {
        m_bank.peekGraphProfile(profile, offset);
    }
    void loadCapLocatn(const int* centres) { m_bank.loadCapLocatn(centres); }
    void peekCapRanges(ZQRange* out) const { m_bank.peekCapRanges(out); }
    void setCapRange(int c, const ZQRange& r) { m_bank.setCapRange(c, r); }
    int getMinBankInnerWidth() const { return m_bank.getMinBankInnerWidth(); }
    int getMaxBankInnerWidth() const { return m_bank.getMaxBankInnerWidth(); }
    std::int16_t getCurrentJitter() const { return m_jitter; }
    int getNumCaps() const { return m_caps; }
    int getNumPixels() const { return m_pixels; }
    bool saveCurrentState(std::FILE* f) const;
    /// Reads the text of saveCurrentState; false on a short, malformed or inconsistent text.
    bool loadHistory(std::FILE* f, int bankWidth);
    std::uint16_t getErrorStatus() const { return m_status; }
    std::string getErrorMessage() const;
    const ZQStackedBank& stackedBank() const { return m_bank; }

protected:
    int determineShift(const std::uint16_t* pixels) const
    {
        return -m_bank.optimalSmallShifting(pixels, kMaxJitter);
    }

private:
    int m_pixels = 0;
    int m_index = 0;
    int m_caps = 0;
    ZQBufferBank m_buffers[kKept];
    ZQStackedBank m_bank;
    std::int16_t m_jitter = 0;
    int m_enough = 0;
    std::vector<int> m_centreBuffer;
    std::uint16_t m_status = 0;
};
