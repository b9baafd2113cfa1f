// RunTimePanes.h -- the run-time arithmetic of the status bar, the run-length dialog and the
// sample-data view's readings, without their windows.
#pragma once

#include <ui/Types.h>

#include <cstdint>
#include <ctime>
#include <string>

/// The sample-data view's states (string ids) and their texts.
enum : int { IDS_NO_RUNNING_SAMPLES = 53000, IDS_SELECT_CAPILLARY = 53001, IDS_WAITING_FOR_SCANNING = 53002 };
/// The text of state 53000, 53001 or 53002; empty for other ids.
const char* DisplayStateText(int state);

/// A temperature cell: "%.2f", empty for exactly -1000.0 (no reading).
std::string FormatTemperature(double temperature);
/// A PMT reading cell: "%d", empty when all 32 bits are set (no reading).
std::string FormatReading(std::uint32_t reading);

/// The status bar's pane text: `resourceText` cut where its placeholder part begins (the first
/// digit), then "%1min:%2sec" (with seconds) or "%1 min" (seconds < 0), minutes right-aligned to
/// three digits (their last three digits above 999) and seconds to two.
std::string FormatPaneTime(const std::string& resourceText, int minutes, int seconds);
/// The number of the three characters after the prefix of a pane text made by FormatPaneTime.
int ParseFullRunTime(const std::string& paneText);

/// The value-range pane's own text.
inline constexpr const char* kValueRangePaneText = "Value Range";
/// The value-range pane for the plate parameter view's kinds: 1 two ints (" %d - %d", " %d - N/A"
/// for a negative high), 2 two floats (" %.2f - %.2f"), 3 the pane's own text; false for any other
/// kind (the pane is left as it is).
bool FormatValueRange(int kind, const void* values, std::string& text);
/// The date pane ("%m/%d/%y") and the time pane ("%I:%M  " then "AM " or "PM ").
std::string FormatDatePane(const std::tm& local);
std::string FormatTimePane(const std::tm& local);

inline constexpr const char* kElapsedPaneText = "Run time: 000min:00sec";
inline constexpr const char* kFullRunPaneText = "Full Run Time: 000 min";

/// A run-length change asked from the status bar.
struct CRunLengthChange {
    int nNewRunTime = 0; // minutes
    int nDelta = 0; // minutes, negative when shortened
};
/// New run time = current + added, at least (elapsed seconds + 70) / 60, at most the maximum.
CRunLengthChange ComputeRunLengthChange(int currentRunTime, int addedMinutes, long long elapsedSeconds,
                                        int maxRunTime);
/// The two command lines sent for a change: "RunLength mins %d" and "Pause=%f" of the new run
/// time less the elapsed minutes plus a quarter minute.
std::string RunLengthCommand(int delta);
std::string PauseCommand(int newRunTime, long long elapsedSeconds);

/// The run-length dialog's accepted change: from min(elapsed - plate run time, 0) to
/// max(maximum - plate run time, 0).
struct CRunLengthBounds {
    int nMin = 0;
    int nMax = 0;
};
CRunLengthBounds RunLengthBounds(int elapsedMinutes, int plateRunTime, int maxRunTime);
/// The run time the dialog asks for: plate run time + change, at least 1.
int RunLengthNewTime(int plateRunTime, int change);

/// The focus position of the focus settings: step x offset, or on instrument type 2 step x the
/// offset halved and rounded up.
int FocusPosition(int step, int offset, int instrumentType);
