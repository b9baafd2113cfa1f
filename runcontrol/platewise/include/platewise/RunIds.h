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

/// The forbidden-character and path-length checks of a plate name under the file-system root:
/// empty when acceptable, else the message text.
std::string plateNameProblem(const std::string& name, const std::string& fileSystemPath);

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
