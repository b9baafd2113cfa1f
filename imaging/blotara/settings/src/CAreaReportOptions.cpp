// CAreaReportOptions.cpp -- the defaults of a new area-report record.
#include "settings/CAreaReportOptions.h"

CAreaReportOptions::CAreaReportOptions()
{
    for (Switch s : {PeakNumber, Area, Height, Percent, Variance, Apex, Separation})
        m_switch[s] = 1;
}
