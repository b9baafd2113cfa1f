// quant/CVolumeReportOptions.h -- the 28 switches of the volume report: header lines, print format,
// result columns; one process-wide record that blobs and result lists copy before they write.
#pragma once

#include <drawobj/QntResult.h>

#include <array>
#include <cstdint>

class CVolumeReportOptions {
public:
    /// Switch numbers, in record order.
    enum Switch : int {
        UserName = 0,
        ImageName,
        ImageComment,
        PresentTimeDate,
        ScanTimeDate,
        PrepTimeDate,
        ResultsOnly,
        ObjectName,
        Area,
        Volume,
        Perimeter,
        Sum,
        Average,
        StandardDeviation,
        MaxValue,
        MinValue,
        MaxPosition,
        MinPosition,
        BgValue,
        BgType,
        Median,
        Comment,
        Percent,
        Centroid,
        WidthHeight,
        GridColumn,
        SumAboveBg,
        PixelsAboveBg,
        Count
    };

    /// Every switch on except results-only and the grid column.
    CVolumeReportOptions();
    void assign(const CVolumeReportOptions& other) { m_switch = other.m_switch; }

    std::int32_t get(Switch s) const { return m_switch[s]; }
    void set(Switch s, std::int32_t value) { m_switch[s] = value; }
    bool on(Switch s) const { return m_switch[s] != 0; }
    /// What the switched-on result columns need measured: volumes while none of the statistics
    /// of the values (average, deviation, extremes and their positions, median, centroid, the
    /// above-background figures) is on, else all.
    QntMeasures measures() const;
    bool operator==(const CVolumeReportOptions& other) const = default;

private:
    std::array<std::int32_t, Count> m_switch{};
};

/// The process-wide record; it starts with the record defaults.
CVolumeReportOptions& GetVolumeReportOptions();
void SetVolumeReportOptions(const CVolumeReportOptions& options);
