// InstructionInclude.cpp -- resolving the #include line of an instruction block.
#include <tavikcore/InstructionInclude.h>

#include <tavikcore/IniReader.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TextUtil.h>

#include <os/Root.h>
#include <ui/StringTable.h>

#include <vector>

namespace tavik {

namespace {
// Recognises an #include line in an instruction block and fetches the joined text of the ini
// section it names. isIncludeLine has to accept the line first, since readIncludedSection cuts off
// the keyword's length without checking for it. On failure the error text is set and the old text
// is left as it was.
constexpr const char* kInclude = "#include";
} // namespace

bool isIncludeLine(const std::string& line)
{
    return istartsWith(trim(line), kInclude);
}

bool readIncludedSection(const std::string& line, const std::string& dataSystemPath, std::string& text,
                         std::string& error, bool& withContext)
{
    const std::string rest = trim(line).substr(std::string(kInclude).size());
    std::vector<std::string> pieces;
    // Quotes and brackets split alike, so "a.ini" [Intro] gives a.ini and Intro; the blank between
    // them trims to nothing and is dropped.
    for (const std::string& piece : splitTokens(rest, "\"[]")) {
        std::string p = trim(piece);
        if (!p.empty())
            pieces.push_back(p);
    }
    if (pieces.size() > 2) {
        // withContext is false only for this error; the failures below leave it true, as success
        // does.
        withContext = false;
        error = ui::formatString("Unknown 3d argument in the '%1' command", {kInclude});
        return false;
    }
    withContext = true;
    const std::string file = pieces.empty() ? std::string() : pieces[0];
    const std::string section = pieces.size() < 2 ? std::string() : pieces[1];
    // A bare name lies beside the script that names it; a path is taken as written.
    const bool bare = file.find_first_of("/\\:") == std::string::npos;
    const std::string path = bare ? dataSystemPath + file : os::hostPath(file).string();
    std::vector<std::string> lines;
    // An empty file name counts as a failed open, so the bare folder path is never read.
    switch (file.empty() ? SectionRead::OpenFailed : readSectionLines(path, section, lines)) {
    case SectionRead::Ok:
        break;
    case SectionRead::OpenFailed:
        error = ui::formatString(kStr53144, {path});
        return false;
    case SectionRead::ReadFailed:
        error = ui::formatString(kStr53146, {path});
        return false;
    case SectionRead::Missing:
        error = ui::formatString(kStr53148, {section, path});
        return false;
    }
    text.clear();
    bool pendingBreak = false;
    for (const std::string& l : lines)
        appendIniLine(text, l, pendingBreak);
    return true;
}

} // namespace tavik
