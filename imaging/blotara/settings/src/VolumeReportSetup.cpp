// VolumeReportSetup.cpp -- loading and storing the Volume Report Setup's switches.
#include "settings/VolumeReportSetup.h"

#include <ui/MessageBox.h>

namespace volumesetup {

namespace {

/// `chosen` with the grid-column switch `current` holds.
CVolumeReportOptions keepingGridColumn(const CVolumeReportOptions& chosen,
                                       const CVolumeReportOptions& current)
{
    // Built in a local, so neither argument changes; the grid column is set after assign, so
    // `current`'s value has the last word.
    CVolumeReportOptions out;
    out.assign(chosen);
    out.set(CVolumeReportOptions::GridColumn, current.get(CVolumeReportOptions::GridColumn));
    return out;
}

// The record's own options supply the grid column before they are replaced. The 1 copies into the
// record, where load's 0 copies out of it.
void giveTo(CPreferences& prefs, const CVolumeReportOptions& chosen)
{
    CVolumeReportOptions record = keepingGridColumn(chosen, prefs.volumeOptions());
    prefs.ExchangeVolumeReportOptions(record, 1);
}

void giveToProgram(const CVolumeReportOptions& chosen)
{
    SetVolumeReportOptions(keepingGridColumn(chosen, GetVolumeReportOptions()));
}

} // namespace

int printFormatOf(const CVolumeReportOptions& options)
{
    return options.on(CVolumeReportOptions::ResultsOnly) ? 2 : 1;
}

// `current` refers to the program's own options, so loading changes them at once, even when the
// dialog is then cancelled; the caller gets a copy. Without preferences to read, the options come
// back unchanged.
CVolumeReportOptions load(bool usePreferences, VolumeReportSetupHost& host)
{
    CVolumeReportOptions& current = GetVolumeReportOptions();
    if (usePreferences) {
        if (CPreferences* prefs = host.mainPreferences()) {
            for (int v = 0; v < CPreferences::VolumeCount; ++v) {
                const auto value = CPreferences::VolumeValue(v);
                // The print format is a number, not a switch, so it is translated after the loop:
                // 2 sets ResultsOnly, 1 clears it, and any other value, such as 7, leaves it as it
                // was.
                if (value != CPreferences::VolumePrintFormat)
                    current.set(CPreferences::VolumeSwitch(value), prefs->LoadVolumeValue(value));
            }
            const int format = prefs->LoadVolumeValue(CPreferences::VolumePrintFormat);
            if (format == 2)
                current.set(CVolumeReportOptions::ResultsOnly, 1);
            else if (format == 1)
                current.set(CVolumeReportOptions::ResultsOnly, 0);
        }
    } else if (CPreferences* image = host.activeImagePreferences()) {
        image->ExchangeVolumeReportOptions(current, 0);
    }
    return current;
}

// Image mode changes the program's options and the active window's record. Preferences mode first
// writes the profile and the main record, then asks whether the open windows should follow.
void store(const CVolumeReportOptions& chosen, bool usePreferences, VolumeReportSetupHost& host)
{
    if (!usePreferences) {
        giveToProgram(chosen);
        if (CPreferences* image = host.activeImagePreferences())
            giveTo(*image, chosen);
        return;
    }
    CPreferences* prefs = host.mainPreferences();
    if (prefs) {
        for (int v = 0; v < CPreferences::VolumeCount; ++v) {
            const auto value = CPreferences::VolumeValue(v);
            prefs->SaveVolumeValue(value, value == CPreferences::VolumePrintFormat
                                              ? printFormatOf(chosen)
                                              : chosen.get(CPreferences::VolumeSwitch(value)));
        }
        giveTo(*prefs, chosen);
    }
    const std::vector<CPreferences*> open = host.openWindowPreferences();
    if (open.empty())
        return;
    const bool propagate = AfxMessageBox(kPropagateQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES;
    // Done before the answer is looked at, so a No changes the program's options too.
    giveToProgram(chosen);
    if (propagate) {
        for (CPreferences* window : open)
            if (window)
                giveTo(*window, chosen);
    } else if (prefs) {
        giveTo(*prefs, chosen);
    }
}

} // namespace volumesetup
