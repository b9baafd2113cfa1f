// ScanCapture.cpp -- scan capture into a file, the stop with its position template, and the data
// acquisition system tests; with the interface-board command and its completion wait they use.
#include "scsidiag/Scsidiag.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/resource.h>

#include <os/AtomicFile.h>
#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <os/Root.h>
#include <pktcodec/PacketHeader.h>
#include <scanlink/NodeErrorTable.h>

#include "scsidiag/ResultCode.h"

namespace scsidiag {

namespace {

// Runs scan captures and data acquisition tests over one shared command buffer, m_command, and one
// receive buffer, m_rx. startScan checks the sensors, sends command 0x0E, writes the packets it
// receives to the scan file and ends with stopScan. That sends 0x0F, discards scan packets still
// arriving and passes the stop answer to saveTemplate, whose file the next startScan sends back as
// its template. systemTests stands apart and sends command 0x10 in a menu loop. A new exchange
// replaces the reply in m_rx, so read what is needed before the next command.
constexpr std::size_t kCode = 24, kIsts = 28, kIcnt = 30, kData = 32;
// Operation and code together: stopScan and the system tests compare the whole result word with
// this, so a matching code under another operation still gets reported.
constexpr std::uint32_t kInstrumentReply = op::kReceive | code::kInstrument;
constexpr const char* kScanFile = "c:\\temp\\scan.dat";
constexpr const char* kTemplateFile = "c:\\temp\\template.dat";
constexpr std::uint32_t kScanHost = 0x23456789;

// The table index is the error code, 1 to 19. Entry 0 is null because zero means no error, and the
// range check keeps it from being returned; 31 lies beyond the table and is tested first.
const char* systemTestText(unsigned code)
{
    static const char* const kTexts[] = {
        nullptr,
        "Failure Allocating Memory for test buffers",
        "PCIF #1 (ADAQ) INTERRUPT TEST FAILED, Counter/Timer",
        "PCIF #1 (ADAQ) INTERRUPT TEST FAILED, Half Full Flag",
        "PCIF INTERNAL FIFO TEST FAILED (check board and dip switches",
        "PCIF #1 (ADAQ) Internal FIFO test, Reverse data, aa/55",
        "PCIF #1 (ADAQ) Internal FIFO test, Incrementing data",
        "PCIF #1 (ADAQ) Internal FIFO test, Random data",
        "PCIF #2 (PDIO) Internal FIFO test, Reverse data, aa/55",
        "PCIF #2 (PDIO) Internal FIFO test, Incrementing data",
        "PCIF #2 (PDIO) Internal FIFO test, Random data",
        "Data from ADAQ to PCIF #1 did not match.  (cables?, ADAQ board?)",
        "Data from PDIO to PCIF #2 did not match.  (cables?, PDIO board?)",
        "** CABLES OR BOARDS ARE SWAPPED ** (Check cables and dip switches)",
        "ADAQ SOS from Scan Stage not received. (sensor, stage or cables?)",
        "ADAQ Convert Channel SYNC bit. Can't tell conversion channel",
        "ADAQ Scan State SYNC bit. Scan Direction can not be determined",
        "PDIO SOS from Scan Stage not received. (sensor, stage or cables?)",
        "PDIO Convert Channel SYNC bit. Can't tell conversion channel",
        "PDIO Scan State SYNC bit. Scan Direction can not be determined",
    };
    if (code == 31)
        return "PCIF #1, (ADAQ) Failure programming the 8254 counter";
    if (code >= 1 && code < sizeof kTexts / sizeof kTexts[0])
        return kTexts[code];
    return "Error value not found";
}

/// The process priority, raised for a capture and put back however the capture ends.
class HighPriority {
public:
    explicit HighPriority(Io& io) : m_io(io) { set(-10); }
    ~HighPriority() { set(0); }
    HighPriority(const HighPriority&) = delete;
    HighPriority& operator=(const HighPriority&) = delete;

private:
    void set(int nice)
    {
        // A failure is only printed, so a capture still runs at normal priority when the process
        // may not raise it. Negative nice values mean a higher priority, which usually needs
        // privileges.
        if (::setpriority(PRIO_PROCESS, 0, nice) != 0)
            m_io.print("Unable to set process priority, err = %d.\n", errno);
    }
    Io& m_io;
};

} // namespace

const char* interfaceErrorText(unsigned code)
{
    // The console words the array holder's code as an instruction to the service engineer.
    static constexpr NodeErrorRow kOwnTexts[] = {
        {0x4A, "Capillary array holder is up.  Please lower."},
    };
    // The range check comes before the narrowing cast: without it 0x1004A would be cut to 0x4A and
    // get the array holder's text. A null result, from here or from the lookup, becomes the
    // fallback text.
    const char* text =
        code <= 0xFFFF ? InterfaceErrorText(static_cast<std::uint16_t>(code), kOwnTexts) : nullptr;
    return text ? text : "Error value not found";
}

// Every return before command 0x0E is sent leaves without calling stopScan, as no scan has been
// started by then. Once it is sent, all ways out of the receive loop lead to the commit and
// stopScan.
void Scsidiag::startScan()
{
    const std::uint32_t packets = m_io.dec("Scan Pkts to collect (0-65K)", 0);
    nodeCommand(0x34, 16);
    // The four sensor bytes count only if the reply reaches byte 36; a shorter reply gives zero,
    // which reads as no condition set and skips all the prompts below.
    const std::uint32_t sensors = os::loadLE32(m_rx, kData) & (rxLength() >= kData + 4 ? 0xFFFFFFFFu : 0);
    struct Stage {
        std::uint32_t bit;
        const char* text;
        std::uint8_t raise;
    };
    // Each stage whose bit is set gets a prompt: 2 abandons the capture, 0 sends the stage's raise
    // command, and any other number goes on without raising it.
    for (const Stage& s :
         {Stage{1u << 8, "Cat Stage not up\n", 0}, Stage{1u << 21, "Anode Stage not up\n", 2}}) {
        if ((sensors & s.bit) == 0)
            continue;
        m_io.put(s.text);
        const std::uint32_t choice = m_io.dec("1. Continue, 2. Exit 0. Raise and continue (0)", 0);
        if (choice == 2)
            return;
        if (choice == 0) {
            // Only the row with raise 0 needs this data byte, and it must be in the packet before
            // interfaceCommand is called.
            if (s.raise == 0)
                m_command[kData + 3] = std::byte{0x80};
            if (!interfaceCommand(s.raise))
                return;
        }
    }
    if (sensors & (1u << 24)) {
        m_io.put("Filter door not closed up\n");
        m_io.put("Enter to continue");
        m_io.line();
    }
    if (sensors & ((1u << 26) | (1u << 27))) {
        m_io.put(sensors & (1u << 26) ? "Service door switch 1 open\n" : "Service door switch 2 open\n");
        m_io.put("Enter to continue");
        m_io.line();
    }

    // Declared at function scope so that the raised priority covers the receive loop and the
    // closing stopScan, and also ends on the early returns below.
    HighPriority priority(m_io);
    os::storeLE32(m_command, pktcodec::hdr::kHost, kScanHost);
    os::storeLE16(m_command, 26, 0x10);
    // The body length stays 0 without a template file, so command 0x0E then goes out without
    // template data.
    std::uint16_t count = 0;
    std::ifstream templ(os::hostPath(kTemplateFile));
    if (!templ) {
        m_io.put("No position template file (c:\\temp\\template.dat) found.\n");
        if (m_io.dec("1. Exit   0. Continue", 0) == 1)
            return;
    } else {
        // The numbers present replace their words; missing ones keep what the packet held.
        unsigned long value = 0;
        // Number i goes to the two bytes at kData + 2 * i, so the fourth one (i = 3) lands at
        // bytes 38 and 39. Reading stops at the first text that is not a number, and values are
        // cut to 16 bits.
        for (std::size_t i = 0; i < 192 && (templ >> value); ++i)
            os::storeLE16(m_command, kData + 2 * i, static_cast<std::uint16_t>(value));
        // 192 words of two bytes each; the length is the same however many numbers the file held.
        count = 384;
    }

    const std::filesystem::path scanPath = os::hostPath(kScanFile);
    std::error_code ec;
    // The error code is not examined here; a directory that could not be made shows up when the
    // file is checked below.
    std::filesystem::create_directories(scanPath.parent_path(), ec);
    os::AtomicFile scan(scanPath);
    if (!scan.ok()) {
        m_io.put("could not open scan data file\n");
        return;
    }
    m_io.put("opened scan.dat\n");
    // A bad reply is reported but does not end the capture; the receive loop below still runs and
    // decides from what arrives.
    const std::uint32_t started = sendCommand(0x0E, count);
    if (!goodReply(started, 0x0E))
        report(m_io, started);
    m_io.put("Packet#\n");
    // A request for 0 packets skips the loop, so the file is committed without packets and the
    // scan is stopped at once.
    for (std::uint32_t taken = 0; taken < packets;) {
        const std::uint32_t r = instrumentReceive();
        // A packet goes to the file as it came: its header and the body it declares, without
        // whatever the transfer moved beyond them.
        const std::size_t packetSize =
            std::min(rxLength(), pktcodec::kHeaderSize + rx16(pktcodec::hdr::kCnt));
        if (packetSize > 0 && !scan.write(std::span<const std::byte>(m_rx).first(packetSize)))
            break;
        ++taken;
        m_io.print(" \r%ld;", static_cast<long>(taken));
        // Tested after the write, so bytes that came with a communication error are still kept,
        // but before the code and status words are interpreted.
        if ((r & code::kMask) == code::kCommError)
            break;
        // Code 0x0E with status 0 is an ordinary scan packet. Anything else ends the capture after
        // its status has been explained.
        if (rx16(kCode) == 0x0E && rx16(kIsts) == 0)
            continue;
        // Copied out now because nodeCommand below puts its own reply in the receive buffer.
        const std::uint16_t status = rx16(kIsts);
        struct NodeReport {
            std::uint16_t status, nv, count;
            std::size_t at;
            const char* text;
        };
        // Each row ties a status to the nodeCommand arguments that fetch the details and to the
        // offset of a high-byte-first error word. Status 0x16 calls nodeCommand(0x30, 16) and
        // reads bytes 42 and 43; 0x12 and 0x34 there print as 0x1234.
        static constexpr NodeReport kReports[] = {
            {0x16, 0x30, 16, 42, "Adaq error 0x%x\n"}, {0x17, 0x3A, 32, 61, "Beam error 0x%x\n"},
            {0x18, 0x3C, 32, 61, "Cmon error 0x%x\n"}, {0x19, 0x2E, 20, 33, "Ephv error 0x%x\n"},
            {0x1A, 0x38, 32, 61, "Fltr error 0x%x\n"}, {0x1B, 0x34, 16, 40, "Intc error 0x%x\n"},
            {0x1C, 0x36, 32, 61, "Scan error 0x%x\n"}, {0x1D, 0x32, 20, 33, "Tmpr error 0x%x\n"},
        };
        bool named = false;
        if (status == 0x15) {
            m_io.put("Waiting on FIFO.  Check ADAQ, PDIO or PCIF cards\nISTAT_PRE_TIMEOUT\n");
            named = true;
        }
        for (const NodeReport& n : kReports) {
            if (n.status == status) {
                nodeCommand(n.nv, n.count);
                m_io.print(n.text, static_cast<unsigned>((rx8(n.at) << 8) | rx8(n.at + 1)));
                named = true;
            }
        }
        if (!named)
            m_io.print("ISTAT = 0x%x\n", status);
        break;
    }
    m_io.put("\n");
    std::string error;
    // Committed before the stop exchange, so the packets taken are stored without waiting for it,
    // even when an error ended the loop.
    if (!scan.commit(&error))
        m_io.print("%s\n", error.c_str());
    stopScan();
}

// The stop answer can come as the immediate reply or behind scan packets that were already queued,
// so both places are checked. A bad immediate reply is reported and the wait still follows.
void Scsidiag::stopScan()
{
    os::storeLE16(m_command, 26, 0x10);
    const std::uint32_t r = sendCommand(0x0F, 0);
    if (r != kInstrumentReply)
        report(m_io, r);
    else if (rx16(kCode) == 0x0F && rx16(kIsts) == 1)
        // The immediate reply is already the stop answer (no scan packets were queued behind it):
        // it carries the position template, and waiting for another answer would only time out.
        return saveTemplate();
    os::clock().sleepFor(std::chrono::milliseconds(500));
    // The pauses alone allow 5600 * 100 ms, or 560 seconds, besides the time the receives take.
    // Scan packets are dropped; a communication error, the stop answer or any other packet ends
    // the wait.
    for (int i = 0; i < 5600; ++i) {
        os::clock().sleepFor(std::chrono::milliseconds(100));
        const std::uint32_t got = instrumentReceive();
        if ((got & code::kMask) == code::kCommError)
            break;
        if (rx16(kCode) == 0x0E && rx16(kIsts) == 0) {
            m_io.print("\r Tossed %d scan pkt(s)", i);
            continue;
        }
        if (rx16(kCode) == 0x0F && rx16(kIsts) == 1)
            saveTemplate();
        else
            m_io.print(" \nBogus rsp ? on %d\n", i);
        return;
    }
}

// Expects the stop answer still in m_rx, so nothing may be sent or received between recognising it
// and this call.
void Scsidiag::saveTemplate()
{
    m_io.put(" \nStop scan responded\n");
    std::string text;
    // The count is in bytes: 384 gives 192 words, 7 gives 3, and larger counts are capped at the
    // 192 that startScan reads back. One decimal number per line suits its stream extraction.
    const std::size_t words = std::min<std::size_t>(192, rx16(kIcnt) / 2);
    for (std::size_t i = 0; i < words; ++i)
        text += std::to_string(rx16(kData + 2 * i)) + "\n";
    const std::filesystem::path path = os::hostPath(kTemplateFile);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (!os::replaceFile(path, text, &error))
        m_io.put("No position template file (c:\\temp\\template.dat) found.\n");
}

void Scsidiag::systemTests()
{
    for (;;) {
        const std::uint32_t test =
            m_io.dec("\nEnter ESC data acquisition test type\n\n"
                     "0 = Complete Data Acquisition System Test (TEST EVERYTHING)\n"
                     "1 = Test only the data over the 50 pin ribbon cables (Both ADAQ & PDIO)\n"
                     "2 = Test the SOS Flag from the scan stage to the PCIF boards\n"
                     "3 = PCIF only tests (all internal Fifo and IRQ tests, but not system tests)\n"
                     "4 = Specific FIFO Read/Write test\n5 = Specific Interrupt test\n",
                     255);
        if (test == 255)
            return;
        if (test > 5) {
            m_io.print("Invalid Diag Command = %d\n", static_cast<int>(test));
            continue;
        }
        // Kept so that the longer timeouts set for some tests last for one pass of the menu only.
        const std::uint32_t configured = m_settings.scsiTimeout;
        os::storeLE16(m_command, 26, 0x10);
        // Builds and sends one 0x10 command and returns the first data byte of the reply, where 0
        // means passed. The word at kData + 32753 depends on the board and fills the last two
        // bytes of a 32755-byte body; tests 4 and 5 send one byte more.
        auto run = [&](std::uint8_t sub, std::uint8_t byte1, std::uint16_t word2, std::uint16_t word4,
                       int board) {
            m_command[kData] = std::byte{sub};
            m_command[kData + 1] = std::byte{byte1};
            os::storeLE16(m_command, kData + 2, word2);
            os::storeLE16(m_command, kData + 4, word4);
            os::storeLE16(m_command, kData + 32753, board == 2 ? 0x540 : 0x500);
            const std::uint32_t r = sendCommand(0x10, sub <= 3 ? 32755 : 32756);
            if (r != kInstrumentReply)
                report(m_io, r);
            return rx8(kData);
        };
        const char* const cables = "   Data from the ADAQ over the 50 pin cable to PCIF #1.\n"
                                   "   Data from the PDIO over the 50 pin cable to PCIF #2.\n";
        if (test == 0) {
            m_io.put("\nAll of the system tests are being run:\n"
                     "\nThese test may take up to 1 minute total. Please wait...\n\n"
                     "   All internal PCIF FIFO and Interrupt tests.\n");
            m_settings.scsiTimeout = 60;
            // Runs the stages in the order 3, 1, 2, each only if the one before returned 0.
            // Stopping there leaves the failing stage's reply in m_rx for the error listing below.
            if (run(3, 10, 0x1000, 4, 1) == 0) {
                m_io.put(cables);
                if (run(1, 10, 0x1000, 4, 1) == 0) {
                    m_io.put("   Scan Stage flag to ADAQ and PDIO, then over cables to PCIF boards\n");
                    run(2, 10, 0x1000, 4, 1);
                }
            }
        } else if (test == 1 || test == 2) {
            if (test == 1) {
                m_io.put("\nThe following tests are done.\n");
                m_io.put(cables);
            } else {
                m_io.put("\nTests only the SOS Stage flag over cables to PCIF boards\n");
            }
            m_io.put("\nThis test may take up to 20 seconds. Please wait...\n\n");
            m_settings.scsiTimeout = 30;
            // For these two tests the menu number is also the sub-test number sent.
            run(static_cast<std::uint8_t>(test), 10, 0x1000, 4, 1);
        } else if (test == 3) {
            m_io.put("\n Testing FIFOs and Interrupts on both PCIF boards\n"
                     "\n This does not test 50 pin cables or SOS flag.\n\n");
            run(3, 10, 0x1000, 4, 1);
        } else {
            const int board =
                m_io.dec("\nEnter PCIF board #\n\n1 = PCI/F #1 (ADAQ)\n2 = PCI/F #2 (PDIO)\n", 1) == 2 ? 2
                                                                                                       : 1;
            if (test == 4) {
                const auto pattern = static_cast<std::uint8_t>(
                    m_io.dec("\nEnter pattern\n0 = Reverals (aa,55)\n1 = Incremental\n2 = Random\n", 0));
                const auto depth = static_cast<std::uint16_t>(m_io.dec("Enter fifo depth (0 - 4096)", 512));
                // The fourth argument is the word already in the packet, so run writes it back
                // unchanged.
                run(4, pattern, depth, os::loadLE16(m_command, kData + 4), board);
            } else {
                const auto source =
                    static_cast<std::uint16_t>(m_io.dec("\nEnter Interrupt Source \n0 = FIFO Half Full "
                                                        "Flag\n1 = FIFO Full Flag Flag\n4 = 82C54 Counter\n",
                                                        4));
                // Only source 4, the counter, asks for a sample count; the others use 0x1000,
                // which is 4096.
                const auto samples = static_cast<std::uint16_t>(
                    source == 4 ? m_io.dec("Enter number of data samples (0 - 5000)", 5000) : 0x1000);
                run(5, 10, samples, source, board);
            }
        }
        m_settings.scsiTimeout = configured;
        // Judges the last reply received, whichever branch ran. On failure up to ten code bytes
        // are listed, and zero bytes among them are skipped.
        if (rx8(kData) == 0) {
            m_io.put("\n   TESTS PASS..   No Errors\n");
        } else {
            m_io.put("\nERROR *******************\n");
            for (std::size_t i = 0; i < 10; ++i)
                if (const std::uint8_t c = rx8(kData + i); c != 0)
                    m_io.print("ERROR #%d, %s\n", c, systemTestText(c));
        }
        m_io.put("\n");
    }
}

} // namespace scsidiag
