// Strings.h -- the string-table texts of Platewise that its logic uses, by identifier.
#pragma once

namespace platewise {

// Holds message, tooltip and file-name texts as constants, some with the markers %1, %2 and %3
// where a caller's values go. A marker's number names the value, not its place in the sentence, so
// a marker may stand out of order or occur twice.
inline constexpr const char* kStr50001 =
    "Plate Names may not contain spaces or any of the following characters:\n%1";
// %2 touches the word "and", so a value that is not empty has to bring its own trailing blank.
inline constexpr const char* kStr50038 =
    "A plate with this %3 ID %2and empty Run ID already exists %1.\nDo you want to overwrite it?.";
inline constexpr const char* kStr50039 = "in the Plate Catalog";
inline constexpr const char* kStr50156 = "Preferences.ini";
inline constexpr const char* kStr50157 =
    "This name would create file path with length exceeding (even without sample name) the maximum allowed "
    "for Windows NT (%1) by %2 character(s).";
// %1 continues the word "plate": " set" gives "List of all plate set/runs", and an empty value
// leaves "plate".
inline constexpr const char* kStr50182 = "List of all plate%1/runs";
inline constexpr const char* kStr50187 = "Creates a new plate%1.";
inline constexpr const char* kStr50188 = "Not implemented";
inline constexpr const char* kStr50189 = "Saves the modifications to the current or new plate%1.";
inline constexpr const char* kStr50190 =
    "Cancels the modifications to the current or new plate%1 (alternative to Save).";
inline constexpr const char* kStr50191 =
    "Creates a new run of the selected plate%1, removes the run ID, allowing the plate%1 to be rerun.";
inline constexpr const char* kStr50192 =
    "Removes the selected plate%1/run record from the list and allows deleting of the RSD files (if any)";
inline constexpr const char* kStr50330 = ".plt";
inline constexpr const char* kStr50333 = "PlateSetup.log";
inline constexpr const char* kStr50331 = "A plate with the same Plate ID but different bar code (\"%1\") "
                                         "already exists in the Plate Catalog.\nSame "
                                         "Plate ID cannot be assigned to different bar codes.";
inline constexpr const char* kStr50332 =
    "A plate with the same bar code (\"%1\") but differnet %3 ID (\"%2\") already exists in the Plate "
    "Catalog.\nDifferent %3 IDs cannot be assigned to the same bar code.";
inline constexpr const char* kStr50347 = "The Plate Set:\n%1\nDoes not contain plate\n%2";
// The markers swap roles against kStr50347: here %1 is the expected plate and %2 the set.
inline constexpr const char* kStr50348 =
    "Wrong Plate Order!\n\"%1\" is expected according to the Plate Set:\n%2";

// The 99 is spelled out, so it has to follow any change of kMaxRunNumber.
inline constexpr const char* kRunIdLimit = "Run ID for the plate cannot exceed 99";

} // namespace platewise
