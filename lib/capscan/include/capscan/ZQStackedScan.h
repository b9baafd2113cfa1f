// ZQStackedScan.h -- one stroke direction: banks found in a stroke and stacked over eight strokes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <math/ZQRange.h>

#include "capscan/ZQBankStacker.h"

struct IRSP_TYPE;

/// Turns a packet's interleaved channels into one line of pixels, flattens its background,
/// estimates the noise, finds each installed bank's pixel range and hands the bank's pixels to its
/// ZQBankStacker. Error status values and texts: getErrorMessage.
class ZQStackedScan {
public:
    ZQStackedScan() = default;

    /// Sizes everything for strokes of `samples` samples; pixel size in micrometres.
    void init(int capsPerBank, int bankSlots, int channels, int samples, const int* installed,
              float pixelSize);
    /// Stacks one stroke and, once eight are stacked, searches the capillary dips of every bank.
    /// 1 when every bank's dips were found; 0 with the status set otherwise.
    int initDipRange(const std::uint16_t* samples, int count, const int* installed);
    /// As initDipRange, then the capillary centres of every bank.
    int initLocatn(const std::uint16_t* samples, int count, const int* installed);
    int updateLocatn(const std::uint16_t* samples, int count) { return update(samples, count); }
    void reinitiate() { m_initialised = 0; }

    /// Ranges of all slots x capillaries in line pixels; (-1, -1) for slots without a bank.
    void peekCapRanges(const int* installed, ZQRange* out) const;
    void setCapRange(int index, const ZQRange& range, const int* installed);
    const int* getCapCenters(int bank);
    const int* getRefCapCenters(int bank) const;
    int getMinBankInnerWidth(int bank) const;
    int getMaxBankInnerWidth(int bank) const;
    /// Each bank's stacked sum at its pixel range, 0 elsewhere (the profile is sized by the caller).
    void peekGraphProfile(ZQScanProfile& profile) const;
    void loadCapLocatn(const int* centres, const int* installed);
    /// Moves each bank's samples of the packet by the bank's current jitter.
    void alignIRSP(IRSP_TYPE& packet) const;

    bool saveCurrentState(std::FILE* f) const;
    /// Reads the text of saveCurrentState; false on a short, malformed or inconsistent text.
    bool loadHistory(std::FILE* f, int capsPerBank, int bankSlots, int channels, const int* installed,
                     float pixelSize);

    std::uint16_t getErrorStatus() const { return m_status; }
    std::string getErrorMessage() const;
    static std::string messageFor(int status, const std::vector<ZQBankStacker>* stackers = nullptr);
    int getBankStartPnt(int bank) const
    {
        return bank >= 0 && bank < m_numInstalled ? m_bankRanges[bank].getMin() : -1;
    }
    int getNumDataPerChnl() const { return m_pixels; }
    int getBankWidth() const { return m_bankWidth; }
    int getNumBanksInstalled() const { return m_numInstalled; }
    int isInitialised() const { return m_initialised; }
    const ZQRange& getBankRange(int bank) const { return m_bankRanges[bank]; }
    const std::vector<std::uint16_t>& line() const { return m_line; }
    std::uint16_t getNoiseLevel() const { return m_noise; }

protected:
    int initBanks(const std::uint16_t* samples, int count, const int* installed);
    int processScan(const std::uint16_t* samples, int count, int smoothingWidth);
    void stackChnls(const std::uint16_t* samples, int count);
    void smoothing(int w);
    void curvatureCorrectn();
    int getSteepestPnt(int a, int b) const;
    int baselineSubtractn(int m, int k);
    int setupNoiseCeiling(int m);
    int setupNoiseLevel(int m);
    int detectBordersOfEachBank(int margin, const int* installed);
    int detectSignal(int start, int span, int thr, int dir) const;
    int getFirstPeakHeight(int x, int dir) const;
    int adjustGap(ZQRange& gap, int thr, int u);
    int detectGapBoundary(const ZQRange& widened, int thr, int L, ZQRange* run) const;
    int beReasonableGap(int a, int b, int L) const;
    int detectDataLevel(int start, int L, int dir) const;
    int subtractLocalNoise(int lo, int hi);
    int update(const std::uint16_t* samples, int count);
    int initCapLocatn();
    int initDipRange();
    static void shiftIRSP(int jitter, int lo, int hi, IRSP_TYPE& packet, int channels);
    void truncatn();

private:
    int P(int x) const { return x >= 0 && x < m_pixels ? m_line[x] : 0; }
    std::uint16_t levelFor(int m) const;

    int m_slots = 0;
    int m_numInstalled = 0;
    int m_channels = 0;
    int m_pixels = 0;
    int m_bankWidth = 0;
    int m_capsPerBank = 0;
    int m_initialised = 0;
    std::uint16_t m_noise = 0;
    std::uint16_t m_ceiling = 0;
    std::vector<std::uint16_t> m_line;
    std::vector<ZQRange> m_bankRanges;
    std::vector<ZQBankStacker> m_stackers;
    std::vector<std::uint16_t> m_peaks;
    std::vector<std::uint16_t> m_minima;
    std::uint16_t m_status = 0;
};
