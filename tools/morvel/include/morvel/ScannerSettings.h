// ScannerSettings.h -- the settings the monitor's scanner dialogs keep in the document, their
// range checks with the texts a refusal shows, and the requests they build from them.
#pragma once

#include <scanlink/ScanMsg.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace morvel {

/// The document's settings, at their initial values.
struct ScannerSettings {
    // Autofocus.
    int autofocusDefaults = 0; ///< use the scan controller's own parameters
    int autofocusRate = 0; ///< 0 = 2 Hz, 1 = 3 Hz
    int autofocusRunning = 0;
    int autofocusCycles = 1066;
    int autofocusStart = 0; ///< steps from home
    int focusSteps = 3; ///< per cycle; also the scan node's steps while scanning
    int pmt1 = 0; ///< volts
    int pmt2 = 0;
    // DAC parameters.
    int currentOn = 1;
    int channels = 4; ///< 0, 1, 2 or 4
    int dataType = 0; ///< 0 to 16
    // Data acquisition.
    std::string prefix = "CapFile";
    int period = 10;
    int units = 1; ///< 1 = minutes, 0 = scans
    int wantCurrent = 0;
    int wantEsd = 0;
    int wantCdError = 0;
    int wantRaw = 0;
    int updateAmount = 1;
    int direction = 0; ///< 1 = increase, 0 = decrease
    // Scan node focus control.
    int focusLines = 500;
    int idleSteps = 2;
    int focusForward = 1;
    int applyWhileScanning = 1;
    int home = 0;
};

/// The most steps the focus stage travels from home.
inline constexpr int kFocusTravel = 2700;
inline constexpr int kPmtMaxVolts = 1100;

/// The decimal value of a field's text as the dialogs read it: at most 80 characters, leading
/// blanks and a sign allowed, text that is no number 0, digits after a valid prefix ignored.
int FieldNumber(const std::string& text);

/// Range checks of the number fields: nothing when `value` is accepted, else the message.
/// The autofocus fields also keep start + steps * cycles within the stage's travel.
std::optional<std::string> CheckAutofocusSteps(int value, const ScannerSettings& s);
std::optional<std::string> CheckAutofocusCycles(int value, const ScannerSettings& s);
std::optional<std::string> CheckAutofocusStart(int value, const ScannerSettings& s);
std::optional<std::string> CheckAutofocusPmt(int value);
std::optional<std::string> CheckDacPmt(int value);
/// The scan node's steps: 1 to 42 while scanning, 1 to 65535 while idle.
std::optional<std::string> CheckFocusSteps(int value, bool whileScanning);
std::optional<std::string> CheckFocusLines(int value);
/// The acquiring period and the period update: at least 1.
std::optional<std::string> CheckScans(int value);
/// A file name prefix of more than 255 characters is refused.
std::optional<std::string> CheckPrefix(const std::string& prefix);

/// The SCL line of the autofocus Start/Stop once `running` is its new state: "abort" to stop,
/// "autofocus scanrate R" with the defaults, else followed by each non-zero value.
std::string AutofocusLine(const ScannerSettings& s);
/// The scan node's Apply: "FOCUS HOME", "FOCUS SCAN FWD|BACK STEPS s LINES l" or
/// "FOCUS IDLE FWD|BACK STEPS s".
std::string FocusLine(const ScannerSettings& s);

/// A PMT voltage as the instrument's byte: volts * 255 / 1100, truncated.
std::uint8_t PmtSetting(int volts);
/// The payload of the DAC parameter request (id 13): the 14-byte block with its own defaults
/// where the dialog sets nothing.
std::array<std::uint8_t, kScanMsgPayloadSize> DacParmPayload(const ScannerSettings& s);
/// The DATASET (37) and RUNLENGTH (48) blocks.
ACQU_PARM DataSetBlock(const ScannerSettings& s);
ACQU_PARM RunLengthBlock(const ScannerSettings& s);

} // namespace morvel
