// CommandParser.cpp -- reads the next command or block of a step's script: blocks and braces,
// loops, the first-pass and last-pass clauses and the placeholders.
#include <tavikcore/Conditional.h>
#include <tavikcore/Events.h>
#include <tavikcore/InstructionInclude.h>

#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>
#include <tavikcore/TextUtil.h>

#include <sampleio/CapNaming.h>
#include <sampleio/Sampleio.h>
#include <ui/StringTable.h>

#include <climits>
#include <cstdlib>
#include <cstring>

using tavik::istartsWith;
using tavik::trim;
using tavik::upper;

namespace {

// Walks a buffer of null-terminated script lines and hands back one command per call, or all
// commands of a Block together. A content line has its loop rules checked, its pass clauses and
// instrument limits applied, and its placeholders expanded before it is stored. Instruction blocks
// yield no command: during a run their text goes to the document's override and parsing continues
// behind them. The open block and its brace are static, so they outlast a call and are shared by
// all events.
constexpr int kBlockId = 51804, kInstructionsId = 51807;
constexpr const char* kBlock = "Block";
constexpr const char* kInstructions = "Tavik_Instructions";
constexpr const char* kBeginLoop = "BeginLoop";

} // namespace

const char* KeywordText(int id)
{
    static const std::pair<int, const char*> kKeywords[] = {{51811, "Confirm_Box:"},
                                                            {51812, "Confirm_Box_Ex:"},
                                                            {51815, "Increment_Buffer_Index:"},
                                                            {51814, "Beep"},
                                                            {51816, "Repeat_Box:"},
                                                            {51817, "Repeat_Box_Ex:"},
                                                            {51813, "Modify_Num_Caps"},
                                                            {51822, "System_Notify "},
                                                            {51823, "Run_Script "},
                                                            {51821, "BeginLoop"}};
    // Some texts end in a space that belongs to the keyword, so trim them before showing them. An
    // unknown id gives an empty text.
    for (const auto& [keyword, text] : kKeywords)
        if (keyword == id)
            return text;
    return "";
}

namespace {

const char* blockName(int id)
{
    return id == kBlockId ? kBlock : kInstructions;
}

const char* nextLine(const char* pos, const char* end)
{
    // Steps over the line and its terminator, then over further nulls, which are empty lines. The
    // last line must be terminated too, or strlen would run past the end.
    pos += std::strlen(pos) + 1;
    while (pos < end && *pos == '\0')
        ++pos;
    return pos < end ? pos : end;
}

} // namespace

bool ApplyStepConditions(std::string& line, bool firstPass, bool lastPass)
{
    return tavik::applyConditional(line, "FIRST_STEP", firstPass) &&
           tavik::applyConditional(line, "LAST_STEP", lastPass);
}

CEventOut::CCommandArray CEventOut::ms_commands;
std::string CEventOut::ms_csCurrentCommand;
int CEventOut::ms_nCurrentKeyword = 0;
int CEventOut::ms_nBlockKeyword = 0;
int CEventOut::ms_nBrace = 0;

void CEventOut::CCommandArray::GetCommandLines(std::vector<std::string>& lines) const
{
    lines.clear();
    for (const CCommand& c : *this)
        lines.push_back(c.m_csLine);
}

// An error inside a block returns with the block still open. Without this reset the next parse
// would take its first lines as that block's content.
void CEventOut::ResetBlock()
{
    ms_nBlockKeyword = 0;
    ms_nBrace = 0;
}

std::string CEventOut::GetErrorContext() const
{
    return std::string("File: '") + tavik::kStr51440 + "'\nWorkflow: '" + GetStepTitle() + "',\n";
}

// Returns FALSE in all cases, so a caller can show the error and leave in one statement.
BOOL CEventOut::Fail(const std::string& text, bool withContext)
{
    CTavikDoc::ShowMessage(((withContext ? GetErrorContext() : std::string()) + text).c_str(), 0);
    return FALSE;
}

bool CEventOut::PrepareLine(const std::string& line, std::string& prepared) const
{
    prepared = line;
    // Outside a loop the single pass is both first and last. With a count of 3, index 0 is the
    // first pass and index 2 the last.
    const bool first = !m_bInLoop || m_nLoopIndex == 0;
    const bool last = !m_bInLoop || m_nLoopIndex == m_nLoopCount - 1;
    if (!ApplyStepConditions(prepared, first, last))
        return false;
    if (Sampleio::GetInstrumentType() != kInstrument384) {
        // On a line of blanks find_first_not_of gives npos; the min turns that into the line's
        // length, so substr yields an empty text instead of throwing.
        const std::string written = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        const std::string up = upper(written);
        const std::size_t pmt3 = up.find("PMT3");
        if ((up.starts_with("PMT1") || up.starts_with("DACPARM")) && pmt3 != std::string::npos) {
            // The search uses the upper-case copy and the cut the written text, so the case
            // survives. "PMT1 500, PMT2 500, PMT3 500" loses its last part, then the trailing
            // space and comma, and becomes "PMT1 500, PMT2 500".
            prepared = written.substr(0, pmt3);
            while (!prepared.empty() && prepared.back() == ' ')
                prepared.pop_back();
            if (!prepared.empty() && prepared.back() == ',')
                prepared.pop_back();
        }
    }
    return true;
}

BOOL CEventOut::CheckLoop(const std::string& line)
{
    if (istartsWith(line, kBeginLoop)) {
        if (m_bInLoop)
            return Fail(ui::formatString("Nested '%1' after the command '%2'", {line, kBeginLoop}));
        // The count may be a placeholder, so it is expanded before it is read as a number.
        std::string count = line.substr(std::strlen(kBeginLoop));
        if (ms_document) {
            std::string expanded;
            if (!ms_document->ExpandCommand(expanded, count, m_nProtocol, FALSE, FALSE))
                return FALSE;
            count = expanded;
        }
        const long n = std::strtol(count.c_str(), nullptr, 10);
        // "BeginLoop 3" runs three passes. A missing, zero, negative or too large count becomes
        // INT_MAX, which SetTitle shows as a loop without a total.
        m_nLoopCount = n <= 0 || n > INT_MAX ? INT_MAX : int(n);
        m_nLoopIndex = 0;
        m_bInLoop = TRUE;
    } else if ((istartsWith(line, "Repeat_Box:") || istartsWith(line, "Repeat_Box_Ex:")) && !m_bInLoop) {
        return Fail(ui::formatString("Wrong '%1' without preceding '%2'", {line, kBeginLoop}));
    }
    return TRUE;
}

BOOL CEventOut::ParseCommands(CCommandArray& commands)
{
    m_nParsedBefore = m_nParsed;
    m_nKeptBefore = m_nKept;
    // Works on a copy: m_pPos stays where it is, and the place to go on from is left in
    // m_pNextPos.
    const char* pos = m_pPos;
    bool instructions = false;
    CTavikViews* views = CTavikDoc::GetTaskView();
    const BOOL injection = views && m_nProtocol == views->TaskView().GetInjectionTask();
    while (pos && pos < m_pEnd) {
        const std::string raw(pos);
        const std::string line = trim(raw);
        bool content = false, closedBlock = false;
        if (line.empty()) {
        } else if (ms_nBlockKeyword) {
            const char* open = blockName(ms_nBlockKeyword);
            if (istartsWith(line, kBlock) || istartsWith(line, kInstructions))
                return Fail(ui::formatString("Nested command:\n'%1'\ninside of:\n'%2'", {line, open}));
            if (ms_nBrace == 1 && line == "{")
                return Fail(ui::formatString("Nested '%1' after the command '%2'", {line, open}));
            if (ms_nBrace == 0 && line == "}")
                return Fail(ui::formatString("Wrong '%1' without '{' after the command '%2'", {line, open}));
            // ms_nBrace is 0 between the block's keyword and its "{", and 1 after it. Lines count
            // as content only in the second state.
            if (ms_nBrace == 0) {
                if (line == "{")
                    ms_nBrace = 1;
            } else if (line == "}") {
                // The end of a Block ends this call with the commands collected so far, while the
                // end of an instruction block lets the search for a command go on.
                closedBlock = ms_nBlockKeyword == kBlockId;
                ResetBlock();
            } else {
                content = true;
            }
        } else if (istartsWith(line, kBlock)) {
            ms_nBlockKeyword = kBlockId;
            ms_nBrace = 0;
        } else if (istartsWith(line, kInstructions)) {
            ms_nBlockKeyword = kInstructionsId;
            ms_nBrace = 0;
        } else if (line == "{" || line == "}") {
            return Fail(ui::formatString("Wrong '%1' after the command which is\nneither '%2' nor '%3'",
                                         {line, kBlock, kInstructions}));
        } else {
            content = true;
        }
        // Must come before PrepareLine, because BeginLoop sets the loop state by which the clauses
        // on its own line are judged.
        if (content && !CheckLoop(line))
            return FALSE;
        const char* next = nextLine(pos, m_pEnd);
        // Stored before any break below, so the next call starts behind this line.
        m_pNextPos = next;
        if (closedBlock)
            break;
        if (!content) {
            pos = next;
            continue;
        }
        std::string prepared;
        if (!PrepareLine(line, prepared))
            return Fail("Syntax Error: '" + line + "'");
        // If the clauses changed the line, the text as written is kept beside the command.
        const std::string comment = prepared == line ? std::string() : line;
        // A line that its clauses leave empty gives no command; parsing goes on behind it.
        if (trim(prepared).empty()) {
            pos = next;
            continue;
        }
        if (ms_nBlockKeyword == kInstructionsId) {
            // The first instruction line of a call removes the old text and later lines add to it.
            // When m_bRun is not set the document's text is left alone.
            if (!instructions && m_bRun && ms_document)
                ms_document->ClearInstructionOverride();
            instructions = true;
            std::string piece = prepared;
            if (tavik::isIncludeLine(prepared)) {
                std::string error;
                bool withContext = true;
                const std::string folder = ms_document && !ms_document->m_csDataSystemPath.empty()
                                               ? ms_document->m_csDataSystemPath
                                               : CTavikDoc::GetDataSystemPath();
                if (!tavik::readIncludedSection(prepared, folder, piece, error, withContext))
                    return Fail(error, withContext);
            }
            if (m_bRun && ms_document) {
                std::string& text = ms_document->m_csInstructionOverride;
                // A backslash at the end joins the next line directly: "Load \" and "plate" become
                // "Load plate". Otherwise a line break goes between them.
                if (!text.empty() && text.back() == '\\')
                    text.pop_back();
                else if (!text.empty())
                    text += "\n";
                text += piece;
            }
            pos = next;
            continue;
        }
        std::string expanded = prepared;
        if (ms_document && !ms_document->ExpandCommand(expanded, prepared, m_nProtocol, injection, m_bRun))
            return FALSE;
        if (ms_nBlockKeyword == kBlockId) {
            // Script keywords stand alone and may not be grouped with other commands in a Block.
            if (const int keyword = CTavikDoc::FindScriptKeyword(prepared.c_str(), TRUE))
                return Fail(ui::formatString("The %1 command is not allowed within a \"Block\" command.",
                                             {trim(KeywordText(keyword))}),
                            false);
            // Inside a Block, a line that expands to a bare line break adds no command.
            if (expanded != "\n")
                commands.push_back({expanded, comment});
            pos = next;
            continue;
        }
        commands.push_back({expanded, comment});
        if (next >= m_pEnd && m_bInLoop)
            return Fail(
                ui::formatString("No closing '%1' after the command\n'%2'", {"Repeat_Box:", kBeginLoop}));
        break;
    }
    // The text ended while a block was still open. A block closed by its "}" has been reset by now
    // and does not get here.
    if (ms_nBlockKeyword && (!pos || pos >= m_pEnd))
        return Fail(
            ui::formatString("No closing '%1' after the command\n'%2'", {"}", blockName(ms_nBlockKeyword)}));
    if (!pos || pos >= m_pEnd)
        m_pNextPos = m_pEnd;
    // The caption is refreshed once, after all instruction lines have been added.
    if (instructions && m_bRun && views)
        views->TaskView().RefreshInstructionCaption();
    m_nParsed += int(commands.size());
    m_nKept += int(commands.size());
    return TRUE;
}
