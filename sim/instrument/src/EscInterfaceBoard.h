// EscInterfaceBoard.h -- the interface board (node Intc): stages, clamp, indexer, doors, pressures
// and lasers as its sensor bytes show them, and the interlocks that tie them together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace siminstrument::esc {

class InterfaceBoard {
public:
    /// The board's command NVs: the usual one (24 bytes) and the one of its test and indexer
    /// cycling commands (28 bytes), whose command bytes mean other things.
    static constexpr std::uint16_t kCommandNv = 0x33, kAuxCommandNv = 0x2B;

    /// Error codes the board answers with (its error word in the status block).
    static constexpr std::uint16_t kIndexRange = 0x56, kGreenNotOn = 0x02, kBlueNotOn = 0x10,
                                   kAnodeWithPressure = 0x2F, kCathodeWithPressure = 0x42, kPressureOn = 0xE0,
                                   kUnknownCommand = 0xFF;

    /// Carries out one command (data byte 0 the command byte); `aux` for the second NV. Returns
    /// the board's error code, 0 when done. A refused command changes nothing.
    std::uint16_t command(std::span<const std::byte> data, bool aux);

    /// Fills the status block: sensor bytes at 1 to 7, the high pressure at 10, the index at 12.
    void block(std::span<std::byte> block) const;

    /// Opens the doors whose switches are set (0x01 the filter door, 0x04 or 0x08 the service door),
    /// as a start with doors left open; an open service door opens the interlock loop.
    void openDoors(std::uint8_t switches);
    /// Whether the high-voltage interlocks are closed (the service door shut).
    bool interlocksEngaged() const { return !m_serviceDoorOpen; }

private:
    enum class Blue { Off, Idle, Run };

    bool m_cathodeUp = true, m_anodeUp = true, m_capStageUp = false;
    bool m_highPressure = true, m_lowPressure = false;
    bool m_clampLocked = true;
    // The latch releases the door; nobody is there to shut it again, so it stays open for the
    // rest of the instrument's run.
    bool m_serviceDoorOpen = false;
    bool m_filterDoorOpen = false;
    bool m_greenLaser = false;
    Blue m_blue = Blue::Off;
    int m_index = 1;

    bool pressureOn() const { return m_highPressure || m_lowPressure; }
};

} // namespace siminstrument::esc
