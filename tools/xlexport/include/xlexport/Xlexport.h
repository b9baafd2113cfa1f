// Xlexport.h -- exports what a sample data file carries: its extended header as a spreadsheet
// workbook or as tab-delimited text, its standard header as text, or its scan data as text.
#pragma once

#include <sheet/Workbook.h>

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CHeaderValue;

namespace xlexport {

/// What the command line asks for.
struct Options {
    std::string path; ///< absolute; a folder without its trailing separator
    bool isFolder = false;
    bool text = false; ///< "-t" or "-ts"
    bool currentOnly = false; ///< "-c"
    bool traceOnly = false; ///< "-d"
    bool standardHeaderOnly = false; ///< "-ts"
    bool noXml = false; ///< "-noxml"
    std::string outputFolder; ///< absolute, or empty
};

/// The usage text, one line each, printed for a command line that cannot be used.
std::string UsageText();

/// Reads the arguments (without the program name). A missing output folder is created, one level
/// deep. False when the arguments cannot be used; `why` then says why in one line (empty for a
/// count of arguments the usage text answers).
bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string* why = nullptr);

/// The output file for `input`: the extension of its file name replaced by `extension` (".txt"),
/// or appended when the name has none, and placed in `outputFolder` when one is given.
std::string OutputName(const std::string& input, std::string_view extension, const std::string& outputFolder);

/// Reads the standard header (632 bytes at the end of the file) into `buffer` with
/// `standardHeaderOnly`, else the extended header it points at; a length of 0 or of 10,000,000
/// or more leaves the buffer empty and is no failure. False when the file cannot be read as a
/// sample file; the reason goes to `err`, indented by four spaces.
bool ReadHeaders(const std::string& path, bool standardHeaderOnly, std::vector<std::uint8_t>& buffer,
                 std::ostream& err);

/// Receives each value field: its dotted path and its value.
using FieldWriter = std::function<void(const std::string& path, const CHeaderValue& value)>;

/// Walks the extended header from the top level: the value fields of a list in stored order, then
/// each of its lists the same way. False on the first field that cannot be read (the reason goes
/// to `err`, indented); fields before it have been handed over.
bool WalkFields(std::span<const std::uint8_t> header, const FieldWriter& write, std::ostream& err);

/// Whether "-noxml" leaves the field out: only the top-level XML fields.
bool IsXmlField(std::string_view path);

/// The lines of the standard header export, each "name TAB value" and CR LF.
std::string StandardHeaderText(std::span<const std::uint8_t, 632> record);

/// The extended header as text: a line of the field paths, then a line for each element number.
/// When the walk fails, only the unfinished first line is made, and the result is false.
bool ExtendedHeaderText(std::span<const std::uint8_t> header, bool noXml, std::string& text,
                        std::ostream& err);

/// Puts the extended header's fields into a sheet, one column each: the path in row 1, the elements
/// below it. False when the walk fails (the sheet is then not to be saved).
bool FillWorksheet(std::span<const std::uint8_t> header, bool noXml, sheet::Worksheet& sheet,
                   std::ostream& err);

/// The scan lines of the sample file at `path` as text: with `currentOnly` the line "Current" and
/// each line's current, else each line's four channel values. False, with the reason in `err`,
/// when the file cannot be read.
bool ScanDataText(const std::string& path, bool currentOnly, std::string& text, std::ostream& err);

/// Converts one file as the options say; false when nothing (or not everything) was written.
bool ConvertFile(const Options& options, const std::string& path, std::ostream& out, std::ostream& err);

/// The whole program on its arguments (without the program name): prints to `out` and `err` and
/// returns the exit status: 0 when every file was exported, 1 when one was not (damaged, without an
/// extended header, not writable) and after the usage text, whose cause goes to `err` first.
int RunXlexport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace xlexport
