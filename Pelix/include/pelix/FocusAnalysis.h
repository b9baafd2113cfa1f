// FocusAnalysis.h -- turns the scan packets of one autofocus scan into a focus position.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

/// Focus stage travel in steps from home; a usable position lies strictly inside it.
inline constexpr int kFocusTravel = 2700;
/// A scan never plans more lines than this.
inline constexpr int kFocusMaxLines = 180;

/// What a capillary's focus position is worth.
enum FocusStatus : std::int32_t {
    kFocusGood = 0,
    kFocusTooHighLow = 1,
    kFocusUnreliable = 2,
    kFocusImpossible = 3,
    kFocusBadHeight = 4,
};
const char* FocusStatusText(int status);

/// The moving sums, peaks and fits of one scan, and the statistics after the fine scan. Not
/// thread-safe: the autofocus thread holds its own lock around every call.
class FocusAnalysis {
public:
    /// What a packet asks the run to do.
    enum PacketAction : unsigned { kNone = 0, kStopScan = 1, kAbortScan = 2 };

    struct Capillary {
        std::uint32_t accumulator = 0;
        std::array<double, 21> ring{};
        double movingSum = 0.0;
        double maximum = 0.0;
        std::int32_t maximumPosition = 0;
        std::array<std::int32_t, kFocusMaxLines> profile{};
        std::array<double, 3> fineSums{};
        double focusValue = 0.0;
        std::int32_t position = 0;
        std::int32_t status = kFocusGood;
        std::int32_t peakHeight = 0;
        bool inRange = false;
        bool used = false;
    };

    struct ArrayStats {
        double mean = 0.0;
        double sdev = 0.0;
        double highest = -1000.0;
        double lowest = 1000.0;
        double tilt = 0.0;
        int bad = 0;
        bool aligned = false;
    };

    explicit FocusAnalysis(int capillaries);

    /// Scan geometry: focus steps per line, steps moved back from home before the scan, smoothing
    /// width in lines (odd, 1 to 21).
    void SetGeometry(int stepsPerLine, int start, int width);
    void ClearScanData();
    int PrepareScan(int lines, bool fine);
    /// One scan packet; returns the PacketAction bits. Texts the run prints go to `trace`.
    unsigned OnScanPacket(std::span<const std::byte> packet, std::string* trace = nullptr);
    int RatePeakHeights();
    /// Finds the scan's position (floor of the nearest-half mean; outside 1..2699 when no
    /// capillary was good); after the fine scan also the array statistics around it.
    int FindFocus(int focusThreshold);

    /// The scan-running flag; clearing it also ends the collecting of packets.
    void SetScanRunning(bool running);
    bool ScanRunning() const { return m_running; }
    bool Collecting() const { return m_collecting; }

    // Pieces of FindFocus, public so they can be checked on their own.
    void FindTotalPeak();
    void CapillaryFocusPositions();
    double InterquartileMean();
    double NearestHalfMean(int m);
    void ArrayStatistics(int final, int focusThreshold);

    int Count() const { return static_cast<int>(m_caps.size()); }
    int Width() const { return m_width; }
    const Capillary& Cap(int c) const { return m_caps[static_cast<std::size_t>(c)]; }
    Capillary& Cap(int c) { return m_caps[static_cast<std::size_t>(c)]; }
    std::vector<double>& Totals() { return m_totals; }
    int Lines() const { return m_k; }
    int& FirstIndex() { return m_j0; }
    int& LastIndex() { return m_jN; }
    int& StoredCount() { return m_stored; }
    double& StopValue() { return m_stopValue; }

    // Results read by the run and the report.
    double Left() const { return m_left; }
    double Right() const { return m_right; }
    double MedianPeak() const { return m_median; }
    double BestTotal() const { return m_bestTotal; }
    int LowestUsed() const { return m_lowUsed; }
    int HighestUsed() const { return m_highUsed; }
    int GoodCount() const { return m_good; }
    int Misaligned() const { return m_misaligned; }
    const std::array<ArrayStats, 6>& Arrays() const { return m_arrays; }
    // All capillaries with status below 2.
    int AllCount() const { return m_allCount; }
    double AllMean() const { return m_allMean; }
    double AllSdev() const { return m_allSdev; }
    double AllRange() const { return m_allRange; }
    // The good capillaries of the plate.
    double PlateMean() const { return m_plateMean; }
    double PlateSdev() const { return m_plateSdev; }
    double PlateRange() const { return m_plateRange; }
    double PlateTilt() const { return m_plateTilt; }

private:
    std::vector<Capillary> m_caps;
    std::vector<long> m_values;
    std::vector<double> m_totals;
    std::array<std::int32_t, kFocusMaxLines> m_x{};
    std::array<double, 150> m_coarseRing{};
    int m_step = 1;
    int m_start = 0;
    int m_width = 1;
    int m_lines = 0;
    bool m_fine = false;
    int m_k = 0;
    int m_stored = 0;
    int m_j0 = -1;
    int m_x0 = 0;
    int m_jN = 0;
    int m_xN = 0;
    bool m_fullSeen = false;
    bool m_collecting = false;
    bool m_running = false;
    double m_bestTotal = 0.0;
    double m_stopValue = 0.0;
    double m_n = 0, m_sp = 0, m_sp2 = 0, m_sp3 = 0, m_sp4 = 0;
    double m_left = 0.0;
    double m_right = kFocusTravel;
    double m_median = 0.0;
    double m_nearestHalf = 0.0;
    int m_lowUsed = 0;
    int m_highUsed = 0;
    int m_good = 0;
    int m_misaligned = 0;
    std::array<ArrayStats, 6> m_arrays{};
    int m_allCount = 0;
    double m_allMean = 0, m_allSdev = 0, m_allRange = 0;
    double m_plateMean = 0, m_plateSdev = 0, m_plateRange = 0, m_plateTilt = 0;
};
