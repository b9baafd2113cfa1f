// SclIntcParsers.cpp -- argument parsers of the interface-board (INTC node) lines and PrepCap.
#include <sclutil/Scl.h>

#include "SclParsers.h"
#include "SclText.h"

#include <cmath>
#include <cstring>
#include <string>

namespace sclutil::detail {

namespace {

// Turns the words and numbers of a line into the code byte and arguments of an INTC command, and
// lays out one fixed macro. The parsers gather what the tokens say in local variables, return an
// error code while something required is missing, and only then fill a zeroed body and hand it to
// writeIntc. A refused line therefore leaves the output area as it was. PrepCap reads no line: it
// writes the same body layout straight into the caller's area, one step after another.
constexpr std::uint16_t kKindIntc = 51;
constexpr std::uint16_t kIntcNode = 12;
// Goes into the length field of the single form only; the full 32-byte body is copied in either
// form.
constexpr std::uint16_t kIntcBodyLength = 24;
// Largest value that fits the 24 bits of putCount, 0xFFFFFF. A larger count would lose its upper
// bits there, so numbers are checked against this first.
constexpr double kMaxCount = 16777215.0;

// Fills in the node number for the callers, which is why they pass 0 as the first member of the
// tail. lcd and extra reach the output in the single form only; the wait and the copy count of the
// tail reach it in a macro step only.
void writeIntc(SclArgs& a, const SclBody& body, SclStepTail tail, std::uint32_t lcd = 0,
               std::uint32_t extra = 0)
{
    tail.node = kIntcNode;
    writeNodeCommand(a, kKindIntc, kIntcBodyLength, body, tail, lcd, extra);
}

/// The 24-bit count: bits 0 to 15 high byte first at body bytes 1-2, bits 16 to 23 at byte 4.
void putCount(SclBody& body, std::uint32_t count)
{
    // Example: 70000 is 0x011170, so bytes 1 and 2 become 0x11 and 0x70 and byte 4 becomes 1. Byte
    // 3 is left alone because the cathode-stage and USER commands keep the container there.
    putBE16(&body[1], static_cast<std::uint16_t>(count & 0xFFFF));
    body[4] = static_cast<std::uint8_t>(count >> 16);
}

// Places display text at body bytes 6 to 21. Exactly 16 bytes are copied without a look at the
// size of the string, so the text must already be padded to at least that length.
void putText(SclBody& body, const std::string& text)
{
    std::memcpy(&body[6], text.data(), 16);
}

/// The keyword of the line: its first token.
std::string_view keywordOf(std::string_view line)
{
    SclTokens t(line);
    std::string_view tok;
    return t.next(tok) ? tok : std::string_view{};
}

} // namespace

int parseCapLift(SclArgs& a)
{
    SclBody body{};
    // The table sends only RAISECAP and LOWERCAP lines here, so whatever is not RAISECAP is the
    // lowering command.
    body[0] = matches(keywordOf(a.line), "RAISECAP") ? 50 : 51;
    // The 22 makes a macro step repeat body bytes 0 to 21 in its second half, after the node and
    // wait words.
    writeIntc(a, body, SclStepTail{0, 0, false, 22, false});
    return kOk;
}

int parseIndexing(SclArgs& a)
{
    // Checked before the line is read, so without index-position support even a faulty line gets
    // this error.
    if (GetNeedIndexPosition() == 0)
        return kIndexPositionNotSupported;
    std::uint8_t position = kUnset8;
    SclTokens t(a.line);
    std::string_view tok;
    while (t.next(tok)) {
        if (!isNumericToken(tok))
            continue;
        double v = static_cast<float>(tokenValue(tok));
        // The fraction is cut off, so 4.9 gives position 4. The bound is below 5 rather than up to
        // 4 for that reason. A number outside the range is passed over and an earlier good one
        // stands; of several good ones the last counts.
        if (v >= 1 && v < 5)
            position = static_cast<std::uint8_t>(v);
    }
    if (position == kUnset8)
        return kInvalidIndexPosition;
    SclBody body{};
    body[0] = matches(keywordOf(a.line), "SETINDEXPOS") ? 54 : 49;
    body[5] = position;
    writeIntc(a, body, SclStepTail{0, 0, false, 22, false});
    return kOk;
}

int parseCatStage(SclArgs& a)
{
    // The marker 0xFF is needed because 0 is a real value for both: RAISE is code 0 and PLATE is
    // container 0.
    std::uint8_t code = kUnset8, container = kUnset8;
    const auto setCode = [&code](std::uint8_t v) { return [&code, v] { code = v; }; };
    const auto setContainer = [&container](std::uint8_t v) { return [&container, v] { container = v; }; };
    const SclWordAction words[] = {
        {"LOWERRAISE", setCode(33)}, {"LR", setCode(33)},
        {"LOWER", setCode(1)},       {"L", setCode(1)},
        {"RAISE", setCode(0)},       {"R", setCode(0)},
        {"TANK", setContainer(32)},  {"MICROTITER", setContainer(0)},
        {"PLATE", setContainer(0)},  {"IGNORE", setContainer(128)},
    };
    SclTokens t(a.line);
    walkTokens(t, words);
    if (code == kUnset8)
        return kBadCathodeStage;
    // Only a plain RAISE must name its container. LOWER and LOWERRAISE may omit it, and byte 3
    // then gets 0, the same value as PLATE.
    if (code == 0 && container == kUnset8)
        return kBadTankType;
    SclBody body{};
    body[0] = code;
    body[3] = container == kUnset8 ? 0 : container;
    writeIntc(a, body, SclStepTail{0, 45, false, 22, false});
    return kOk;
}

int parseAnoStage(SclArgs& a)
{
    std::uint8_t code = kUnset8;
    // code keeps its unset marker when the line has none of these words, and the test below relies
    // on that.
    takeKeywordValue<std::uint8_t>(a.line, code, {{"LOWER", 3}, {"L", 3}, {"RAISE", 2}, {"R", 2}});
    if (code == kUnset8)
        return kBadAnodeStage;
    SclBody body{};
    body[0] = code;
    writeIntc(a, body, SclStepTail{0, 45, false, 22, false});
    return kOk;
}

int parsePressure(SclArgs& a)
{
    // The order of On, Off and Timed is the column order of kCodes, shifted by one for Unset.
    // Change both together.
    enum Control { Unset, On, Off, Timed } control = Unset;
    int device = -1; // 0 high, 1 low
    bool periodSet = false;
    float period = 0;
    std::uint32_t lcd = 0;
    const SclWordAction words[] = {
        {"HIPRES", [&] { device = 0; }}, {"LOPRES", [&] { device = 1; }}, {"ON", [&] { control = On; }},
        {"OFF", [&] { control = Off; }}, {"LCD", [&] { lcd = 1; }},
    };
    SclTokens t(a.line);
    walkTokens(t, words, [&](std::string_view tok) {
        if (!isNumericToken(tok)) {
            // A word outside the table withdraws the control read so far: "HIPRES ON XYZ" ends as
            // kBadPressureControl. A control word or number after it sets the control again.
            control = Unset;
            return kOk;
        }
        float p = static_cast<float>(tokenValue(tok));
        // Set even when the number is out of range, so that a line with only a bad number fails
        // with kBadPressurePeriod and not with kBadPressureControl.
        control = Timed;
        // A number out of range names no period; one given before it stands.
        if (p > 0 && p <= 86400) {
            periodSet = true;
            period = p;
        }
        return kOk;
    });
    if (control == Unset)
        return kBadPressureControl;
    if (device < 0)
        return kBadPressureDevice;
    if (control == Timed && !periodSet)
        return kBadPressurePeriod;
    static constexpr std::uint8_t kCodes[2][3] = {{4, 5, 32}, {6, 7, 31}};
    SclBody body{};
    // Both indexes are proven by the checks above: device is 0 or 1 and control is 1 to 3. LOPRES
    // with a number has device 1 and control 3, which picks code 31.
    body[0] = kCodes[device][control - 1];
    std::uint32_t extra = 0;
    std::uint16_t wait = 3;
    if (control == Timed) {
        auto count = static_cast<std::uint32_t>(period);
        putCount(body, count);
        // Passes on the bits of the float, so the single form keeps the fraction that the body
        // count drops. A period of 2.5 gives count 2, wait 5 and 2.5 in extra.
        std::memcpy(&extra, &period, sizeof extra);
        wait = static_cast<std::uint16_t>(count + 3);
    }
    writeIntc(a, body, SclStepTail{0, wait, true, 0, false}, lcd, extra);
    return kOk;
}

int parseLaser(SclArgs& a)
{
    enum Laser { NoLaser, Red, Green, Blue } laser = NoLaser;
    enum State { NoState, On, Off, Idle, Run } state = NoState;
    const SclWordAction words[] = {
        {"RED", [&] { laser = Red; }}, {"GREEN", [&] { laser = Green; }}, {"BLUE", [&] { laser = Blue; }},
        {"ON", [&] { state = On; }},   {"OFF", [&] { state = Off; }},     {"IDLE", [&] { state = Idle; }},
        {"RUN", [&] { state = Run; }},
    };
    SclTokens t(a.line);
    walkTokens(t, words);
    // RED and GREEN know only ON and OFF, while BLUE knows OFF, IDLE and RUN. These tests come
    // before the one for a missing laser, so a line with neither laser nor state reports the
    // control error.
    if (laser != Blue && laser != NoLaser && (state == Idle || state == Run))
        return kBadLaserControl;
    if (laser == Blue && state == On)
        return kBadLaserControl;
    if (state == NoState)
        return kBadLaserControl;
    if (laser == NoLaser)
        return kBadLaserDevice;
    std::uint8_t code = 0;
    switch (laser) {
    case Red:
        code = state == On ? 10 : 11;
        break;
    case Green:
        code = state == On ? 8 : 9;
        break;
    default:
        // Only Blue can arrive here, since NoLaser has been refused, and its state can only be
        // Off, Idle or Run.
        code = state == Off ? 13 : state == Idle ? 12 : 14;
        break;
    }
    SclBody body{};
    body[0] = code;
    writeIntc(a, body, SclStepTail{0, 5, true, 0, false});
    return kOk;
}

int parseIntcDevice(SclArgs& a)
{
    // The walk begins at the line's own keyword, so that word normally names the device. A later
    // device word replaces it.
    enum Device { NoDevice, Clamp, Status, Bottle, Door } device = NoDevice;
    enum Action { NoAction, Open, Close } action = NoAction;
    const auto setDevice = [&device](Device d) { return [&device, d] { device = d; }; };
    const SclWordAction words[] = {
        {"CLAMP", setDevice(Clamp)},      {"INTCST", setDevice(Status)},      {"SENSOR", setDevice(Status)},
        {"STATUS", setDevice(Status)},    {"UPDATEIN", setDevice(Status)},    {"CHECKB", setDevice(Bottle)},
        {"CHECKPR", setDevice(Bottle)},   {"BOTTLEP", setDevice(Bottle)},     {"SRVCDOOR", setDevice(Door)},
        {"OPEN", [&] { action = Open; }}, {"CLOSE", [&] { action = Close; }},
    };
    SclTokens t(a.line);
    walkTokens(t, words);
    // The door command has a single code, for opening; CLOSE is refused here just like a missing
    // action. Status and bottle requests ignore the action.
    if (device == Door && action != Open)
        return kBadServiceDoor;
    if (device == Clamp && action == NoAction)
        return kBadClampControl;
    if (device == NoDevice)
        return kBadMiscDevice;
    SclBody body{};
    switch (device) {
    case Clamp:
        body[0] = action == Open ? 18 : 17;
        break;
    case Status:
        body[0] = 16;
        break;
    case Bottle:
        body[0] = 21;
        break;
    // Only Door is left, because NoDevice returned above.
    default:
        body[0] = 39;
        break;
    }
    writeIntc(a, body, SclStepTail{0, 13, true, 0, false});
    return kOk;
}

int parseTimer(SclArgs& a)
{
    std::uint8_t control = kUnset8;
    bool countSet = false;
    std::uint32_t count = 0;
    std::string text; // none unless PRINT gives one
    // Declared before the word table because the PRINT action asks it for the position just behind
    // the word PRINT, where the display text starts.
    SclTokens t(a.line);
    const SclWordAction words[] = {
        {"UP", [&] { control = 32; }},
        {"DOWN", [&] { control = 16; }},
        {"STOP", [&] { control = 48; }},
        {"PRINT", [&] { text = lcdText(a.line, t.position()); }},
    };
    const int error = walkTokens(t, words, eachNumber([&](double n) {
                                     // Unlike USER, a number out of range ends the parse with an
                                     // error instead of being passed over.
                                     if (!(n > 0 && n <= kMaxCount))
                                         return kBadTimerCount;
                                     count = static_cast<std::uint32_t>(n);
                                     countSet = true;
                                     return kOk;
                                 }));
    if (error != kOk)
        return error;
    if (control == kUnset8)
        return kBadTimerControl;
    // STOP, code 48, is the only control that works without a count.
    if (control != 48 && !countSet)
        return kBadTimerCount;
    SclBody body{};
    body[0] = 30;
    body[5] = control;
    std::uint16_t wait = 0;
    // For STOP the count, text and wait stay zero even if the line gave them. For UP or DOWN with
    // 600, bytes 1 and 2 are 0x02 and 0x58, byte 4 is 0 and the wait is 603.
    if (control != 48) {
        putCount(body, count);
        if (!text.empty())
            putText(body, text);
        wait = static_cast<std::uint16_t>(count + 3);
    }
    writeIntc(a, body, SclStepTail{0, wait, false, 0, false});
    return kOk;
}

int parseLcdPrintFixed(SclArgs& a)
{
    std::string_view keyword = keywordOf(a.line);
    // The default serves CATPRINT1, the remaining keyword that the table routes here.
    std::uint8_t code = 23;
    if (matches(keyword, "CATPRINT2"))
        code = 25;
    else if (matches(keyword, "ANOPRINT1"))
        code = 26;
    else if (matches(keyword, "ANOPRINT2"))
        code = 27;
    // Adding the place where the keyword was found allows for blanks in front of it, so the text
    // is taken from right behind the keyword.
    std::size_t after = a.line.find(keyword) + keyword.size();
    SclBody body{};
    body[0] = code;
    putText(body, lcdText(a.line, after));
    writeIntc(a, body, SclStepTail{0, 2, false, 0, false});
    return kOk;
}

int parseLcdPrint(SclArgs& a)
{
    std::uint8_t side = kUnset8;
    std::string text(16, ' ');
    // The first side word decides; its text follows it.
    SclTokens t(a.line);
    const auto printOn = [&](std::uint8_t s) {
        return [&, s] {
            side = s;
            text = lcdText(a.line, t.position());
            // Ends the walk so that the text itself is not searched: in "LCDPRINT CAT ANO READY"
            // the word ANO is text and must not switch the side to 32.
            t.stop();
        };
    };
    const SclWordAction words[] = {{"CAT", printOn(16)}, {"ANO", printOn(32)}};
    walkTokens(t, words);
    if (side == kUnset8)
        return kBadDisplaySide;
    SclBody body{};
    body[0] = 28;
    body[5] = side;
    putText(body, text);
    writeIntc(a, body, SclStepTail{0, 2, false, 0, false});
    return kOk;
}

int parseVentPressure(SclArgs& a)
{
    // Code 34 stands when the line has neither ON nor OFF, so this parser refuses no line.
    std::uint8_t code = 34;
    takeKeywordValue<std::uint8_t>(a.line, code, {{"ON", 35}, {"OFF", 36}});
    SclBody body{};
    body[0] = code;
    writeIntc(a, body, SclStepTail{0, 60, false, 0, false});
    return kOk;
}

int parseUser(SclArgs& a)
{
    std::uint8_t side = kUnset8, container = kUnset8;
    bool countSet = false;
    std::uint32_t count = 0;
    const SclWordAction words[] = {
        {"CAT", [&] { side = 16; }},
        {"ANO", [&] { side = 32; }},
        {"HOLDING", [&] { container = 32; }},
        {"TANK", [&] { container = 32; }},
        {"MICROTITER", [&] { container = 0; }},
        {"PLATE", [&] { container = 0; }},
        {"IGNORE", [&] { container = 128; }},
    };
    SclTokens t(a.line);
    walkTokens(t, words, eachNumber([&](double n) {
                   // A number out of range is skipped without an error and an earlier good one
                   // stands. If none was good, the count check below refuses the line.
                   if (n > 0 && n <= kMaxCount) {
                       count = static_cast<std::uint32_t>(n);
                       countSet = true;
                   }
                   return kOk;
               }));
    // When several arguments are missing, the container is reported first, then the side, then the
    // count.
    if (container == kUnset8)
        return kBadTankType;
    if (side == kUnset8)
        return kSideNotDefined;
    if (!countSet)
        return kBadTimerCount;
    SclBody body{};
    body[0] = 29;
    putCount(body, count);
    body[3] = container;
    body[5] = side;
    writeIntc(a, body, SclStepTail{0, 2, false, 0, false});
    return kOk;
}

} // namespace sclutil::detail

// Builds the macro in place: a 32-byte header and 30 steps of 72 bytes, so the area must hold at
// least 2192 bytes. Bytes that are not written here keep what the caller had in them, and a null
// area is left without action.
void PrepCap(void* macroArea)
{
    using namespace sclutil::detail;
    if (!macroArea)
        return;
    auto* area = static_cast<std::uint8_t*>(macroArea);
    writeMacroHeader(area, 22, 0, false);

    constexpr std::size_t kSteps = 30;
    // Each step is two halves of 36 bytes. The first has the kind at 0 and the body at 4; the
    // second has the node at 36 and the wait at 38, as writeNodeCommand lays out a macro step.
    auto step = [&](std::size_t i) { return area + 32 + 72 * i; };
    for (std::size_t i = 0; i < kSteps; ++i) {
        putLE16(step(i) + 0, kKindIntc);
        putLE16(step(i) + 36, kIntcNode);
        putLE16(step(i) + 38, 45);
    }
    // Copies 16 bytes whatever the literal holds, so each text passed in must be padded with
    // blanks to 16 characters.
    auto text = [&](std::size_t i, std::uint8_t code, const char* t16) {
        std::uint8_t* body = step(i) + 4;
        body[0] = code;
        std::memcpy(body + 6, t16, 16);
    };
    auto code = [&](std::size_t i, std::uint8_t c) { step(i)[4] = c; };
    const char* blank = "                ";
    // Codes 26, 27, 23 and 25 are those of ANOPRINT1, ANOPRINT2, CATPRINT1 and CATPRINT2, so the
    // first four steps blank all four display lines.
    text(0, 26, blank);
    text(1, 27, blank);
    text(2, 23, blank);
    text(3, 25, blank);
    // The codes of CATSTAGE LOWER, of a status request and of ANOSTAGE LOWER, in that order.
    code(4, 1);
    code(5, 16);
    code(6, 3);
    text(7, 23, "To prepare caps,");
    text(8, 25, "add water tank  ");
    // Waits for the operator: count 20, container, side; the step's second word marks the wait.
    auto user = [&](std::size_t i, std::uint8_t container, std::uint8_t side) {
        std::uint8_t* body = step(i) + 4;
        body[0] = 29;
        putBE16(body + 1, 20);
        body[3] = container;
        body[5] = side;
        putLE16(step(i) + 2, 25);
    };
    // Container 32 and side 16, the values parseUser gives for TANK and CAT. Step 12 uses those
    // for PLATE and ANO.
    user(9, 32, 16);
    text(10, 26, "Add/fill 6      ");
    text(11, 27, "water tubes     ");
    user(12, 0, 32);
    {
        std::uint8_t* body = step(13) + 4;
        // A TIMER DOWN command with count 10 and a text.
        body[0] = 30;
        putBE16(body + 1, 10);
        body[5] = 16;
        std::memcpy(body + 6, "Time left", 10); // with its NUL
    }
    text(14, 26, "Appling Low     ");
    text(15, 27, "Pressure        ");
    {
        std::uint8_t* body = step(16) + 4;
        // The code of LOPRES with a period, here 10, the same count as in the timer of step 13.
        body[0] = 31;
        putBE16(body + 1, 10);
    }
    text(17, 23, "Water rinse     ");
    text(18, 25, "in progress     ");
    {
        std::uint8_t* body = step(19) + 4;
        body[0] = 30;
        // TIMER UP; its count bytes are not written here.
        body[5] = 32;
        std::memcpy(body + 6, "Time ", 6);
    }
    text(20, 23, blank);
    // Takes back the kind that the loop gave this step, so it must come after the loop. Steps 22
    // to 29 keep the kind, node and wait from the loop.
    putLE16(step(21), 0);
}
