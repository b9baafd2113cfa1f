// Readback.cpp -- decoding the readback bar's fields.
#include <morvel/HostRecord.h>
#include <morvel/Readback.h>

#include <sclutil/Scl.h>

#include <cstdio>

namespace morvel {

const std::array<ReadbackLayout, kReadbackFields> kReadbackLayout = {{
    {9, "Tmpr 25 oC", "Tmpr N/A"},
    {12, "AnoStage Raised", "AnoStage N/A"},
    {10, "Clamp Locked", "Clamp N/A"},
    {16, "CatStage Lowered", "CatStage N/A"},
    {14, "Tank Type MicroTiter", "Tank Type N/A"},
    {10, "Hi Volt 10000 V", "Hi Volt N/A"},
    {10, "PMT1  400 V", "PMT1  N/A"},
    {10, "PMT2  700 V", "PMT2  N/A"},
    {8, "Laser State", "Laser N/A"},
    {8, "Oven On", "Oven N/A"},
    {10, "Hi Pres On", "Hi Pres N/A"},
    {10, "Lo Pres Low", "Lo Pres N/A"},
}};

namespace {

template <class... Args>
std::string format(const char* pattern, Args... args)
{
    char text[64];
    // Output past 63 characters is cut, and the arguments must match the pattern's types exactly
    // because they go through as varargs.
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

std::string pmtText(const char* name, std::uint8_t setting)
{
    if (setting == 0)
        return std::string(name) + "  0.0 V";
    // The factor is about 1/255, so the byte spans 0 to 1100 V: 100 shows 431.4 V.
    return std::string(name) + format(" %6.1f V", setting * 1100 * 0.003921569);
}

std::string laserText(std::uint8_t bits)
{
    auto all = [bits](unsigned mask) { return (bits & mask) == mask; };
    // The idle bits are a subset of the run bits, so run has to be tested first. Thus 0x1A is Run
    // and 0x0A is Idle, and 0x0E is also Idle because that test precedes Off.
    if (all(1u << 1 | 1u << 3 | 1u << 4))
        return "Laser Run";
    if (all(1u << 1 | 1u << 3))
        return "Laser Idle";
    if (all(1u << 1 | 1u << 2))
        return "Laser Off";
    return "Laser N/A";
}

} // namespace

std::array<ReadbackField, kReadbackFields> ReadbackTexts(const HOST_STATUS& record)
{
    const std::uint8_t* b = record.bytes;
    std::array<ReadbackField, kReadbackFields> fields;
    fields[0].text = format("Tmpr %4.1f oC", HostBigEndian16(record, host::kTemperature) * 0.01);

    // The two bits must agree: both set is lowered, both clear is raised, and a single one is an
    // error.
    const unsigned anode = b[host::kAnode] & 0x22;
    fields[1].text = anode == 0x22 ? "AnoStage Lowered" : anode == 0 ? "AnoStage Raised" : "AnoStage Error";
    // Here exactly one of the two bits must be set; both or neither is an error.
    const unsigned clamp = b[host::kAnode] & 0x0C;
    fields[2].text = clamp == 0x08 ? "Clamp Opened" : clamp == 0x04 ? "Clamp Locked" : "Clamp Error";

    const unsigned cathode = b[host::kCathode] & 3;
    std::string stage = "CatStage ";
    stage += cathode == 2 ? "Raised" : cathode == 1 ? "Lower" : "Error";
    const bool needed = IndexPositionNeeded(record);
    // The parser refuses index lines unless the instrument needs an index position, and this
    // refresh is where the monitor learns that.
    SetNeedIndexPosition(needed ? 1 : 0);
    if (needed) {
        const std::uint8_t index = b[host::kIndexPosition];
        stage += "\nIndex: ";
        // Only 1 to 4 become a digit; any other value shows "N/A" on the second line.
        stage += index >= 1 && index <= 4 ? std::string(1, static_cast<char>('0' + index)) : "N/A";
    }
    fields[3].text = stage;

    // The same byte as the stage bits above, with 0x40 outranking 0x20.
    const std::uint8_t tank = b[host::kCathode];
    fields[4].text = tank & 0x40   ? "Tank Type Unknown"
                     : tank & 0x20 ? "Tank Type Tank"
                                   : "Tank Type Microtiter";

    const std::uint16_t volts = HostBigEndian16(record, host::kHighVoltage);
    fields[5].text = volts == 0 ? "Hi Volt 0.0 V" : format("Hi Volt %d V", static_cast<int>(volts));
    fields[6].text = pmtText("PMT1", b[host::kPmt1]);
    fields[7].text = pmtText("PMT2", b[host::kPmt2]);
    fields[8].text = laserText(b[host::kLaser]);
    fields[9].text = b[host::kOven] & 0x08 ? "Oven Off" : "Oven On";

    const bool low = b[host::kLowPressure] & 0x20;
    const double psi = b[host::kHighPressure] * 4.77;
    fields[10].text = format("Hi Pres %d Psi", static_cast<int>(psi));
    // The limits are tested on the unrounded value: a raw 220 is 1049.4 and passes, while 221 is
    // 1054.17 and raises the alarm.
    fields[10].alarm = psi < 950 || psi > 1050;
    fields[11].text = low ? "Lo Pres Low" : "Lo Pres Normal";
    fields[11].alarm = low;
    return fields;
}

HostBarTexts HostBarTextsOf(const HOST_STATUS& record)
{
    return {HostText(record, host::kHostText, host::kHostTextSize),
            HostText(record, host::kInstrumentText, host::kInstrumentTextSize)};
}

} // namespace morvel
