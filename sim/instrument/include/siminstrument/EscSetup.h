// EscSetup.h -- the settings and files an installation needs to run against the simulated
// instrument, written where they are missing.
#pragma once

#include <string>
#include <vector>

#include "siminstrument/EscInstrument.h"

namespace siminstrument {

/// The registry key of the suite's settings.
inline constexpr const char* kCorvexKey = "HKLM\\SOFTWARE\\Vantorel\\Corvex";
/// The revision an installation made here records under kCorvexKey ("Revision").
inline constexpr const char* kInstalledRevision = "2.4";

/// Writes what is missing under the root folder: the registry values of the scan controller
/// (CorvexDir, DataSystemPath, ScsiTimeOut, CapLocCalWnd, FirmwarePath, ConfigFile,
/// DefaultDataPath, SclPath, CapLocTemplate), the script "init.scl", the capillary location
/// template (the instrument's own centres), "Corvex.ini" with its installed arrays, the firmware
/// files and their download list, and the log folder. Values and files that exist are left as
/// they are. `done` receives one line per thing written. False with a reason on failure.
bool writeInstallation(const EscInstrument& instrument, std::vector<std::string>* done, std::string* error);

} // namespace siminstrument
