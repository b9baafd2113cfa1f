// ElectropherogramRange.h -- the intensity range of the electropherogram graph: autoscale or a
// fixed minimum and maximum, kept in section "Electropherogram Ranges" of Preferences.ini.
#pragma once

#include <ui/Types.h>

#include <string>

struct CElectropherogramRange {
    unsigned m_nMaximum = 4000;
    unsigned m_nMinimum = 0;
    BOOL m_bAutoscale = TRUE;

    /// Reads keys "0" (autoscale), "1" (maximum) and "2" (minimum). A missing key or one that
    /// reads "-1" stops the reading and keeps all the defaults; the minimum is held to 0..65534
    /// and the maximum raised to minimum + 1 when it is not above it and held to 65535.
    void Load(const std::string& iniFile);
    /// Writes the three keys ("%d"), stopping at the first that fails; FALSE then.
    BOOL Save(const std::string& iniFile) const;
};

/// The refusal of a maximum not above the minimum.
inline constexpr const char* kRangeOrderMessage = "Maximum range must be greater then the minimum range";
