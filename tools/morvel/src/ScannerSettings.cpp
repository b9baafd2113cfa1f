// ScannerSettings.cpp -- range checks and requests of the scanner dialogs.
#include <morvel/ScannerSettings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace morvel {

namespace {

// Checks the values typed into the scanner dialogs and turns accepted settings into command lines
// or binary request blocks. The Check functions return nothing when a value is good and the
// message to show when it is not; they never alter the settings. The builders do not call those
// checks, so callers are expected to run them first, although PmtSetting clamps and DataSetBlock
// bounds its copy. Both halves work from ScannerSettings and keep no state of their own.
template <class... Args>
std::string format(const char* pattern, Args... args)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// Products of hostile field values must not overflow.
bool withinTravel(long long start, long long steps, long long cycles)
{
    // With int inputs widened to long long, the largest product is about 2^62, which still fits
    // with the start added.
    return start + steps * cycles <= kFocusTravel;
}

// Appended to a message that has its own %d, so format must receive the rejected value first and
// the travel limit second.
constexpr const char* kTravelRule = "Start Pos + Move Steps * Focus Cycles <= %d";

void putLE16(std::array<std::uint8_t, kScanMsgPayloadSize>& block, std::size_t at, int value)
{
    // Low byte first: 300 is stored as 0x2C, 0x01. Bits above the low 16 are dropped.
    block[at] = static_cast<std::uint8_t>(value & 0xFF);
    block[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

} // namespace

int FieldNumber(const std::string& text)
{
    const std::string head = text.substr(0, 80);
    // Text without leading digits gives 0 and "12abc" gives 12. Values too big for int are held at
    // its limits by the clamp instead of wrapping.
    const long long value = std::strtoll(head.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::optional<std::string> CheckAutofocusSteps(int value, const ScannerSettings& s)
{
    // The new value stands in for s.focusSteps, while start and cycles come from the settings.
    // With start 100 and 10 cycles, a step of 42 needs a travel of 520. The three travel checks
    // depend on each other, so changing one setting can make another invalid.
    if (value >= 1 && value <= 42 && withinTravel(s.autofocusStart, value, s.autofocusCycles))
        return std::nullopt;
    return format((std::string("Invalid Focus Step Value %d; ") + kTravelRule).c_str(), value, kFocusTravel);
}

std::optional<std::string> CheckAutofocusCycles(int value, const ScannerSettings& s)
{
    if (value >= 0 && value <= kFocusTravel && withinTravel(s.autofocusStart, s.focusSteps, value))
        return std::nullopt;
    return format((std::string("Invalid Focusing Period %d; ") + kTravelRule).c_str(), value, kFocusTravel);
}

std::optional<std::string> CheckAutofocusStart(int value, const ScannerSettings& s)
{
    if (value >= 0 && value <= kFocusTravel && withinTravel(value, s.focusSteps, s.autofocusCycles))
        return std::nullopt;
    return format((std::string("Invalid Starting Position %d; ") + kTravelRule).c_str(), value, kFocusTravel);
}

std::optional<std::string> CheckAutofocusPmt(int value)
{
    if (value >= 0 && value <= kPmtMaxVolts)
        return std::nullopt;
    return format("Invalid PMT Setting %d; Valid Range:  %d to %d", value, 0, kPmtMaxVolts);
}

std::optional<std::string> CheckDacPmt(int value)
{
    if (value >= 0 && value <= kPmtMaxVolts)
        return std::nullopt;
    return format("Bad PMT value %d; valid PMT voltages:  %d to %d", value, 0, kPmtMaxVolts);
}

std::optional<std::string> CheckFocusSteps(int value, bool whileScanning)
{
    // Moves during a scan have the same upper limit of 42 as the autofocus step.
    const int most = whileScanning ? 42 : 65535;
    if (value >= 1 && value <= most)
        return std::nullopt;
    return format("Bad Focus Step value %d; valid Focus Step:  %d to %d", value, 1, most);
}

std::optional<std::string> CheckFocusLines(int value)
{
    if (value >= 0 && value <= kFocusTravel)
        return std::nullopt;
    return format("Bad Focus Line value %d; valid Focus Lines:  %d to %d", value, 0, kFocusTravel);
}

std::optional<std::string> CheckScans(int value)
{
    if (value >= 1)
        return std::nullopt;
    return format("Bad scans value %d; scans should be larger than 0.", value);
}

std::optional<std::string> CheckPrefix(const std::string& prefix)
{
    if (prefix.size() <= 255)
        return std::nullopt;
    return std::string("File name should not be longer than 255 characters.");
}

std::string AutofocusLine(const ScannerSettings& s)
{
    // A stopped autofocus sends "abort" whatever the other settings hold.
    if (!s.autofocusRunning)
        return "abort";
    std::string line = format("autofocus scanrate %d", s.autofocusRate);
    // With defaults chosen, the rate is the only number sent.
    if (s.autofocusDefaults)
        return line;
    const std::pair<const char*, int> parts[] = {{" cycle %d", s.autofocusCycles},
                                                 {" step %d", s.focusSteps},
                                                 {" skip %d", s.autofocusStart},
                                                 {" pmt1 %d", s.pmt1},
                                                 {" pmt2 %d", s.pmt2}};
    // Zero means the part is left out, so a zero setting is never sent explicitly. Rate 2, cycles
    // 5, start 100 and the rest zero give "autofocus scanrate 2 cycle 5 skip 100".
    for (auto [pattern, value] : parts)
        if (value != 0)
            line += format(pattern, value);
    return line;
}

std::string FocusLine(const ScannerSettings& s)
{
    // Home wins over direction, steps and the scanning choice.
    if (s.home)
        return "FOCUS HOME";
    const char* way = s.focusForward ? "FWD" : "BACK";
    if (s.applyWhileScanning)
        return format("FOCUS SCAN %s STEPS %d LINES %d", way, s.focusSteps, s.focusLines);
    // The idle move has its own step setting, idleSteps, and carries no line count.
    return format("FOCUS IDLE %s STEPS %d", way, s.idleSteps);
}

std::uint8_t PmtSetting(int volts)
{
    // The fields keep 0 to 1100 V; a value past them must still give a byte, not wrap.
    const long long v = std::clamp(volts, 0, kPmtMaxVolts);
    // Division truncates, so 700 V becomes 162, which reads back as about 698.8 V.
    return static_cast<std::uint8_t>(v * 255 / kPmtMaxVolts);
}

std::array<std::uint8_t, kScanMsgPayloadSize> DacParmPayload(const ScannerSettings& s)
{
    // Zero-filled first, so the bytes after 13 go out as zeros.
    std::array<std::uint8_t, kScanMsgPayloadSize> block{};
    block[0] = static_cast<std::uint8_t>(s.dataType);
    block[1] = static_cast<std::uint8_t>(s.currentOn);
    putLE16(block, 2, s.channels);
    putLE16(block, 4, 96);
    putLE16(block, 6, 4);
    block[8] = 0;
    block[9] = 8;
    putLE16(block, 10, 100);
    block[12] = PmtSetting(s.pmt1);
    block[13] = PmtSetting(s.pmt2);
    return block;
}

ACQU_PARM DataSetBlock(const ScannerSettings& s)
{
    ACQU_PARM p;
    p.units = static_cast<std::uint32_t>(s.units);
    p.currentWanted = static_cast<std::uint32_t>(s.wantCurrent);
    p.esdWanted = static_cast<std::uint32_t>(s.wantEsd);
    p.cdErrorWanted = static_cast<std::uint32_t>(s.wantCdError);
    p.rawWanted = static_cast<std::uint32_t>(s.wantRaw);
    p.length = static_cast<std::uint32_t>(s.period);
    // An empty prefix is replaced by the name "default".
    const std::string name = s.prefix.empty() ? "default" : s.prefix;
    // The field holds 972 bytes; a checked prefix is at most 255 characters.
    std::memcpy(p.prefix, name.data(), std::min(name.size(), sizeof p.prefix - 1));
    return p;
}

ACQU_PARM RunLengthBlock(const ScannerSettings& s)
{
    // Only direction, units and change are assigned; the other members stay as construction leaves
    // them.
    ACQU_PARM p;
    p.direction = static_cast<std::uint32_t>(s.direction);
    p.units = static_cast<std::uint32_t>(s.units);
    p.change = static_cast<std::uint32_t>(s.updateAmount);
    return p;
}

} // namespace morvel
