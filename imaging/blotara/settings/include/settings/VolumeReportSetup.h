// settings/VolumeReportSetup.h -- what the Volume Report Setup dialog reads when it opens and writes
// on OK: the profile and the main window's preferences in preferences mode, the active image
// window's own record in image mode, and the program's current volume report options in both.
#pragma once

#include "settings/CPreferences.h"

#include <quant/CVolumeReportOptions.h>

#include <vector>

/// The preferences records the dialog works on; the program's main window answers.
class VolumeReportSetupHost {
public:
    virtual ~VolumeReportSetupHost() = default;
    /// The main window's record; null when there is none.
    virtual CPreferences* mainPreferences() = 0;
    /// The active image window's own record; null without an active image window.
    virtual CPreferences* activeImagePreferences() = 0;
    /// The own records of every open image window and graph window.
    virtual std::vector<CPreferences*> openWindowPreferences() = 0;
};

namespace volumesetup {

inline constexpr const char* kPropagateQuestion = "Propagate Changes to all open files?";

/// The profile value that holds a results-only switch: 2 on, 1 off.
int printFormatOf(const CVolumeReportOptions& options);

/// Replaces the program's current options for the dialog to show, whether it then ends with OK or
/// Cancel. Preferences mode: each switch from its profile key (through the main window's record;
/// a print format other than 1 and 2 leaves results-only as it was). Image mode: the active image
/// window's options. Answers the options now current.
CVolumeReportOptions load(bool usePreferences, VolumeReportSetupHost& host);

/// Takes the dialog's choice. Every record that takes it keeps its own grid-column switch, which
/// the dialog does not show. Preferences mode: the profile and the main window's record; with an
/// image or graph window open, the question kPropagateQuestion: Yes gives the choice to the
/// program and to every open window's record, No to the program only. Image mode: the program and
/// the active image window's record; the profile is not written.
void store(const CVolumeReportOptions& chosen, bool usePreferences, VolumeReportSetupHost& host);

} // namespace volumesetup
