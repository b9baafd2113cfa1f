// SclAcqParsers.cpp -- argument parsers of the acquisition, high-voltage, temperature and DACPARM lines.
#include "SclParsers.h"
#include "SclPlatform.h"
#include "SclText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace sclutil::detail {

namespace {

// Checks the arguments of one kind of line per parser and turns them into command bytes. A parser
// first walks all the tokens, then returns the error code of a missing or bad setting, and only
// after that fills a body and hands it to writeNodeCommand with the kind of node. parseDacParm
// instead writes its fields straight to the output. A line that fails its checks therefore
// produces no output here.
constexpr std::uint16_t kKindEphv = 45, kKindAdaq = 47, kKindTmpr = 49;
constexpr std::uint16_t kUnset16 = 0xFFFF;

// Shared by the ADAQ lines, whose tails differ only in the fourth value: 0 for parsePmt, 10 for
// the others.
SclStepTail adaqTail(bool copyBody)
{
    return SclStepTail{7, 2, false, copyBody ? 10u : 0u, true};
}

/// A PMT voltage as the level byte; nullopt outside 0 to 1100 V.
bool pmtLevel(double v, std::uint8_t& level)
{
    // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
    // `level` is then left as it was.
    if (!(v >= 0.0 && v <= 1100.0))
        return false;
    // Rounds down: 550 V is 127.5 and becomes 127, while 1100 V gives exactly 255.
    level = static_cast<std::uint8_t>(std::floor(v * 255.0 / 1100.0));
    return true;
}

/// The hundredths of a non-negative decimal text, cut after the second decimal, read from its
/// digits: the binary value of 37.3 times 100 falls just below 3730.
long long decimalHundredths(std::string_view tok)
{
    long long units = 0;
    // Stays -1 until a point is seen, which tells whole digits from decimals.
    int decimals = -1;
    for (char c : tok) {
        if (c == '.') {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9' || decimals == 2)
            continue;
        units = units * 10 + (c - '0');
        if (decimals >= 0)
            ++decimals;
    }
    // Pads to two decimals: "37.3" has collected 373 and becomes 3730, "17" becomes 1700, and
    // "37.456" was already cut to 3745.
    for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d)
        units *= 10;
    return units;
}

} // namespace

// The last acceptable count wins and other numbers are passed over, so 2 followed by 3 keeps 2.
// The error arises only when no acceptable count was found.
int parseAcqChan(SclArgs& a)
{
    std::uint8_t channels = kUnset8;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        if (tok[0] >= '0' && tok[0] <= '9') {
            long long n = tokenInteger(tok);
            if (n == 0 || n == 1 || n == 2 || n == 4)
                channels = static_cast<std::uint8_t>(n);
        }
    }
    if (channels == kUnset8)
        return kBadEsChannels;
    // The ADAQ commands share one body layout: byte 0 is the code, and each code fills its own
    // bytes, 1 to 5 for code 1, 6 and 7 for code 2, 8 for code 3 and 9 for code 4.
    SclBody body{};
    body[0] = 4;
    body[9] = channels;
    writeNodeCommand(a, kKindAdaq, 12, body, adaqTail(true));
    return kOk;
}

int parseAcqPreamp(SclArgs&)
{
    std::printf("Call ParseAcqPreamp\n");
    return kOk;
}

int parseAcqParm(SclArgs& a)
{
    std::uint32_t divisor = 0;
    std::uint8_t ch1 = kUnset8, ch2 = kUnset8, convert = kUnset8;
    const SclWordAction words[] = {
        {"PREAMP1", [&] { ch1 = 0; }}, {"EXT1", [&] { ch1 = 1; }},     {"PREAMP2", [&] { ch2 = 0; }},
        {"EXT2", [&] { ch2 = 1; }},    {"BOTH", [&] { convert = 0; }}, {"CH1", [&] { convert = 1; }},
        {"CH2", [&] { convert = 2; }},
    };
    SclTokens t(a.line);
    walkTokens(t, words, eachNumber([&](double rate) {
                   if (rate >= 38.0 && rate <= 100000.0) {
                       // A rate of 1000 gives 2500, and the top rate of 100000 gives 25, the
                       // smallest divisor accepted below. At the low end 38 would give 65789,
                       // which the next check drops.
                       double d = std::floor(1000000000.0 / (rate * 400.0));
                       // A divisor that does not fit its 16-bit field is no valid rate.
                       if (d <= 65535.0)
                           divisor = static_cast<std::uint32_t>(d);
                   }
                   return kOk;
               }));
    // Also catches a line without a usable rate, since the divisor then is still 0.
    if (divisor < 25)
        return kBadSamplingRate;
    if (ch1 == kUnset8)
        return kBadCh1Source;
    if (ch2 == kUnset8)
        return kBadCh2Source;
    if (convert == kUnset8)
        return kBadConvert;
    SclBody body{};
    body[0] = 1;
    putBE16(&body[1], static_cast<std::uint16_t>(divisor));
    body[3] = ch1;
    body[4] = ch2;
    body[5] = convert;
    writeNodeCommand(a, kKindAdaq, 12, body, adaqTail(true));
    return kOk;
}

// A voltage goes to the tube named last, or to the first tube when none was named yet. With PMT1
// 500 PMT2 600 the levels are 115 and 139. Both tubes must receive a valid voltage, because one
// command carries both levels.
int parsePmt(SclArgs& a)
{
    // Explicit flags rather than the 255 marker: 1100 V gives level 255 and is a valid setting.
    std::uint8_t level[2] = {0, 0};
    bool set[2] = {false, false};
    int tube = 0;
    const SclWordAction words[] = {
        {"PMT1", [&] { tube = 0; }},
        {"PMT2", [&] { tube = 1; }},
    };
    SclTokens t(a.line);
    walkTokens(t, words, [&](std::string_view tok) {
        std::uint8_t l;
        if (isNumericToken(tok) && pmtLevel(static_cast<float>(tokenValue(tok)), l)) {
            level[tube] = l;
            set[tube] = true;
        }
        return kOk;
    });
    if (!set[0])
        return kBadPmt1;
    if (!set[1])
        return kBadPmt2;
    SclBody body{};
    body[0] = 2;
    body[6] = level[0];
    body[7] = level[1];
    writeNodeCommand(a, kKindAdaq, 12, body, adaqTail(false));
    return kOk;
}

int parseScanMode(SclArgs& a)
{
    std::uint8_t mode = kUnset8;
    takeKeywordValue<std::uint8_t>(a.line, mode, {{"SYNC", 0}, {"STARTLINE", 2}, {"FREE", 1}});
    if (mode == kUnset8)
        return kBadScanMode;
    SclBody body{};
    body[0] = 3;
    body[8] = mode;
    writeNodeCommand(a, kKindAdaq, 12, body, adaqTail(true));
    return kOk;
}

int parseHv(SclArgs& a)
{
    // The numbers double as command codes: `mode` goes unchanged into body byte 0, so they must
    // not be renumbered.
    enum Mode { Invalid = 0, Voltage = 1, RunTime = 2, StepTime = 3, VoltStep = 4, On = 5, Off = 6 };
    int mode = Voltage;
    std::uint16_t value = kUnset16;
    std::uint32_t lcd = 0;
    // The returned action outlives this call, so `m` is captured by value; `mode` belongs to the
    // parser and may be held by reference.
    const auto set = [&mode](int m) { return [&mode, m] { mode = m; }; };
    const SclWordAction words[] = {
        {"HV", set(Voltage)},        {"RT", set(RunTime)},        {"RUNTIME", set(RunTime)},
        {"VS", set(VoltStep)},       {"VOLTSTEP", set(VoltStep)}, {"TS", set(StepTime)},
        {"TIMESTEP", set(StepTime)}, {"LCD", [&] { lcd = 1; }},   {"ON", set(On)},
        {"OFF", set(Off)},
    };
    SclTokens t(a.line);
    walkTokens(t, words, [&](std::string_view tok) {
        if (!isNumericToken(tok)) {
            mode = Invalid;
            return kOk;
        }
        double v = static_cast<float>(tokenValue(tok));
        bool ok = false;
        // Zero is allowed for the times and the step although it lies below their ranges: a step
        // time of 0 or 10 passes, 5 does not. After ON or OFF a number is ignored.
        switch (mode) {
        case Voltage:
            ok = v >= 0 && v <= 20000;
            break;
        case RunTime:
            ok = v == 0 || (v >= 1 && v <= 65535);
            break;
        case StepTime:
            ok = v == 0 || (v >= 10 && v <= 65535);
            break;
        case VoltStep:
            ok = v == 0 || (v >= 5 && v <= 1000);
            break;
        default:
            break;
        }
        if (ok)
            value = static_cast<std::uint16_t>(std::floor(v));
        return kOk;
    });
    // An invalid word leaves no command code to send, whatever value was given before it.
    if (mode == Invalid)
        return kBadHvControl;
    // ON and OFF need no number. For the rest, the mode in force at the end of the line decides
    // which error is reported.
    if (value == kUnset16) {
        switch (mode) {
        case On:
        case Off:
            break;
        case RunTime:
            return kBadHvRunTime;
        case StepTime:
            return kBadHvStepTime;
        case VoltStep:
            return kBadHvVoltStep;
        default:
            return kBadHvControl;
        }
    }
    SclBody body{};
    body[0] = static_cast<std::uint8_t>(mode);
    // A voltage given before OFF may still be in `value`; bytes 1 and 2 then stay zero.
    if (mode != On && mode != Off)
        putBE16(&body[1], value);
    writeNodeCommand(a, kKindEphv, 4, body, SclStepTail{6, 2, false, 0, false}, lcd);
    return kOk;
}

int parseTmpr(SclArgs& a)
{
    // The upper limit is 50 unless the registry gives at least 17, the lowest temperature
    // accepted. Text that is no number reads as 0 and leaves the default.
    double maximum = 50.0;
    if (auto text = suiteRegString("Corvex\\Instrument Control", "MaxTmpr", 100)) {
        int m = std::atoi(text->c_str());
        if (m >= 17)
            maximum = m;
    }
    std::uint16_t hundredths = kUnset16;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        if (!isNumericToken(tok))
            continue;
        double v = tokenValue(tok);
        // The product test matters when the registry limit is high: it keeps the hundredths within
        // 16 bits and clear of the unset marker.
        if (v >= 17.0 && v <= maximum && v * 100.0 < 65535.0)
            hundredths = static_cast<std::uint16_t>(decimalHundredths(tok));
    }
    if (hundredths == kUnset16)
        return kBadTemperature;
    SclBody body{};
    body[0] = 1;
    // High byte first: 37.3 degrees is 3730, sent as 0x0E 0x92.
    putBE16(&body[1], hundredths);
    writeNodeCommand(a, kKindTmpr, 4, body, SclStepTail{8, 2, false, 0, false});
    return kOk;
}

int parseOven(SclArgs& a)
{
    std::uint16_t setting = kUnset16;
    takeKeywordValue<std::uint16_t>(a.line, setting, {{"ON", 1}, {"OFF", 0}});
    if (setting == kUnset16)
        return kBadOven;
    SclBody body{};
    body[0] = 2;
    putBE16(&body[1], setting);
    writeNodeCommand(a, kKindTmpr, 4, body, SclStepTail{8, 2, false, 4, true});
    return kOk;
}

// Starts from defaults, so a line without arguments is valid. Unlike the parsers above, it
// remembers the first out-of-range number as an error even if a good one follows.
int parseDacParm(SclArgs& a)
{
    if (a.stepForm())
        return kNotSupportedForMacro;
    std::uint8_t dataType = 1, current = 1, pmt1 = 0, pmt2 = 0;
    std::uint16_t channels = 4;
    enum Selector { None, Chan, Pmt1, Pmt2 } selector = None;
    int error = kOk;
    // Paired by position with kTypeWords, so both lists must change together: CDRAW, the second
    // word, gives 7. NORM and ESD share 0.
    static constexpr std::uint8_t kTypes[] = {1, 7, 0, 0, 2, 3, 4, 5, 6, 13, 14, 8, 9, 15, 16, 10, 11, 12};
    // The data-type words come first: CDRAW and the like must not be read as a shorter word.
    constexpr std::string_view kTypeWords[] = {
        "RAW",        "CDRAW",    "NORM",     "ESD",        "RPCH13",     "RPCH24",
        "APCH13",     "APCH24",   "APRP",     "CDRPCH13",   "CDRPCH24",   "CDRPCDCH13",
        "CDRPCDCH24", "CDAPCH13", "CDAPCH24", "CDAPCDCH13", "CDAPCDCH24", "CDAPCDRP"};
    std::vector<SclWordAction> words;
    for (std::size_t w = 0; w < std::size(kTypeWords); ++w)
        words.push_back({kTypeWords[w], [&dataType, w] { dataType = kTypes[w]; }});
    words.push_back({"CURON", [&] { current = 1; }});
    words.push_back({"CUROFF", [&] { current = 0; }});
    words.push_back({"CHAN", [&] { selector = Chan; }});
    words.push_back({"PMT1", [&] { selector = Pmt1; }});
    words.push_back({"PMT2", [&] { selector = Pmt2; }});
    SclTokens t(a.line);
    walkTokens(t, words, [&](std::string_view tok) {
        if (!isNumericToken(tok) || selector == None)
            return kOk;
        double v = static_cast<float>(tokenValue(tok));
        if (selector == Chan) {
            if (v == 0 || v == 1 || v == 2 || v == 4)
                channels = static_cast<std::uint16_t>(v);
            else if (error == kOk)
                error = kBadEsChannels;
        } else {
            std::uint8_t level;
            if (pmtLevel(v, level))
                (selector == Pmt1 ? pmt1 : pmt2) = level;
            else if (error == kOk)
                error = selector == Pmt1 ? kBadPmt1 : kBadPmt2;
        }
        // A selector serves one number only; in PMT1 500 600 the 600 is ignored.
        selector = None;
        return kOk;
    });
    if (error != kOk)
        return error;
    if (a.out) {
        // Fills 14 bytes, with the 16-bit fields low byte first, unlike the node command bodies.
        // Without an output the line is only checked.
        std::uint8_t* p = a.out;
        p[0] = dataType;
        p[1] = current;
        putLE16(p + 2, channels);
        putLE16(p + 4, 96);
        putLE16(p + 6, 4);
        p[8] = 0;
        p[9] = 8;
        putLE16(p + 10, 100);
        p[12] = pmt1;
        p[13] = pmt2;
    }
    return kOk;
}

} // namespace sclutil::detail
