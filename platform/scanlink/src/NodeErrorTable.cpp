// NodeErrorTable.cpp -- the node error tables, the one place their default texts are written.
#include <scanlink/NodeErrorTable.h>

#include <iterator>

namespace {

// Several texts carry the boards' own spelling ("temperture", "course steps"); programs and logs
// show them byte for byte, so keep it.
constexpr NodeErrorRow kPreampRows[] = {
    {0x1, "The offset calibration for preamp channel #1 failed."},
    {0x2, "The offset calibration for preamp channel #2 failed."},
    {0x4, "The full scale calibration for preamp channel #1 failed."},
    {0x8, "The full scale calibration for preamp channel #2 failed."},
    {0x10, "The linearity test for preamp channel #1 failed."},
    {0x20, "The linearity test for preamp channel #2 failed."},
    {0x8000, "An unknown command was just sent to the preamp board."},
};

// Each code here is one bit, so an error word can carry several of these conditions at once: 0x5
// is 0x1 and 0x4 together. A new row needs a bit of its own, because a value such as 0x3 could not
// be told from the first two rows set together.
constexpr NodeErrorRow kBeamRows[] = {
    {0x1, "Cannot move the laser shutter to cover the home switch"},
    {0x2, "Cannot move the laser shutter to uncover the home switch"},
    {0x4, "Cannot move the primary beam splitter to cover the flag"},
    {0x8, "Cannot move the primary beam splitter to uncover the flag"},
};

// One bit per row, and the rows do not run in ascending order: 0x4000 and 0x8000 stand before the
// self-test bits 0x200 to 0x2000. Code that walks the rows from NodeErrorRows meets them in this
// order, so sorting them by code would change the order in which it finds the texts. The bits
// 0x40, 0x80 and 0x100 have no row and therefore no text.
constexpr NodeErrorRow kHighVoltageRows[] = {
    {0x1, "Electrophoresis Voltage has been shut off"},
    {0x2, "DANGER! HV power supply is on when it should be off. Call service!"},
    {0x4, "A High Voltage interlock is open"},
    {0x8, "Electrophoresis Voltage could not maintain setpoint"},
    {0x10, "Electrophoresis Voltage was above setpoint"},
    {0x20, "Electrophoresis Current above 3000uA maximum. Check Gel concentration and Voltage level"},
    {0x4000, "Out of range data sent to HV board, setpoint not changed"},
    {0x8000, "An unknown command was sent to the HV controller"},
    {0x200, "High Voltage self test failure - A/D converter"},
    {0x400, "High Voltage self test failure - +10 volt reference"},
    {0x800, "High Voltage self test failure - Voltage D/A converter"},
    {0x1000, "High Voltage self test failure - Current D/A converter"},
    {0x2000, "High Voltage self test failure - +5V supply voltage"},
};

// The bits alternate between the two filters: 0x1 and 0x4 belong to filter 1, 0x2 and 0x8 to
// filter 2. A word of 0x5 thus describes filter 1 alone, failing both ways.
constexpr NodeErrorRow kFilterRows[] = {
    {0x1, "Filter 1 cannot get home"},
    {0x2, "Filter 2 cannot get home"},
    {0x4, "Filter 1 was commanded to move to uncover the home sensor but the home sensor is still covered"},
    {0x8, "Filter 2 was commanded to move to uncover the home sensor but the home sensor is still covered"},
};

// The twelve rows take the bits 0x1 to 0x800 without a gap. The texts of 0x10 and 0x20 are written
// as adjacent literals, which the compiler joins into one string with nothing added between them;
// the space at the end of each piece and the double spaces after full stops are part of the text.
// Those two texts differ only in "course" and "fine", so an edit to one usually belongs in the
// other.
constexpr NodeErrorRow kScanStageRows[] = {
    {0x1, "The secondary beam splitter can't move to uncover the home sensor"},
    {0x2, "Cannot move the secondary beam splitter to cover the home sensor"},
    {0x4, "Cannot find both edges of the stage flag moving the motor on course steps"},
    {0x8, "Cannot find both edges of the stage flag moving the motor on fine steps"},
    {0x10, "The inside edge of the stage flag was found but was unable to uncover flag.  Flag was found "
           "covered but "
           "should be uncovered.  Stage was driven using course drive steps."},
    {0x20, "The inside edge of the stage flag was found but was unable to uncover flag.  Flag was found "
           "covered but "
           "should be uncovered.  Stage was driven using fine drive steps."},
    {0x40, "Scan stage motor can't get to home sensor"},
    {0x80, "The end of travel for the focus motor was encountered moving the stage toward the arrays."},
    {0x100, "The end of travel for the focus motor was encountered moving the stage away from the arrays."},
    {0x200, "Unable to find home position"},
    {0x400, "Command sent during while scanning.   Command ignored."},
    {0x800, "Number of steps to move focus during scan too big."},
};

// As with the high voltage rows, 0x4000 and 0x8000 report a bad setpoint and an unknown command,
// and stand before the self-test bits. Here 0x100 and 0x2000 have no row.
constexpr NodeErrorRow kTemperatureRows[] = {
    {0x1, "The temperature is not at setpoint"},
    {0x2, "Power to the heaters has been lost"},
    {0x4, "Power to the Coolers has been lost"},
    {0x8, "The temperature control is off"},
    {0x10, "The electrophoresis compartment door is open"},
    {0x20, "A temperature sensor is bad, oven has been shut down"},
    {0x40, "Heaters on; temperture not rising.  Oven shut down!"},
    {0x80, "One or more of the TE Coolers has failed"},
    {0x4000, "Out of range data sent to tmpr, setpoint not changed"},
    {0x8000, "Unknown command was sent to Temperature controller"},
    {0x200, "Self test failure - A/D ground input test"},
    {0x400, "Self test failure - A/D 1K reference test"},
    {0x800, "Self test failure - A/D 10K reference test"},
    {0x1000, "Self test failure - A/D Maximum reference test"},
};

// The scan controller numbers its "Intc error %d" line by the row, so the order is part of its
// output. A zero word is no code; the scan controller matches it with its own last row.
constexpr NodeErrorRow kInterfaceRows[] = {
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
// Stops the build when a row is added or dropped without this count being changed too, since
// either would shift the number of every row after it. It checks the count alone: two rows swapped
// still make 58, so the order has to be kept by hand.
static_assert(std::size(kInterfaceRows) == 58);

} // namespace

// Gives a view of the table itself, not a copy. The tables have static storage, so the span and
// its texts stay valid for the whole run of the program. The rows hold the default texts; a caller
// with its own wording passes each row through NodeErrorRowText.
std::span<const NodeErrorRow> NodeErrorRows(NodeErrorKind kind)
{
    // Interface rows need different handling from the others: their codes are whole values, not
    // bits. 0x03 is a code of its own there, not 0x01 and 0x02 together, so that table has to be
    // matched by equality.
    switch (kind) {
    case NodeErrorKind::Preamp:
        return kPreampRows;
    case NodeErrorKind::Beam:
        return kBeamRows;
    case NodeErrorKind::HighVoltage:
        return kHighVoltageRows;
    case NodeErrorKind::Filter:
        return kFilterRows;
    case NodeErrorKind::ScanStage:
        return kScanStageRows;
    case NodeErrorKind::Temperature:
        return kTemperatureRows;
    case NodeErrorKind::Interface:
        return kInterfaceRows;
    }
    // A value that matches no case yields an empty span, so a loop over the rows simply does
    // nothing.
    return {};
}

// Picks the text for one row, with an override of the same code taking precedence over the
// default. Codes are unique only within one table (0x1 occurs in all of them), so the overrides
// must be those of the row's own kind. The pointer returned is the one held by the override or by
// the row; no text is copied, so an override's text must outlive its use.
const char* NodeErrorRowText(const NodeErrorRow& row, std::span<const NodeErrorRow> overrides)
{
    // The first match wins, so a later override with the same code has no effect.
    for (const NodeErrorRow& own : overrides)
        if (own.code == row.code)
            return own.text;
    return row.text;
}

// Looks a whole interface code up by equality, then lets NodeErrorRowText choose the wording. For
// 0x13 it stops at the laser shutter row and returns that text or its override.
const char* InterfaceErrorText(std::uint16_t code, std::span<const NodeErrorRow> overrides)
{
    // The table decides which codes exist: an override for a code without a row, say 0x04, is
    // never looked at.
    for (const NodeErrorRow& row : kInterfaceRows)
        if (row.code == code)
            return NodeErrorRowText(row, overrides);
    // Null means the code has no row, which includes 0, so callers must test the result before
    // using it as a string.
    return nullptr;
}
