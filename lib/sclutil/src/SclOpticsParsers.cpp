// SclOpticsParsers.cpp -- argument parsers of the scan-head, filter, beam, node-status and macro lines.
#include "SclCommand.h"
#include "SclParsers.h"
#include "SclText.h"

namespace sclutil::detail {

namespace {

// Reads scan-head, filter and beam lines into a code, some field bytes and two words, and sends
// them out as a 32-byte body. The parsers walk the tokens, with later words generally replacing
// earlier ones, and pass the result to writeCommand. That validates it, serializes it and goes
// through writeOptics to writeNodeCommand. The node-status and workflow parsers bypass this path
// and write their few header bytes to the output area themselves, so they test for a null area on
// their own.
constexpr std::uint16_t kKindScan = 53, kKindFltr = 55, kKindBeam = 57;

/// The single form of a SCAN, FLTR or BEAM command; these commands have no macro-step form.
int writeOptics(SclArgs& a, std::uint16_t kind, const SclBody& body)
{
    // stepForm is also true for a file line without a step half. writeNodeCommand looks only at
    // stepHalf and would write the 48-byte single form there.
    if (a.stepForm())
        return kNotSupportedForMacro;
    writeNodeCommand(a, kind, 32, body, SclStepTail{});
    return kOk;
}

// Validation must come before writeTo because it can still change the command: SclFocusCommand
// works out its code there. Bad arguments are therefore reported ahead of kNotSupportedForMacro.
int writeCommand(SclArgs& a, std::uint16_t kind, SclCommand& cmd)
{
    if (int rc = cmd.Validate(); rc != kOk)
        return rc;
    SclBody body{};
    cmd.writeTo(body.data());
    return writeOptics(a, kind, body);
}

/// A command whose only argument is its code; refused when no word gave one.
int writeCode(SclArgs& a, std::uint16_t kind, std::uint8_t code)
{
    SclCodeCommand cmd;
    cmd.code() = code;
    return writeCommand(a, kind, cmd);
}

} // namespace

int SclCommand::Validate()
{
    return m_code == kUnset ? kInvalidArguments : kOk;
}

// Puts the code at byte 0, the fields from byte 1 and the two words, high byte first, at bytes 6
// and 8. More than five fields would run into the words.
void SclCommand::writeTo(std::uint8_t* body) const
{
    body[0] = m_code;
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        body[1 + i] = m_fields[i];
    putBE16(body + 6, m_words[0]);
    putBE16(body + 8, m_words[1]);
}

int SclCodeCommand::Validate()
{
    return m_code == kUnset ? kInvalidArguments : kOk;
}

// The scan parsers set the code in advance, so it cannot show whether the line gave a setting. A
// field other than 0 does, which is why settings are numbered from 1.
int SclFieldCommand::Validate()
{
    for (std::uint8_t f : m_fields)
        if (f != 0)
            return kOk;
    return kInvalidArguments;
}

int SclFilterCommand::Validate()
{
    // The position codes need a filter number. "FLTR POSA" gets code 6 but no number and ends as
    // kInvalidFilterId; HOME, code 16, needs none.
    if (m_code >= 4 && m_code <= 7)
        return filter == 0xFFFF ? kInvalidFilterId : kOk;
    if (m_code == 16)
        return kOk;
    if (m_code == kUnset)
        return kInsufficientArguments;
    return kUnknownSymbol;
}

// Derives the code from mode and direction: 22 and 23 for static forward and backward, 24 and 25
// for dynamic. A word of 0 counts as not given; dynamic focus needs both words, static only the
// first. HOME has its code already and needs neither.
int SclFocusCommand::Validate()
{
    if (m_code == 26)
        return kOk;
    if (dynamic) {
        if (m_words[0] == 0 || m_words[1] == 0)
            return kInvalidArguments;
        m_code = backward ? 25 : 24;
    } else {
        if (m_words[0] == 0)
            return kInvalidArguments;
        m_code = backward ? 23 : 22;
    }
    return kOk;
}

int parseNodeStatus(SclArgs& a)
{
    // A status request answers with a record of its own; it has no macro-step form.
    if (a.stepForm())
        return kNotSupportedForMacro;
    // Both arrays run parallel to the word list below and must keep its order. INTC is entry 5,
    // which gives kind 52 and length 16.
    static constexpr std::uint16_t kKinds[] = {48, 58, 60, 46, 56, 52, 72, 54, 50};
    static constexpr std::uint16_t kLengths[] = {16, 32, 32, 20, 32, 16, 16, 32, 20};
    int node = -1;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        int w = matchWord(tok, {"ADAQ", "BEAM", "CMON", "EPHV", "FLTR", "INTC", "PDIO", "SCAN", "TMPR"});
        if (w >= 0)
            node = w;
    }
    if (node < 0)
        return kBadEchelonNode;
    if (a.out) {
        putLE16(a.out + 0, kKinds[node]);
        putLE16(a.out + 8, kLengths[node]);
    }
    return kOk;
}

int parseWorkflow(SclArgs& a)
{
    // One number for each word in the list below, in the same order, so synonyms share a number:
    // SAMPLE and INJECT both give 3. USER gives 0, hence -1 as the mark for no word found.
    static constexpr std::uint16_t kNumbers[] = {1, 1, 1, 2, 3, 3, 4, 5, 5, 5, 6, 7, 8, 0};
    int number = -1;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        int w = matchWord(tok, {"PREPARE", "PRECAP", "PREP", "GEL", "SAMPLE", "INJECT", "RUN", "RINSE",
                                "CAPR", "INIT", "HIPRES", "LOPRES", "STORE", "USER"});
        if (w >= 0)
            number = kNumbers[w];
    }
    if (number < 0)
        return kUnknownWorkFlow;
    if (a.out)
        writeMacroHeader(a.out, 22, static_cast<std::uint16_t>(number), true);
    return kOk;
}

int parseMacroAbort(SclArgs& a)
{
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        if (matches(tok, "ABORT")) {
            if (a.out)
                writeMacroHeader(a.out, 23, 0, false);
            return kOk;
        }
    }
    return kBadAbortMacro;
}

// Accepts whatever line it gets and leaves the output area untouched.
int parseMacroAny(SclArgs&)
{
    return kOk;
}

int parseBeam(SclArgs& a)
{
    std::uint16_t kind = 0;
    std::uint8_t code = SclCommand::kUnset;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        switch (matchWord(tok, {"BEAM1", "BEAM2", "BLUE", "RED", "GREEN", "POSA", "POSB", "HOME"})) {
        case 0:
            kind = kKindBeam;
            break;
        case 1:
            kind = kKindScan;
            break;
        case 2:
        case 3:
            // A colour counts only after BEAM1. "BEAM2 RED" leaves the code unset and is refused
            // with kInvalidArguments, so BEAM2 needs POSA, POSB or HOME.
            if (kind == kKindBeam)
                code = 8;
            break;
        case 4:
            if (kind == kKindBeam)
                code = 9;
            break;
        case 5:
            code = 8;
            break;
        case 6:
            code = 9;
            break;
        case 7:
            code = 17;
            break;
        default:
            break;
        }
    }
    if (kind == 0)
        return kInsufficientArguments;
    return writeCode(a, kind, code);
}

int parseFilter(SclArgs& a)
{
    SclFilterCommand cmd;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        switch (matchWord(tok, {"FLTR1", "FLTR2", "POSA", "POSB", "HOME"})) {
        case 0:
            cmd.filter = 1;
            break;
        case 1:
            cmd.filter = 2;
            break;
        case 2:
            // The code is fixed when the position word is read, so the filter number must come
            // before it. FLTR1 gives 4 or 5; otherwise it is 6 or 7.
            cmd.code() = cmd.filter == 1 ? 4 : 6;
            break;
        case 3:
            cmd.code() = cmd.filter == 1 ? 5 : 7;
            break;
        case 4:
            cmd.code() = 16;
            break;
        default:
            break;
        }
    }
    return writeCommand(a, kKindFltr, cmd);
}

int parseShutter(SclArgs& a)
{
    std::uint8_t code = SclCommand::kUnset;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        int w = matchWord(tok, {"BLUE", "RED", "POSA", "GREEN", "POSB"});
        // The order of the list carries the meaning: BLUE, RED and POSA are below 3 and give 10,
        // GREEN and POSB give 11.
        if (w >= 0)
            code = w < 3 ? 10 : 11;
    }
    return writeCode(a, kKindBeam, code);
}

int parseScanFilter(SclArgs& a)
{
    SclFieldCommand cmd;
    cmd.code() = 27;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        int w = matchWord(tok, {"SCANFLTR1", "SCANFLTR2", "POSA", "POSB", "DYN"});
        if (w == 0)
            cmd.code() = 28;
        else if (w == 1)
            cmd.code() = 29;
        else if (w >= 2)
            cmd.field(cmd.code() == 28 ? 2 : 3) = static_cast<std::uint8_t>(w - 1);
    }
    return writeCommand(a, kKindFltr, cmd);
}

int parseScanShutter(SclArgs& a)
{
    SclFieldCommand cmd;
    cmd.code() = 27;
    bool beam = false;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        int w = matchWord(tok, {"SCANBEAM1", "SCANSHTR", "BLUE", "RED", "POSA", "GREEN", "POSB", "DYN"});
        if (w == 0)
            beam = true;
        else if (w == 1)
            beam = false;
        else if (w >= 2) {
            // Groups synonyms by their place in the list: BLUE, RED and POSA give 1, GREEN and
            // POSB give 2, DYN gives 3. "SCANBEAM1 GREEN" sets field 4 to 2, and the copying below
            // gives field 1 the same value.
            std::uint8_t value = w <= 4 ? 1 : w <= 6 ? 2 : 3;
            cmd.field(beam ? 4 : 1) = value;
        }
    }
    // One setting serves both: an empty one takes the other's value.
    if (cmd.field(1) == 0)
        cmd.field(1) = cmd.field(4);
    if (cmd.field(4) == 0)
        cmd.field(4) = cmd.field(1);
    return writeCommand(a, kKindBeam, cmd);
}

int parseScanBeam2(SclArgs& a)
{
    SclFieldCommand cmd;
    cmd.code() = 27;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        int w = matchWord(tok, {"POSA", "POSB", "DYN"});
        // Adding 1 keeps POSA apart from 0, which Validate takes as no setting.
        if (w >= 0)
            cmd.field(5) = static_cast<std::uint8_t>(w + 1);
    }
    return writeCommand(a, kKindScan, cmd);
}

int parseScanStage(SclArgs& a)
{
    std::uint8_t code = SclCommand::kUnset;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        switch (matchWord(tok, {"MOVE", "IDLE"})) {
        case 0:
            code = 18;
            break;
        case 1:
            code = 19;
            break;
        default:
            break;
        }
    }
    return writeCode(a, kKindScan, code);
}

int parseFocus(SclArgs& a)
{
    SclFocusCommand cmd;
    bool modeSeen = false;
    // Remembers which of STEP and LINE the next number belongs to. Other words in between do not
    // clear it, so "STEP FWD 10" still sets the step.
    enum { None, Step, Line } pending = None;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        switch (matchWord(tok, {"SCAN", "DYN", "STATIC", "IDLE", "HOME", "FWD", "BACK", "STEP", "LINE"})) {
        case 0:
        case 1:
            cmd.dynamic = true;
            modeSeen = true;
            continue;
        case 2:
        case 3:
            cmd.dynamic = false;
            modeSeen = true;
            continue;
        case 4:
            cmd.code() = 26;
            continue;
        case 5:
            cmd.backward = false;
            continue;
        case 6:
            cmd.backward = true;
            continue;
        case 7:
            pending = Step;
            continue;
        case 8:
            pending = Line;
            continue;
        default:
            break;
        }
        if (!isNumericToken(tok))
            continue;
        double v = static_cast<float>(tokenValue(tok));
        if (pending == Step && modeSeen) {
            double top = cmd.dynamic ? 42 : 65535;
            if (v >= 1 && v <= top)
                cmd.word(0) = static_cast<std::uint16_t>(v);
        } else if (pending == Line) {
            if (v >= 0 && v <= 65535)
                cmd.word(1) = static_cast<std::uint16_t>(v);
        }
        // A number uses up the pending word even when it was out of range, so a second number has
        // no effect without a new STEP or LINE.
        pending = None;
    }
    return writeCommand(a, kKindScan, cmd);
}

int parseRampDac(SclArgs& a)
{
    SclCodeCommand cmd;
    std::uint16_t kind = 0;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        switch (matchWord(tok, {"START", "STOP", "BEAM", "FLTR", "SCAN"})) {
        case 0:
            cmd.code() = 20;
            break;
        case 1:
            cmd.code() = 21;
            break;
        case 2:
            kind = kKindBeam;
            break;
        case 3:
            kind = kKindFltr;
            break;
        case 4:
            kind = kKindScan;
            break;
        default:
            break;
        }
    }
    // A missing target is reported here; a missing START or STOP shows up in Validate as
    // kInvalidArguments. The two words may come in either order.
    if (kind == 0)
        return kInsufficientArguments;
    return writeCommand(a, kind, cmd);
}

} // namespace sclutil::detail
