// NodeErrors.cpp -- the node error tables and their decoding.
#include <morvel/NodeErrors.h>

#include <cstdio>
#include <span>

namespace morvel {

namespace {

struct Row {
    std::uint16_t key;
    const char* text;
};

// Bit-mask tables are walked in order and the first row sharing a bit wins, so the order of the
// rows is part of the meaning: the high voltage and temperature tables test 0x4000 and 0x8000
// before the self-test bits.
constexpr Row kAcquisition[] = {
    {0x0001, "The offset calibration for preamp channel #1 failed."},
    {0x0002, "The offset calibration for preamp channel #2 failed."},
    {0x0004, "The full scale calibration for preamp channel #1 failed."},
    {0x0008, "The full scale calibration for preamp channel #2 failed."},
    {0x0010, "The linearity test for preamp channel #1 failed."},
    {0x0020, "The linearity test for preamp channel #2 failed."},
    {0x8000, "An unknown command was just sent to the preamp board."},
};

constexpr Row kBeam[] = {
    {0x0001, "Cannot move the laser shutter to cover the home switch"},
    {0x0002, "Cannot move the laser shutter to uncover the home switch"},
    {0x0004, "Cannot move the primary beam splitter to cover the flag"},
    {0x0008, "Cannot move the primary beam splitter to uncover the flag"},
};

constexpr Row kHighVoltage[] = {
    {0x0001, "Electrophoresis Voltage has been shut off"},
    {0x0002, "DANGER! HV power supply is on when it should be off. Call service!"},
    {0x0004, "A High Voltage interlock is open"},
    {0x0008, "Electrophoresis Voltage could not maintain setpoint"},
    {0x0010, "Electrophoresis Voltage was above setpoint"},
    {0x0020, "Electrophoresis Current above 3000uA maximum. Check Gel concentration and Voltage level"},
    {0x4000, "Out of range data sent to HV board, setpoint not changed"},
    {0x8000, "An unknown command was sent to the HV controller"},
    {0x0200, "High Voltage self test failure - A/D converter"},
    {0x0400, "High Voltage self test failure - +10 volt reference"},
    {0x0800, "High Voltage self test failure - Voltage D/A converter"},
    {0x1000, "High Voltage self test failure - Current D/A converter"},
    {0x2000, "High Voltage self test failure - +5V supply voltage"},
};

constexpr Row kFilter[] = {
    {0x0001, "Filter 1 cannot get home"},
    {0x0002, "Filter 2 cannot get home"},
    {0x0004, "Filter 1 was commanded to move to uncover the home sensor but the home sensor is still "
             "covered"},
    {0x0008, "Filter 2 was commanded to move to uncover the home sensor but the home sensor is still "
             "covered"},
};

constexpr Row kScanStage[] = {
    {0x0001, "The secondary beam splitter can't move to uncover the home sensor"},
    {0x0002, "Cannot move the secondary beam splitter to cover the home sensor"},
    {0x0004, "Cannot find both edges of the stage flag moving the motor on course steps"},
    {0x0008, "Cannot find both edges of the stage flag moving the motor on fine steps"},
    {0x0010, "The inside edge of the stage flag was found but was unable to uncover flag.  Flag was "
             "found covered but should be uncovered.  Stage was driven using course drive steps."},
    {0x0020, "The inside edge of the stage flag was found but was unable to uncover flag.  Flag was "
             "found covered but should be uncovered.  Stage was driven using fine drive steps."},
    {0x0040, "Scan stage motor can't get to home sensor"},
    {0x0080, "The end of travel for the focus motor was encountered moving the stage toward the "
             "arrays."},
    {0x0100, "The end of travel for the focus motor was encountered moving the stage away from the "
             "arrays."},
    {0x0200, "Unable to find home position"},
    {0x0400, "Command sent during while scanning.   Command ignored."},
    {0x0800, "Number of steps to move focus during scan too big."},
};

constexpr Row kTemperature[] = {
    {0x0001, "The temperature is not at setpoint"},
    {0x0002, "Power to the heaters has been lost"},
    {0x0004, "Power to the Coolers has been lost"},
    {0x0008, "The temperature control is off"},
    {0x0010, "The electrophoresis compartment door is open"},
    {0x0020, "A temperature sensor is bad, oven has been shut down"},
    {0x0040, "Heaters on; temperture not rising.  Oven shut down!"},
    {0x0080, "One or more of the TE Coolers has failed"},
    {0x4000, "Out of range data sent to tmpr, setpoint not changed"},
    {0x8000, "Unknown command was sent to Temperature controller"},
    {0x0200, "Self test failure - A/D ground input test"},
    {0x0400, "Self test failure - A/D 1K reference test"},
    {0x0800, "Self test failure - A/D 10K reference test"},
    {0x1000, "Self test failure - A/D Maximum reference test"},
};

constexpr Row kInterface[] = {
    {0x01, "No Air flow in Blue Laser. Laser shut off."},
    {0x02, "Green Laser did not turn on"},
    {0x03, "Green Laser over temperature"},
    {0x10, "Blue Laser Not on"},
    {0x11, "Blue laser power is low"},
    {0x12, "Blue laser idle.  Remove idle command from macro"},
    {0x13, "Laser Shutter Failure. All Lasers turned off"},
    {0x21, "Anode stage not down. Sensor 1"},
    {0x22, "Anode stage not down. Sensor 2"},
    {0x24, "Anode stage not up. Sensor 3"},
    {0x25, "Anode stage not up. Sensor 2"},
    {0x26, "Anode stage not up. Sensor 1"},
    {0x2A, "Anode door open. Sensor 1"},
    {0x2B, "Anode door open. Sensor 2"},
    {0x2C, "Anode door open. Dual mechanical switch"},
    {0x2F, "Cannot lower anode stage with pressure on"},
    {0x30, "Anode step not completed within time limit"},
    {0x40, "Cathode door open. Sensor 1"},
    {0x41, "Cathode door open. Sensor 2"},
    {0x42, "Cannot lower cathode stage with pressure on"},
    {0x43, "Wrong Container on cathode stage"},
    {0x44, "Cathode Stage Not Down"},
    {0x45, "Cathode Stage Not Up"},
    {0x48, "No Container on cathode stage.  Stage cannot be raised"},
    {0x49, "Cathode step not completed within time limit"},
    {0x4A, "CapArray hldr UP"},
    {0x4B, "No Container on cathode stage after lowering stage."},
    {0x50, "Z_Unlock Fails"},
    {0x51, "Z_Lock Fails"},
    {0x52, "Idxr fails - L/R"},
    {0x53, "Idxr fails - F/B"},
    {0x54, "Array stg lower"},
    {0x55, "Array stg raise"},
    {0x56, "Use Index 1 - 4"},
    {0x57, "Idx not at POS 1"},
    {0x58, "Idx not at POS 2"},
    {0x59, "Idx not at POS 3"},
    {0x5A, "Idx not at POS 4"},
    {0x60, "Electrophoresis Compartment Door Open"},
    {0x61, "Filter Door Open"},
    {0x62, "Interlock System Failure; Service Door"},
    {0x63, "Interlock System Failure; Anode Stage"},
    {0x64, "Interlock System Failure; Cathode Stage"},
    {0x65, "Interlock System Failure; HV readback."},
    {0x66, "Interlock System Failure; Interlock open when all doors closed."},
    {0x80, "Clamp Locked"},
    {0x81, "Clamp is neither unlocked nor locked (unknown position)"},
    {0x82, "Clamp is unlocked"},
    {0x83, "Anode cover not locked"},
    {0xA0, "No LED display; a connection may be loose"},
    {0xC0, "Low-pressure supply is low"},
    {0xC1, "High-pressure supply is low"},
    {0xC2, "Pressure not vented"},
    {0xC4, "Compressed air supply is low"},
    {0xC6, "High-pressure supply is too high.  Pressure not applied."},
    {0xE0, "Pressure is on:  Cannot perform requested action"},
    {0xE1, "A command was issued while a command was in progress"},
    {0xFF, "An unknown command was sent to the interface board"},
};

std::string hexText(const char* format, std::uint16_t word)
{
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(word));
    return text;
}

std::span<const Row> maskTable(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Acquisition:
    case NodeKind::PhotoDiode:
        return kAcquisition;
    case NodeKind::Beam:
        return kBeam;
    case NodeKind::HighVoltage:
        return kHighVoltage;
    case NodeKind::Filter:
        return kFilter;
    case NodeKind::ScanStage:
        return kScanStage;
    case NodeKind::Temperature:
        return kTemperature;
    default:
        return {};
    }
}

} // namespace

std::string NodeErrorText(NodeKind kind, std::uint16_t word)
{
    if (word == 0)
        return "Normal";
    if (kind == NodeKind::CurrentMonitor)
        return hexText("Error 0x%x", word);
    if (kind == NodeKind::Interface) {
        for (const Row& row : kInterface)
            if (row.key == word)
                return row.text;
    } else {
        for (const Row& row : maskTable(kind))
            if (row.key & word)
                return row.text;
    }
    return hexText("Unknown Error 0x%x", word);
}

} // namespace morvel
