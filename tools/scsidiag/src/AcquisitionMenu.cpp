// AcquisitionMenu.cpp -- the menu of the two acquisition boards (ADAQ and PDIO): acquisition
// parameters, PMT power, scan mode, channels, status, diagnostics and self-tests. Its texts keep
// the spelling service engineers know ("hexidecimal"); do not correct them.
#include "scsidiag/Scsidiag.h"

#include <os/Clock.h>

#include "scsidiag/ResultCode.h"

namespace scsidiag {

namespace {

// Drives the two acquisition boards from numbered menus. Each choice is written as bytes into the
// shared command packet, whose data starts at offset 32, and waitNode sends it, polls the board
// and leaves the reply in the shared receive buffer. The displays then read that buffer through
// nodeSilent, nodeWord and rx8, so they must run before the next exchange replaces it. The packet
// is never cleared, so a byte that one choice does not set goes out as an earlier one left it. The
// control menu leads to the diagnostics and the self-tests, and all three take their NV numbers
// from one table.
constexpr std::size_t kData = 32;
// This is both the number that leaves a menu and the default of its prompt, so an empty line
// leaves too.
constexpr std::uint32_t kEndOfMenu = 255;

// The NV numbers of one board. Diagnostics report completion through the status NV and their
// readings through diagnosticResult, while self-tests have a result NV of their own.
struct BoardNvs {
    std::uint16_t command, poll, status, diagnostic, diagnosticResult, selfTest, selfTestResult;
};
// The first row is board 1 and the second board 2. The menus pick the second row only for board 2,
// so any other number gets the first. The values are positional and must follow the field order
// above.
constexpr BoardNvs kBoards[] = {{0x2F, 7, 0x30, 0x21, 0x22, 0x11, 0x12},
                                {0x47, 0x42, 0x48, 0x45, 0x46, 0x43, 0x44}};

struct ErrorRow {
    std::uint16_t mask;
    const char* text;
};
// Each mask is a single bit, so one word can report several errors: 0x0005 prints the offset and
// the full scale failure of channel #1.
constexpr ErrorRow kPreampErrors[] = {
    {0x0001, "The offset calibration for preamp channel #1 failed."},
    {0x0002, "The offset calibration for preamp channel #2 failed."},
    {0x0004, "The full scale calibration for preamp channel #1 failed."},
    {0x0008, "The full scale calibration for preamp channel #2 failed."},
    {0x0010, "The linearity test for preamp channel #1 failed."},
    {0x0020, "The linearity test for preamp channel #2 failed."},
    {0x8000, "An unknown command was just sent to the preamp board."},
};

const char* const kNetworkError =
    "\n*** ECHELON NETWORK ERROR, BOARD IS NOT COMMUNICATING - STATUS UNKNOWN ***\n";

} // namespace

// Turns the frequency into a period in nanoseconds and counts it in steps of 400, dropping the
// fraction: 100 kHz is 10000 ns and gives 25, and 60 kHz gives 41.67, kept as 41. Frequencies
// above 2500 kHz give 0.
std::uint16_t samplingDivider(std::uint32_t kiloHertz)
{
    if (kiloHertz == 0)
        return 0;
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>((1.0 / kiloHertz) * 1000000.0 / 400.0));
}

// Integer division drops the fraction here as well, so 41 gives 60.97 and shows 60, the frequency
// it came from. Dividers above 2500 show 0.
std::uint32_t samplingKiloHertz(std::uint16_t divider)
{
    // A divider of 0 shows 0 rather than dividing by it.
    return divider == 0 ? 0 : 1000000u / (std::uint32_t{divider} * 400u);
}

// The 64-bit product cannot overflow for any 32-bit input. 1100 V gives 255 and 550 V gives 127.
// Nothing clamps the voltage, and from 1105 V the value passes 255 and wraps, starting again at 0.
std::uint8_t pmtPower(std::uint32_t volts)
{
    return static_cast<std::uint8_t>((std::uint64_t{volts} * 255 / 1100) & 0xFF);
}

// Prints a line for every known bit that is set. A bit without a row in the table prints nothing.
void Scsidiag::preampErrors(std::uint16_t word)
{
    for (const ErrorRow& row : kPreampErrors)
        if (word & row.mask)
            m_io.print("    %s\n", row.text);
}

// Items 1 to 4 each change their own parameter bytes and item 5 changes none. All five then send
// the same command and show the full set of parameters the board reports.
void Scsidiag::acquisitionMenu(int board)
{
    const BoardNvs& nv = kBoards[board == 2 ? 1 : 0];
    // Twelve command bytes cover the sub-command and the parameters up to byte 9. With 15 polls
    // and 500 ms before each, a busy board holds the menu for about 7.5 seconds at most, not
    // counting the transfers.
    const NodeWait commandWait{nv.command, 12, nv.poll, 16, 15, nv.status, 16, 500};
    for (;;) {
        const std::uint32_t item =
            m_io.dec("\nControl Menu:\n1. Set Acquisition Parameters\n2. Set PMT Power\n"
                     "3. Set Data Acquisition Mode\n4. Set the Number of ES channels\n"
                     "5. Get Current Data Acquisition Status\n6. Run Diagnostics\n"
                     "7. Run SelfTests\n:",
                     kEndOfMenu);
        if (item == kEndOfMenu) {
            // The packet outlives this menu, so the last sub-command is taken out before other
            // commands reuse it.
            m_command[kData] = std::byte{0};
            return;
        }
        // Every number chosen is the sub-command byte, also of the self-test request that item 7
        // sends as the packet stands.
        m_command[kData] = static_cast<std::byte>(item);
        if (item == 6) {
            acquisitionDiagnostics(board);
            continue;
        }
        if (item == 7) {
            selfTests(board);
            continue;
        }
        if (item < 1 || item > 5)
            continue;
        if (item == 1) {
            // The divider goes into data bytes 1 and 2, high byte first: 100 kHz gives 25, sent as
            // 0x00 0x19.
            setValue(samplingDivider(m_io.dec("Frequency (0 to 100)KHz in 1KHz steps>", 100)));
            m_command[kData + 3] =
                static_cast<std::byte>(m_io.dec("Channel #1 Source (Preamp(0), External(1))>", 0));
            m_command[kData + 4] =
                static_cast<std::byte>(m_io.dec("Channel #2 Source (Preamp(0), External(1))>", 0));
            m_command[kData + 5] = static_cast<std::byte>(
                m_io.dec("Channels to Convert (Both(0), Ch1 only(1), Ch2 only(2))>", 0));
        } else if (item == 2) {
            // Both voltages are asked for every time, and an empty line means 0 V rather than the
            // present setting.
            m_command[kData + 6] = std::byte{pmtPower(m_io.dec("PMT 1 voltage (0-1100)", 0))};
            m_command[kData + 7] = std::byte{pmtPower(m_io.dec("PMT 2 voltage (0-1100)", 0))};
        } else if (item == 3) {
            m_io.put("Scan Mode: (Synchronized (0), Free Running (1), StartLine Sync(2)>\n");
            m_command[kData + 8] = static_cast<std::byte>(m_io.dec(":", 0));
        } else if (item == 4) {
            m_command[kData + 9] =
                static_cast<std::byte>(m_io.dec("Number of Electrophoretic Channels (1,2,4)", 4));
        }
        // The status reply uses the same offsets as the command for bytes 1 to 9, which is why the
        // display below reads the positions written above. The error word at byte 10 and the ADC
        // size at byte 12 come only from the board.
        waitNode(commandWait);
        // A silent board still gets its parameters shown, as the status NV last left them.
        if (nodeSilent())
            m_io.put(kNetworkError);
        else
            preampErrors(nodeWord(10));
        m_io.put("\n\tData Acquisition Parameters\n");
        m_io.print("Sampling Frequency %dKHz\n", static_cast<int>(samplingKiloHertz(nodeWord(1))));
        m_io.put(rx8(kData + 3) == 0 ? "Ch1 Source is the Preamp input\n" : "Ch1 Source is external input\n");
        m_io.put(rx8(kData + 4) == 0 ? "Ch2 Source is the Preamp input\n" : "Ch2 Source is external input\n");
        static const char* const kConvert[] = {"Convert both Ch1 and Ch2\n", "Convert Ch1\n",
                                               "Convert Ch2\n"};
        // The check keeps the index inside the table, and a value without a text prints nothing.
        // The scan mode below follows the same rule.
        if (rx8(kData + 5) < 3)
            m_io.put(kConvert[rx8(kData + 5)]);
        // This reverses pmtPower with truncation on both ways, so a setting of 550 V is sent as
        // 127 and shows as 547 V.
        m_io.print("PMT1 Power %dV\n", rx8(kData + 6) * 1100 / 255);
        m_io.print("PMT2 Power %dV\n", rx8(kData + 7) * 1100 / 255);
        static const char* const kModes[] = {"Scan mode = Synchronized\n", "Scan mode = Free running\n",
                                             "Scan mode = Synchronized to Start Line\n"};
        if (rx8(kData + 8) < 3)
            m_io.put(kModes[rx8(kData + 8)]);
        m_io.print("ADC size = %d bits\n", rx8(kData + 12) == 16 ? 16 : 12);
        m_io.print("Number of Electrophoretic Channels is %d\n", rx8(kData + 9));
    }
}

// Each pass sends one diagnostic, reports errors from the status reply, then fetches the
// diagnostic's own reply and prints what the chosen item has to show.
void Scsidiag::acquisitionDiagnostics(int board)
{
    const BoardNvs& nv = kBoards[board == 2 ? 1 : 0];
    for (;;) {
        const std::uint32_t item =
            m_io.dec("\nADAQ Diagnostics Menu:\n"
                     "1. Select Preamp Test Input     9.  Test Preamp Full Scale\n"
                     "2. Load DAC                     10. ADC Convert Control\n"
                     "3. Read ADC                     11. Read Test Input Bit at JM9\n"
                     "4. Set PMT Power                12. Set Channel for ground input\n"
                     "5. Select Ch to Convert         13. Initialize Acq. I/O\n"
                     "6. Select A/D Source            14. Read Dip switch\n"
                     "7. Test Preamp Linearity        15. Flash LED\n"
                     "8. Adjust Preamp Offset\n:",
                     kEndOfMenu);
        if (item == kEndOfMenu)
            return;
        // Indexed by the item number, so entry 0 is only a filler and the range check below must
        // come before the lookup. Item 16 is accepted and sends 0x32 although the menu does not
        // list it.
        static constexpr std::uint8_t kCodes[] = {0,    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
                                                  0x28, 0x29, 0x2B, 0x2C, 0x2D, 0x0B, 0x0A, 0x32};
        if (item < 1 || item > 16)
            continue;
        m_command[kData] = std::byte{kCodes[item]};
        auto byte1 = [&](std::uint32_t v) { m_command[kData + 1] = static_cast<std::byte>(v); };
        auto byte2 = [&](std::uint32_t v) { m_command[kData + 2] = static_cast<std::byte>(v); };
        switch (item) {
        case 1: {
            m_io.put("Choose test input:\n    0. No test Input\n    1. Range1\n    2. Range2\n    3. Range3\n"
                     "    4. Ground test input\n");
            const std::uint32_t choice = m_io.dec(">", 0);
            // Byte 1 says whether a test input is on and byte 2 which one: choice 3 sends 1 and 3,
            // choice 0 sends 0 and 0.
            byte1(choice == 0 ? 0 : 1);
            byte2(choice);
            break;
        }
        case 2:
            m_io.put("Choose a DAC channel\n    0. Ch1 offset\n    1. Ch2 offset\n    2. Test Input Range1\n"
                     "    3. Test Input Range2\n    4. Test Input Range 3\n    5. PMT1 Power\n    6. PMT2 "
                     "Power\n");
            byte1(m_io.dec(">", 0));
            byte2(m_io.dec("Enter DAC data (0 to 255)>", 0));
            break;
        case 4:
            byte1(m_io.dec("Choose PMT channel 1 or 2 >", 1));
            byte2(pmtPower(m_io.dec("PMT voltage (0-1100)", 0)));
            break;
        case 5:
            m_io.put("Select preamp ch to convert\n    0. Both Ch1 and Ch2\n    1. Ch1\n    2. Ch2\n");
            byte1(m_io.dec(">", 0));
            break;
        case 6:
            byte1(m_io.dec("Select preamp channel 1 or 2>", 1));
            m_io.put("Select Input Source\n    0. Preamp\n    1. External Input\n");
            byte2(m_io.dec(">", 0));
            break;
        case 7:
            byte1(m_io.dec("Select preamp channel 1 or 2>", 1));
            m_io.put("Select test input Range\n    1. Range1\n    2. Range2\n    3. Range3\n");
            byte2(m_io.dec(">", 1));
            break;
        case 8:
        case 9:
            byte1(m_io.dec("Select preamp channel 1 or 2>", 1));
            break;
        case 10: {
            byte1(m_io.dec("Start (1) OR Stop (0) conversions>", 0));
            const std::uint16_t divider =
                samplingDivider(m_io.dec("Frequency (0 to 100)KHz in 1KHz steps>", 100));
            // Byte 1 already holds start or stop, so the divider sits one byte further on than
            // setValue would put it.
            m_command[kData + 2] = static_cast<std::byte>(divider >> 8);
            m_command[kData + 3] = static_cast<std::byte>(divider & 0xFF);
            break;
        }
        case 12:
            m_io.put("This sets a channel to ground input, to make sure the offset is near zero\n");
            byte1(m_io.dec("Choose channel 1 or 2 >", 1));
            // The ground input first, without a wait; the reading follows with its wait.
            nodeCommand(nv.diagnostic, 28);
            // This is the code of item 3, Read ADC. Byte 1 still holds the channel just grounded,
            // and since item stays 12 the reading is printed by the case shared with item 3.
            m_command[kData] = std::byte{0x22};
            break;
        case 13:
            m_io.put("This sets the channels back up for reading the preamps.\n");
            break;
        default:
            break;
        }
        waitNode(NodeWait{nv.diagnostic, 28, nv.poll, 16, 25, nv.status, 16, 500});
        if (nodeSilent())
            m_io.put(kNetworkError);
        else
            preampErrors(nodeWord(10));
        // This reply takes the place of the status reply in the receive buffer, so the error word
        // has to be read before it. Everything printed below comes from this one.
        nodeCommand(nv.diagnosticResult, 28);
        const unsigned r = nodeWord(1);
        // The test replies share a layout: byte 1 is the channel and byte 2 is 0 for a pass. Both
        // formats take the same arguments in the same order.
        auto passed = [&](const char* what) {
            m_io.print(rx8(kData + 2) == 0 ? "%s on channel %d passed\n" : "%s on channel %d failed\n", what,
                       rx8(kData + 1));
        };
        switch (item) {
        case 3:
        case 12:
            m_io.print("The ADC reading is = %d counts\n", r);
            break;
        case 7: {
            passed("Linearity test");
            m_io.put("The linearity data is:");
            for (std::size_t i = 0; i < 13; ++i)
                m_io.print(" %d", nodeWord(3 + 2 * i));
            m_io.put("\n");
            break;
        }
        case 8:
            passed("Offset adjust");
            m_io.print("DAC setting is %d\n", rx8(kData + 3));
            break;
        case 9:
            passed("Full Scale test");
            m_io.print("DAC setting is %d\n", rx8(kData + 3));
            break;
        case 11:
            m_io.print("Test input Bit = %x hexidecimal", rx8(kData + 1));
            m_io.put(rx8(kData + 1) == 1 ? "  Jumper is open\n" : "  Jumper is closed\n");
            break;
        case 14:
            m_io.print("Dip switch = %x hexidecimal\n", rx8(kData + 1));
            break;
        default:
            break;
        }
    }
}

// Expects the sub-command byte to be set already by the control menu, and sends the packet without
// changing it.
void Scsidiag::selfTests(int board)
{
    const BoardNvs& nv = kBoards[board == 2 ? 1 : 0];
    nodeCommand(nv.selfTest, 28);
    os::clock().sleepFor(std::chrono::milliseconds(500));
    // The request has already gone out above, so false makes this call only poll and read the
    // result, without sending it again. With the sleep before it, the first poll comes about a
    // second after the request.
    waitNode(NodeWait{nv.selfTest, 28, nv.poll, 16, 25, nv.selfTestResult, 28, 500}, false);
    // The return matters: rx8 gives 0 beyond the received bytes, so a missing reply could
    // otherwise read as a zero word and be shown as a pass.
    if (nodeSilent()) {
        m_io.put(kNetworkError);
        return;
    }
    // Here the error word is at data bytes 0 and 1, high byte first, not at byte 10 as in the
    // status reply. Its bits are the same ones preampErrors knows.
    const auto word = static_cast<std::uint16_t>((rx8(kData) << 8) | rx8(kData + 1));
    if (word == 0)
        m_io.put("All Selftests Passed!\n");
    else
        preampErrors(word);
}

} // namespace scsidiag
