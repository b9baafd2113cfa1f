// MacroMenu.cpp -- the capillary-preparation macros: lists of interface-board commands handed to
// the scan controller in one packet and followed through its status.
#include "scsidiag/Scsidiag.h"

#include <cstring>
#include <string_view>

#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <pktcodec/PacketHeader.h>

#include "scsidiag/ResultCode.h"

namespace scsidiag {

namespace {

// The packet is a 32-byte header followed by 60 records of 36 bytes, so record r starts at 32 + 36
// * r. Each record has a 4-byte head and 32 data bytes.
constexpr std::size_t kData = 32, kRecord = 36, kRecords = 60;
constexpr std::uint32_t kInstrumentReply = op::kReceive | code::kInstrument;
constexpr std::uint32_t kStatusHost = 0xDCBA9876;

// One row sets one command record. Rows use the even records, as the odd ones between them hold
// the waits, and a row with command -1 must close each table because buildMacro() stops there.
struct Step {
    int record;
    int command; ///< -1: the end record
    std::uint16_t word = 0; ///< data bytes 1 and 2, big-endian, when not 0
    // For this field and byte5, -1 means that the row does not write the byte, so 0 can still be
    // given as a value.
    int byte3 = -1;
    int byte5 = -1;
    const char* text = nullptr; ///< the LCD field
    std::uint16_t nextParameter = 0; ///< the following wait's parameter, when not 0
};

// Sixteen blanks, the full width of the LCD field, so a step with this text wipes what an earlier
// step showed.
const char* const kBlanks = "                ";

// Fill Capillaries, Flush Capillaries, Low Pressure Rinse.
const Step kFill[] = {
    {0, 2},
    {2, 0x11},
    {4, 0, 0, 0x80},
    {6, 0x1A, 0, -1, -1, "Applying High   "},
    {8, 0x1B, 0, -1, -1, "Pressure        "},
    {10, 0x1E, 360, -1, 0x10, "Time left"},
    {12, 0x20, 360, -1, -1, nullptr, 370},
    {14, 0x17, 0, -1, -1, kBlanks},
    {16, 0x19, 0, -1, -1, kBlanks},
    {18, 0x1A, 0, -1, -1, "Venting High    "},
    {20, 0x1B, 0, -1, -1, "Pressure        "},
    {22, 0x22, 0, -1, -1, nullptr, 370},
    {24, 0x12},
    {26, 0x1E, 0, -1, 0x20, "Time "},
    {28, 0x17, 0, -1, -1, kBlanks},
    {30, 0x1A, 0, -1, -1, kBlanks},
    {32, 0x1B, 0, -1, -1, kBlanks},
    {34, -1},
};
// In this table and the other two, a row with command 0x20 gives the following wait 10 more than
// its own word: 21 and 31 here, 360 and 370 or 240 and 250 there. Change the two together.
const Step kFlush[] = {
    {0, 2},
    {2, 0x11},
    {4, 0x1A, 0, -1, -1, "Applying High   "},
    {6, 0x1B, 0, -1, -1, "Pressure        "},
    {8, 0x1E, 18, -1, 0x10, "Time left"},
    {10, 0x20, 21, -1, -1, nullptr, 31},
    {12, 0x1A, 0, -1, -1, kBlanks},
    {14, 0x1B, 0, -1, -1, kBlanks},
    {16, 0x22},
    {18, 0x12},
    {20, 3},
    {22, 0x1E, 0, -1, 0x20, "Time "},
    {24, 0x17, 0, -1, -1, kBlanks},
    {26, 0x1A, 0, -1, -1, kBlanks},
    {28, 0x1B, 0, -1, -1, kBlanks},
    {30, -1},
};
const Step kRinse[] = {
    {0, 2},
    {2, 0, 0, 0x80},
    {4, 0x1A, 0, -1, -1, "Applying Low    "},
    {6, 0x1B, 0, -1, -1, "Pressure        "},
    {8, 0x1E, 240, -1, 0x10, "Time left"},
    {10, 0x20, 240, -1, -1, nullptr, 250},
    {12, 0x1A, 0, -1, -1, kBlanks},
    {14, 0x1B, 0, -1, -1, kBlanks},
    {16, 0x22},
    {18, 0x21},
    {20, 0, 0, 0x80},
    {22, 0x1E, 0, -1, 0x20, "Time "},
    {24, 0x17, 0, -1, -1, kBlanks},
    {26, 0x1A, 0, -1, -1, kBlanks},
    {28, 0x1B, 0, -1, -1, kBlanks},
    {30, -1},
};

} // namespace

// Lays the default heads over all 60 records, then writes the rows of the chosen table on top. 1
// picks Fill, 2 Flush and any other number Rinse.
void Scsidiag::buildMacro(int which)
{
    auto record = [&](std::size_t r) {
        return std::span<std::byte>(m_command).subspan(kData + kRecord * r, kRecord);
    };
    // Even records become commands and odd ones waits, each wait with the default parameter 60
    // until a row replaces it.
    for (std::size_t r = 0; r < kRecords; ++r) {
        os::storeLE16(record(r), 0, r % 2 == 0 ? 0x33 : 0x0C);
        if (r % 2 == 1)
            os::storeLE16(record(r), 2, 60);
    }
    // These go to data bytes 1 to 5 of record 0. They survive the loop below because the first row
    // of each table sets only data byte 0.
    static constexpr std::uint8_t kFirst[] = {0x34, 0x12, 0x56, 0x78, 0x89};
    for (std::size_t i = 0; i < 5; ++i)
        record(0)[4 + 1 + i] = std::byte{kFirst[i]};
    const std::span<const Step> steps = which == 1   ? std::span<const Step>(kFill)
                                        : which == 2 ? std::span<const Step>(kFlush)
                                                     : std::span<const Step>(kRinse);
    for (const Step& s : steps) {
        const std::span<std::byte> rec = record(static_cast<std::size_t>(s.record));
        // A head of 0 marks the end of the list. The records after it keep their default heads.
        if (s.command < 0) {
            os::storeLE16(rec, 0, 0);
            break;
        }
        const std::span<std::byte> data = rec.subspan(4);
        data[0] = static_cast<std::byte>(s.command);
        // 360 is 0x0168, so data byte 1 gets 0x01 and data byte 2 gets 0x68.
        if (s.word != 0)
            os::storeBE16(data, 1, s.word);
        if (s.byte3 >= 0)
            data[3] = static_cast<std::byte>(s.byte3);
        if (s.byte5 >= 0)
            data[5] = static_cast<std::byte>(s.byte5);
        if (s.text) {
            // The LCD field: 16 blanks, then the text and its terminator.
            std::memset(data.data() + 6, ' ', 16);
            // "Time left" fills data bytes 6 to 14 with its terminator at 15. A 16-character text
            // ends at 21 and puts the terminator at 22, just past the blanks.
            const std::string_view text(s.text);
            std::memcpy(data.data() + 6, text.data(), text.size());
            data[6 + text.size()] = std::byte{0};
        }
        // The wait is the odd record right after the command: the row for record 12 in the Fill
        // table puts 370 into record 13 in place of 60.
        if (s.nextParameter != 0)
            os::storeBE16(record(static_cast<std::size_t>(s.record) + 1), 2, s.nextParameter);
    }
}

// Sends the packet that buildMacro() left in m_command, then asks for the status up to 165 times,
// half a second apart. A failed send is reported, but the status is still asked for.
void Scsidiag::runMacro()
{
    const std::uint32_t sent = sendCommand(0x16, static_cast<std::uint16_t>(m_command.size() - kData));
    if (sent != kInstrumentReply)
        report(m_io, sent);
    for (std::uint32_t pass = 0; pass < 165; ++pass) {
        // Adding the pass gives each status request a different host value.
        os::storeLE32(m_command, pktcodec::hdr::kHost, kStatusHost + pass);
        // Success is 0 for this call, not kInstrumentReply, and the answer is fetched separately
        // by instrumentReceive().
        const std::uint32_t r = sendCommand(10, 0, false);
        if (r != 0) {
            report(m_io, r);
            break;
        }
        const std::uint32_t got = instrumentReceive();
        if (rx16(28) == 1) {
            m_io.put("\nMacro complete\n");
            break;
        }
        // The carriage return makes each step number overwrite the one before.
        m_io.print("macro_step %d \r", rx8(kData + 25));
        if ((got & code::kMask) == code::kCommError)
            break; // nothing answers: each further poll would wait the whole time-out
        os::clock().sleepFor(std::chrono::milliseconds(500));
    }
    // However the loop ended, this judges the reply still in the receive buffer. The silence test
    // comes first because the error bytes mean nothing when the board did not answer.
    if (nodeSilent()) {
        m_io.put("\n*** ECHELON NETWORK ERROR, BOARD IS NOT COMMUNICATING - STATUS UNKNOWN ***\n");
    } else if (rx8(kData + 41) != 0) {
        const std::uint16_t error = rx16(kData + 16);
        m_io.print("Macro error prsp->sts.intc.wErrSts=%d \n", error);
        if (error != 0) {
            m_io.put("*******************************************************\n");
            m_io.put(interfaceErrorText(error));
            m_io.put("\n*******************************************************\n");
        }
    }
    m_io.put("\n");
}

void Scsidiag::macroMenu()
{
    for (;;) {
        // Read as hexadecimal, so a typed 99 arrives as 0x99, and Enter alone also leaves. A
        // number outside the list just shows the menu again.
        const std::uint32_t item =
            m_io.hex("1.  Fill Capillaries\n2.  Flush Capillaries\n3.  Low Pressure Rinse\n"
                     "4.  Does Nothing\n99. Return to main cmd level\n",
                     0x99);
        if (item == 0x99)
            return;
        if (item >= 1 && item <= 3) {
            buildMacro(static_cast<int>(item));
            runMacro();
        } else if (item == 4) {
            m_io.put("\nJust had to try it didn't you!!!!!!!!!!!\n\n");
        }
    }
}

} // namespace scsidiag
