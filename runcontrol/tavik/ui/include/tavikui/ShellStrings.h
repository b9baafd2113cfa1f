// ShellStrings.h -- the texts of the program's main frame.
#pragma once

namespace tavik {

inline constexpr const char* kStr57344 = "Tavik"; // the program's name
inline constexpr const char* kProgramVersion = "1.0"; // the version the About box names
inline constexpr const char* kProgramBuild = "1.0.0.1"; // its full four-part form
inline constexpr const char* kStr51427 = "Plate Setup";
inline constexpr const char* kStr51428 = "Instrument Control";
inline constexpr const char* kStr51430 = "Run Image";
inline constexpr const char* kStr51431 = "Plate Set Setup";
// The status bar's prompt while the Raw Data Storage item is pointed at.
inline constexpr const char* kStr32825 = "Shows/Changes the storage directory for .RSD files";
inline constexpr const char* kStr53307 = "Unable to find capillaries. Use the default template.";
/// Follows the text of a default that is not valid.
inline constexpr const char* kSelectValidDefault = "\n\nDo you want to select a valid default now?";

} // namespace tavik
