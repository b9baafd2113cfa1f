// settings/CAreaReportOptions.h -- the 18 switches of the area report of a graph: header lines,
// result columns, the units code and the results-only flag.
#pragma once

#include <array>
#include <cstdint>

class CAreaReportOptions {
public:
    /// Switch numbers, in record order.
    enum Switch : int {
        UserName = 0,
        GraphName,
        ImageName,
        ImageComment,
        PresentTimeDate,
        ScanTimeDate,
        PrepTimeDate,
        PeakNumber,
        Area,
        Height,
        Percent,
        Variance,
        Start,
        Apex,
        End,
        Separation,
        /// 0 pixel, 1 distance, 2 x, y position.
        Units,
        /// 0 graph and results, 1 results only.
        ResultsOnly,
        Count
    };

    /// Peak number, area, height, percent, variance, apex and separation on; the rest off.
    CAreaReportOptions();

    std::int32_t get(Switch s) const { return m_switch[s]; }
    void set(Switch s, std::int32_t value) { m_switch[s] = value; }
    bool operator==(const CAreaReportOptions& other) const = default;

private:
    std::array<std::int32_t, Count> m_switch{};
};
