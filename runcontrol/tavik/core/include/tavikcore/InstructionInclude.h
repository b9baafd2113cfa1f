// InstructionInclude.h -- the #include line of an instruction block: the joined text of a section
// of another INI file.
#pragma once

#include <string>

namespace tavik {

/// Whether `line` (after leading blanks) is an #include line.
bool isIncludeLine(const std::string& line);

/// The joined text of the section that the #include line `line` names: the rest of the line split
/// at double quotes and square brackets gives the file name and the section name; a file name
/// without a folder lies in `dataSystemPath` (the folder of the script that includes it). False
/// with `error` set when the line names a third argument (`withContext` false), or the file
/// cannot be read or lacks the section (`withContext` true). The included text is not searched
/// for further #include lines, so includes cannot loop.
bool readIncludedSection(const std::string& line, const std::string& dataSystemPath, std::string& text,
                         std::string& error, bool& withContext);

} // namespace tavik
