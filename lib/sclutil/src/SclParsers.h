// SclParsers.h -- the argument-parser contract and the node-command writers shared by all parsers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sclutil::detail {

/// Parse error codes the parsers return (index into the error table).
enum SclErr : int {
    kOk = 0,
    kBadSamplingRate = 1,
    kBadCh1Source = 2,
    kBadCh2Source = 3,
    kBadConvert = 4,
    kBadPmt1 = 5,
    kBadPmt2 = 6,
    kBadEsChannels = 7,
    kBadScanMode = 8,
    kBadTemperature = 9,
    kBadOven = 10,
    kBadHvControl = 11,
    kBadHvRunTime = 12,
    kBadHvStepTime = 13,
    kBadHvVoltStep = 14,
    kBadAnodeStage = 15,
    kBadCathodeStage = 16,
    kBadTankType = 17,
    kBadPressureControl = 18,
    kBadPressureDevice = 19,
    kBadPressurePeriod = 20,
    kBadLaserControl = 21,
    kBadLaserDevice = 22,
    kBadClampControl = 23,
    kBadMiscDevice = 25,
    kBadServiceDoor = 26,
    kBadTimerControl = 27,
    kBadTimerCount = 28,
    kBadDisplaySide = 31,
    kSideNotDefined = 32,
    kBadEchelonNode = 33,
    kBadAbortMacro = 34,
    kScriptNotFound = 35,
    kDataTypeNotDefined = 36,
    kInvalidAcqUnits = 37,
    kAcqUnitsMinsForLcd = 38,
    kInvalidDataSetName = 39,
    kInvalidSleepPeriod = 40,
    kInvalidTimeMark = 41,
    kPlateIdMissing = 42,
    kRunIdMissing = 43,
    kInvalidCapIndex = 44,
    kUnknownCapUsage = 45,
    kInvalidBankIndex = 46,
    kUnknownBankUsage = 47,
    kInvalidScanRate = 48,
    kTooManyScls = 49,
    kInvalidArguments = 50,
    kInsufficientArguments = 51,
    kInvalidFilterId = 52,
    kUnknownDryRun = 54,
    kUnknownWorkFlow = 55,
    kNotSupportedForMacro = 56,
    kInvalidAutoFocus = 57,
    kInvalidIndexPosition = 59,
    kIndexPositionNotSupported = 60,
    kUnknownSymbol = 62,
    kAutoFocusUsage = 63,
};

/// What a parser receives. `line` is the upper-cased line; `out` the caller's output area (null:
/// check only); `stepHalf` the second half of a macro step (then `out` is its first half).
struct SclArgs {
    std::string_view line;
    std::uint8_t* out = nullptr;
    std::uint8_t* stepHalf = nullptr;
    /// DATASET and RUNINFO, second pass: the line as the caller gave it.
    std::string_view caseKept;
    bool secondPass = false;
    /// The line comes from a macro or script file: host-side records have no place there.
    bool inFile = false;
    /// DRYRUN answers its message id here.
    int messageId = 0;

    /// The line is (part of) a macro step: records that are not node commands are refused,
    /// since they are larger than a step half.
    bool stepForm() const { return inFile || stepHalf != nullptr; }
};

using SclParser = int (*)(SclArgs&);

struct SclKeyword {
    SclParser parser;
    std::int32_t messageId;
    const char* keyword;
};

inline constexpr std::size_t kSclKeywordCount = 76;
extern const std::array<SclKeyword, kSclKeywordCount> SclKeywordTable;

/// The first row whose keyword is a prefix of the upper-cased line, or null.
const SclKeyword* findKeyword(std::string_view upperLine);

/// A body byte the node leaves as it is.
inline constexpr std::uint8_t kUnset8 = 0xFF;

/// The 32-byte body of a node command.
using SclBody = std::array<std::uint8_t, 32>;

/// Second half of a macro step: node number, wait word and how many body bytes are copied.
struct SclStepTail {
    std::uint16_t node = 0;
    std::uint16_t wait = 0;
    bool waitHighByteFirst = false;
    std::size_t copyBytes = 0;
    bool copyClearsCode = false;
};

/// Writes a node command in the form the arguments ask for (single form or macro step).
void writeNodeCommand(SclArgs& a, std::uint16_t kind, std::uint16_t bodyLength, const SclBody& body,
                      const SclStepTail& tail, std::uint32_t lcdFlag = 0, std::uint32_t extra = 0);

// Parsers of each family.
int parseAcqChan(SclArgs&);
int parseAcqPreamp(SclArgs&);
int parseAcqParm(SclArgs&);
int parsePmt(SclArgs&);
int parseScanMode(SclArgs&);
int parseHv(SclArgs&);
int parseTmpr(SclArgs&);
int parseOven(SclArgs&);
int parseDacParm(SclArgs&);

int parseRunLength(SclArgs&);
int parseDataSet(SclArgs&);
int parsePause(SclArgs&);
int parseTimeMark(SclArgs&);
int parseStatus(SclArgs&);
int parseRunInfo(SclArgs&);
int parseCapUse(SclArgs&);
int parseBankUse(SclArgs&);
int parseScanRate(SclArgs&);
int parseDryRun(SclArgs&);
int parseAutoFocus(SclArgs&);

int parseLcdPrintFixed(SclArgs&);
int parseAnoStage(SclArgs&);
int parseCatStage(SclArgs&);
int parseIntcDevice(SclArgs&);
int parseIndexing(SclArgs&);
int parseCapLift(SclArgs&);
int parsePressure(SclArgs&);
int parseLaser(SclArgs&);
int parseLcdPrint(SclArgs&);
int parseTimer(SclArgs&);
int parseUser(SclArgs&);
int parseVentPressure(SclArgs&);

int parseNodeStatus(SclArgs&);
int parseBeam(SclArgs&);
int parseFilter(SclArgs&);
int parseShutter(SclArgs&);
int parseRampDac(SclArgs&);
int parseScanFilter(SclArgs&);
int parseScanShutter(SclArgs&);
int parseScanBeam2(SclArgs&);
int parseScanStage(SclArgs&);
int parseFocus(SclArgs&);
int parseMacroAny(SclArgs&);
int parseMacroAbort(SclArgs&);
int parseWorkflow(SclArgs&);

/// Writes the bytes of a macro header that a header writer owns.
void writeMacroHeader(std::uint8_t* out, std::uint16_t action, std::uint16_t workflow, bool withWorkflow);

} // namespace sclutil::detail
