// EscInterfaceBoard.cpp -- the interface board's commands, interlocks and sensor bytes.
#include "EscInterfaceBoard.h"

namespace siminstrument::esc {

std::uint16_t InterfaceBoard::command(std::span<const std::byte> data, bool aux)
{
    if (data.empty())
        return 0;
    const int command = std::to_integer<int>(data[0]);
    if (aux) {
        // Solenoid tests, polling the indexer sensors and cycling the indexer: nothing the
        // sensors show changes.
        switch (command) {
        case 0x0D:
        case 0x0E:
        case 0x17:
        case 0x18:
        case 0x19:
        case 0x1A:
            return 0;
        default:
            return kUnknownCommand;
        }
    }
    switch (command) {
    case 0:
        m_cathodeUp = true;
        return 0;
    case 1:
        // Lowering a stage under pressure would spray the buffer: the pressure interlock.
        if (pressureOn())
            return kCathodeWithPressure;
        m_cathodeUp = false;
        return 0;
    case 2:
        m_anodeUp = true;
        return 0;
    case 3:
        if (pressureOn())
            return kAnodeWithPressure;
        m_anodeUp = false;
        return 0;
    case 4:
    case 5:
        m_highPressure = command == 4;
        return 0;
    case 6:
    case 7:
        m_lowPressure = command == 6;
        return 0;
    case 8:
        // The lasers' interlock is the service door.
        if (m_serviceDoorOpen)
            return kGreenNotOn;
        m_greenLaser = true;
        return 0;
    case 9:
        m_greenLaser = false;
        return 0;
    case 10: // the red laser has no sensor of its own
    case 11:
        return 0;
    case 12:
        if (m_serviceDoorOpen)
            return kBlueNotOn;
        m_blue = Blue::Idle;
        return 0;
    case 13:
        m_blue = Blue::Off;
        return 0;
    case 14:
        // Run goes from idle: a laser that is off (or held off by the door) is not on.
        if (m_serviceDoorOpen || m_blue == Blue::Off)
            return kBlueNotOn;
        m_blue = Blue::Run;
        return 0;
    case 0x10: // the sensor summary, the bottle pressure and the high-pressure reading are
    case 0x15: // read from the status block
    case 0x26:
        return 0;
    case 0x11:
        m_clampLocked = true;
        return 0;
    case 0x12:
        if (pressureOn())
            return kPressureOn;
        m_clampLocked = false;
        return 0;
    case 0x17: // the LCD lines
    case 0x19:
    case 0x1A:
    case 0x1B:
    case 0x21: // wiggling the cathode stage
    case 0x24: // venting off
    case 0x37: // the cathode door
        return 0;
    case 0x1E: // the LCD's count-down timer
        return 0;
    case 0x1F:
    case 0x20:
        // Timed low or high pressure: applied for the period in bytes 1 and 2 and vented at its
        // end. The board's time is not modelled, so the command leaves the pressure off, as it is
        // when the period has run out.
        m_highPressure = m_lowPressure = false;
        return 0;
    case 0x22:
    case 0x23:
        m_highPressure = m_lowPressure = false;
        return 0;
    case 0x27:
        openDoors(0x0C);
        return 0;
    case 0x31:
    case 0x36: {
        static constexpr int kPosition[] = {0, 3, 2, 1, 4}; // by the indexer's code
        const int code = data.size() > 5 ? std::to_integer<int>(data[5]) : 0;
        if (code < 1 || code > 4)
            return kIndexRange;
        m_index = kPosition[code];
        return 0;
    }
    case 0x32:
    case 0x33:
        m_capStageUp = command == 0x32;
        return 0;
    default:
        return kUnknownCommand;
    }
}

void InterfaceBoard::block(std::span<std::byte> block) const
{
    if (block.size() < 13)
        return;
    auto put = [&](std::size_t at, unsigned value) {
        block[at] = std::byte{static_cast<std::uint8_t>(value)};
    };
    // A mechanical switch reads 1 when open, an optical sensor 1 when not blocked.
    put(1, (m_cathodeUp ? 0x02u : 0x01u) | (m_capStageUp ? 0x10u : 0u));
    put(2, (m_anodeUp ? 0x00u : 0x23u) | (m_clampLocked ? 0x04u : 0x08u));
    // Both service door switches and the interlock loop follow the service door.
    put(3, (m_filterDoorOpen ? 0x01u : 0u) | (m_serviceDoorOpen ? 0x4Cu : 0u));
    // The indexer's front/back and left/right sensors by position, the Z lock engaged.
    static constexpr unsigned kIndexer[] = {0x24, 0x24, 0x14, 0x21, 0x11};
    put(4, kIndexer[m_index >= 1 && m_index <= 4 ? m_index : 0] | 0x40u);
    put(5, 0xE0u); // the green laser's supply, fault and power lines are all well
    // The LED board present, the green laser off when set, its interlock open with the door.
    put(6, 0x01u | (m_greenLaser ? 0u : 0x04u) | (m_serviceDoorOpen ? 0x10u : 0u));
    // The blue laser: air flow good; off (power line high, fan stopped), idle (on), run (on, at
    // full power).
    put(7, m_blue == Blue::Off ? 0x07u : m_blue == Blue::Idle ? 0x4Au : 0xDAu);
    put(10, m_highPressure ? 210u : 0u); // 1002 psi
    put(12, static_cast<unsigned>(m_index));
}

void InterfaceBoard::openDoors(std::uint8_t switches)
{
    m_filterDoorOpen = m_filterDoorOpen || (switches & 0x01) != 0;
    if ((switches & 0x0C) != 0) {
        // The open service door opens the interlock loop, which shuts every laser off.
        m_serviceDoorOpen = true;
        m_greenLaser = false;
        m_blue = Blue::Off;
    }
}

} // namespace siminstrument::esc
