// Strings.h -- the string-table texts of Tavik that its logic uses, by identifier.
#pragma once

namespace tavik {

// Task names are matched by text: CTaskList::FindInjectionTask gives -1 when the current
// application has no protocol of this name, so the spelling must stay that of the protocol table.
inline constexpr const char* kStr51401Inject = "Inject Samples and Run";
inline constexpr const char* kStr51414 = "Focus Capillaries";
inline constexpr const char* kStr51425 = "Store Capillaries";
inline constexpr const char* kStr51426 = "Replace Capillaries";
inline constexpr const char* kStr51440 = "Macro.ini";
inline constexpr const char* kStr51464 = "Protocols.ini";
// The escaped pair is one backslash in the text, parting two task names: "Matrix Fill and Prerun"
// and "Prerun Only".
inline constexpr const char* kStr51497 = "Matrix Fill and Prerun\\Prerun Only";
inline constexpr const char* kStr51635 = "Last 4x96 Run";
inline constexpr const char* kStr51636 = "Last Buffer Offset";
// The timed keywords of automation with their unit; the entries this program knows.
inline constexpr const char* kStr51781 = "HIPRES_FILL(s)\\PAUSE_PRERUN(m)";
inline constexpr const char* kStr51404 = "Stopped by user";
inline constexpr const char* kStr51801 = "Sleep After Run";
inline constexpr const char* kStr51802 = "PAUSE_RUNTIME";
// Spelled as the second keyword of kStr51781 without its unit "(m)"; change both together.
inline constexpr const char* kStr51803 = "PAUSE_PRERUN";
// Same text as kStr51802 under its own identifier, so an edit to one does not reach the other.
inline constexpr const char* kStr51805 = "PAUSE_RUNTIME";
inline constexpr const char* kStr51806 = "scanrate";
inline constexpr const char* kStr51818 = "Abort:";
// Three entries parted by single backslashes; kStr51832 has the same first two and differs in the
// third.
inline constexpr const char* kStr51830 = "Green\\Blue\\Blue (Terminators)";
inline constexpr const char* kStr51832 = "Green\\Blue\\Dyn";
inline constexpr const char* kStr53077 =
    "The 'Abort' sections must consist from one SCL command or one block of commands.";
inline constexpr const char* kStr53079 = "Out of Memory.";
inline constexpr const char* kStr53100 =
    "No handler for the question mark #%1 in the command:\n%2\nProtocol: '%3'";
inline constexpr const char* kStr53142 = "Error reading Activity Log";
inline constexpr const char* kStr53144 = "Could not open the file:\n'%1'";
inline constexpr const char* kStr53146 = "error reading the file:\n'%1'";
// %1 is the section and %2 the file, an order the section messages below share.
inline constexpr const char* kStr53148 = "Could not find the section:\n'%1'\nin the file:\n'%2'";
inline constexpr const char* kStr53150 = "Not enough columns in the section:\n'%1'\nin the file:\n'%2'";
inline constexpr const char* kStr53151 = "Too many columns in the section:\n'%1'\nin the file:\n'%2'";
inline constexpr const char* kStr53152 = "Not enough rows in the section:\n'%1'\nin the file:\n'%2'";
inline constexpr const char* kStr53153 = "Syntax error in the section '%1' of the file '%2'";
// Goes up to %4, one more than CTavikDoc::ShowFormattedMessage takes.
inline constexpr const char* kStr59165 = "Data acquisition is impossible as the file names match for the "
                                         "wells\n'%1' ('%2') and '%3' ('%4').";
// Adjacent literals join with nothing between them, so the space ending a piece keeps "be
// completed" and "the Tavik" apart.
inline constexpr const char* kStr53303 = "If you exit now, the currently running workflow will not be "
                                         "completed.\nAre you sure you want to exit the "
                                         "Tavik?";

} // namespace tavik
