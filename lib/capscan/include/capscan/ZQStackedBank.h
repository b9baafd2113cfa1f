// ZQStackedBank.h -- the stacked strokes of one bank and the dips between its capillaries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <math/ZQRange.h>

#include "capscan/ZQBufferBank.h"
#include "capscan/ZQScanProfile.h"

/// What the bank locator found wrong (0 when nothing), as getErrorMessage words it. 300 + 16 i + c
/// and 600 + 16 i + c name the c capillaries from capillary i + 1 that are together too narrow or
/// too wide.
enum class ZQBankStatus : std::uint16_t {
    NoErrors = 0,
    LeftEndTooWeak = 100,
    RightEndTooWeak = 101,
    BankBorderNotFound = 110,
    BankTooNarrow = 120,
    BankTooWide = 121,
    WideGapBetweenCaps = 200,
    InterCapGapsNotFound = 201,
    CapGroupingFailed = 210,
    TooManyCaps = 220,
    TooFewCaps = 221,
    DipsNotLocated = 240, ///< has no text of its own
    CapsTooNarrow = 300,
    CapsTooWide = 600,
    WrongCapCount = 900,
};

/// A run of capillaries ended by a wide dark gap.
class ZQBankSector {
public:
    int getNumCaps() const { return m_numCaps; }
    void setNumCaps(int n) { m_numCaps = n; }
    int getGapMin() const { return m_gap.getMin(); }
    int getGapMax() const { return m_gap.getMax(); }
    void setGapRange(int min, int max) { m_gap.set(min, max); }
    int getGapWidth() const { return m_gap.getLength(); }

private:
    int m_numCaps = 0;
    ZQRange m_gap{0, 0};
};

/// Sum of the last eight aligned strokes of a bank (u16 per pixel) with the search for the bank's
/// signal span and the dips between its capillaries. Status values and their texts are those of
/// getErrorMessage; a bank stacker reports them + 10.
class ZQStackedBank {
public:
    /// n capillaries: n - 1 dips, n centres (0), n sectors.
    void init(int n);
    /// Starts the sum from one stroke of N pixels moved by the damped shift.
    void initData(int W, int N, const std::uint16_t* pixels, int shift, std::uint16_t level);
    /// Takes the buffer's stroke out of the sum and puts the new one in.
    void updateData(const std::uint16_t* pixels, int shift, std::uint16_t level, const ZQBufferBank& buffer);
    /// Finds the signal span and the dips; 1 on success, 0 with the status set.
    int initDipLocatn();
    /// Capillary centres from the dips (centroid of each capillary range).
    void determineCapLocatn();
    /// Capillary c runs from the end of dip c - 1 to the start of dip c.
    void peekCapRanges(ZQRange* out) const;
    void setCapRange(int c, const ZQRange& range);
    int getMinBankInnerWidth() const;
    int getMaxBankInnerWidth() const;
    /// Copies the sums into the profile from pixel offset on.
    void peekGraphProfile(ZQScanProfile& profile, int offset) const;
    void loadCapLocatn(const int* centres);
    const int* getCapCenters() const { return m_centres.data(); }
    std::uint16_t getErrorStatus() const { return static_cast<std::uint16_t>(m_status); }
    std::string getErrorMessage() const;
    /// Shift of the new pixels against the sum from their dip profiles; maxShift + 1 when they
    /// do not correlate well enough.
    int optimalSmallShifting(const std::uint16_t* pixels, int maxShift) const;

    int getNumCaps() const { return m_n; }
    int getNumData() const { return static_cast<int>(m_sum.size()); }
    const std::vector<std::uint16_t>& data() const { return m_sum; }
    std::uint16_t getLevel() const { return m_level; }
    int getSigStart() const { return m_start; }
    int getSigEnd() const { return m_end; }
    const ZQRange& getDip(int k) const { return m_dips[k]; }
    static std::string messageFor(int status);

private:
    int S(int x) const { return x >= 0 && x < static_cast<int>(m_sum.size()) ? m_sum[x] : 0; }
    int N() const { return static_cast<int>(m_sum.size()); }
    double pitch() const { return m_n > 0 ? static_cast<double>(m_W) / m_n : 1.0; }
    void addMoved(const std::uint16_t* pixels, int shift, int sign);

    int detectSigStartAndEndPnts(int t);
    int detectRelief(int x0, int span, int rel, int dir);
    int anotherDetectRelief(int x0, int span, int dir);
    int detectSignal(int x0, int span, int thr, int dir);
    int edgeChecks(int x, int x0, int span, int dir, int runThr, int darkThr,
                   int (ZQStackedBank::*again)(int, int, int, int), int againThr, int depth);
    int getLocalDip(int x, int* value) const;
    int getFirstPeakHeight(int x, int dir) const;
    int extendSignalPortn(int w);
    int refineBankEdge(int x, int deficit, int dir) const;
    int determineDipRange();
    int findGaps();
    int findNextGap(int from, int to, int s, int p, int thr);
    int findEndOfCapGap(int a, int b, int thr) const;
    void resetGapRange(int a, int b, int* ga, int* gb) const;
    int determineSectorSizes(int sectors);
    int resolveNumCaps(double U, int K, int sectors);
    int capQualityTest(double minP, double maxP);
    int locateDip(int x, int k, double step);
    void fixDipLocatn(int prev, int gapStart, int last, int f);
    void fixDipLocatnAtEnd(int prev, int gapStart, int last, int f);
    void regularEndingCaps();
    static int damping(int s) { return s > 0 ? s - 1 : s < 0 ? s + 1 : 0; }

    std::vector<std::uint16_t> m_sum;
    int m_n = 0;
    std::vector<int> m_centres;
    int m_start = 0;
    int m_end = 0;
    int m_W = 0;
    std::uint16_t m_level = 0;
    std::uint16_t m_min = 0;
    std::vector<ZQRange> m_dips;
    std::vector<ZQBankSector> m_sectors;
    std::vector<std::uint8_t> m_flags;
    ZQBankStatus m_status = ZQBankStatus::NoErrors;
    std::vector<int> m_sectorLen; // capillary pixels of each sector, kept for the count resolution
    int m_numSectors = 0;
};
