// MotorMenu.cpp -- the motors: filters, secondary beam, scan stage, shutter, primary beam and focus.
#include "scsidiag/Scsidiag.h"

#include <os/Clock.h>

#include "scsidiag/ResultCode.h"

namespace scsidiag {

namespace {

constexpr std::size_t kData = 32;
// kStage also carries the secondary beam and the focus motor, and kShutterAndBeam the primary
// beam, so the value tells which group of motors is addressed, not a single motor.
constexpr std::uint16_t kFilters = 0x37, kShutterAndBeam = 0x39, kStage = 0x35;

// Handed to hex() as the prompt, so the whole text is printed again whenever the entry is not a
// hex number.
const char* const kMotorMenu =
    "1.  Move Filter 1 to A             2.  Move Filter 1 to B\n"
    "3.  Move Filter 2 to A             4.  Move Filter 2 to B\n"
    "5.  Home Filters\n\n"
    "6.  Move Secondary Beam to A       7.  Move Secondary Beam to B\n"
    "8.  Home Secondary Beam\n\n"
    "9.  Scan With Filter 1 in A        10. Scan With Filter 1 in B\n"
    "11. Scan With Filter 1 Dynamic\n"
    "12. Scan With Filter 2 in A        13. Scan With Filter 2 in B\n"
    "14. Scan With Filter 2 Dynamic\n\n"
    "15. Scan With Secondary Beam in A  16. Scan With Secondary Beam in B\n"
    "17. Scan With Secondary Beam Dynamic\n\n"
    "18. Start Scan Stage               19. Stop Scan Stage\n\n"
    "20. Move Shutter to Blue           21. Move Shutter to Green\n"
    "22. Home Shutter\n\n"
    "23. Move Primary Beam to Blue      24. Move Primary Beam to Green\n"
    "25. Home Primary Beam\n\n"
    "26. Scan With Shutter & Primary Beam Blue  27. Scan With Shutter & Primary Green\n"
    "28. Scan With Shutter & Primary Dynamic\n\n"
    "29. Move Focus Motor Backward      30. Move Focus Motor Forwardward\n"
    "31. Home Focus Motor\n\n\n";

} // namespace

// Polls with 0x0B until bit 0x10 of the first data byte clears, for at most 120 rounds with half a
// second of sleep in each, about a minute plus the time of the exchanges. Running out of rounds is
// not reported.
void Scsidiag::motorWait()
{
    os::clock().sleepFor(std::chrono::milliseconds(500));
    for (int i = 0; i < 120; ++i) {
        const std::uint32_t r = nodeCommand(0x0B, 32);
        os::clock().sleepFor(std::chrono::milliseconds(500));
        m_io.put(".");
        // The busy bit counts only when the exchange itself succeeded; a failed one leads to
        // another round.
        if (r == (op::kReceive | code::kInstrument) && (rx8(kData) & 0x10) == 0)
            break;
    }
    m_io.put("\n");
    // Must be tested before the next command, whose reply replaces these bytes. nodeWord(8) below
    // then reads the answer to 0x36.
    if (rx8(kData) & 0x04) {
        nodeCommand(0x36, 32);
        if (nodeWord(8) != 0)
            m_io.put("Error stage home flag not covered\n"
                     "Stage has traveled beyond it's limits.  Suggest homing stage\n\n");
    }
}

void Scsidiag::motorMenu()
{
    for (;;) {
        // The item numbers are typed as written and read as hexadecimal.
        const std::uint32_t item = m_io.hex(kMotorMenu, 0x99);
        if (item == 0x99)
            return;
        // Writes the low 8 bits of value at an offset counted from the start of the packet's data.
        // Byte 0 is the command, and the others carry positions or step counts.
        auto set = [&](std::size_t at, int value) { m_command[kData + at] = static_cast<std::byte>(value); };
        std::uint16_t nv = 0;
        switch (item) {
        // Items 1 to 4 become commands 4 to 7.
        case 1:
        case 2:
        case 3:
        case 4:
            nv = kFilters;
            set(0, static_cast<int>(item) + 3);
            break;
        case 5:
            nv = kFilters;
            set(0, 0x10);
            break;
        // Items 6 and 7 become commands 8 and 9.
        case 6:
        case 7:
            nv = kStage;
            set(0, static_cast<int>(item) + 2);
            break;
        case 8:
            nv = kStage;
            set(0, 0x11);
            break;
        // The three filter 1 scans put 1, 2 or 3 in byte 2. The value is picked by comparison
        // because 9 and 0x10 are not neighbours, so one subtraction would not do.
        case 9:
        case 0x10:
        case 0x11:
            nv = kFilters;
            set(0, 0x1B);
            set(2, item == 9 ? 1 : item == 0x10 ? 2 : 3);
            break;
        // The filter 2 scans use byte 3 instead: 0x12 - 0x11 gives 1 for A, then 2 for B and 3 for
        // dynamic.
        case 0x12:
        case 0x13:
        case 0x14:
            nv = kFilters;
            set(0, 0x1B);
            set(3, static_cast<int>(item) - 0x11);
            break;
        // Same scan command, with the secondary beam's 1 to 3 in byte 5 and sent to the stage
        // group.
        case 0x15:
        case 0x16:
        case 0x17:
            nv = kStage;
            set(0, 0x1B);
            set(5, static_cast<int>(item) - 0x14);
            break;
        case 0x18:
        case 0x19:
            nv = kStage;
            set(0, item == 0x18 ? 0x12 : 0x13);
            break;
        // Blue sends 0x0A with 1 in byte 4, green 0x0B with 2.
        case 0x20:
        case 0x21:
            nv = kShutterAndBeam;
            set(0, item == 0x20 ? 0x0A : 0x0B);
            set(4, static_cast<int>(item) - 0x1F);
            break;
        case 0x22:
        case 0x25:
            nv = kShutterAndBeam;
            set(0, 0x11);
            break;
        // Blue sends 8 with 1 in byte 1, green 9 with 2.
        case 0x23:
        case 0x24:
            nv = kShutterAndBeam;
            set(0, item == 0x23 ? 8 : 9);
            set(1, static_cast<int>(item) - 0x22);
            break;
        // One scan sets both parts, so the same 1 to 3 goes to byte 4 for the shutter and byte 1
        // for the primary beam.
        case 0x26:
        case 0x27:
        case 0x28:
            nv = kShutterAndBeam;
            set(0, 0x1B);
            set(4, static_cast<int>(item) - 0x25);
            set(1, static_cast<int>(item) - 0x25);
            break;
        case 0x29:
        case 0x30: {
            nv = kStage;
            set(0, item == 0x29 ? 0x17 : 0x16);
            // The step count is typed in decimal, unlike the item number. Its low 16 bits are sent
            // high byte first: 300 is 0x012C, so byte 6 gets 0x01 and byte 7 gets 0x2C.
            const std::uint32_t steps = m_io.dec(item == 0x29 ? "Enter the number of steps to move back"
                                                              : "Enter the number of steps to move forward",
                                                 100);
            set(6, static_cast<int>((steps >> 8) & 0xFF));
            set(7, static_cast<int>(steps & 0xFF));
            break;
        }
        case 0x31:
            nv = kStage;
            set(0, 0x1A);
            break;
        default:
            m_io.put("Command Unknown\n");
            // Goes on with the menu loop, not the switch, so nothing is sent for an unknown item.
            continue;
        }
        nodeCommand(nv, 32);
        // Only commands to this group are followed to their end; after the others the menu returns
        // at once.
        if (nv == kStage)
            motorWait();
    }
}

} // namespace scsidiag
