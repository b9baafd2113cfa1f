// SampleNames.h -- the sample names of a 96-well plate as text files, and the library's string
// table; no window needed.
#pragma once

#include <string>

#include <ui/Types.h>

namespace cellform {

inline constexpr int kWells = 96;
inline constexpr int kPlateRows = 8;
inline constexpr int kPlateColumns = 12;

// The library's message texts.
inline constexpr UINT IDS_WRITE_ERROR = 26700;
inline constexpr UINT IDS_SHARING_VIOLATION = 26701;
inline constexpr UINT IDS_CANNOT_OPEN_FOR_WRITING = 26702;
inline constexpr UINT IDS_LOSE_CHANGES = 26703;
inline constexpr UINT IDS_WRONG_LINE = 26706;
inline constexpr UINT IDS_WRONG_CHARACTERS = 26707;
inline constexpr UINT IDS_PATH_TOO_LONG = 26708;
inline constexpr UINT IDS_NAME_TOO_LONG = 26709;
inline constexpr UINT IDS_WRONG_FILE_FORMAT = 26710;

/// Enters the texts 26700 to 26710 in the process's string table (once; later calls do nothing).
void registerStrings();

/// Index of the well at plate row `row` (0 = A) and column `column` (0 = 1) of the 96-well plate:
/// 95 - 8 * column - row, so A01 is 95 and H12 is 0.
int wellIndex(int row, int column);
/// "A01" .. "H12" for index 95 .. 0.
std::string wellName(int index);

/// Reads a sample-name file into `names` (96 entries, by well index): a header line, then lines
/// of a well (A1 or A01, upper case, A..H and 1..12), a tab or comma, and the name. Names the
/// file gives replace the entries; other entries stay. Returns TRUE on success.
///
/// A file that cannot be opened, a wrong line and a file with a header but no good line fail
/// and change nothing in `names`. With `showMessages` each problem is shown in a message box
/// (a wrong line asks whether to go on: OK skips it, Cancel stops); without, the first problem's
/// text goes to `errorText` (when given). An empty file succeeds and changes nothing.
BOOL ReadSampleFile(std::string* names, const char* path, BOOL showMessages, std::string* errorText);

/// The export text: "Well\tSample\r\n", then "A01\tname\r\n" for each non-empty name, wells in
/// the order 95 down to 0 (A01, B01, .. H01, A02, .. H12).
std::string exportText(const std::string* names);

/// Writes exportText to `path` through a temporary file renamed over it, so a failed export
/// keeps the file that was there. On failure shows 26702 (the file could not be created) or
/// 26700 (writing failed) and returns FALSE.
BOOL writeSampleFile(const char* path, const std::string* names);

} // namespace cellform
