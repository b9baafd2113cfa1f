// EngineStrings.h -- the texts of the protocol engine's start checks, error box and stops.
#pragma once

namespace tavik {

// Being inline, these constants can sit in a header that several sources include and still have
// one definition each.
inline constexpr const char* kStr137 = "This is not a valid password";
inline constexpr const char* kStr51403 = "Stopped (Injection Time expired)";
inline constexpr const char* kStr51424 = "Inject Samples and Run";
inline constexpr const char* kStr51458 = "Tavik.scl";
inline constexpr const char* kStr51600 = "Out of disk space";
inline constexpr const char* kStr51650 = "Abort";
inline constexpr const char* kStr51651 = "Retry";
inline constexpr const char* kStr51652 = "Ignore";
inline constexpr const char* kStr51653 = "Cancel";
inline constexpr const char* kStr51750 = "Error";
inline constexpr const char* kStr51752 = "Error on node";
// Same text as kStr51650 but a separate constant, so rewording one leaves the other unchanged.
inline constexpr const char* kStr51820 = "Abort";
inline constexpr const char* kStr53000 = "No running samples.";
inline constexpr const char* kStr53002 = "Waiting for start of scanning...";
inline constexpr const char* kStr53200 = "Error creating dialog box.";
// The numbered marks are not printf conversions and must be replaced by number. %2 takes the whole
// range as one text, for example "18 to 25", and %3 the protocol.
inline constexpr const char* kStr59142 = "The temperature is %1 degrees C. The allowable range is %2 degrees "
                                         "C.\nYou cannot perform the %3 protocol.";
// Here %2 is a single temperature, not a range as in kStr59142, and there is no %3.
inline constexpr const char* kStr59143 = "The temperature is %1 degrees C. \nYou should wait until it "
                                         "reaches  %2 degrees C as specified in Instrument Parameters.";
// The leading line break puts the question on its own line when it is appended to another message.
inline constexpr const char* kStr59144 = "\nDo you want to wait?";
inline constexpr const char* kStr59169 = "You will lose the unsaved changes in the Plate Setup window due to "
                                         "re-sizing of the Sample Names table.";

/// The scan controller's error texts by string id (51600 to 51637); "" for an unknown id.
const char* ScanErrorText(int id);

} // namespace tavik
