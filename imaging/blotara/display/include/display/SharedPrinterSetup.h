// display/SharedPrinterSetup.h -- the one printer set-up of the program, shared by image printing
// and the printing of reports: a printer chosen for one is used next by the other.
#pragma once

#include <wx/cmndata.h>

#include <optional>
#include <string>

namespace blotara {

/// The shared paper, orientation and printer settings; none before the first set-up.
std::optional<wxPrintData> GetSharedDevMode();
/// The shared printer's name; none before the first set-up.
std::optional<std::string> GetSharedDevNames();
/// Takes copies of what is given (names first, then the settings); a null argument leaves its
/// part as it is.
void SetSharedPrinterSetup(const wxPrintData* devMode, const std::string* devNames);
/// Back to no set-up (for a new session of tests).
void ResetSharedPrinterSetup();

} // namespace blotara
