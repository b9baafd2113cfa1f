// RunIds.h -- run IDs, plate-name checks, plate-set lists, transfer lists and the well order of
// transfers: the rules of the plate catalog that need no record.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platewise {

inline constexpr int kMaxRunNumber = 99;
/// "Run01" .. "Run09", "Run10" .. "Run99".
std::string formatRunID(int number);
/// The number of a run ID: 0 for a text shorter than 5 characters or with more than 7 after
/// "Run", else the number after the first 3 characters.
int runIDIndex(const std::string& runID);
/// The run ID after `highest` that `reserved` does not hold (it sees the plate name followed by
/// the run ID); false when it would exceed 99.
bool nextRunID(const std::string& plate, int highest, const std::function<bool(const std::string&)>& reserved,
               std::string& runID);

/// Whether every byte of `name` (Latin-1) is a printable character: no C0 control (tab and line
/// breaks included), no DEL, no C1 control. Such a byte would go into file names and FASTA headers.
bool isPrintableName(const std::string& name);
/// Whether `name` is "." or "..", or any other run of dots only: as a file name it is hidden or
/// names a folder.
bool isOnlyDots(const std::string& name);

/// `name` as a message may show it: every control byte written as an escape (\t, \n, \r, else
/// \xHH), so a line break or an escape sequence cannot reshape the box that quotes it.
std::string escapeControls(const std::string& name);

/// The forbidden-character and path-length checks of a plate name under the file-system root:
/// empty when acceptable, else the message text. A name holding none of the forbidden characters
/// but a control byte, or made of dots only, is refused with a text that says so.
std::string plateNameProblem(const std::string& name, const std::string& fileSystemPath);
/// The character check of the sample name of `well` (its file suffix, such as "A01"): empty when
/// acceptable, else the message text. The forbidden characters come first (a blank among them only
/// with `blankForbidden`), then a control byte, then a name of dots only.
std::string sampleNameCharacterProblem(const std::string& name, const std::string& well, bool blankForbidden);
/// Whether a sample name cannot name a sample file: a blank or a character the file names forbid,
/// a byte that is not printable, or dots only. An empty name (an unused well) has no problem.
bool isWrongSampleName(const std::string& name);
/// The longest sample name whose file <file system path>\<plate>Run999\<name>.RSD keeps within
/// the path limit of 259 characters; negative when even the plate's folder does not fit.
int maxSampleNameLength(const std::string& fileSystemPath, const std::string& plate);

/// Plate-set lists: entries separated by blanks or characters forbidden in file names.
/// The offset of the entry equal to `name` (only the first entry is compared when the order is
/// enforced), -1 when none; with no name or no length output, the number of entries.
int findInPlateSet(const char* list, const char* name, int* length, bool enforceOrder);
/// TRUE when the bar code or the plate ID is in the list (cut out with `remove`); otherwise the
/// message goes to `message` when given, else into a message box.
bool checkPlateSet(const char* plateID, const char* barCode, std::string& list, bool remove,
                   std::string* message, bool enforceOrder);

/// "TR: " followed by machine names joined by "|".
std::vector<std::string> transferList(const std::string& text);
bool machineListContains(const std::vector<std::string>& list, const char* machine);

/// The well order of the data-transfer programs: an 8 x 12 plate read from its last well down the
/// columns. `linked` false copies one index into the other.
void multiCopyIndex(int& first, int& second, bool toFirst, bool linked);

} // namespace platewise
