// SclRunParsers.cpp -- argument parsers of the lines Pelix carries out itself (run, data set, host).
#include "SclParsers.h"
#include "SclText.h"

#include <sclutil/DBRunInfo.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace sclutil::detail {

namespace {

// Turns the argument text of run, data set, pause, status and similar lines into binary records.
// Each parser refuses the step form first, then reads tokens into locals that start at defaults or
// at "not given" marks such as -1, and checks them. The record is written only after the checks
// pass, so a refused line leaves a.out untouched. A null a.out makes the call a check without a
// record.
constexpr std::size_t kRunRecordSize = 1008;
constexpr std::size_t kDataSetNameSize = 972;

/// Integer part of a number for a 32-bit field, saturated so huge values stay defined.
std::int32_t intPart(double v)
{
    // NaN is the one value unequal to itself; it must be caught before the cast, which is
    // undefined for it.
    if (!(v == v))
        return 0;
    if (v >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (v <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// Reads like atoi, so a fraction is dropped ("2.7" gives 2) and a token that starts with "." gives
// 0; the result is then saturated to 32 bits.
std::int32_t intToken(std::string_view tok)
{
    long long n = tokenInteger(tok);
    if (n > INT32_MAX)
        return INT32_MAX;
    if (n < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(n);
}

void putI32(std::uint8_t* p, std::int32_t v)
{
    putLE32(p, static_cast<std::uint32_t>(v));
}

} // namespace

// The last number on the line wins. Its sign decides the first field and its size the length, so
// "-500" stores 0 and 500; with no number the length stays -1 and the line is still accepted.
int parseRunLength(SclArgs& a)
{
    if (a.stepForm())
        return kNotSupportedForMacro;
    std::uint32_t given = 0, units = 0, lcd = 0;
    std::int32_t length = -1;
    const SclWordAction words[] = {
        {"LCD", [&] { lcd = 1; }},
        {"SCANS", [&] { units = 0; }},
        {"MINS", [&] { units = 1; }},
    };
    SclTokens t(a.line);
    walkTokens(t, words, eachNumber([&](double n) {
                   given = n >= 0 ? 1 : 0;
                   length = intPart(std::fabs(n));
                   return kOk;
               }));
    // Units start as scans, so LCD needs MINS on the line; checking after the walk lets the two
    // come in either order.
    if (units == 0 && lcd)
        return kAcqUnitsMinsForLcd;
    if (a.out) {
        // The record has the size parseDataSet uses; the fields which only that parser fills, from
        // 12 to 28 and the name at 36, stay zero here.
        std::memset(a.out, 0, kRunRecordSize);
        putLE32(a.out + 0, given);
        putLE32(a.out + 4, units);
        putLE32(a.out + 8, lcd);
        putI32(a.out + 32, length);
    }
    return kOk;
}

int parseDataSet(SclArgs& a)
{
    if (a.stepForm())
        return kNotSupportedForMacro;
    std::uint32_t units = 0, lcd = 0, cur = 0, esd = 0, cderr = 0, raw = 0;
    std::int32_t interval = -1;
    std::string name;
    bool namePending = false;

    // A quoted name: the text between the first two double quotes within 260 characters.
    std::string quoted;
    std::string_view head = a.line.substr(0, std::min<std::size_t>(a.line.size(), 260));
    std::size_t q1 = head.find('"');
    std::size_t q2 = q1 == std::string_view::npos ? q1 : head.find('"', q1 + 1);
    if (q2 != std::string_view::npos) {
        // The quote offsets were found in a.line but are applied to a.caseKept on the second pass,
        // so both texts must keep the same characters at the same positions.
        std::string_view source = a.secondPass ? a.caseKept : a.line;
        quoted = std::string(source.substr(q1 + 1, q2 - q1 - 1));
    }

    // Any keyword after DATASET means the data set was given no name there.
    const auto flag = [&](std::uint32_t& f, std::uint32_t v) {
        return [&f, v, &namePending] {
            f = v;
            namePending = false;
        };
    };
    const SclWordAction words[] = {
        {"DATASET", [&] { namePending = true; }},
        {"SCANS", flag(units, 0)},
        {"MINS", flag(units, 1)},
        {"CUR", flag(cur, 1)},
        {"ESD", flag(esd, 1)},
        {"RAW", flag(raw, 1)},
        {"CDERR", flag(cderr, 1)},
        {"LCD", flag(lcd, 1)},
    };
    SclTokens t(a.line);
    walkTokens(t, words, [&](std::string_view tok) {
        // The token after DATASET is the name even when it is numeric, so this test comes first:
        // "DATASET 12 RAW 5" gives the name "12" and the interval 5.
        if (namePending) {
            name = std::string(tok.substr(0, kDataSetNameSize - 1));
            namePending = false;
        } else if (isNumericToken(tok)) {
            double v = static_cast<float>(tokenValue(tok));
            // Values under 1 are replaced by 1 for minutes or 3 for scans, going by the units read
            // so far: "MINS 0.5" gives 1, "0.5 MINS" gives 3.
            if (v < 1)
                v = units == 1 ? 1 : 3;
            interval = intPart(v);
        }
        return kOk;
    });
    // A quoted name replaces the one taken as a token, which ends at the first separator; an empty
    // pair of quotes leaves the token in place.
    if (!quoted.empty())
        name = quoted.substr(0, kDataSetNameSize - 1);

    if (!cur && !esd && !cderr && !raw)
        return kDataTypeNotDefined;
    if (interval == -1)
        return kInvalidAcqUnits;
    if (name.empty())
        return kInvalidDataSetName;
    if (units == 0 && lcd)
        return kAcqUnitsMinsForLcd;
    if (a.out) {
        std::memset(a.out, 0, kRunRecordSize);
        putLE32(a.out + 4, units);
        putLE32(a.out + 8, lcd);
        putLE32(a.out + 12, cur);
        putLE32(a.out + 16, esd);
        putLE32(a.out + 20, cderr);
        putLE32(a.out + 24, raw);
        putI32(a.out + 28, interval);
        // The name is at most 971 bytes and 36 + 972 fills the record, so a cleared byte is left
        // as its terminator.
        std::memcpy(a.out + 36, name.data(), name.size());
    }
    return kOk;
}

int parsePause(SclArgs& a)
{
    if (a.stepForm())
        return kNotSupportedForMacro;
    std::uint32_t lcd = 0, timeMark = 0;
    float period = -1.0f;
    bool afterKeyword = false;
    const SclWordAction words[] = {
        {"PAUSE", [&] { afterKeyword = true; }},
        {"SLEEP", [&] { afterKeyword = true; }},
        {"LCD", [&] { lcd = 1; }},
        {"TIMEMARK", [&] { timeMark = 1; }},
    };
    SclTokens t(a.line);
    walkTokens(t, words, [&](std::string_view tok) {
        // Numbers count only after PAUSE or SLEEP, and a negative one is passed over, so period
        // keeps its -1 or the last accepted value.
        if (afterKeyword && isNumericToken(tok))
            if (float v = static_cast<float>(tokenValue(tok)); v >= 0)
                period = v;
        return kOk;
    });
    if (lcd) {
        // The instrument counts an LCD pause down in seconds, in 24 bits.
        if (static_cast<double>(period) * 60.0 > 16777215.0)
            return kBadTimerCount;
        if (period == 0.0f)
            lcd = 0;
    }
    if (period < 0)
        return kInvalidSleepPeriod;
    if (a.out) {
        putLE32(a.out + 0, lcd);
        putLE32(a.out + 4, timeMark);
        putF32(a.out + 8, period);
    }
    return kOk;
}

int parseTimeMark(SclArgs& a)
{
    if (a.stepForm())
        return kNotSupportedForMacro;
    // 2 is no keyword's value, so it marks a line that names neither edge. When several keywords
    // appear, the last one counts.
    std::uint32_t mark = 2;
    takeKeywordValue<std::uint32_t>(a.line, mark, {{"START", 0}, {"STOP", 1}, {"BEGIN", 0}, {"END", 1}});
    if (mark == 2)
        return kInvalidTimeMark;
    if (a.out) {
        std::memset(a.out, 0, 12);
        putLE32(a.out, mark);
    }
    return kOk;
}

int parseStatus(SclArgs& a)
{
    if (a.stepForm())
        return kNotSupportedForMacro;
    std::int32_t state = -1;
    takeKeywordValue<std::int32_t>(a.line, state, {{"ON", 1}, {"OFF", 0}});
    if (state == -1)
        return kInvalidArguments;
    if (a.out)
        putI32(a.out, state);
    return kOk;
}

// Each keyword takes the token after it as its value, and only its first use counts. The first
// pass also notes the token positions: in "RUNID=r1 PLATEID=p7" the ids are tokens 1 and 3.
int parseRunInfo(SclArgs& a)
{
    if (a.stepForm())
        return kNotSupportedForMacro;
    DBRunInfo info;
    int runPos = -1, platePos = -1;
    SclTokens t(a.line);
    std::string_view tok;
    for (int i = 0; t.next(tok); ++i) {
        if (runPos < 0 && matches(tok, "RUNID")) {
            std::string_view id;
            if (!t.next(id))
                break;
            // The id consumed here must be counted in i as well, or the positions would not agree
            // with the plain token count of the second loop.
            runPos = ++i;
            info.setRunId(id);
        } else if (platePos < 0 && matches(tok, "PLATEID")) {
            std::string_view id;
            if (!t.next(id))
                break;
            platePos = ++i;
            info.setPlateId(id);
        }
    }
    if (a.secondPass) {
        // Reads the ids again from the text that kept its case; this works only while both texts
        // split into the same tokens.
        SclTokens kept(a.caseKept);
        for (int i = 0; kept.next(tok); ++i) {
            if (i == runPos)
                info.setRunId(tok);
            if (i == platePos)
                info.setPlateId(tok);
        }
    }
    if (info.plateId().empty())
        return kPlateIdMissing;
    if (info.runId().empty())
        return kRunIdMissing;
    if (a.out)
        info.write(a.out);
    return kOk;
}

// Each of the 96 entries starts at 0xFF, undecided, and all must be decided by the end. BAD,
// UNUSED and USED choose the value that later numbers store, while NONE and ALL fill the whole
// table: "ALL BAD 5 9" gives 2 everywhere except 0 at 5 and 9.
int parseCapUse(SclArgs& a)
{
    if (a.stepForm())
        return kNotSupportedForMacro;
    std::array<std::uint8_t, 96> usage;
    usage.fill(0xFF);
    int selected = -1;
    const SclWordAction words[] = {
        {"NONE", [&] { usage.fill(1); }},  {"ALL", [&] { usage.fill(2); }}, {"BAD", [&] { selected = 0; }},
        {"UNUSED", [&] { selected = 1; }}, {"USED", [&] { selected = 2; }},
    };
    SclTokens t(a.line);
    const int error = walkTokens(t, words, [&](std::string_view tok) {
        if (!isNumericToken(tok))
            return kOk;
        if (selected < 0)
            return kUnknownCapUsage;
        double n = tokenValue(tok);
        if (!(n >= 0 && n < 96))
            return kInvalidCapIndex;
        usage[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(selected);
        return kOk;
    });
    if (error != kOk)
        return error;
    for (std::uint8_t u : usage)
        if (u == 0xFF)
            return kUnknownCapUsage;
    if (a.out)
        std::memcpy(a.out, usage.data(), usage.size());
    return kOk;
}

// A number switches its bank on, so banks are left off only through NONE: "NONE 0 2" gives 1, 0,
// 1, 0, 0, 0. NONE or ALL after numbers overwrites them. Without either word, all six banks must
// be named.
int parseBankUse(SclArgs& a)
{
    if (a.stepForm())
        return kNotSupportedForMacro;
    std::array<std::int32_t, 6> banks;
    banks.fill(-1);
    const SclWordAction words[] = {
        {"NONE", [&] { banks.fill(0); }},
        {"ALL", [&] { banks.fill(1); }},
    };
    SclTokens t(a.line);
    const int error = walkTokens(t, words, [&](std::string_view tok) {
        if (!isNumericToken(tok))
            return kOk;
        double n = tokenValue(tok);
        if (!(n >= 0 && n < 6))
            return kInvalidBankIndex;
        banks[static_cast<std::size_t>(n)] = 1;
        return kOk;
    });
    if (error != kOk)
        return error;
    for (std::int32_t b : banks)
        if (b == -1)
            return kUnknownBankUsage;
    if (a.out)
        for (std::size_t i = 0; i < banks.size(); ++i)
            putI32(a.out + 4 * i, banks[i]);
    return kOk;
}

int parseScanRate(SclArgs& a)
{
    if (a.stepForm())
        return kNotSupportedForMacro;
    std::int32_t rate = -1;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok))
        if (isNumericToken(tok))
            rate = intPart(tokenValue(tok));
    if (rate < 0 || rate > 3)
        return kInvalidScanRate;
    if (a.out) {
        std::memset(a.out, 0, 52);
        putI32(a.out, rate);
        // Only the byte at 20 depends on the rate, 30 for 0 and 31 for 1 to 3; the fields at 4 and
        // 12 are fixed, and the rest stays zero.
        putLE16(a.out + 4, 53);
        putLE16(a.out + 4 + 8, 32);
        a.out[4 + 16] = rate == 0 ? 30 : 31;
    }
    return kOk;
}

int parseDryRun(SclArgs& a)
{
    if (a.stepForm())
        return kNotSupportedForMacro;
    std::uint32_t request = 0;
    // The first START or STOP decides.
    SclTokens t(a.line);
    const SclWordAction words[] = {
        {"START",
         [&] {
             request = 71;
             t.stop();
         }},
        {"STOP",
         [&] {
             request = 70;
             t.stop();
         }},
    };
    walkTokens(t, words);
    if (request == 0)
        return kUnknownDryRun;
    // The chosen code reaches the caller in a.messageId as well as in the record, and is set there
    // even when a.out is null.
    a.messageId = static_cast<int>(request);
    if (a.out)
        putLE32(a.out, request);
    return kOk;
}

namespace {

const char* const kAutoFocusUsageText[] = {
    "autofocus usage:\n",
    "    OPTION     DEFAULT   EXPLANATION\n",
    "    scanrate     0       (0 = 2Hz, else 3Hz)\n",
    "    cycle        200     max. number of scans to be executed in the coarse scan.\n",
    "    step         3       number of steps between each scan line.\n",
    "    coarse       3       the multiplier for the coarse steps per scan line.\n",
    "    skip         0       number of steps to skip before starting the coarse scan.\n",
    "    sub          0.8     the width of the fine scan, as a multiple of the FWHM of the peak in the "
    "coarse scan.\n",
    "    guess        (none)  an initial guess at which a template can be taken, skips the coarse scan.\n",
    "    test         0       used in testing the autofocus - the value submitted is treated as the focus "
    "position.\n",
    "    dump         0       value > 0 causes the a dump of all the capillary data to the file "
    "AutoFocusDump.txt.\n",
    "    pmt1         750     voltage of PMT1\n",
    "    pmt2         750     voltage of PMT2\n",
    "\nType \"AF$STOP\" to terminate the autofocus process.\n",
};

} // namespace

// Works in pairs: an option word sets pending, the next number is checked and stored for that
// option, and pending is cleared. So "STEP 3 4" is refused at the 4, and an option word without a
// number leaves its default.
int parseAutoFocus(SclArgs& a)
{
    if (a.stepForm())
        return kNotSupportedForMacro;
    std::int32_t scanRate = 0, cycle = 200, skip = 0, step = 3, coarse = 5, guess = 0, test = 0, dump = 0;
    std::int32_t pmt1 = 750, pmt2 = 750;
    double sub = 1.0;
    enum Option { None = -1, ScanRate, Cycle, Step, Coarse, Skip, Sub, Guess, Test, Dump, Pmt1, Pmt2 };
    int pending = None;
    // Each option word names the option the next number sets.
    constexpr std::string_view kOptionWords[] = {"SCANRATE", "CYCLE", "STEP", "COARSE", "SKIP", "SUB",
                                                 "GUESS",    "TEST",  "DUMP", "PMT1",   "PMT2"};
    std::vector<SclWordAction> words;
    // The index w becomes the pending value, so kOptionWords must keep the order of the Option
    // enum, with SCANRATE at 0. w is captured by copy because it changes on each turn.
    for (int w = 0; w < static_cast<int>(std::size(kOptionWords)); ++w)
        words.push_back({kOptionWords[w], [&pending, w] { pending = w; }});
    SclTokens t(a.line);
    const int error = walkTokens(t, words, [&](std::string_view tok) -> int {
        if (matches(tok, "HELP")) {
            for (const char* line : kAutoFocusUsageText)
                std::fputs(line, stdout);
            return kAutoFocusUsage;
        }
        if (!isNumericToken(tok))
            return kOk;
        if (pending == None)
            return kInvalidArguments;
        // The whole-number options use this truncated value, so "STEP 0.9" reads as 0 and is
        // refused; SUB reads the token again to keep its fraction.
        std::int32_t n = intToken(tok);
        switch (pending) {
        case ScanRate:
            if (n != 0 && n != 1)
                return kInvalidScanRate;
            scanRate = n;
            break;
        case Cycle:
            if (n < 1)
                return kInvalidAutoFocus;
            cycle = n;
            break;
        case Step:
            if (n < 1)
                return kInvalidAutoFocus;
            step = n;
            break;
        case Coarse:
            if (n < 1)
                return kInvalidAutoFocus;
            coarse = n;
            break;
        case Skip:
            skip = n;
            break;
        case Sub: {
            double x = tokenValue(tok);
            if (!(x > 0))
                return kInvalidAutoFocus;
            sub = x;
            break;
        }
        case Guess:
            if (n < 1)
                return kInvalidAutoFocus;
            guess = n;
            break;
        case Test:
            if (n < 1)
                return kInvalidAutoFocus;
            test = n;
            break;
        case Dump:
            dump = n > 0 ? 1 : 0;
            break;
        case Pmt1:
            if (n < 0 || n > 1100)
                return kBadPmt1;
            pmt1 = n;
            break;
        case Pmt2:
            if (n < 0 || n > 1100)
                return kBadPmt2;
            pmt2 = n;
            break;
        default:
            break;
        }
        pending = None;
        return kOk;
    });
    if (error != kOk)
        return error;
    if (step < 0 || step > 42)
        step = 3;
    // Done after the walk because the fallback depends on the scan rate, which may come later on
    // the line: "CYCLE 3000 SCANRATE 1" gives 900.
    if (cycle < 0 || cycle > 2700)
        cycle = scanRate == 1 ? 900 : 200;
    if (a.out) {
        std::uint8_t* p = a.out;
        putI32(p + 0, scanRate);
        putI32(p + 4, cycle);
        putI32(p + 8, skip);
        putI32(p + 12, step);
        putF64(p + 16, sub);
        putI32(p + 24, coarse);
        putI32(p + 28, guess);
        putI32(p + 32, test);
        putI32(p + 36, dump);
        putI32(p + 40, pmt1);
        putI32(p + 44, pmt2);
        putI32(p + 48, 750);
        putI32(p + 52, 750);
        putI32(p + 56, 0);
    }
    return kOk;
}

} // namespace sclutil::detail
