// RunIds.cpp -- run IDs, plate-name checks, plate-set and transfer lists.
#include <platewise/Messages.h>
#include <platewise/RunIds.h>
#include <platewise/Strings.h>

#include <sampleio/Sampleio.h>
#include <ui/MessageBox.h>
#include <os/TextCase.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace platewise {

namespace {

// Holds the text rules for run IDs, plate and sample names, plate-set lists and transfer lists,
// without touching the catalog itself. The name checks return the text of the first problem found,
// or an empty string when there is none. Plate-set entries are kept as offset and length, not as
// copies, so that checkPlateSet can cut a matched entry out of the original list. The same
// separator characters that are forbidden in names divide the list, so a valid name is never split
// in two.
struct Entry {
    std::size_t offset;
    std::size_t length;
};

// Runs of separators count as one, so no entry is empty: "P1  P2" gives offsets 0 and 4, both with
// length 2. A list of separators alone gives no entries.
std::vector<Entry> plateSetEntries(const std::string& list)
{
    const std::string separators = " " + Sampleio::GetWrongNonSpaceCharacters();
    std::vector<Entry> out;
    std::size_t i = 0;
    while (i < list.size()) {
        const std::size_t start = list.find_first_not_of(separators, i);
        if (start == std::string::npos)
            break;
        std::size_t end = list.find_first_of(separators, start);
        if (end == std::string::npos)
            end = list.size();
        out.push_back({start, end - start});
        i = end;
    }
    return out;
}

} // namespace

// Pads to at least two digits: 7 gives "Run07", 12 gives "Run12" and 100 gives "Run100".
std::string formatRunID(int number)
{
    return (number < 10 ? "Run0" : "Run") + std::to_string(number);
}

// Accepts two to seven characters after the prefix, a length whose number fits an int; "Run7" is
// too short and gives 0. The prefix itself is not compared.
int runIDIndex(const std::string& runID)
{
    if (runID.size() < 5 || runID.size() - 3 > 7)
        return 0;
    return std::atoi(runID.c_str() + 3);
}

// Tries the numbers above highest in turn; with highest 4 and Run05 reserved the result is Run06.
// An empty reserved function means that no run is reserved, and runID is left unchanged when the
// numbers run out.
bool nextRunID(const std::string& plate, int highest, const std::function<bool(const std::string&)>& reserved,
               std::string& runID)
{
    for (int n = highest + 1; n <= kMaxRunNumber; ++n) {
        const std::string candidate = formatRunID(n);
        if (!reserved || !reserved(plate + candidate)) {
            runID = candidate;
            return true;
        }
    }
    return false;
}

bool isPrintableName(const std::string& name)
{
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed,
        // and accented letters would be rejected as control characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
    });
}

bool isOnlyDots(const std::string& name)
{
    return !name.empty() && name.find_first_not_of('.') == std::string::npos;
}

bool isWrongSampleName(const std::string& name)
{
    return name.find_first_of(" " + Sampleio::GetWrongNonSpaceCharacters()) != std::string::npos ||
           !isPrintableName(name) || isOnlyDots(name);
}

// Subtracts the path, a separator, the plate name and the 14 characters of the run folder and file
// pattern from 259. A 20-character path and a 10-character plate leave 259 - 45 = 214. Long paths
// can make the result negative.
int maxSampleNameLength(const std::string& fileSystemPath, const std::string& plate)
{
    // The well suffix stands for the sample name in the reserved part.
    return 259 -
           int(fileSystemPath.size() + std::strlen("\\") + plate.size() + std::strlen("Run999\\A01.RSD"));
}

// Makes invisible characters readable in messages: a tab becomes \t and byte 0x1B becomes \x1B.
// Backslashes already in the name are not doubled, so the result is for display and cannot be
// turned back reliably.
std::string escapeControls(const std::string& name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (!isPrintableName(std::string(1, c)))
            out += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
        else
            out += c;
    }
    return out;
}

// An empty name passes all of these tests, so a caller that needs one must check for it.
std::string plateNameProblem(const std::string& name, const std::string& fileSystemPath)
{
    const std::string wrong = Sampleio::GetWrongNonSpaceCharacters();
    if (name.find_first_of(" " + wrong) != std::string::npos)
        return formatText(kStr50001, {wrong});
    if (!isPrintableName(name))
        return "Plate Names may not contain control characters (shown escaped):\n'" + escapeControls(name) +
               "'";
    if (isOnlyDots(name))
        return "Plate Names may not consist of dots only:\n'" + name + "'";
    // Measures the longest path the plate is expected to need. A 20-character path and a
    // 230-character name give 20 + 1 + 230 + 14 = 265, which is reported as 6 characters too many.
    const std::size_t length = fileSystemPath.size() + 1 + name.size() + std::strlen("Run999\\A01.RSD");
    if (length >= 260)
        return formatText(kStr50157, {"260", std::to_string(length - 259)});
    return {};
}

std::string sampleNameCharacterProblem(const std::string& name, const std::string& well, bool blankForbidden)
{
    const std::string wrong = Sampleio::GetWrongNonSpaceCharacters();
    const std::string forName = "\nName '" + escapeControls(name) + "' for well '" + well + "'";
    if (name.find_first_of(blankForbidden ? " " + wrong : wrong) != std::string::npos)
        return "Sample/File Names may not contain any of the following characters:\n" + wrong + forName;
    if (!isPrintableName(name))
        return "Sample/File Names may not contain control characters (shown escaped):" + forName;
    if (isOnlyDots(name))
        return "Sample/File Names may not consist of dots only:" + forName;
    return {};
}

// Returns the offset of the matching entry, or -1. Without a name or a length pointer it returns
// the number of entries instead, so the two uses must not be confused.
int findInPlateSet(const char* list, const char* name, int* length, bool enforceOrder)
{
    const std::vector<Entry> entries = plateSetEntries(list ? list : "");
    if (!name || !length)
        return int(entries.size());
    for (const Entry& e : entries) {
        // A null list has no entries, so the loop body is not reached with one.
        const std::string entry = std::string(list).substr(e.offset, e.length);
        *length = int(e.length);
        if (os::equalNoCase(entry, name))
            return int(e.offset);
        // With the order enforced only the first entry may match, so the search ends after one
        // comparison.
        if (enforceOrder)
            return -1;
    }
    return -1;
}

// An empty list sets no restriction and accepts any plate. On failure the list is left as it was,
// and the text goes to message or, without one, to the screen.
bool checkPlateSet(const char* plateID, const char* barCode, std::string& list, bool remove,
                   std::string* message, bool enforceOrder)
{
    if (list.empty())
        return true;
    const std::size_t first = list.find_first_not_of(' ');
    std::string trimmed = first == std::string::npos ? std::string() : list.substr(first);
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    const std::string id = plateID ? plateID : "";
    const std::string code = barCode ? barCode : "";
    int length = 0;
    int at = findInPlateSet(trimmed.c_str(), code.c_str(), &length, enforceOrder);
    // The bar code has priority, and the plate ID is tried only if it is not in the list. An empty
    // bar code matches nothing, because entries are never empty.
    if (at < 0)
        at = findInPlateSet(trimmed.c_str(), id.c_str(), &length, enforceOrder);
    if (at < 0) {
        std::string text;
        if (enforceOrder) {
            const std::vector<Entry> entries = plateSetEntries(trimmed);
            const std::string expected =
                entries.empty() ? std::string() : trimmed.substr(entries[0].offset, entries[0].length);
            text = formatText(kStr50348, {expected, trimmed});
        } else {
            const std::string plate =
                !id.empty() && !os::equalNoCase(id, code) ? id + " (" + code + ")" : code;
            text = formatText(kStr50347, {trimmed, plate});
        }
        if (message)
            *message = text;
        else
            platewise::showMessage(text.c_str(), MB_ICONEXCLAMATION);
        return false;
    }
    list = trimmed;
    // Only the entry is cut out, not the separators around it: "P1 P2 P3" without P2 becomes "P1
    // P3". The doubled blank does no harm, as the next split treats it as one separator.
    if (remove)
        list = trimmed.substr(0, std::size_t(at)) + trimmed.substr(std::size_t(at) + std::size_t(length));
    return true;
}

// Text without the "TR: " prefix gives an empty list. "TR: M1|M2" gives M1 and M2, a closing bar
// adds an empty entry, and the bare prefix gives a single empty one.
std::vector<std::string> transferList(const std::string& text)
{
    std::vector<std::string> out;
    if (text.rfind("TR: ", 0) != 0)
        return out;
    std::size_t i = 4;
    while (true) {
        const std::size_t bar = text.find('|', i);
        out.push_back(text.substr(i, bar == std::string::npos ? std::string::npos : bar - i));
        if (bar == std::string::npos)
            break;
        i = bar + 1;
    }
    return out;
}

// A null machine is compared as an empty name and so matches only an empty entry.
bool machineListContains(const std::vector<std::string>& list, const char* machine)
{
    const std::string m = machine ? machine : "";
    for (const std::string& entry : list)
        if (os::equalNoCase(entry, m))
            return true;
    return false;
}

// When linked, second counts along rows of 12 and first counts backwards down columns of 8, both
// from 0 to 95. Second 13 is row 1, column 1, so first is 95 - (1 + 8) = 86; the other direction
// takes 95 - 86 = 9 and gets 1 + 12 = 13 again. The two formulas must stay inverses of each other.
void multiCopyIndex(int& first, int& second, bool toFirst, bool linked)
{
    if (!linked) {
        if (toFirst)
            first = second;
        else
            second = first;
        return;
    }
    if (toFirst)
        first = 95 - (second / 12 + 8 * (second % 12));
    else
        second = (95 - first) / 8 + 12 * ((95 - first) % 8);
}

} // namespace platewise
