// InterfaceMenu.cpp -- the interface board: stages, clamp, pressures, lasers, indexer, doors, its
// two LCD panels and the displays of its sensors.
#include "scsidiag/Scsidiag.h"

#include <algorithm>
#include <cstring>

#include <os/ByteOrder.h>
#include <os/Clock.h>

#include "scsidiag/ResultCode.h"

namespace scsidiag {

namespace {

// Drives the interface board from a decimal menu. An item becomes a command byte in the first data
// byte of the shared m_command, with parameters in the bytes after it; interfaceCommand sends it
// and interfaceWait polls until the board is no longer busy, then looks for an error. Sensor items
// follow this with a read of the sensor variable, and the display methods decode the bytes of that
// latest reply. Parameters must therefore be stored before interfaceCommand, and the sensor read
// must come directly before a display.
constexpr std::size_t kData = 32;
constexpr std::uint32_t kInstrumentReply = op::kReceive | code::kInstrument;
// Indexes of the board's network variables: one takes commands, one takes the solenoid board's
// test and cycle commands, and one returns sensor bytes and the error code.
constexpr std::uint16_t kCommandNv = 0x33, kSolenoidNv = 0x2B, kSensorNv = 0x34;
// Data length sent with the commands to kSolenoidNv.
constexpr std::uint16_t kSolenoidCount = 28;

const char* const kNetworkError =
    "\n*** ECHELON NETWORK ERROR, BOARD IS NOT COMMUNICATING - STATUS UNKNOWN ***\n";

const char* const kInterfaceMenu =
    "0.  Raise cathode Stage  2.  Raise Anode Stage    \n"
    "1.  Lower Cathode Stage  3.  Lower Anode Stage    \n"
    "16. Clamp Lock           17. Clamp Unlock         \n"
    "4.  High Pressure On     6.  Low Pressure On      \n"
    "5.  High Pressure Off    7.  Low Pressure Off     \n"
    "9.  Green Laser Off      11. Red Laser Off        \n"
    "8.  Green Laser On       10. Red Laser On         \n"
    "12. Blue Laser Idle      13. Blue Laser Off       14. Blue Laser Run       \n"
    "\n"
    "19. Program DAC          20. Program Cathode LCD  21. Program Anode LCD    \n"
    "15. Read INTC Status     18. Read Bottle Pressure 24. Run Macros           \n"
    "27. Wiggle Cat Stage     28. Vent Pressure        29. Vent Pressure on     \n"
    "30. Vent Pressure off    \n"
    "31. Read Sensor Status   32. Read High Pressure A/D\n"
    "33. Open Service Door Latch\n"
    "34. Read Cathode Sensors 35. Read Anode Sensors\n"
    "41. Home Indexer\n"
    "42. Indexer to Pos2\n"
    "43. Indexer to Pos3\n"
    "44. Indexer to Pos4\n"
    "45. Raise Cap Stage\n"
    "46. Lower Cap Stage\n"
    "51. Set Index to Pos 1\n"
    "52. Set Index to Pos 2\n"
    "53. Set Index to Pos 3\n"
    "54. Set Index to Pos 4\n"
    "80. Poll Indexer Sensors on Cat LCD      81. Stop Polling Indexer Sensors \n"
    "90. Cat Indexer Cycle\n"
    "91. Stop Indexer Cycle\n"
    "92. Open Cathode Door\n"
    " ***** PCB TEST COMMANDS - NOT TO BE RUN IN SYSTEMS ****\n"
    "36. Start Sol Diag           (PCB Test ONLY)\n"
    "37. Stop Sol Diag            (PCB Test ONLY)\n"
    "38. Start Sol Diag - ALL ON  (PCB Test ONLY)\n"
    "39. Start Sol Diag - ALL OFF (PCB Test ONLY)\n";

/// The indexer's code of positions 1 to 4.
constexpr std::uint8_t kIndexCode[] = {3, 2, 1, 4};

const char* const kOpen = "*Open*";
const char* const kClosed = "*Closed*";
const char* const kNotBlocked = "*Not Blocked*";
const char* const kBlocked = "*Blocked*";
const char* const kFalse = "FALSE";
const char* const kTrue = "TRUE ";

// One line of the sensor display. The texts are chosen by the raw bit, so the polarity lives in
// the table: bit 4 of Sensor3 prints FALSE when set, while bit 2 of Sensor5 prints TRUE.
struct BitRow {
    int bit;
    const char* label;
    const char* set;
    const char* clear;
};

// One sensor byte with the bits worth showing. The heading is used as a print format and must take
// exactly one integer, the raw byte.
struct SensorByte {
    const char* heading;
    std::vector<BitRow> rows;
};

// Describes the sensor bytes in the order of the reply: entry k explains data byte 1 + k, so
// entries can't be reordered or left out. A bit without a row is not shown. The table is built on
// the first call and then reused.
const std::vector<SensorByte>& sensorBytes()
{
    static const std::vector<SensorByte> kBytes = {
        {"Sensor1 %#x\n",
         {{0, "Cathode stage up mechanical          ", kOpen, kClosed},
          {1, "Cathode stage down mechanical        ", kOpen, kClosed},
          {2, "Cathode stage in left (1) mechanical ", kOpen, kClosed},
          {3, "Cathode stage in right (2) mechanical", kOpen, kClosed},
          {4, "Cathode array stage mechanical       ", kOpen, kClosed}}},
        {"Sensor2 %#x\n",
         {{0, "Anode stage up 2 Optical     ", kNotBlocked, kBlocked},
          {1, "Anode stage up 1 Optical     ", kNotBlocked, kBlocked},
          {2, "Clamp unlocked Optical       ", kNotBlocked, kBlocked},
          {3, "Clamp locked Optical         ", kNotBlocked, kBlocked},
          {4, "Retainer ring locked Optical ", kNotBlocked, kBlocked},
          {5, "Anode stage up 3 mechanical  ", kOpen, kClosed},
          {6, "Anode slide in 1 Optical     ", kNotBlocked, kBlocked},
          {7, "Anode slide in 2 Optical     ", kNotBlocked, kBlocked}}},
        {"Sensor3 %#x\n",
         {{0, "Filter door closed mech    ", kOpen, kClosed},
          {2, "Service door switch 1 mech ", kOpen, kClosed},
          {3, "Service door switch 2 mech ", kOpen, kClosed},
          {4, "L_V9 INTC_PCB              ", kFalse, kTrue},
          {5, "4x96 CATHODE ASSY PRESENT  ", kOpen, kClosed},
          {6, "L_INTERLOCK                ", kOpen, kClosed},
          {7, "H_VERSION_6                ", kOpen, kClosed}}},
        {"Sensor4 %#x\n",
         {{0, "B1(Y FRONT)   ", kNotBlocked, kBlocked},
          {2, "B2(Y BACK)    ", kNotBlocked, kBlocked},
          {4, "A1(X LEFT)    ", kNotBlocked, kBlocked},
          {5, "A2(X RIGHT)   ", kNotBlocked, kBlocked},
          {6, "Z_LOCK_SENSOR ", kNotBlocked, kBlocked}}},
        {"Sensor5 %#x\n",
         {{2, "H_VESTRIN", kTrue, kFalse},
          {5, "GRN_LSR_PWR_BAD ", kFalse, kTrue},
          {6, "GRN_LSR_FLT     ", kFalse, kTrue},
          {7, "LSR_PS_4611     ", kFalse, kTrue}}},
        {"Sensor Data %#x\n",
         {{0, "Led board                 ", "PRESENT", "NOT PRESENT"},
          {1, "Cat conn board            ", "NOT PRESENT", "PRESENT"},
          {2, "Green laser               ", "OFF", "ON"},
          {3, "Pressure source           ", "NITROGEN", "COMP_AIR"},
          {4, "Green laser interlock     ", "OFF", "ON"},
          {5, "Low pressure switch mech  ", "FALSE", "TRUE"},
          {6, "High pressure switch mech ", "FALSE", "TRUE"},
          {7, "Pres Conn PCA             ", "NOT PRESENT", "PRESENT"}}},
        {"Laser Status %#x\n",
         {{0, "Blue laser Fan on mechanical     ", kOpen, kClosed},
          {1, "Blue Laser Air flow ok high true ", kTrue, kFalse},
          {2, "Blue Laser power on low true     ", kTrue, kFalse},
          {3, "Blue Laser on high true          ", kTrue, kFalse},
          {4, "Blue Laser run high true         ", kTrue, kFalse},
          {5, "Blue laser air flow high true    ", kTrue, kFalse},
          {6, "Blue Laser is on high true       ", kTrue, kFalse},
          {7, "Laser is at full power high true ", kTrue, kFalse}}},
    };
    return kBytes;
}

// Decodes the tank from the first sensor byte. The stage switches are tested first, so a tank is
// named only when the stage is down and in.
const char* cathodeTank(unsigned sensor1)
{
    if (sensor1 & 0x02)
        return "*Stage not down* ";
    // Either of the two stage-in switches being open is enough, since the mask covers bits 2 and
    // 3.
    if (sensor1 & 0x0C)
        return "*Stage not in* ";
    // Bits 5 and 6 form a number from 0 to 3: 0x20 gives 1, a tank, and 0x60 gives 3, no tank. The
    // value 2, as from 0x40, has no meaning here and falls to the default.
    switch ((sensor1 >> 5) & 3) {
    case 3:
        return "*No Tank Present*";
    case 1:
        return "*Tank Present*   ";
    case 0:
        return "Microtiter Plate";
    default:
        return "*Software PROBLEM*";
    }
}

const char* state(unsigned byte, int bit, const char* set, const char* clear)
{
    return (byte >> bit) & 1 ? set : clear;
}

} // namespace

// Sends one command and waits for it to end. Only the command byte is set here; further parameters
// must already be in m_command. Returns false if the board reported an error, which has then been
// printed.
bool Scsidiag::interfaceCommand(std::uint8_t command, std::uint16_t nv, std::uint16_t count)
{
    m_command[kData] = std::byte{command};
    nodeCommand(nv, count);
    return interfaceWait();
}

// Polls the board's status, then fetches and prints the error if one is flagged. It can be called
// without a command to read the present state, as menu item 15 does. True means that no error was
// reported.
bool Scsidiag::interfaceWait()
{
    // Gives the board time to take up the command, so that the first poll does not see it idle
    // from before.
    os::clock().sleepFor(std::chrono::milliseconds(500));
    // Each round sleeps half a second, so 120 rounds make about a minute besides the time of the
    // exchanges.
    for (int i = 0; i < 120; ++i) {
        const std::uint32_t r = nodeCommand(0x0C, 16);
        os::clock().sleepFor(std::chrono::milliseconds(500));
        m_io.put(".");
        // Bit 0x10 of the first status byte means still busy. A failed exchange does not count as
        // finished, whatever the receive buffer holds.
        if (r == kInstrumentReply && (rx8(kData) & 0x10) == 0)
            break;
    }
    m_io.put("\n");
    // Bit 0x04 flags an error. The code itself is not in this reply, so a second read of the
    // sensor variable is needed, and that replaces the status data.
    if ((rx8(kData) & 0x04) == 0)
        return true;
    nodeCommand(kSensorNv, 16);
    const unsigned error = nodeWord(8);
    // A flag with an error code of 0 is treated as no error.
    if (error == 0)
        return true;
    m_io.put("*******************************************************\n");
    m_io.put(interfaceErrorText(error));
    m_io.put("\n");
    m_io.put("*******************************************************\n");
    return false;
}

// Asks for one line of a panel and sends it. The command byte selects both panel and line; the
// text starts at data byte 6.
void Scsidiag::lcdLine(std::uint8_t command, const char* prompt)
{
    m_io.put(prompt);
    m_io.put("1-------------16\n");
    // Cut to the 16 characters of a panel line, so the copy below stays within its field.
    const std::string text = m_io.line().substr(0, 16);
    // Blanks the field first, since m_command may still hold the characters of an earlier, longer
    // line.
    std::memset(m_command.data() + kData + 6, ' ', 16);
    std::memcpy(m_command.data() + kData + 6, text.data(), text.size());
    // Ends the text. A full 16 characters put the zero at data byte 22, just behind the field.
    m_command[kData + 6 + text.size()] = std::byte{0};
    interfaceCommand(command);
}

// Prints all the sensor bytes bit by bit, using the table. It sends nothing itself: the caller
// must have just read kSensorNv.
void Scsidiag::sensorDisplay()
{
    m_io.put("\n");
    const auto& bytes = sensorBytes();
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        // The sensor bytes start at data byte 1, so the seven table entries cover bytes 1 to 7.
        const unsigned value = rx8(kData + 1 + k);
        m_io.print(bytes[k].heading, value);
        for (const BitRow& row : bytes[k].rows)
            m_io.print("BIT %d    %s \t %s\n", row.bit, row.label, state(value, row.bit, row.set, row.clear));
        m_io.put("\n");
        // The tank is coded in bits of the first byte, so it is shown right after that byte's
        // rows.
        if (k == 0)
            m_io.print("Cathode Tank %s\n\n", cathodeTank(value));
    }
    m_io.print("Last Index Pos = %d\n", rx8(kData + 12));
}

// Shows the cathode side from sensor bytes 1 and 4 of the latest kSensorNv read, with the indexer
// sensors combined into positions.
void Scsidiag::cathodeDisplay()
{
    const unsigned s1 = rx8(kData + 1), s4 = rx8(kData + 4);
    m_io.put("\n");
    m_io.print("Cathode stage up mechanical %s", state(s1, 0, kOpen, kClosed));
    m_io.put("\t");
    m_io.print("Cathode stage down mechanical %s\n\n", state(s1, 1, kOpen, kClosed));
    m_io.print("Cathode stage in left (1) mechanical %s\n", state(s1, 2, kOpen, kClosed));
    m_io.print("Cathode stage in right (2) mechanical %s\n\n", state(s1, 3, kOpen, kClosed));
    m_io.print("Cathode array stage mechanical %s\n\n", state(s1, 4, "*Up*", "*Down*"));
    m_io.print("Cathode Tank %s\n\n", cathodeTank(s1));
    // An indexer sensor reads 0 when it is blocked, that is, at its position. With s4 = 0x11 bit 0
    // is set and bit 2 clear, giving Y2; bit 4 is set and bit 5 clear, giving X2. If both bits of
    // an axis are set, the position is unknown.
    m_io.print("Indexer Y Position is %s\n", (s4 & 0x01) == 0   ? "* @ Y1(FRONT) *"
                                             : (s4 & 0x04) == 0 ? "* @ Y2(BACK) *"
                                                                : "* Idx FRONT/BACK UNKNOWN *");
    m_io.print("Indexer X Position is %s\n\n", (s4 & 0x10) == 0   ? "* @ X1(LEFT) *"
                                               : (s4 & 0x20) == 0 ? "* @ X2(RIGHT) *"
                                                                  : "* Idx LEFT/RIGHT UNKNOWN *");
    m_io.print("Cathode Stage Z-Lock is %s\n\n", state(s4, 6, "* ENGAGED *", "* DISENGAGED *"));
    m_io.print("Indexer Position is %d\n", rx8(kData + 12));
}

// Shows the anode side from sensor byte 2 alone. The bits and their texts match the Sensor2 rows
// of sensorBytes, so a change there belongs here too.
void Scsidiag::anodeDisplay()
{
    const unsigned s2 = rx8(kData + 2);
    m_io.put("\n");
    m_io.print("Anode stage up 2 Optical %s", state(s2, 0, kNotBlocked, kBlocked));
    m_io.put("\t");
    m_io.print("Anode stage up 1 Optical %s\n\n", state(s2, 1, kNotBlocked, kBlocked));
    m_io.print("Clamp unlocked Optical %s", state(s2, 2, kNotBlocked, kBlocked));
    m_io.put("\t");
    m_io.print("Clamp locked Optical %s\n\n", state(s2, 3, kNotBlocked, kBlocked));
    m_io.print("Retainer ring locked Optical %s", state(s2, 4, kNotBlocked, kBlocked));
    m_io.put("\t");
    m_io.print("Anode stage up 3 mechanical %s\n\n", state(s2, 5, kOpen, kClosed));
    m_io.print("Anode slide in 1 Optical %s", state(s2, 6, kNotBlocked, kBlocked));
    m_io.put("\t");
    m_io.print("Anode slide in 2 Optical %s\n\n", state(s2, 7, kNotBlocked, kBlocked));
}

void Scsidiag::interfaceMenu()
{
    for (;;) {
        os::storeLE16(m_command, 26, kCommandNv);
        m_io.put(kInterfaceMenu);
        // Read as decimal, unlike the instrument menu, so the item numbers and case labels here
        // are plain decimal while the command bytes are hex.
        const std::uint32_t item = m_io.dec(":", 255);
        // Stores a parameter at an offset in the data area; offset 0 is the command byte, which
        // interfaceCommand fills in.
        auto set = [&](std::size_t at, int value) { m_command[kData + at] = static_cast<std::byte>(value); };
        switch (item) {
        case 0:
            set(3, 0x80);
            // Item 0 has its own case because it needs data byte 3 as well; items 1 to 14 need
            // only their number.
            interfaceCommand(0);
            break;
        case 15:
            // No command is sent; this only waits for the board to be idle and prints any error it
            // has.
            if (interfaceWait())
                m_io.put("No Error\n");
            break;
        case 16:
        case 17:
            interfaceCommand(item == 16 ? 0x11 : 0x12);
            break;
        case 18:
            interfaceCommand(0x15);
            break;
        case 20:
        case 21:
            // The two lines are separate commands: 0x17 and 0x19 for the cathode panel, 0x1A and
            // 0x1B for the anode panel.
            lcdLine(item == 20 ? 0x17 : 0x1A, "Enter 1st 16 char string\n");
            lcdLine(item == 20 ? 0x19 : 0x1B, "Enter 2nd 16 char string\n");
            break;
        case 27:
        case 28:
        case 29:
        case 30:
            // Four items in a row map to four commands in a row: item 27 gives 0x21 and item 30
            // gives 0x24.
            interfaceCommand(static_cast<std::uint8_t>(item - 27 + 0x21));
            break;
        case 31:
        case 34:
        case 35:
            interfaceCommand(0x10);
            // Needed because the wait normally ends with a status reply in the receive buffer,
            // while the displays expect the sensor variable.
            nodeCommand(kSensorNv, 16);
            if (item == 31)
                sensorDisplay();
            else if (item == 34)
                cathodeDisplay();
            else
                anodeDisplay();
            break;
        case 32:
            interfaceCommand(0x26);
            nodeCommand(kSensorNv, 16);
            // The pressure is in data byte 10, at 4.77 PSI per count: a reading of 100 prints 477
            // PSI.
            m_io.print("High pressure is %.0f PSI\n", rx8(kData + 10) * 4.77);
            break;
        case 33:
            interfaceCommand(0x27);
            break;
        case 36:
        case 37:
        case 38:
        case 39:
            // These items are meant for a bare board only, so they are refused before anything is
            // stored or sent.
            if (!m_settings.pcbTest) {
                m_io.put("PCB test commands run only with the -p option\n");
                break;
            }
            if (item == 38) {
                set(1, 0xFB);
                set(2, 0xFF);
            } else if (item == 39) {
                set(1, 0x04);
                set(2, 0x00);
            }
            // Items 36, 38 and 39 share the start command 0x0D; the patterns in data bytes 1 and 2
            // set 38 and 39 apart. The pattern of 39 is the exact complement of that of 38.
            interfaceCommand(item == 37 ? 0x0E : 0x0D, kSolenoidNv, kSolenoidCount);
            break;
        case 41:
        case 42:
        case 43:
        case 44:
        case 51:
        case 52:
        case 53:
        case 54:
            set(5, kIndexCode[(item % 10) - 1]);
            // The last digit of the item is the position: 42 picks index 1 of kIndexCode, code 2,
            // and 53 picks index 2, code 1. The forties send 0x31 and the fifties 0x36 with the
            // same code.
            interfaceCommand(item < 50 ? 0x31 : 0x36);
            break;
        case 45:
        case 46:
            interfaceCommand(item == 45 ? 0x32 : 0x33);
            break;
        case 80:
        case 81:
            // Command bytes depend on the variable they go to: 0x19 and 0x1A are also used for the
            // LCD panels, but without kSolenoidNv. The variable and count must therefore be passed
            // here.
            interfaceCommand(item == 80 ? 0x19 : 0x1A, kSolenoidNv, kSolenoidCount);
            break;
        case 90:
        case 91:
            interfaceCommand(item == 90 ? 0x17 : 0x18, kSolenoidNv, kSolenoidCount);
            break;
        case 92:
            interfaceCommand(0x37);
            break;
        default:
            // For these items the menu number is itself the command byte.
            if (item >= 1 && item <= 14) {
                interfaceCommand(static_cast<std::uint8_t>(item));
                break;
            }
            m_io.put("Command unknown\n");
            set(0, 0xFF);
            break;
        }
        // Checked after every item, whichever case ran, so the cases must leave the switch with
        // break and not return.
        if (nodeSilent())
            m_io.put(kNetworkError);
        // 255 has no case of its own and passes through the default, which sends nothing, before
        // it leaves the menu here.
        if (item == 255)
            return;
    }
}

} // namespace scsidiag
