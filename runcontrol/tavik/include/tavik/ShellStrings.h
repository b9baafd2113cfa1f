// ShellStrings.h -- the texts of the program's main frame.
#pragma once

namespace tavik {

inline constexpr const char* kStr57344 = "Tavik"; // the program's name
inline constexpr const char* kStr51427 = "Plate Setup";
inline constexpr const char* kStr51428 = "Instrument Control";
inline constexpr const char* kStr51430 = "Run Image";
inline constexpr const char* kStr51431 = "Plate Set Setup";

} // namespace tavik
