// InstrumentCommands.cpp -- the instrument command menu: link tests, node status, model and serial
// number, acquisition parameters and the node pass-through.
#include "scsidiag/Scsidiag.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <sys/stat.h>

#include <os/AtomicFile.h>
#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <os/Root.h>
#include <pktcodec/PacketHeader.h>

#include "scsidiag/ResultCode.h"

namespace scsidiag {

namespace {

// Carries out the instrument menu: a typical entry becomes a 32-byte header plus optional data, is
// sent over SCSI, and its reply is checked and printed. instrumentCommand routes a number to the
// link tests, to a command built in place or to a method or submenu. Commands share m_command:
// node and data go in first, then sendCommand adds command byte, code and count and sends it. Link
// tests build their packets in m_link instead. Replies are read through rx8, rx16 and rxBytes, so
// a reply must be used up before the next receive.
constexpr std::uint8_t kCmdInstrument = 0x80;
// Instrument header offsets.
constexpr std::size_t kCode = 24, kNode = 26, kIsts = 28, kIcnt = 30, kData = 32;
// Goes in the node field of the commands built here, except the pass-through, which puts the typed
// nvIndex there.
constexpr std::uint16_t kThisNode = 0x10;
// The status a finished command must carry; goodReply insists on it.
constexpr std::uint16_t kDone = 1;
// Tag that status() puts in the host field of its request and looks for in the replies, to tell
// its own answer from other packets.
constexpr std::uint32_t kStatusHost = 0xDCBA9876;
// The most packets status() reads while looking for its answer. Reaching the limit ends the
// command without a node list.
constexpr int kStatusPackets = 5600;
// Result of an exchange that brought back an instrument packet. It does not say that the command
// worked; goodReply checks code and status for that.
constexpr std::uint32_t kInstrumentReply = op::kReceive | code::kInstrument;

// The numbers are read as hexadecimal, so entry 51 is matched as 0x51 and entry a as 0x0A. A new
// entry needs its case label written in hex.
const char* const kMenu = " 6. LED   - blink LED n times (AHA-1520A LED)\n"
                          " 7. ECHO  - echo garbage data (same single pkt out, n pkts in; compare)\n"
                          "\n"
                          " 8. Read Model and Serial Number\n"
                          " a. STATUS\n"
                          " b. Open Service door\n"
                          " d. DAQ_PARMS\n"
                          " e. START_SCAN\n"
                          " f. Stop Scan\n"
                          "10. DATA ACQUISITION SYSTEM TESTS\n"
                          "11. ECHN NODE CMD(Pass-through)\n"
                          "12. INIT  INSTRUMENT CODE CMD\n"
                          "13. CLOSE INSTRUMENT CODE CMD\n"
                          "16. Prepare Capillaries Macro\n"
                          "17. Diag Start Scan\n"
                          "51. EPHV commands\n"
                          "52. TMPR commands\n"
                          "53. INTC non macro commands\n"
                          "54. Motor Commands\n"
                          "55. ADAQ commands\n"
                          "56. PDIO commands\n"
                          "\n"
                          "99. Return to main cmd level";

// Turns one node's status byte into text. Three exact values have fixed texts; other values are
// put together bit by bit, and bits without a text here, such as 0x08, add nothing.
std::string nodeText(std::uint8_t s)
{
    // Must come before the bit tests: 0xFF has every bit set and would otherwise read as a node
    // with all the errors at once.
    if (s == 0xFF)
        return "not communicating.\n";
    if (s == 2)
        return "not scanning, no errors\n";
    if (s == 0)
        return "Scanning, no errors\n";
    // For example 0x06 has bits 0x02 and 0x04, giving "not scanning, error ocurred, ", while 0x11
    // gives "scanning, self test failed, command in progresss".
    std::string text = (s & 0x02) ? "not scanning, " : "scanning, ";
    if (s & 0x01)
        text += "self test failed, ";
    if (s & 0x04)
        text += "error ocurred, ";
    if (s & 0x10)
        text += "command in progresss";
    return text + "\n";
}

// The collect type of an image capture, by capillary-detect mark and channel pair.
std::uint8_t imageCollectType(std::uint32_t mark, std::uint32_t ch1, std::uint32_t ch2)
{
    struct Pair {
        std::uint32_t ch1, ch2;
        std::uint8_t byMark[3];
    };
    // Each row holds a channel pair and its types for marks 1, 2 and 3. Channels 1 and 2 with mark
    // 2 give 14; channels 2 and 3 with mark 3 give 12. The entries of 1 equal the fallback, and
    // belong to marks that the prompt does not list for that pair.
    static constexpr Pair kTable[] = {{1, 1, {2, 13, 8}},  {1, 2, {3, 14, 9}}, {2, 1, {4, 15, 10}},
                                      {2, 2, {5, 16, 11}}, {2, 3, {6, 1, 12}}, {3, 2, {1, 1, 7}}};
    // Keeps mark - 1 within the three columns; a mark of 0 would wrap round, being unsigned.
    if (mark < 1 || mark > 3)
        return 1;
    for (const Pair& p : kTable)
        if (p.ch1 == ch1 && p.ch2 == ch2)
            return p.byMark[mark - 1];
    // A pair that is not in the table gets the same type as a bad mark, so mistyped channels still
    // yield a valid table value.
    return 1;
}

// Writes text to a file named relative to the current folder, clearing a read-only mark first.
bool writeNumberFile(const char* name, std::span<const std::byte> bytes)
{
    const auto path = os::hostPath(name);
    struct stat st { };
    // Only an existing file needs its mode changed. The owner's write bit is added to the mode
    // found, so the other permissions stay as they were.
    if (::stat(path.c_str(), &st) == 0)
        ::chmod(path.c_str(), st.st_mode | S_IWUSR);
    os::AtomicFile file(path);
    return file.write(bytes) && file.commit();
}

} // namespace

// Completes the header in m_command and sends it with count data bytes. The caller must already
// have stored the node and the data, since neither is touched here. The two modes succeed with
// different values: a plain send gives 0, an exchange gives kInstrumentReply.
std::uint32_t Scsidiag::sendCommand(std::uint16_t code, std::uint16_t count, bool receive)
{
    m_command[pktcodec::hdr::kCmd] = std::byte{kCmdInstrument};
    os::storeLE16(m_command, kCode, code);
    os::storeLE16(m_command, kIcnt, count);
    const std::size_t size = kData + count;
    if (!receive)
        return m_layer.sendReceive(target(), m_settings.scsiTimeout, 0, m_command, size, {}, 0);
    return exchange(m_command, size);
}

// Checks the result first, because the header fields mean something only if an instrument packet
// arrived. The code must match too, so that a reply to another command is not taken for this
// one's.
bool Scsidiag::goodReply(std::uint32_t result, std::uint16_t code) const
{
    return result == kInstrumentReply && rx16(kCode) == code && rx16(kIsts) == kDone;
}

void Scsidiag::showHeader()
{
    m_io.print("icmd=%#x inode=%#x ists=%#x icnt=%#x\n", rx16(kCode), rx16(kNode), rx16(kIsts), rx16(kIcnt));
}

// Receives one packet into m_rx without sending anything. A result of 0 or kInstrumentReply passes
// silently; others are printed here, and the result is returned in either case for the caller to
// judge.
std::uint32_t Scsidiag::instrumentReceive()
{
    const std::uint32_t result =
        m_layer.request(target(), Operation::Receive, m_settings.scsiTimeout, m_rx, m_rx.size());
    if (result != 0 && result != kInstrumentReply) {
        m_io.print("scsio: SCSI_RECEIVE %s\n", codeText(result));
        // The header fields are shown only if a whole packet header came in; with less, the buffer
        // would not hold this packet's values.
        if (rxLength() >= pktcodec::kHeaderSize) {
            summary();
            if (rx8(pktcodec::hdr::kStat) == code::kInstrument)
                showHeader();
        }
    }
    return result;
}

void Scsidiag::instrumentMenu()
{
    for (;;) {
        // 0x99 is both the value handed over with the prompt and the one that leaves the menu.
        const std::uint32_t number = m_io.hex(kMenu, 0x99);
        if (number == 0x99)
            return;
        instrumentCommand(number);
    }
}

// Dispatches one menu number. It is separate from the prompt loop, so a number can be run without
// showing the menu.
void Scsidiag::instrumentCommand(std::uint32_t number)
{
    // Number 4 lies among the link tests but is an ordinary command with a node field, so it is
    // left to the switch below.
    if (number <= 7 && number != 4) {
        linkTest(number);
        return;
    }
    // The node is stored once for this whole range. The submenus from 0x51 up are outside it and
    // get no node from here.
    if (number == 4 || (number >= 8 && number <= 0x50)) {
        os::storeLE16(m_command, kNode, kThisNode);
        switch (number) {
        case 4: {
            const std::uint32_t ticks = m_io.hex("Enter delay ticks (0 - 0xFFFF)", 0);
            os::storeLE16(m_command, kData, static_cast<std::uint16_t>(ticks));
            // The same pattern recurs below: a good reply is printed, a result other than
            // kInstrumentReply is reported, and an instrument reply with another code or status
            // prints nothing.
            if (const std::uint32_t r = sendCommand(4, 4); goodReply(r, 4))
                m_io.print("%d ticks delayed in scanner\n", static_cast<int>(ticks));
            else if (r != kInstrumentReply)
                report(m_io, r);
            return;
        }
        case 8:
            modelAndSerial();
            return;
        case 9:
            if (const std::uint32_t r = sendCommand(9, 0); goodReply(r, 9))
                m_io.print("Self-test result=%#x\n", rx16(kData));
            else if (r != kInstrumentReply)
                report(m_io, r);
            return;
        case 0x0A:
            status();
            return;
        case 0x0C: {
            m_command[kData] = std::byte{0x23};
            const std::uint32_t r = sendCommand(0x0C, 4);
            if (!goodReply(r, 0x0C)) {
                if (r != kInstrumentReply)
                    report(m_io, r);
                return;
            }
            const std::size_t icnt = rx16(kIcnt);
            // The count is in bytes and the values are 16-bit, hence the halving.
            const std::size_t words = icnt / 2;
            for (std::size_t i = 0; i < std::min<std::size_t>(icnt, 4); ++i)
                m_io.print("[%d]=%#x ", static_cast<int>(i), rx16(kData + 2 * i));
            m_io.put("\n...\n");
            // Start of the last four values: a count of 20 bytes is 10 values, so this begins at 6
            // and prints 6 to 9. The test keeps the unsigned subtraction from wrapping for short
            // replies.
            const std::size_t from = words > 4 ? words - 4 : 0;
            for (std::size_t i = from; i < std::max<std::size_t>(words, 4); ++i)
                m_io.print("[%d]=%#x ", static_cast<int>(i), rx16(kData + 2 * i));
            m_io.put("\n");
            return;
        }
        case 0x0D:
            acquisitionParameters();
            return;
        case 0x11:
            nodePassThrough();
            return;
        case 0x12:
        case 0x13: {
            const auto code = static_cast<std::uint16_t>(number);
            const std::uint32_t r = sendCommand(code, 0);
            if (goodReply(r, code)) {
                // Shows at most the first eight bytes, however many the reply announces.
                const auto bytes = rxBytes(kData, std::min<std::size_t>(rx16(kIcnt), 8));
                for (std::size_t i = 0; i < bytes.size(); ++i)
                    m_io.print("[%d]=%#x\n", static_cast<int>(i), std::to_integer<unsigned>(bytes[i]));
            } else if (r != kInstrumentReply) {
                report(m_io, r);
            }
            return;
        }
        case 0x17:
            m_io.put("Under construction\n");
            return;
        case 0x0E:
            startScan();
            return;
        case 0x0F:
            stopScan();
            return;
        case 0x10:
            systemTests();
            return;
        case 0x16:
            m_io.put("MACRO\n");
            macroMenu();
            return;
        case 0x0B:
            // The same interface board command as the "Open Service Door Latch" entry of the
            // interface menu.
            interfaceCommand(0x27);
            return;
        default:
            m_io.put("Unknown command!  May the bird of paradise leave a present in\n");
            m_io.put("your breakfast.\n");
            return;
        }
    }
    if (number == 0x51) {
        highVoltageMenu();
        return;
    }
    if (number == 0x52) {
        ovenMenu();
        return;
    }
    if (number == 0x55 || number == 0x56) {
        // One menu serves both boards; the argument selects 1 for entry 55 and 2 for entry 56.
        acquisitionMenu(number == 0x55 ? 1 : 2);
        return;
    }
    if (number == 0x54) {
        motorMenu();
        return;
    }
    if (number == 0x53) {
        interfaceMenu();
        return;
    }
    m_io.put("unknown command\n");
}

// Asks for the model and serial text, prints it and saves the two parts to separate files. It
// stores the node itself, so it does not depend on instrumentCommand having done so.
void Scsidiag::modelAndSerial()
{
    os::storeLE16(m_command, kNode, kThisNode);
    const std::uint32_t r = sendCommand(8, 0);
    if (!goodReply(r, 8)) {
        if (r != kInstrumentReply)
            report(m_io, r);
        return;
    }
    const auto data = rxBytes(kData, rx16(kIcnt));
    for (std::byte b : data)
        m_io.put(std::string(1, std::to_integer<char>(b)));
    m_io.put("\n");
    // Cuts a piece out of the reply without running past its end. With 7 data bytes, part(5, 5)
    // gives the last 2; with 5 or fewer it gives an empty span.
    auto part = [&](std::size_t from, std::size_t count) {
        return from < data.size() ? data.subspan(from, std::min(count, data.size() - from))
                                  : std::span<const std::byte>();
    };
    // The serial number is the five bytes from offset 5 and the model the four from offset 0. The
    // byte at offset 4 goes into neither file.
    if (!writeNumberFile("..\\FIRMWARE\\FLASH\\a_drive\\SERIAL.NUM", part(5, 5)))
        m_io.put("No ..\\FIRMWARE\\FLASH\\SERIAL.NUM found.\n");
    if (!writeNumberFile("..\\FIRMWARE\\FLASH\\a_drive\\MODEL.NUM", part(0, 4)))
        m_io.put("No ..\\FIRMWARE\\FLASH\\MODEL.NUM found.\n");
}

// Sends the status request once, then reads packets until the tagged answer turns up, since scan
// packets may arrive ahead of it. After the node list it runs the interlock diagnostic.
void Scsidiag::status()
{
    os::storeLE32(m_command, pktcodec::hdr::kHost, kStatusHost);
    os::storeLE16(m_command, kNode, kThisNode);
    // Sent without a receive, because the first packet to come back need not be the answer; the
    // loop below does the receiving.
    const std::uint32_t sent = sendCommand(0x0A, 0, false);
    if (sent != 0) {
        report(m_io, sent);
        return;
    }
    for (int i = 0; i < kStatusPackets; ++i) {
        const std::uint32_t r = instrumentReceive();
        if ((r & code::kMask) == code::kCommError)
            return; // nothing more is coming: each further wait would last the whole time-out
        // These are goodReply's conditions plus the host tag, which must have come back unchanged.
        if (r == kInstrumentReply && os::loadLE32(m_rx, pktcodec::hdr::kHost) == kStatusHost &&
            rx16(kCode) == 0x0A && rx16(kIsts) == kDone) {
            m_io.put("Node Sts':\n");
            // Pairs each name with its byte offset in the reply data. The rows are in order of
            // name, not of offset, and PDIO stands apart at 36.
            static constexpr std::pair<const char*, std::size_t> kNodes[] = {
                {"ADAQ", 2}, {"BEAM", 4},  {"CMON", 0}, {"EPHV", 1}, {"FLTR", 5},
                {"INTC", 7}, {"PDIO", 36}, {"SCAN", 6}, {"TMPR", 3}};
            for (const auto& [name, at] : kNodes) {
                const std::uint8_t s = rx8(kData + at);
                m_io.print("[%s]=%x ", name, s);
                m_io.put(nodeText(s));
            }
            m_io.put("\n");
            // The high-voltage board's interlock diagnostic.
            m_command[kData] = std::byte{0x27};
            // This exchange brings new receive data, so the node bytes must be printed before it.
            // Data byte 1 of the answer is 0 when all interlocks are engaged.
            waitNode(kHvDiagnostic);
            m_io.put(rx8(kData + 1) == 0 ? "All interlocks are all engaged\n\n"
                                         : "One or more interlocks are open.\n\n");
            return;
        }
        // Scan data that came before the answer. The carriage return makes successive counts
        // overwrite one another on a single line.
        if (r == kInstrumentReply && rx16(kCode) == 0x0E && rx16(kIsts) == 0)
            m_io.print("\r Tossed %d scan pkt(s)", static_cast<int>(rx16(60)));
        else
            m_io.print(" \nBogus rsp ? on %d\n", i);
    }
}

// Asks for the settings, reduces the detection answers to one collect type and sends everything as
// a 14-byte block. Success prints nothing more; an instrument reply with the wrong code or status
// shows its header.
void Scsidiag::acquisitionParameters()
{
    const std::uint32_t current = m_io.hex("Collect current data (0 - 1)", 1);
    const std::uint32_t channels = m_io.hex("Number of ES channels (0-4)", 4);
    const std::uint8_t pmt1 = pmtPower(m_io.dec("PMT 1 voltage (0-1100)[0]", 0));
    const std::uint8_t pmt2 = pmtPower(m_io.dec("PMT 2 voltage (0-1100)[0]", 0));
    // Stays 1 when detection is off or when the data/image answer is neither 0 nor 1. Detection
    // data gives 0, and an image takes its type from the table.
    std::uint8_t type = 1;
    if (m_io.hex("Turn on cap. detection (No=0,Yes=1)", 0) == 1) {
        const std::uint32_t image = m_io.hex("Cap. detection data (0) or image (1)?)", 0);
        if (image == 0) {
            type = 0;
        } else if (image == 1) {
            m_io.put("1. Raw photodiode Signal\n2. Smoothed photodiode Signal\n3. PMT #1\n");
            const std::uint32_t ch1 = m_io.hex("Select channel 1 data type", 1);
            // Channel 1 type 3 has no second question; it keeps this 2 and so finds the table row
            // for 3 and 2.
            std::uint32_t ch2 = 2;
            if (ch1 == 2) {
                m_io.put("1. PMT #1\n2. PMT #2\n3. Raw photodiode Signal\n");
                ch2 = m_io.hex("Select channel 2 data type", 1);
            } else if (ch1 == 1) {
                m_io.put("1. PMT #1\n2. PMT #2\n");
                ch2 = m_io.hex("Select channel 2 data types", 1);
            }
            if ((ch1 == 3 && ch2 == 2) || (ch1 == 2 && ch2 == 3))
                m_io.put("1. No capillary detection marking in image\n3. Mark both channel 1 & 2\n");
            else
                m_io.put("1. No capillary detection marking in image\n2. Mark signal in channel 1\n"
                         "3. Mark both channel 1 & 2\n");
            type = imageCollectType(m_io.hex("Select capillary detect mark", 1), ch1, ch2);
        }
    }
    m_io.print("Collect_type = %u\n", static_cast<unsigned>(type));
    os::storeLE16(m_command, kNode, kThisNode);
    // Data layout: type at 0, current at 1, channels at 2, fixed values from 4 to 11 and the two
    // PMT values at 12 and 13. That makes the 14 bytes passed to sendCommand, so a new field must
    // raise that count.
    m_command[kData] = std::byte{type};
    m_command[kData + 1] = static_cast<std::byte>(current);
    os::storeLE16(m_command, kData + 2, static_cast<std::uint16_t>(channels));
    os::storeLE16(m_command, kData + 4, 0x60);
    os::storeLE16(m_command, kData + 6, 4);
    m_command[kData + 8] = std::byte{0};
    m_command[kData + 9] = std::byte{8};
    os::storeLE16(m_command, kData + 10, 100);
    m_command[kData + 12] = std::byte{pmt1};
    m_command[kData + 13] = std::byte{pmt2};
    const std::uint32_t r = sendCommand(0x0D, 14);
    if (r == kInstrumentReply && !goodReply(r, 0x0D))
        showHeader();
    else if (r != kInstrumentReply)
        report(m_io, r);
}

// Reads or writes a network variable by its index. A poll sends no data and prints the bytes
// returned; an update sends the typed bytes and shows the reply header.
void Scsidiag::nodePassThrough()
{
    const std::optional<char> choice = m_io.choice("(P)oll or (U)pdate nv: ", 'P', 'U');
    if (!choice)
        return;
    const auto nv = static_cast<std::uint16_t>(m_io.dec("Enter nvIndex", 100));
    os::storeLE16(m_command, kNode, nv);
    std::uint16_t count = 0;
    if (*choice == 'U') {
        // The cap keeps header and data together within kMaxReceive bytes; the range in the prompt
        // is not itself enforced.
        count = static_cast<std::uint16_t>(
            std::min<std::uint32_t>(m_io.dec("Enter number of bytes (0 - 28, 4)", 0), kMaxReceive - kData));
        for (std::uint16_t i = 0; i < count; ++i)
            m_command[kData + i] = static_cast<std::byte>(m_io.hex("Enter value (in hex)", 0));
    }
    const std::uint32_t r = sendCommand(0x11, count);
    if (goodReply(r, 0x11)) {
        if (*choice == 'P') {
            const auto bytes = rxBytes(kData, rx16(kIcnt));
            for (std::size_t i = 0; i < bytes.size(); ++i)
                m_io.print("[%d]=%#x ", static_cast<int>(i), std::to_integer<unsigned>(bytes[i]));
            m_io.put("\n");
        } else {
            m_io.put(" Update OK: ");
            showHeader();
        }
    } else if (r == kInstrumentReply) {
        showHeader();
    } else {
        report(m_io, r);
    }
}

// Runs one of the link tests 0 to 3 and 5 to 7. In these packets the status and count fields often
// carry test parameters, such as packet size and number, so the length sent is given separately
// and not worked out from the count.
void Scsidiag::linkTest(std::uint32_t number)
{
    std::vector<std::byte>& p = m_link;
    p[pktcodec::hdr::kCmd] = std::byte{kCmdInstrument};
    os::storeLE16(p, kCode, static_cast<std::uint16_t>(number));
    // Clears the count that an earlier test left in the shared m_link; tests that use the field
    // set it again.
    os::storeLE16(p, kIcnt, 0);
    auto showResult = [&](std::uint32_t r) {
        if (r != kInstrumentReply)
            report(m_io, r);
    };
    switch (number) {
    case 0:
        showResult(exchange(p, 32));
        return;
    case 1:
    case 2: {
        std::uint32_t count = 1, size = 32760;
        if (number == 2) {
            count = m_io.hex("Enter number of packets to queue up (0 - 0xFFFF)", 2);
            size = m_io.hex("Enter size (in 32-bit longs) of each packet (0 - 0x1FFE)", 1);
        }
        os::storeLE16(p, kIsts, static_cast<std::uint16_t>(size));
        os::storeLE16(p, kIcnt, static_cast<std::uint16_t>(count));
        // The count of the header names the test's packets, not data of this one.
        const std::uint32_t sent = m_layer.sendReceive(target(), m_settings.scsiTimeout, 0, p, 32, {}, 0);
        if (sent != 0) {
            report(m_io, sent);
            return;
        }
        for (std::uint32_t k = 0; k < count; ++k) {
            // The plain receive command, so a failed receive says so before the test gives up.
            cmdReceive();
            // An error ends the whole test, as the remaining packets could no longer be matched to
            // their numbers.
            if (rx8(pktcodec::hdr::kStat) != code::kInstrument || rx16(kNode) > 1) {
                m_io.print("Error on pkt %#lx\n", static_cast<unsigned long>(k));
                if (rxLength() >= pktcodec::kHeaderSize)
                    summary();
                return;
            }
            const auto data = rxBytes(kData, rx16(kIcnt));
            // Starts at the second word, since each is compared with the one before. A packet with
            // fewer than 8 data bytes has nothing to compare.
            for (std::size_t w = 1; w < data.size() / 4; ++w) {
                const std::uint32_t before = os::loadLE32(data, 4 * (w - 1));
                const std::uint32_t now = os::loadLE32(data, 4 * w);
                // The data must count up by one per 32-bit word. The subtraction is unsigned, so a
                // step from 0xFFFFFFFF to 0 passes as well.
                if (now - before != 1) {
                    m_io.print("Error: [%#x]=%#lx and [%#x]=%#lx\n", static_cast<unsigned>(w - 1),
                               static_cast<unsigned long>(before), static_cast<unsigned>(w),
                               static_cast<unsigned long>(now));
                    // Leaves only this packet's check, so one broken sequence gives one message
                    // and the next packet is still read.
                    break;
                }
            }
        }
        return;
    }
    case 3:
        m_io.put("Enter characters - separate packet for each chr; <esc> to stop\n");
        for (;;) {
            const char k = m_io.key();
            os::storeLE16(p, kIsts, 4);
            os::storeLE16(p, kIcnt, 4);
            p[kData] = static_cast<std::byte>(k);
            p[kData + 1] = std::byte{0};
            showResult(exchange(p, 36));
            // Tested after the exchange, so the escape character itself is sent too before the
            // test ends.
            if (k == 0x1B)
                return;
        }
    case 5: {
        os::storeLE16(p, kIsts, 5);
        const std::uint32_t sent = m_layer.sendReceive(target(), m_settings.scsiTimeout, 0, p, 32, {}, 0);
        if (sent != 0) {
            report(m_io, sent);
            return;
        }
        cmdReceive();
        if (rx16(kCode) == 5 && rx16(kNode) == 1) {
            // Twenty bytes make five floats, flt[0] to flt[4]. The loop condition takes whole
            // floats only, so a shorter reply prints fewer.
            const auto data = rxBytes(kData, 20);
            for (std::size_t i = 0; i + 4 <= data.size(); i += 4)
                m_io.print("flt[%d]=%f\n", static_cast<int>(i / 4),
                           static_cast<double>(os::loadLEFloat(data, i)));
        } else {
            m_io.put("Invalid field in ihdr\n");
        }
        return;
    }
    case 6:
        // Here the count field is the number of blinks; the packet is still just the 32-byte
        // header.
        os::storeLE16(p, kIcnt,
                      static_cast<std::uint16_t>(m_io.hex("Enter number of times to blink (0 - 0xFFFF)", 0)));
        showResult(exchange(p, 32));
        return;
    case 7: {
        const std::uint32_t packets = m_io.hex("Enter number of packets (0 - 0xFFFF)", 0);
        // Limits the size so that header and data fit in kMaxReceive bytes, both when filling
        // m_link and when receiving the echo.
        const std::uint32_t size = std::min<std::uint32_t>(
            m_io.hex("Enter byte size of each packet (4 - 0x7FF8)", 4), kMaxReceive - kData);
        os::storeLE16(p, kIsts, static_cast<std::uint16_t>(size));
        // The fixed seed makes each run send the same bytes, so a mismatch can be reproduced. The
        // generator runs on from packet to packet, so the contents differ within a run.
        std::minstd_rand random(1);
        for (std::uint32_t k = 0; k < packets; ++k) {
            for (std::uint32_t i = 0; i < size; ++i)
                p[kData + i] = static_cast<std::byte>(random() & 0xFF);
            // Asks for one packet back per packet sent, which keeps the echo in step with the
            // bytes still held in m_link.
            os::storeLE16(p, kIcnt, 1);
            const std::uint32_t sent =
                m_layer.sendReceive(target(), m_settings.scsiTimeout, 0, p, kData + size, {}, 0);
            if (sent != 0) {
                report(m_io, sent);
                return;
            }
            cmdReceive();
            // A bad reply skips the comparison but not the rest of the test; the next round sends
            // new data.
            if (rx8(pktcodec::hdr::kStat) != code::kInstrument || rx16(kNode) >= 2)
                continue;
            // Compares no more than was both sent and announced in the reply. Each differing byte
            // is printed, the sent value first.
            const auto got = rxBytes(kData, std::min<std::size_t>(size, rx16(kIcnt)));
            for (std::size_t i = 0; i < got.size(); ++i) {
                const unsigned received = std::to_integer<unsigned>(got[i]);
                const unsigned sentByte = std::to_integer<unsigned>(p[kData + i]);
                if (received != sentByte)
                    m_io.print("Mismatch at pkt #%d:[%d]=%#x!=%#x\n", static_cast<int>(k),
                               static_cast<int>(i), sentByte, received);
            }
        }
        return;
    }
    default:
        return;
    }
}

} // namespace scsidiag
