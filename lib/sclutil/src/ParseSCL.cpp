// ParseSCL.cpp -- dispatch of one SCL line: keyword table, macro and script files, message ids.
#include <sclutil/Scl.h>
#include <sclutil/SclUtil.h>

#include "SclParsers.h"
#include "SclPlatform.h"
#include "SclText.h"

#include <os/UniqueFile.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

using namespace sclutil::detail;

namespace {

std::atomic<int> g_needIndexPosition{0};

constexpr std::size_t kStepSize = 72;
constexpr std::size_t kStepHalf = 36;
constexpr std::size_t kMacroHeaderSize = 32;
// fgets with a 1024-byte buffer: longer lines arrive in pieces, each parsed as a line.
constexpr std::size_t kMaxLineRead = 1023;

using File = os::UniqueFile;

/// One line as fgets would return it (the line feed kept); a NUL inside ends the text.
std::optional<std::string> readLine(std::FILE* f)
{
    std::string line;
    int c = 0;
    while (line.size() < kMaxLineRead && (c = std::fgetc(f)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    if (line.empty() && c == EOF)
        return std::nullopt;
    if (auto nul = line.find('\0'); nul != std::string::npos)
        line.resize(nul);
    // Script files come from Windows, read there in text mode: a CR before the LF is no character.
    if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n')
        line.erase(line.size() - 2, 1);
    return line;
}

int parseStep(const std::string& line, std::uint8_t* output, std::uint8_t* stepHalf, bool hostRecords = false)
{
    std::string upper = upperCopy(line);
    const SclKeyword* row = findKeyword(upper);
    if (!row)
        return kUnknownSymbol;
    if (!row->parser)
        return kOk;
    SclArgs args;
    args.line = upper;
    args.out = output;
    args.stepHalf = stepHalf;
    args.inFile = true;
    int rc = row->parser(args);
    // A host-side line or a node status request has no step form: checked alone, its step stays
    // empty. Scan-head, filter and beam commands are node commands the macro cannot hold: a step
    // refuses them.
    bool stepless = row->messageId != SCL_MSG_NODE_CMD || row->parser == parseNodeStatus;
    if (rc == kNotSupportedForMacro && hostRecords && (stepless || !stepHalf)) {
        SclArgs check;
        check.line = upper;
        rc = row->parser(check);
    }
    return rc;
}

/// Parses the lines of a macro or script file into the steps of a macro area.
int fillSteps(std::FILE* f, std::uint8_t* output, bool hostRecords)
{
    for (int step = 0;; ++step) {
        std::optional<std::string> line = readLine(f);
        if (!line)
            return kOk;
        if (step >= kSclMaxMacroSteps)
            return kTooManyScls;
        std::uint8_t* first = output + kMacroHeaderSize + kStepSize * static_cast<std::size_t>(step);
        int rc = parseStep(*line, first, first + kStepHalf, hostRecords);
        if (rc != kOk)
            return rc;
    }
}

int FillSCLMacro(const std::filesystem::path& path, std::uint8_t* output)
{
    File f(std::fopen(path.c_str(), "r"));
    if (!f)
        return kScriptNotFound;
    std::printf("FillSCLMacro:  Parse %s.\n", path.c_str());
    if (output)
        return fillSteps(f.get(), output, false);
    while (std::optional<std::string> line = readLine(f.get())) {
        int rc = parseStep(*line, nullptr, nullptr);
        if (rc != kOk)
            return rc;
    }
    return kOk;
}

int ParseSCLFile(const std::filesystem::path& path, std::uint8_t* output)
{
    File f(std::fopen(path.c_str(), "r"));
    if (!f)
        return kScriptNotFound;
    // A script named by a bare word is run line by line by the scan controller, which takes
    // host-side lines (DATASET, RUNLENGTH, ...) there; only a macro's steps have no room for them.
    if (output)
        return fillSteps(f.get(), output, true);
    while (std::optional<std::string> line = readLine(f.get())) {
        std::string text = *line;
        text.push_back('\0');
        TrimLeadingSpaceTabs(text.data());
        text.resize(std::char_traits<char>::length(text.c_str()));
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (text.empty())
            continue;
        int rc = parseStep(text, nullptr, nullptr, true);
        if (rc != kOk)
            return rc;
    }
    return kOk;
}

/// A script name comes from a client's line: it may only name a file inside the SCL folder.
bool isSafeScriptName(std::string_view name)
{
    if (name.empty() || name.size() > 200)
        return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '$' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

enum class MacroKind { Macro, BareName };

int ResolveSCLMacro(std::string_view upper, MacroKind kind, std::uint8_t* output)
{
    SclTokens tokens(upper);
    std::string_view name;
    if (!tokens.next(name))
        return kScriptNotFound;
    if (name == "MACRO" && !tokens.next(name))
        return kScriptNotFound;
    std::optional<std::string> folder = suiteRegString("Corvex", "SclPath", 260);
    if (!folder) {
        std::printf("SCL Path not defined in the registry.\n");
        return kScriptNotFound;
    }
    if (!isSafeScriptName(name))
        return kScriptNotFound;
    std::optional<std::filesystem::path> path = findInFolder(*folder, std::string(name) + ".scl");
    if (!path)
        return kScriptNotFound;
    return kind == MacroKind::Macro ? FillSCLMacro(*path, output) : ParseSCLFile(*path, output);
}

} // namespace

int ParseSCL(const char* line, int* messageId, void* output, void* extra)
{
    if (messageId)
        *messageId = SCL_MSG_UNKNOWN;
    std::string given = line ? line : "";
    std::string upper = upperCopy(given);
    auto* out = static_cast<std::uint8_t*>(output);

    if (matches(upper, "MACROABORT")) {
        if (messageId)
            *messageId = SCL_MSG_MACROABORT;
        return kOk;
    }
    // A macro or script fills a whole macro area; an output that is one step's half cannot hold it.
    bool stepOnly = extra != nullptr && out != nullptr;
    if (matches(upper, "MACRO")) {
        if (stepOnly)
            return kNotSupportedForMacro;
        int rc = ResolveSCLMacro(upper, MacroKind::Macro, out);
        if (rc == kOk && messageId)
            *messageId = SCL_MSG_MACRO;
        return rc;
    }
    const SclKeyword* row = findKeyword(upper);
    if (!row) {
        if (stepOnly)
            return kNotSupportedForMacro;
        int rc = ResolveSCLMacro(upper, MacroKind::BareName, out);
        if (rc == kOk && messageId)
            *messageId = SCL_MSG_SCRIPT;
        return rc;
    }
    if (!row->parser) {
        if (messageId)
            *messageId = row->messageId;
        return kOk;
    }
    SclArgs args;
    args.line = upper;
    args.out = out;
    args.stepHalf = static_cast<std::uint8_t*>(extra);
    int rc = row->parser(args);
    int id = row->messageId;
    if (row->messageId == SCL_MSG_DRYRUN_START && args.messageId != 0)
        id = args.messageId;
    if (rc == kOk && out && (row->messageId == SCL_MSG_DATASET || row->messageId == SCL_MSG_RUNINFO)) {
        // The first pass worked on the upper-cased copy; names and identifiers keep the case the
        // line gave them.
        SclArgs second = args;
        second.caseKept = given;
        second.secondPass = true;
        rc = row->parser(second);
    }
    if (messageId)
        *messageId = id;
    return rc;
}

int SetNeedIndexPosition(int flag)
{
    g_needIndexPosition = flag;
    return flag;
}

int GetNeedIndexPosition()
{
    return g_needIndexPosition;
}
