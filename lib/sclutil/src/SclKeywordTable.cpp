// SclKeywordTable.cpp -- the SCL keyword table (keyword, message id, argument parser) in match order.
#include "SclParsers.h"
#include "SclText.h"

namespace sclutil::detail {

// Order matters: a line matches the first row whose keyword is a prefix of it, so FLTR1 must come
// before FLTR and STATUSINTC before STATUS.
const std::array<SclKeyword, kSclKeywordCount> SclKeywordTable = {{
    {parseAcqChan, 17, "ACQCHAN"},
    {parseAcqPreamp, 17, "ACQPREAMP"},
    {parseAcqParm, 17, "ACQPARM"},
    {parseLcdPrintFixed, 17, "ANOPRINT1"},
    {parseLcdPrintFixed, 17, "ANOPRINT2"},
    {parseAnoStage, 17, "ANOSTAGE"},
    {parseIntcDevice, 17, "CLAMP"},
    {parseIntcDevice, 17, "BOTTLEP"},
    {parseIntcDevice, 17, "CHECKB"},
    {parseIntcDevice, 17, "CHECKPR"},
    {parseIntcDevice, 17, "INTCSTATUS"},
    {parseIntcDevice, 17, "SENSOR"},
    {parseIntcDevice, 17, "STATUSINTC"},
    {parseIntcDevice, 17, "UPDATEIN"},
    {parseIntcDevice, 17, "SRVCDOOR"},
    {parseLcdPrintFixed, 17, "CATPRINT1"},
    {parseLcdPrintFixed, 17, "CATPRINT2"},
    {parseCatStage, 17, "CATSTAGE"},
    {parseIndexing, 17, "SETINDEXPOS"},
    {parseIndexing, 17, "INDEXING"},
    {parseCapLift, 17, "RAISECAP"},
    {parseCapLift, 17, "LOWERCAP"},
    {parsePressure, 17, "HIPRES"},
    {parseHv, 17, "HV"},
    {parseLaser, 17, "LASER"},
    {parseLcdPrint, 17, "LCDPRINT"},
    {parsePressure, 17, "LOPRES"},
    {parseOven, 17, "OVEN"},
    {parsePmt, 17, "PMT"},
    {parseScanMode, 17, "SCANMODE"},
    {parseTmpr, 17, "TMPR"},
    {parseTimer, 17, "TIMER"},
    {parseUser, 17, "USER"},
    {parseVentPressure, 17, "PRESSV"},
    {parseVentPressure, 17, "PRESSUREV"},
    {parseVentPressure, 17, "VENTP"},
    {parseNodeStatus, 17, "ECHN"},
    {parseNodeStatus, 17, "NODE"},
    {parseBeam, 17, "BEAM1"},
    {parseBeam, 17, "BEAM2"},
    {parseFilter, 17, "FLTR1"},
    {parseFilter, 17, "FLTR2"},
    {parseFilter, 17, "FLTR"},
    {parseShutter, 17, "SHTR"},
    {parseRampDac, 17, "RAMPDAC"},
    {parseScanFilter, 17, "SCANFLTR1"},
    {parseScanFilter, 17, "SCANFLTR2"},
    {parseScanShutter, 17, "SCANSHTR"},
    {parseScanShutter, 17, "SCANBEAM1"},
    {parseScanBeam2, 17, "SCANBEAM2"},
    {parseScanStage, 17, "SCANSTAGE"},
    {parseFocus, 17, "FOCUS"},
    {parseMacroAny, 22, "MACRO"},
    {parseMacroAbort, 23, "MACROABORT"},
    {parseWorkflow, 17, "WORKFLOW"},
    {parseDacParm, 13, "DACPARM"},
    {parseRunLength, 48, "RUNLENGTH"},
    {parseScanRate, 42, "SCANRATE"},
    {parseCapUse, 43, "CAPUSE"},
    {parseBankUse, 44, "BANKUSE"},
    {parseDataSet, 37, "DATASET"},
    {nullptr, 38, "STOPRUN"},
    {parseRunInfo, 45, "RUNINFO"},
    {nullptr, 47, "DBINIT"},
    {nullptr, 14, "STARTSCAN"},
    {nullptr, 15, "STOPSCAN"},
    {parsePause, 28, "PAUSE"},
    {parsePause, 28, "SLEEP"},
    {parseTimeMark, 30, "TIMEMARK"},
    {parseStatus, 69, "STATUS"},
    {parseDryRun, 71, "DRYRUN"},
    {nullptr, 27, "ABORT"},
    {nullptr, 0, "#"},
    {parseAutoFocus, 64, "AUTOFOCUS"},
    {nullptr, 63, "AF$STOP"},
    {nullptr, 0, "//"},
}};

// Tries the rows from the top and returns the first hit, so a short keyword placed above a longer
// one that begins with it would hide the longer one. "FLTR1 POSA" stops at FLTR1 and does not get
// as far as FLTR. The pointer leads into the constant table, so the caller does not own it. Its
// parser may be null, as for STOPRUN, and must be tested before a call.
const SclKeyword* findKeyword(std::string_view upperLine)
{
    for (const SclKeyword& row : SclKeywordTable)
        if (matches(upperLine, row.keyword))
            return &row;
    return nullptr;
}

// Lays out one command in either of two forms, chosen by stepHalf alone. The single form takes 48
// bytes; the step form takes 36 bytes at out and the rest at stepHalf. Gaps between the fields are
// not cleared.
void writeNodeCommand(SclArgs& a, std::uint16_t kind, std::uint16_t bodyLength, const SclBody& body,
                      const SclStepTail& tail, std::uint32_t lcdFlag, std::uint32_t extra)
{
    // Check only: the parser has already judged the line and its result does not depend on this
    // write.
    if (!a.out)
        return;
    if (!a.stepHalf) {
        putLE16(a.out + 0, kind);
        putLE32(a.out + 4, lcdFlag);
        putLE16(a.out + 8, bodyLength);
        putLE32(a.out + 12, extra);
        // All 32 body bytes are copied whatever bodyLength says; the length is only recorded at
        // offset 8.
        std::copy(body.begin(), body.end(), a.out + 16);
        return;
    }
    // A step has no room for the LCD flag, length and extra value, so they are dropped and the
    // body moves up to offset 4.
    putLE16(a.out + 0, kind);
    std::copy(body.begin(), body.end(), a.out + 4);
    putLE16(a.stepHalf + 0, tail.node);
    // The byte order differs between commands: a wait of 5 is stored as 00 05 with the high byte
    // first, otherwise as 05 00.
    if (tail.waitHighByteFirst)
        putBE16(a.stepHalf + 2, tail.wait);
    else
        putLE16(a.stepHalf + 2, tail.wait);
    // Repeats the start of the body behind the wait word. copyBytes must not exceed 32, the size
    // of the body.
    if (tail.copyBytes > 0) {
        std::copy(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(tail.copyBytes), a.stepHalf + 4);
        // Clears the code in the repeated copy only; the one in the first half stays.
        if (tail.copyClearsCode)
            a.stepHalf[4] = 0;
    }
}

// Needs a non-null area, so callers test it first. Bytes 26 and 27 are touched only with
// withWorkflow; otherwise the workflow argument is ignored.
void writeMacroHeader(std::uint8_t* out, std::uint16_t action, std::uint16_t workflow, bool withWorkflow)
{
    out[4] = 0x80;
    putLE16(out + 6, 29000);
    putLE16(out + 24, action);
    if (withWorkflow)
        putLE16(out + 26, workflow);
}

} // namespace sclutil::detail
