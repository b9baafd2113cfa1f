// AreaReportSetup.h -- what the Area Report Setup dialog reads when it opens and stores on OK: the
// program's defaults (mode 1: profile, main window, and on request every open image and graph
// window) or the active graph window's own settings (mode 0).
#pragma once

#include <plotkit/ImageLineData.h>
#include <settings/CAreaReportOptions.h>
#include <settings/CPreferences.h>

#include <vector>

namespace reports {

/// The question asked before the defaults reach the open windows.
inline constexpr const char* kPropagateChanges = "Propagate Changes to all open files?";

/// What the setup needs of the program's windows.
class AreaReportSetupHost {
public:
    virtual ~AreaReportSetupHost() = default;
    /// The main window's preferences.
    virtual CPreferences* mainPreferences() = 0;
    /// The preferences of the active graph window, or null.
    virtual CPreferences* activeGraphPreferences() = 0;
    /// The preferences of every image and graph window (histogram windows included) of the main
    /// window, in window order, without the minimised-title windows.
    virtual std::vector<CPreferences*> openWindowPreferences() = 0;
};

/// The program installs its host once; without one the setup reads and stores defaults only.
void setAreaReportSetupHost(AreaReportSetupHost* host);
AreaReportSetupHost* areaReportSetupHost();

/// The record the dialog shows: mode 1 the main window's stored values, mode 0 the active graph
/// window's settings; a default record where there is none.
CAreaReportOptions areaSetupRecord(int mode);
/// Stores what the dialog read on OK. Mode 1 writes the profile (the variance switch is not
/// written; units in the profile's own code), the main window's settings, and, when image or graph
/// windows are open and the user answers Yes to kPropagateChanges, the program-wide record and
/// every such window's settings. Mode 0 sets the program-wide record and the active graph
/// window's settings.
void storeAreaSetup(int mode, const CAreaReportOptions& record);

/// The same switches as the graph library's record.
CGrParam toGraphParam(const CAreaReportOptions& options);

} // namespace reports
