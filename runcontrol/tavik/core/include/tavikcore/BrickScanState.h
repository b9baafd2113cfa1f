// BrickScanState.h -- the scan data behind the capillary brick display: each packet's four channel
// values per capillary become, row by row, the channel that dominates the capillary and how
// strongly, scaled between the channel's extremes over a sliding window of rows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <ui/Types.h>

/// Scan state of the brick display, without any window. Channel index = 4 x brick + channel.
class CBrickScanState {
public:
    static constexpr int kMaxBricks = 384;
    static constexpr int kMaxChannels = 4 * kMaxBricks;
    /// Rows dropped at once when the history is full.
    static constexpr int kDropRows = 10;

    /// What the first packet after a reset takes from the run: the separation matrix (row j = the
    /// weights of the four raw channels for output channel j) and the noise rows.
    struct RunStart {
        std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        int noiseRows = 300;
    };
    /// The current limits a cell must lie within to be coloured: lower limit inclusive, upper
    /// limit exclusive.
    struct CurrentLimits {
        std::uint32_t lowerLimit = 0;
        std::uint32_t upperLimit = 0xFFFFFFFFu;
    };

    /// `bricks` must not exceed kMaxBricks (refused with std::invalid_argument: the arrays hold no
    /// more); `historyRows` and `windowRows` are at least 1.
    CBrickScanState(int bricks, int historyRows, int windowRows);

    int GetBrickCount() const { return m_n; }
    int GetHistoryRows() const { return m_historyRows; }
    int GetRowCount() const { return m_rowCount; }
    int GetScanCount() const { return m_scanCount; }
    int GetNoiseRows() const { return m_noiseRows; }
    int GetAddCount() const { return m_addCount; }

    /// Called at the first packet after a reset; by default the identity and 300 noise rows.
    std::function<RunStart()> onRunStart;
    CurrentLimits currentLimits;

    /// Returns the recompute result, or `recompute` when nothing was recomputed.
    BOOL SetImageParameters(int windowRows, float rawMultiplier, float separatedMultiplier,
                            BOOL hideBelowNoise, BOOL spectralSeparation, BOOL recompute);
    /// One scan line: 4N values and N currents (shorter spans are refused, nothing changes).
    bool AddScanData(std::span<const std::uint32_t> values, std::span<const std::uint32_t> currents);
    /// Clears the scan data; with `resetMarks` the marks go back to those of the start.
    void ResetData(BOOL resetMarks);
    /// Marks the brick of `capillary` (position |capillary - brick0Capillary|) not used from now
    /// on, during the run; a capillary off the bricks is ignored.
    void MarkCapillaryUnused(int capillary);
    /// With `rebuild`, the from-the-start marks are taken again from the process-wide counters
    /// (brick i is not used when the counter at |i - brick0Capillary| is non-zero); then the
    /// run's marks are cleared.
    void InitUnusedMarks(BOOL rebuild);
    /// The capillary index of brick 0, which the marks count positions from.
    int brick0Capillary = 0;
    /// Process-wide: per capillary position, how many reasons it has not to be used.
    static std::array<int, kMaxBricks>& NotUsedCounters();

    BOOL RecomputeScale();
    void ComputeRowColors(BOOL all);

    // What the painting reads.
    std::uint8_t Winner(int row, int brick) const { return m_winner[idx(row, brick)]; }
    double Fraction(int row, int brick) const { return m_fraction[idx(row, brick)]; }
    bool IsUnusedNow(int brick) const { return m_unusedNow[std::size_t(brick)]; }
    bool IsUnusedFromStart(int brick) const { return m_unusedStart[std::size_t(brick)]; }
    bool IsMarkedDuringRun(int brick) const { return m_markedDuringRun[std::size_t(brick)]; }
    BOOL IsSpectralSeparation() const { return m_separation; }
    /// The four baseline values of a brick.
    const float* Baseline(int brick) const { return &m_baseline[std::size_t(4 * brick)]; }
    std::uint32_t WindowMax(int channel) const { return m_max[std::size_t(channel)]; }
    std::uint32_t WindowMin(int channel) const { return m_min[std::size_t(channel)]; }
    std::uint32_t Threshold(int channel) const { return (*m_thresholdInUse)[std::size_t(channel)]; }
    std::uint32_t Separated(int channel) const { return m_separated[std::size_t(channel)]; }

    /// Current class per brick (-2..2), written by the run document, and the copy last painted.
    std::array<int, kMaxBricks> currentClass{};
    std::array<int, kMaxBricks> paintedClass{};

private:
    std::size_t idx(int row, int brick) const
    {
        return std::size_t(row) * std::size_t(m_n) + std::size_t(brick);
    }
    const std::uint32_t* rowInUse(int row) const
    {
        return m_inUse->data() + std::size_t(row) * std::size_t(4 * m_n);
    }
    void recomputeThresholds();
    /// Maximum and minimum of `channel` with their counts over rows [from, rowCount) and the value
    /// `extra` when given.
    void rescanChannel(int channel, int from, const std::uint32_t* extra);

    int m_n, m_historyRows, m_windowRows;
    int m_rowCount = 0, m_scanCount = 0, m_noiseRows = 300, m_addCount = 0;
    BOOL m_hideBelowNoise = TRUE, m_separation = FALSE;
    float m_rawMultiplier = 2.5f, m_separatedMultiplier = 2.5f;
    std::array<float, 16> m_matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    std::vector<std::uint32_t> m_sum, m_separated, m_rawNoiseMax, m_sepNoiseMax, m_rawThreshold,
        m_sepThreshold, m_max, m_min;
    std::vector<float> m_baseline;
    std::vector<std::uint16_t> m_maxCount, m_minCount;
    std::vector<std::uint8_t> m_changed;
    std::vector<std::uint32_t> m_rawRows, m_sepRows, m_currentRows;
    std::vector<std::uint8_t> m_winner;
    std::vector<double> m_fraction;
    std::vector<std::uint32_t>* m_inUse = &m_rawRows;
    std::vector<std::uint32_t>* m_thresholdInUse = &m_rawThreshold;
    std::vector<bool> m_unusedStart, m_markedDuringRun, m_unusedNow;
};
