// SampleNames.cpp -- reading and writing sample-name files, and the string table.
#include <cellform/SampleNames.h>

#include <os/AtomicFile.h>
#include <os/FileIo.h>
#include <os/UniqueFd.h>
#include <sampleio/ErrorCode.h>
#include <sampleio/FileException.h>
#include <ui/MessageBox.h>
#include <ui/StringTable.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <vector>

namespace cellform {

// Reads and writes text files that pair a well such as A01 with a sample name, and supplies the
// messages the dialogs show. ReadSampleFile skips the header, hands each further line to parseLine
// and replaces the caller's names only once the whole file has been accepted. writeSampleFile
// sends the text built by exportText through an atomic file. Both directions rely on wellIndex and
// wellName, which number the wells backwards from A01.
void registerStrings()
{
    static std::once_flag once;
    // Callers may register as often as they like, from several threads too; the table is entered
    // once.
    std::call_once(once, [] {
        ui::registerStrings({
            {IDS_WRITE_ERROR, "Error during writing to the file '%1'"},
            {IDS_SHARING_VIOLATION, "It might be opened in another application."},
            {IDS_CANNOT_OPEN_FOR_WRITING, "Could not open the file '%1' for writing.\n%2"},
            {IDS_LOSE_CHANGES, "Are you sure you want to lose your changes?"},
            {IDS_WRONG_LINE, "Wrong  line format: '%1'\nContinue?"},
            {IDS_WRONG_CHARACTERS, "Sample Names may not contain spaces or any of the following "
                                   "characters:\n%1"},
            {IDS_PATH_TOO_LONG,
             "Sample name '%1' would create file path with length exceeding the maximum allowed "
             "for Windows NT (%2) by %3 character(s)."},
            {IDS_NAME_TOO_LONG, "'%1' is too long. Maximum allowed length is %2 characters."},
            {IDS_WRONG_FILE_FORMAT, "Wrong file format detected: must be a tab delimited or comma "
                                    "delimited text file."},
        });
    });
}

// Counts down along each column, with no range check. With 8 rows and 96 wells, A1 is 95, H1 is
// 88, A2 is 87 and H12 is 0.
int wellIndex(int row, int column)
{
    return kWells - 1 - column * kPlateRows - row;
}

// The inverse of wellIndex, with a two-digit column: under the same sizes index 87 gives k = 8, so
// column 2 and row A, hence "A02".
std::string wellName(int index)
{
    const int k = kWells - 1 - index;
    const int column = k / kPlateRows + 1;
    std::string name(1, char('A' + k % kPlateRows));
    name += char('0' + column / 10);
    name += char('0' + column % 10);
    return name;
}

namespace {

// Plain comparisons work for negative char values too, which std::isspace must not be given.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The result still points into the caller's text; parseLine depends on that to work out where the
// well ended.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The decimal number as the C library's atoi reads it (blanks, sign, digits), kept from
// overflowing: anything beyond the plate is as wrong as a huge number.
int leadingNumber(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long value = 0;
    // The cap is applied at every digit, so value * 10 + 9 never exceeds 10000009 and fits a
    // 32-bit long. Text without digits gives 0, which parseLine rejects as a column.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        value = std::min(value * 10 + (s[i] - '0'), 1000000L);
    return int(negative ? -value : value);
}

// index and name mean something only when good is set.
struct ParsedLine {
    bool good = false;
    int index = -1;
    std::string name;
};

// The well must start with a capital A to H followed by a column on the plate. "A3", a tab and
// "foo" give row 0, column index 2 and the name foo. Without a tab or comma the whole line counts
// as the well field, so "A3 foo" is accepted with an empty name.
ParsedLine parseLine(std::string_view line)
{
    ParsedLine out;
    const std::size_t separator = line.find_first_of("\t,");
    const std::string_view field = line.substr(0, separator);
    const std::string_view well = trim(field);
    if (well.empty() || well[0] < 'A' || well[0] > 'H')
        return out;
    const int column = leadingNumber(well.substr(1));
    if (column < 1 || column > kPlateColumns)
        return out;
    // The name starts right after the well as written (blanks before the well included).
    const std::size_t wellEnd = std::size_t(well.data() - line.data()) + well.size();
    std::string_view rest = trim(line.substr(wellEnd));
    // Several separators in a row count as one, so "A1,,foo" also gives foo. The name ends at the
    // next separator, and further fields are ignored.
    while (!rest.empty() && (rest.front() == '\t' || rest.front() == ','))
        rest.remove_prefix(1);
    out.name = std::string(rest.substr(0, rest.find_first_of("\t,")));
    out.index = wellIndex(well[0] - 'A', column - 1);
    out.good = true;
    return out;
}

// Drops the "Continue?" line of the message when there is nobody to ask.
std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

} // namespace

// Returns 1 on success and 0 on failure or when the user stops. names must hold kWells entries;
// wells the file does not mention keep theirs. With showMessages off, the error goes to errorText
// if that is given.
BOOL ReadSampleFile(std::string* names, const char* path, BOOL showMessages, std::string* errorText)
{
    registerStrings();
    auto report = [&](const std::string& text) {
        if (showMessages)
            AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
        else if (errorText)
            *errorText = text;
    };

    os::UniqueFd fd(path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1);
    std::string content;
    // After a successful open errno means nothing, but then the result of the read replaces it
    // below.
    int err = path ? errno : ENOENT;
    if (fd) {
        const os::IoResult read = os::readAll(fd.get(), content);
        err = read.error;
    }
    if (!fd || err) {
        CErrorCode error;
        const CFileException cause = CFileException::fromErrno(err ? err : EIO, path ? path : "");
        error.SetError(&cause);
        if (showMessages) {
            error.MessageBoxA();
        } else {
            std::string text;
            error.MessageBoxA(&text);
            if (errorText)
                *errorText = text;
        }
        return 0;
    }

    // Names go to a copy first, so a file that fails half way leaves the caller's names alone.
    std::vector<std::string> result(names, names + kWells);
    int counted = 0;
    std::size_t start = 0;
    bool first = true;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string_view line(content.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The first line is taken as the header without looking at its content, so a file that
        // starts with data loses that line.
        if (first) {
            first = false;
            ++counted;
            continue;
        }
        if (line.empty())
            continue;
        const ParsedLine parsed = parseLine(line);
        if (!parsed.good) {
            const std::string text = ui::formatString(ui::loadString(IDS_WRONG_LINE), {line});
            if (!showMessages) {
                if (errorText)
                    *errorText = firstLine(text);
                return 0;
            }
            // OK skips just this line; any other answer ends the read and throws away the names
            // gathered so far.
            if (AfxMessageBox(text.c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
                return 0;
            continue;
        }
        // If a well appears twice, the later line wins. parseLine has already checked the row and
        // column behind this index.
        result[std::size_t(parsed.index)] = parsed.name;
        ++counted;
    }
    // Only the header was counted, so no line after it gave a usable well.
    if (counted == 1) {
        report(ui::loadString(IDS_WRONG_FILE_FORMAT));
        return 0;
    }
    std::copy(result.begin(), result.end(), names);
    return 1;
}

// Going down from the highest index lists the wells as A01, B01 and so on. Empty names are left
// out, so an empty plate yields just the header line that ReadSampleFile skips.
std::string exportText(const std::string* names)
{
    std::string text = "Well\tSample\r\n";
    for (int index = kWells - 1; index >= 0; --index) {
        if (names[index].empty())
            continue;
        text += wellName(index) + '\t' + names[index] + "\r\n";
    }
    return text;
}

BOOL writeSampleFile(const char* path, const std::string* names)
{
    registerStrings();
    const std::string target = path ? path : "";
    os::AtomicFile file(target);
    if (!file.ok()) {
        // A sharing violation has no cause here: nothing locks a file against writing.
        const std::string text = ui::formatString(ui::loadString(IDS_CANNOT_OPEN_FOR_WRITING), {target, ""});
        AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
        return 0;
    }
    std::string error;
    // A failed write skips the commit through the short circuit, and either failure discards the
    // pending file before the message appears.
    if (!file.write(exportText(names)) || !file.commit(&error)) {
        file.discard();
        const std::string text = ui::formatString(ui::loadString(IDS_WRITE_ERROR), {target});
        AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}

} // namespace cellform
