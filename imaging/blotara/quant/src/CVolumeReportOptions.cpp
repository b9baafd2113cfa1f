// CVolumeReportOptions.cpp -- the switch record's defaults and the process-wide copy.
#include "quant/CVolumeReportOptions.h"

// Holds the report switches, which start on except for ResultsOnly and GridColumn, and keeps one
// process-wide record of them.
CVolumeReportOptions::CVolumeReportOptions()
{
    m_switch.fill(1);
    m_switch[ResultsOnly] = 0;
    m_switch[GridColumn] = 0;
}

QntMeasures CVolumeReportOptions::measures() const
{
    // One switch on from this list is enough to ask for every measure, so a default record gives
    // QntMeasures::all.
    for (Switch s : {Average, StandardDeviation, MaxValue, MinValue, MaxPosition, MinPosition, Median,
                     Centroid, SumAboveBg, PixelsAboveBg})
        if (on(s))
            return QntMeasures::all;
    return QntMeasures::volumes;
}

CVolumeReportOptions& GetVolumeReportOptions()
{
    static CVolumeReportOptions global;
    return global;
}

void SetVolumeReportOptions(const CVolumeReportOptions& options)
{
    GetVolumeReportOptions().assign(options);
}
