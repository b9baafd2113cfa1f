// NodeMenus.cpp -- the node command with its wait, and the menus of the high-voltage board and the
// oven with their diagnostics. The console prints its texts as the boards' service guides give
// them, misspellings ("diagnositc", "hexidecimal", "referance") included: keep them.
#include "scsidiag/Scsidiag.h"

#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <scanlink/NodeErrorTable.h>

#include "scsidiag/ResultCode.h"

namespace scsidiag {

namespace {

constexpr std::size_t kData = 32;
// The fallback of each item prompt here, so pressing Enter alone leaves a menu.
constexpr std::uint32_t kEndOfMenu = 255;

const char* const kNetworkError =
    "\n*** ECHELON NETWORK ERROR, BOARD IS NOT COMMUNICATING - STATUS UNKNOWN ***\n";

} // namespace

// Sends count data bytes of m_command to the node function nv, stored in header bytes 26 and 27.
// The caller fills the data first. Any reply code but the expected one is reported here, and the
// code is returned so that polling callers can tell a good answer from a failed one.
std::uint32_t Scsidiag::nodeCommand(std::uint16_t nv, std::uint16_t count)
{
    os::storeLE16(m_command, 26, nv);
    const std::uint32_t r = sendCommand(0x11, count);
    if (r != (op::kReceive | code::kInstrument))
        report(m_io, r);
    return r;
}

// Runs one full exchange: the command, polls until the board is no longer busy, then the request
// for the result. The reply to that last request is what rx8(), nodeWord() and errorReport() read
// afterwards. With command false nothing new is ordered, and the call just polls and reads the
// present state.
void Scsidiag::waitNode(const NodeWait& wait, bool command)
{
    if (command)
        nodeCommand(wait.commandNv, wait.commandCount);
    for (unsigned i = 0; i < wait.polls; ++i) {
        os::clock().sleepFor(std::chrono::milliseconds(wait.pauseMs));
        const std::uint32_t r = nodeCommand(wait.pollNv, wait.pollCount);
        m_io.put(".");
        // Bit 0x10 of the first data byte means busy, as in motorWait(), and it is looked at only
        // after a good reply.
        if (r == (op::kReceive | code::kInstrument) && (rx8(kData) & 0x10) == 0)
            break;
    }
    // Sent even when the polls ran out, so a caller cannot tell from this function that the board
    // was still busy.
    nodeCommand(wait.resultNv, wait.resultCount);
}

// Looks at bit 0x80 of the word at offset 28 in the last reply, so the answer holds only until the
// next exchange.
bool Scsidiag::nodeSilent() const
{
    return (rx16(28) & 0x80) != 0;
}

// Joins two reply bytes, high byte first, at an offset counted from the start of the data: 0x01
// and 0x2C give 300. The result is unsigned, so a caller that expects a negative number must cast
// it.
std::uint16_t Scsidiag::nodeWord(std::size_t at) const
{
    return static_cast<std::uint16_t>((rx8(kData + at) << 8) | rx8(kData + at + 1));
}

// Explains the error word in data bytes 1 and 2 of the last reply, so call it before anything else
// is sent. The flag picks the table of texts and also whether the raw word is printed.
void Scsidiag::errorReport(bool highVoltage)
{
    const std::uint16_t word = nodeWord(1);
    // Oven callers get no such line from here; ovenMenu() prints its own where it wants one.
    if (highVoltage)
        m_io.print("ERROR CONDITION(s):  error status = %x hex\n", word);
    // Must come before the test for 0, or a board that does not answer could be shown as having no
    // errors.
    if (nodeSilent()) {
        m_io.put(kNetworkError);
        return;
    }
    if (word == 0) {
        m_io.put("   No Errors\n");
        return;
    }
    // Every bit set gets its line, in the table's order.
    for (const NodeErrorRow& row :
         NodeErrorRows(highVoltage ? NodeErrorKind::HighVoltage : NodeErrorKind::Temperature))
        if (word & row.code)
            m_io.print("    %s\n", row.text);
}

// Stores the low 16 bits high byte first in data bytes 1 and 2, so 4400 (0x1130) becomes 0x11 and
// 0x30. Byte 0, the sub-command, is left as the caller set it.
void Scsidiag::setValue(std::uint32_t value)
{
    m_command[kData + 1] = static_cast<std::byte>((value >> 8) & 0xFF);
    m_command[kData + 2] = static_cast<std::byte>(value & 0xFF);
}

// Leaves 0x27 in the sub-command byte and its own answer in the receive buffer. A caller must read
// what it needs from the earlier reply first, and set the sub-command again before it goes on.
void Scsidiag::interlocks(bool afterStart)
{
    m_command[kData] = std::byte{0x27};
    waitNode(kHvDiagnostic);
    // 0 means that all interlocks are closed; any other value counts as open.
    if (rx8(kData + 1) == 0)
        m_io.put("All interlocks are all engaged\n");
    else if (afterStart)
        m_io.put("One or more interlocks are open. Voltage will come on when\n"
                 "all the interlocks are closed and Setpoint is above 0.\n\n");
    else
        m_io.put("One or more interlocks are open.\n");
}

// Loops over the items until 255 is entered. Each item fills m_command, runs waitNode() and prints
// from the reply that this leaves behind, so the order of sending and printing matters throughout.
void Scsidiag::highVoltageMenu()
{
    for (;;) {
        const std::uint32_t item = m_io.dec("\n1. Set Voltage\n2. Set Run Time\n3. Set Ramp Step Time\n"
                                            "4. Set Ramp Step Value\n5. Read Present Voltage & Status\n"
                                            "6. Run the High Voltage Diagnostics\n7. Start the High Voltage\n"
                                            "8. Stop the High Voltage\n\n:",
                                            kEndOfMenu);
        // The number chosen is the sub-command byte of everything the item sends, polls included.
        m_command[kData] = static_cast<std::byte>(item);
        // What items 1 to 4 differ in: the question, its default, the line that shows the result,
        // and the offset in the reply where the board gives the setpoint back.
        struct Setting {
            const char* question;
            std::uint32_t fallback;
            const char* shown;
            std::size_t at;
        };
        static constexpr Setting kSettings[] = {
            {"Input the desired Voltage (Volts) ", 0, "Volt Setpoint      %d\n", 9},
            {"Input the time the voltage will be on. (Seconds) ", 0, "Run Time Setpoint  %d\n", 13},
            {"Input the time for each step in a voltage ramp (mSec) ", 25, "Step Time Setpoint %d\n", 15},
            {"Input the value of each step in a voltage ramp (volts) ", 100, "Step Val Setpoint  %d\n", 17},
        };
        if (item >= 1 && item <= 4) {
            // Row 0 belongs to item 1, and the range test above keeps the index inside the table.
            const Setting& s = kSettings[item - 1];
            m_io.put(s.question);
            setValue(m_io.dec(">", s.fallback));
            waitNode(kHvCommand);
            // Polls and reads once more without repeating the command, so the setpoint printed is
            // the one the board holds, not the number typed.
            waitNode(kHvCommand, false);
            m_io.print(s.shown, nodeWord(s.at));
            errorReport(true);
        } else if (item == 5) {
            // Only reads; no setting is sent before the polls.
            waitNode(kHvCommand, false);
            if (nodeSilent()) {
                m_io.put(kNetworkError);
            } else {
                m_io.print("cmd %d\n", rx8(kData));
                m_io.print("Volt Setpoint      %d\n", nodeWord(9));
                m_io.print("Actual Voltage     %d\n", nodeWord(3));
                m_io.print("Current Limit      %d\n", nodeWord(11));
                m_io.print("Capillary Current  %d\n", nodeWord(5));
                m_io.print("Run Time Setpoint  %d\n", nodeWord(13));
                m_io.print("Step Time Setpoint %d\n", nodeWord(15));
                m_io.print("Step Val Setpoint  %d\n", nodeWord(17));
                // Has to stay ahead of interlocks(), whose own exchange replaces the reply that
                // holds the error word.
                errorReport(true);
                interlocks(false);
            }
        } else if (item == 6) {
            highVoltageDiagnostics();
        } else if (item == 7) {
            // Start is sub-command 5 and stop is 6, not the item numbers 7 and 8, so the byte set
            // at the top of the loop is replaced. The value bytes are cleared because these two
            // carry no setting.
            m_command[kData] = std::byte{5};
            setValue(0);
            m_io.put("WARNING: The HV has been turned ON. Press 5 to Check status.\n\n");
            waitNode(kHvCommand);
            interlocks(true);
            // interlocks() left its own code in this byte, so it is set back to 5 before the
            // status is read again.
            m_command[kData] = std::byte{5};
            waitNode(kHvCommand, false);
            m_io.print("Volt Setpoint      %d\n", nodeWord(9));
            errorReport(true);
        } else if (item == 8) {
            m_command[kData] = std::byte{6};
            setValue(0);
            m_io.put("The High Voltage has been turned OFF.\n");
            waitNode(kHvCommand);
            waitNode(kHvCommand, false);
            errorReport(true);
        } else {
            m_io.put("\nUnknown Command\n\n");
        }
        // Tested after the branches, so leaving with 255 first passes through the last one and
        // prints its message. The sub-command byte is cleared on the way out.
        if (item == kEndOfMenu) {
            m_command[kData] = std::byte{0};
            return;
        }
    }
}

// Runs one routine and returns to the menu above. The first switch asks for what the routine
// needs, waitNode() carries it out, and the second switch prints the answer.
void Scsidiag::highVoltageDiagnostics()
{
    m_io.put("\nSelect the desired diagnositc routine\n\n"
             "1.  Flash the LED              10. Check the Interlock Status\n"
             "2.  Read the DIP Switch        11. Check the +24V status\n"
             "3.  Set Voltage Setpoint DAC   12. Enable the +24V to the HV PS\n"
             "4.  Set Current limit DAC      13. Disable the +24V to the HV PS\n"
             "5.  Read any ADC input         14. Enable the HV output\n"
             "6.  Read the Voltage Setpoint  15. Disable the HV output\n"
             "7.  Read the Current Limit setpoint\n"
             "8.  Read Voltage readback from the HV PS\n"
             "9.  Read Current readback from the HV PS\n"
             "\n");
    const std::uint32_t item = m_io.dec(":", kEndOfMenu);
    // Sub-command for each item, with an unused entry at 0. Items 12 and 13 share 0x29, and 14 and
    // 15 share 0x2A; data byte 1 tells on from off.
    static constexpr std::uint8_t kCodes[] = {0,    0x0A, 0x0B, 0x20, 0x21, 0x26, 0x24, 0x25,
                                              0x22, 0x23, 0x27, 0x28, 0x29, 0x29, 0x2A, 0x2A};
    // Guards the index into kCodes. The default of 255 also ends here, so Enter alone runs
    // nothing.
    if (item < 1 || item > 15) {
        m_io.put("\nUnknown Command \n\n");
        return;
    }
    m_command[kData] = std::byte{kCodes[item]};
    switch (item) {
    case 3: {
        m_io.put("Set the Voltage Setpoint DAC output (at TP6).\n");
        m_io.put("Enter the desired High Voltage output from 0V - 20000V.");
        // Turns volts into DAC counts of 5 V each: 10000 V becomes 2000 counts. The division drops
        // the rest, so 10003 V is also sent as 2000 and shown as 10000.
        setValue((m_io.dec(">", 0) % 65536) / 5);
        break;
    }
    case 4:
        m_io.put("Set the Current Limit DAC output (at TP5).\n");
        m_io.put("Enter the desired Maximum current limit from 0V - 3000mAmps.");
        // The inverse of the n * 3 / 4 used for display: 3000 becomes 4000 counts and is shown as
        // 3000 again. Multiplying before dividing keeps the fraction from being lost early.
        setValue(m_io.dec(">", 3000) * 4 / 3);
        break;
    case 5:
        m_io.put(
            "Choose a specific ADC input, between 1 and 8.\n"
            "   1. Gound input\n   2. HV Actual Current monitor\n"
            "   3. HV Programmed Voltage Setpoint readback\n   4. HV Programmed Current Setpoint readback\n"
            "   5. 10V ref from Spellman HV PS\n   6. On Board +10V referance\n   7. +5V input\n"
            "   8. HV Actual Voltage monitor\n");
        // The inputs are numbered from 1 on the screen and from 0 on the board, so 8 is sent as 7.
        m_command[kData + 1] = static_cast<std::byte>(m_io.dec(">", 1) - 1);
        break;
    case 12:
    case 14:
        m_command[kData + 1] = std::byte{1};
        m_io.put(item == 12 ? "CAUTION, The +24V to the HV power supply is now ON\n"
                            : "CAUTION: The HV power supply is now ENABLED\n");
        break;
    case 13:
    case 15:
        m_command[kData + 1] = std::byte{0};
        m_io.put(item == 13 ? "The +24V to the HV power supply is now OFF\n"
                            : "The HV power supply is now DISABLED\n");
        break;
    default:
        break;
    }
    waitNode(kHvDiagnostic);
    // The 16-bit result in data bytes 1 and 2. Routines that answer with a single byte read
    // rx8(kData + 1) instead.
    const unsigned n = nodeWord(1);
    const char* const calibrated = "These values have been calibrated for the ADC error\n\n";
    // Items 1 and 12 to 15 have no case here because they have no reading to show.
    switch (item) {
    case 2:
        m_io.print("Dip switch = %x hexidecimal\n", rx8(kData + 1));
        break;
    case 3:
        m_io.put("The Voltage Setpoint DAC output was set to:\n");
        m_io.print("     = %d ADC counts\n", n);
        // One count is 2.5 mV, written as 5 / 2 to stay in whole numbers: 2000 counts give 5000
        // mV, and 10000 V in the line below.
        m_io.print("     = %d mVolts at TP6; the voltage setpoint DAC output\n", n * 5 / 2);
        m_io.print("     = %d Volts at the High Voltage output\n", n * 5);
        break;
    case 4:
        m_io.put("The Current Limit DAC output was set to:\n");
        m_io.print("     = %d ADC counts\n", n);
        m_io.print("     = %d mVolts at TP5\n", n * 5 / 2);
        // Four counts make 3 units of current, so 4000 counts show as 3000.
        m_io.print("     = %d uAmps Max limit at the High Voltage output\n", n * 3 / 4);
        break;
    case 5:
        m_io.print("The ADC reading is = %d counts\n", n);
        m_io.put("This value has NOT been calibrated for any ADC error\n\n");
        break;
    case 6:
        m_io.put("The ADC reading of the Voltage Setpoint out to the HV PS is:\n");
        m_io.print("     = %d ADC counts\n", n);
        m_io.print("     = %d mVolts at TP6; the voltage setpoint DAC output\n", n * 5 / 2);
        m_io.print("     = %d Volts at the High Voltage output\n", n * 5);
        m_io.put(calibrated);
        break;
    case 7:
        m_io.put("The ADC reading of the Current Limit Setpoint of the HV PS is:\n");
        m_io.print("     = %d ADC counts\n", n);
        m_io.print("     = %d mVolts at TP5; the Current limit DAC output\n", n * 5 / 2);
        m_io.print("     = %d uAmps MAX limit at the High Voltage output\n", n * 3 / 4);
        m_io.put(calibrated);
        break;
    case 8:
        m_io.put("The ADC reading for the HV PS voltage readback is:\n");
        m_io.print("     = %d ADC counts\n", n);
        m_io.print("     = %d mVolts at the readback pin (J5.7)\n", n * 5 / 2);
        m_io.print("     = %d Volts at the High Voltage output\n", n * 5);
        m_io.put(calibrated);
        break;
    case 9:
        m_io.put("The ADC reading for the HV PS Current readback is:\n");
        m_io.print("     = %d ADC counts\n", n);
        m_io.print("     = %d mVolts at the readback pin (J5.6)\n", n * 5 / 2);
        m_io.print("     = %d uAmps on the High Voltage output\n", n * 3 / 4);
        m_io.put(calibrated);
        break;
    case 10:
        m_io.put(rx8(kData + 1) == 0 ? "All interlocks are all engaged\n"
                                     : "One or more interlocks are open.\n");
        break;
    case 11:
        // Here 0 means off, whereas for the interlocks in item 10 it is the good state.
        m_io.put(rx8(kData + 1) == 0 ? "The +24V to the HV power supply is OFF\n"
                                     : "The +24V to the HV power supply is ON\n");
        break;
    default:
        break;
    }
}

// Built like highVoltageMenu(): the item number is the sub-command, and each branch prints from
// the reply that its last waitNode() left.
void Scsidiag::ovenMenu()
{
    for (;;) {
        const std::uint32_t item =
            m_io.dec("\n1. Set Temperature\n2. Turn oven ON of OFF\n3. Read Present Temperature and Status\n"
                     "4. Run the Temperature Diagnostics\n\n:",
                     kEndOfMenu);
        m_command[kData] = static_cast<std::byte>(item);
        // The board sends hundredths of a degree, so 4400 is shown as 44.00.
        auto degrees = [&](std::size_t at) { return nodeWord(at) / 100.0; };
        if (item == 1 || item == 2) {
            m_io.put(item == 1 ? "Input the desired Temperature in 1/100 degC (ie; 4400=44.00)"
                               : "Enter a 0 to turn the oven off, a 1 to turn it on.");
            // The same two bytes carry either the temperature in hundredths or the on/off flag;
            // the sub-command tells the board which.
            setValue(m_io.dec(">", item == 1 ? 4400 : 1));
            waitNode(kOvenCommand);
            waitNode(kOvenCommand, false);
            if (item == 1)
                m_io.print("Temperature Setpoint  = %.2f degC\n", degrees(3));
            errorReport(false);
        } else if (item == 3) {
            // Reads the present state without sending a setting, then prints everything from that
            // one reply.
            waitNode(kOvenCommand, false);
            if (nodeSilent()) {
                m_io.put(kNetworkError);
            } else {
                m_io.print("cmd %d\n", rx8(kData));
                m_io.print("Temperature Setpoint  = %.2f degC\n", degrees(3));
                m_io.print("Real Temp of Sensor1  = %.2f degC\n", degrees(5));
                m_io.print("Real Temp of Sensor2  = %.2f degC\n", degrees(15));
                m_io.print("Real Temp of Sensor3  = %.2f degC\n", degrees(17));
                // The error can lie on either side of the setpoint, hence the signed cast: 0xFF38
                // is shown as -2.00 and not 653.36.
                m_io.print("Error from setpoint   = %.2f degC\n",
                           static_cast<std::int16_t>(nodeWord(7)) / 100.0);
                // Sent in tenths of a percent, so 505 is shown as 50. The cooler value below is
                // already in percent.
                m_io.print("Heater Pulse Width    = %d percent\n", nodeWord(9) / 10);
                m_io.print("Cooler Pulse Width    = %d percent\n", nodeWord(11));
                m_io.print("Boost heater status   = %d (1=ON, 0=OFF)\n", nodeWord(13));
                // Printed here because errorReport() leaves the raw status word out for the oven.
                m_io.print("ERROR CONDITION(s):  error status = %x hex\n", nodeWord(1));
                errorReport(false);
            }
        } else if (item == 4) {
            ovenDiagnostics();
        } else {
            m_io.put("\nUnknown Command \n\n");
        }
        if (item == kEndOfMenu) {
            m_command[kData] = std::byte{0};
            return;
        }
    }
}

// Runs one routine and returns: look up the code, ask for at most one value byte, send, and print
// the reading if the routine has one.
void Scsidiag::ovenDiagnostics()
{
    m_io.put("\nSelect the desired diagnositc routine\n\n"
             "1.  Read Temp sensor #1         13. Turn Oven On/Off\n"
             "2.  Read Temp sensor #2         14. Set Heater Percentage\n"
             "3.  Read Temp sensor #3         15. Set Cooler Percentage\n"
             "4.  FlashLED                    16. Set P Constant\n"
             "5.  Read Dip Switch             17. Set I Constant\n"
             "6.  Read any ADC input          18. Set D Constant\n"
             "7.  Turn 1st heaters On/Off     19. Set Time between readings\n"
             "8.  Turn 2nd heaters On/Off     20. Set I term loop Constant\n"
             "9.  Turn Coolers On/Off         21. Set D term loop Constant\n"
             "10. Turn Blower On/Off          22. Read all oven and PID Values\n"
             "11. Turn Spare output 1 On/Off  23. Condition of Heater PS\n"
             "12. Turn Spare output 2 On/Off  24. Condition of Cooler PS\n"
             "\n");
    const std::uint32_t item = m_io.dec(":", kEndOfMenu);
    // Must stay ahead of the lookup in kCodes, which has entries up to 24. Enter alone gives 255
    // and stops here.
    if (item < 1 || item > 24) {
        m_io.put("\nUnknown Command \n\n");
        return;
    }
    // Sub-command for each item, entry 0 unused. Item 22 has the same code as item 1 because it
    // starts by reading the first sensor; its second request is made further down.
    static constexpr std::uint8_t kCodes[] = {0,    0x20, 0x21, 0x22, 0x0A, 0x0B, 0x23, 0x24, 0x25,
                                              0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E,
                                              0x2F, 0x30, 0x31, 0x32, 0x20, 0x34, 0x35};
    const char* const onOff = "Enter a '0' for Off, or a '1' for ON.";
    const char* const pid = "Enter a number from 2 to 127. Or enter '1' to use the default value\n";
    // One row for each item that needs a value. Rows must stay in item order because they are
    // found by item - 6.
    struct Ask {
        const char* text;
        std::uint32_t fallback;
    };
    // The texts before the value prompt of items 6 to 21 (index item - 6).
    const Ask asks[] = {
        {"Choose a specific ADC input, between 1 and 8.", 1},
        {"Enable or disable the primary heaters. Turn oven off first.\n", 1},
        {"Enable or disable the boost heaters. Turn oven off first.\n", 1},
        {"Enable or disable the coolers. Turn oven off first.\n", 1},
        {"Enable or disable the AC crossflow blower. Turn oven off first.\n", 1},
        {"Enable or disable spare output #1.\n", 1},
        {"Enable or disable spare output #2.\n", 1},
        {"Turn the entire temperature chamber On or Off.\n", 1},
        {"Set the Heater PWM to a set percentage. Oven must be OFF!\nEnter the desired percentage from 0 to "
         "100.",
         0},
        {"Set the Cooler PWM to a set percentage. Oven must be OFF!\nEnter the desired percentage from 0 to "
         "100.\n",
         0},
        {"Set the proportional constant of the PID equation\n", 1},
        {"Set the integral constant of the PID equation\n", 1},
        {"Set the derivative constant of the PID equation\n", 1},
        {"Set the time between readings and calculations.\nEnter the number of mSeconds from 2 to 255.\n"
         "Or enter '0',or '1' to use the default value.",
         1},
        {"Set the cycles between each recalc of the I term.\nEnter a number from 1 to 255.\n", 0},
        {"Set the cycles between each recalc of the D term.\nEnter a number from 1 to 255.\n", 0},
    };
    m_command[kData] = std::byte{kCodes[item]};
    if (item == 22)
        m_io.put("Read in all the current PID equation values.\n");
    if (item >= 6 && item <= 21) {
        const Ask& a = asks[item - 6];
        m_io.put(a.text);
        // Items 7 to 13 are all switches, so they share one closing question that is not repeated
        // in the table.
        if (item >= 7 && item <= 13)
            m_io.put(onOff);
        // The three PID constants share the range text; only the line about taking a term out
        // differs.
        if (item >= 16 && item <= 18) {
            m_io.put(pid);
            m_io.put(item == 16   ? "Or enter a '0' to take the P term out of the equation"
                     : item == 17 ? "Or enter a '0' to take the I term out of the equation"
                                  : "Or enter a '0' to take the D term out of the equation");
        }
        const std::uint32_t v = m_io.dec(">", a.fallback);
        // One byte is sent, the low 8 bits of the entry. ADC inputs are counted from 0 on the
        // board, so input 1 is sent as 0.
        m_command[kData + 1] = static_cast<std::byte>(item == 6 ? v - 1 : v);
    }
    waitNode(kOvenDiagnostic);
    // Kept in a variable, as the second exchange of item 22 replaces the reply it comes from.
    const unsigned r = nodeWord(1);
    // Item 4 and items 7 to 21 have no case here: they set or switch something and have no reading
    // to print.
    switch (item) {
    case 1:
    case 2:
    case 3:
        m_io.print("Temperature of sensor %d = %d 1/100s Deg C\n", static_cast<int>(item), r);
        break;
    case 5:
        m_io.print("Dip switch = %x hexidecimal\n", rx8(kData + 1));
        break;
    case 6:
        m_io.print("The ADC reading is = %d counts\n", r);
        break;
    case 22:
        m_io.print("The current temperature = %d 1/100s Deg C\n", r);
        // The PID values need a second request with sub-command 0x33. The words read below come
        // from its reply, where the offsets have other meanings than in the first one.
        m_command[kData] = std::byte{0x33};
        waitNode(kOvenDiagnostic);
        m_io.print("The Error from setpoint = %d 1/100s Deg C\n", nodeWord(3));
        m_io.print("The Heater PWM = %d out of 1000\n", nodeWord(1));
        // A single byte, unlike its neighbours, which are 16-bit words.
        m_io.print("The Cooler PWM = %d percent\n", rx8(kData + 11));
        m_io.print("The P term of the equaion = %d \n", nodeWord(5));
        m_io.print("The I term of the equaion = %d \n", nodeWord(7));
        m_io.print("The D term of the equaion = %d \n", nodeWord(9));
        break;
    case 23:
        // Only the value 1 counts as on; anything else is shown as off.
        m_io.put(rx8(kData + 1) == 1 ? "\nThe heater power supply is ON\n"
                                     : "\nThe heater power supply is OFF\n");
        break;
    case 24:
        m_io.put(rx8(kData + 1) == 1 ? "\nThe TE Cooler power supply is ON\n"
                                     : "\nThe TE Cooler power supply is OFF\n");
        break;
    default:
        break;
    }
}

} // namespace scsidiag
