// ZQScsiTest.cpp -- the scan controller's SCSI link against the simulated instrument and against
// hand-made packets: the probe, the header on send and receive, transfer failures, the firmware
// check and the downloads.
#include <pelix/PelixLog.h>
#include <pelix/ZQScsi.h>

#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <os/Registry.h>
#include <pktcodec/PacketHeader.h>
#include <scsi/DeviceList.h>
#include <scsi/PortServer.h>
#include <siminstrument/EscInstrument.h>
#include <siminstrument/EscSetup.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;
using Bytes = std::vector<std::byte>;

namespace {

// A target that lists the devices it is given and answers every RECEIVE with the next packet of
// a script, as it is (sums and counts included).
class ScriptedTarget final : public scsi::Target {
public:
    std::vector<scsi::Device> devices;
    std::deque<Bytes> packets;
    std::vector<Bytes> sent;

    std::vector<std::byte> deviceList() override { return scsi::buildDeviceList(devices); }
    // Outgoing data is kept in sent and reported as fully taken. A receive hands over the next
    // scripted packet, cut to the size of the caller's buffer, and uses it up; with the script
    // empty it fails with ETIMEDOUT, like a device that does not answer.
    scsi::Result execute(const scsi::Request& r) override
    {
        if (r.direction == scsi::Direction::Out) {
            sent.emplace_back(r.dataOut.begin(), r.dataOut.end());
            return {0, 0, r.dataOut.size()};
        }
        if (packets.empty())
            return {ETIMEDOUT};
        const Bytes p = packets.front();
        packets.pop_front();
        const std::size_t n = std::min(p.size(), r.dataIn.size());
        std::copy_n(p.begin(), n, r.dataIn.begin());
        return {0, 0, n};
    }
    void busReset() override { }
};

// Byte 4 of INQUIRY data counts the bytes that follow it, so 59 goes with the 64 in all. The
// vendor name starts at byte 8; four characters are copied, so the argument must have at least
// four.
Bytes inquiryOf(const char* vendor)
{
    Bytes d(64);
    d[4] = std::byte{59};
    std::memcpy(d.data() + 8, vendor, 4);
    return d;
}

// Builds a valid packet: a 24-byte header with the body's size at offset 6, then the body, whose
// first two bytes hold the code. A body shorter than two bytes has no room for the code, and
// storing it would write past the end.
Bytes answerPacket(std::size_t body, std::uint16_t code = 8)
{
    Bytes p(24 + body);
    os::storeLE32(p, 0, pktcodec::kPacketMagic);
    os::storeLE16(p, 6, static_cast<std::uint16_t>(body));
    if (body >= 2)
        os::storeLE16(p, 24, code);
    // Sealing comes last because the sum covers what was stored before. A test that changes a
    // summed field afterwards must seal again, unless a bad sum is what it wants.
    pktcodec::sealPacket(p);
    return p;
}

/// Collects what the link traces and shows.
struct Output {
    // Google Test allows one capture of stdout at a time, so a second Output may start only after
    // the first has gone or its text() has been called.
    Output()
    {
        testing::internal::CaptureStdout();
        previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            std::lock_guard lock(mutex);
            boxes.emplace_back(text);
            return IDOK;
        });
    }
    ~Output()
    {
        // Boxes are shown on threads of their own; one still running would call a handler that
        // refers to this object.
        waitForBoxes();
        // Ends the capture if the test never asked for the text, so that the next Output can start
        // its own.
        text();
        ui::setMessageBoxHandler(previous);
    }
    void waitForBoxes()
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (MessageBoxesShowing() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
    }
    // The capture can be fetched only once; the text is kept so that later calls, the destructor's
    // included, get the same string.
    std::string text()
    {
        if (!taken) {
            captured = testing::internal::GetCapturedStdout();
            taken = true;
        }
        return captured;
    }
    std::mutex mutex;
    std::vector<std::string> boxes;
    ui::MessageBoxHandler previous;
    std::string captured;
    bool taken = false;
};

class Link : public ::testing::Test {
protected:
    // Puts the target behind port 0 without a server; other port numbers answer ENOENT, as if no
    // such device existed, so the probe must settle on port 0. The target is held by reference and
    // must outlive the link's use of it.
    void useTarget(scsi::Target& target)
    {
        link.SetPortOpener([&target](int port, int* error) -> std::unique_ptr<scsi::Port> {
            if (port != 0) {
                *error = ENOENT;
                return nullptr;
            }
            return scsi::makeInProcessPort(target);
        });
        ASSERT_EQ(link.ScsiProbe(), 1);
    }

    testkit::TempRoot root;
    ZQScsi link;
};

} // namespace

TEST_F(Link, ProbeFindsTheScannerBehindOtherDevices)
{
    ScriptedTarget target;
    // The scanner is listed second and at id 5, so a probe that took the first device, or did not
    // compare the vendor, would fail here.
    target.devices = {{2, 0, true, inquiryOf("OTHR")}, {5, 0, false, inquiryOf("QVTX")}};
    std::string error;
    auto server = scsi::PortServer::listen(3, target, &error);
    ASSERT_TRUE(server) << error;
    std::thread serving([&] { server->run(); });

    EXPECT_EQ(link.ScsiProbe(), 1);
    EXPECT_EQ(link.GetScsiPort(), 3);
    EXPECT_EQ(link.GetScsiTarget(), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(link.InquiryData()) + 8, 4), "QVTX");
    // The link is closed before its server stops. stop() has to come before join(), since the
    // thread stays in run() until then. With the server gone, the second probe must find nothing.
    link.ScsiClose();
    server->stop();
    serving.join();
    server.reset();

    Output out;
    EXPECT_EQ(link.ScsiProbe(), 0);
    EXPECT_NE(out.text().find("ZQScsi():  QVTX scanner not found.\n"), std::string::npos);
}

// Each case changes one thing in a valid packet, except the one that is wrong in both sum and tag,
// which shows by its trace which test comes first.
TEST_F(Link, ReceivedPacketsAreCheckedWholeSumFirst)
{
    ScriptedTarget target;
    target.devices = {{4, 0, false, inquiryOf("QVTX")}};
    useTarget(target);

    Bytes linkChanged = answerPacket(40);
    // Not sealed again, yet the packet must be accepted: the word at offset 16 is not part of the
    // sum.
    os::storeLE32(linkChanged, 16, 0xABCDEF01);
    Bytes badSum = answerPacket(8);
    // Byte 30 lies in the body, which fills bytes 24 to 31, so one flipped bit there breaks the
    // sum.
    badSum[30] ^= std::byte{1};
    os::storeLE32(badSum, 0, 0x11111111); // a wrong tag too: the sum is tested first
    Bytes badTag = answerPacket(8);
    os::storeLE32(badTag, 0, 0x11111111);
    // Sealed again so that the tag is the only thing wrong; otherwise the sum would be reported
    // instead.
    pktcodec::sealPacket(badTag);
    Bytes overstated = answerPacket(8);
    os::storeLE16(overstated, 6, 2000); // claims more than came
    pktcodec::sealPacket(overstated);
    struct Case {
        const char* name;
        Bytes packet;
        int result;
        const char* trace;
    };
    const Case cases[] = {
        {"no body", answerPacket(0), 1, ""},
        {"two-byte body", answerPacket(2), 1, ""},
        {"changed link word", linkChanged, 1, ""},
        {"bad sum and tag", badSum, 0, "ScsiRecv():  Warning check sum error.\n"},
        {"bad tag", badTag, 0, "ScsiRecv():  Warning bad magic number.\n"},
        {"count beyond the bytes received", overstated, 0, "ScsiRecv():  Warning short packet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.packets = {c.packet};
        Output out;
        std::vector<std::uint8_t> buffer(kScsiPacketSize);
        EXPECT_EQ(link.ScsiRecv(buffer.data(), buffer.size()), c.result);
        const std::string text = out.text();
        // An empty trace means that the link must print nothing at all, not merely that the text
        // is unchecked.
        if (*c.trace)
            EXPECT_NE(text.find(c.trace), std::string::npos) << text;
        else
            EXPECT_EQ(text, "");
        EXPECT_TRUE(out.boxes.empty());
    }

    // The sender completes the header and seals it.
    std::vector<std::uint8_t> packet(40, 0xEE);
    // The 0xEE filling shows which header bytes the sender writes: byte 5, the half-word at 10 and
    // the word at 16 must turn to zero, while offsets 8 and 20 keep the caller's values. The count
    // becomes 40 - 24 = 16.
    packet[4] = 0x80;
    os::storeLE32(std::as_writable_bytes(std::span(packet)), 20, 99);
    ASSERT_EQ(link.ScsiSend(packet.data(), packet.size()), 1);
    const Bytes& sent = target.sent.back();
    EXPECT_EQ(pktcodec::checkPacket(sent), pktcodec::PacketCheck::Ok);
    EXPECT_EQ(os::loadLE16(sent, 6), 16);
    EXPECT_EQ(std::to_integer<int>(sent[5]), 0);
    EXPECT_EQ(os::loadLE16(sent, 8), 0xEEEE); // the caller's sequence number stays
    EXPECT_EQ(os::loadLE16(sent, 10), 0);
    EXPECT_EQ(os::loadLE32(sent, 16), 0u);
    EXPECT_EQ(os::loadLE32(sent, 20), 99u);
    Output out;
    // 23 bytes cannot hold the 24-byte header, so the send is refused.
    EXPECT_EQ(link.ScsiSend(packet.data(), 23), 0);
}

TEST_F(Link, TransferFailuresAreTracedAndShownOnce)
{
    os::ManualClock clock;
    os::setClock(&clock);
    siminstrument::EscConfig config;
    config.content.lines = 100;
    siminstrument::EscInstrument esc(config);
    useTarget(esc);
    {
        Output out;
        EnableMessageBoxes(true);
        std::vector<std::uint8_t> buffer(kScsiPacketSize);
        // Time moves only once the receive is waiting on the clock. Advanced earlier, the 23
        // seconds would be over before the wait began, and the receive would never time out.
        std::thread advancer([&] {
            while (clock.waiters() == 0)
                std::this_thread::sleep_for(1ms);
            clock.advance(23s);
        });
        EXPECT_EQ(link.ScsiRecv(buffer.data(), buffer.size()), 0);
        advancer.join();
        const std::uint8_t cdb[17] = {0x12};
        // A 17-byte command is refused for its length. This second failure is traced but shows no
        // box. Error 110 in the other trace is ETIMEDOUT on Linux.
        EXPECT_EQ(link.ScsiIo(4, 1, cdb, 17, nullptr, 0, buffer.data(), 64, nullptr, 1), 0);
        const std::string text = out.text();
        EXPECT_NE(text.find("SCSI IO: DevIoControl error 110\n"), std::string::npos) << text;
        EXPECT_NE(text.find("SCSI IO: Invalid cdb length argument.\n"), std::string::npos);
        out.waitForBoxes();
        ASSERT_EQ(out.boxes.size(), 1u); // the first failure turns the boxes off
        EXPECT_EQ(out.boxes[0], "SCSI IO: DevIoControl error 110");
    }
    // With the link closed there is no port to ask, so each inquiry below fails in the same way.
    link.ScsiClose();
    {
        Output out;
        std::uint8_t data[64];
        // The same failure again and again (an instrument checked while it is away) is one line.
        for (int check = 0; check < 3; ++check)
            EXPECT_EQ(link.ScsiInquiry(data, 64), 0);
        const std::string text = out.text();
        const std::size_t at = text.find("SCSI IO: bad SCSI card selection\n");
        EXPECT_NE(at, std::string::npos) << text;
        // The searched words start 9 characters after at, behind "SCSI IO: ", so starting at 10
        // skips the first line and finds only a repeat.
        EXPECT_EQ(text.find("bad SCSI card selection", at + 10), std::string::npos) << text;
    }
    // The clock is a local variable and must be taken out before it is destroyed.
    os::setClock(nullptr);
}

TEST_F(Link, ScanStartStatusesAreJudged)
{
    ScriptedTarget target;
    target.devices = {{4, 0, false, inquiryOf("QVTX")}};
    useTarget(target);
    // With the marker file the communication log records from the start command on.
    const std::filesystem::path logs = root.path() / "install" / "Instrument Control" / "LogFiles";
    std::filesystem::create_directories(logs);
    testkit::writeFile(logs / "Comm.log.create", "");
    // Called after the marker file is written, as the marker decides whether the log records.
    CommLogCreate();
    std::vector<std::uint8_t> start(32);
    start[4] = 0x80;
    // The code at the start of the body, the same 14 that the answers below carry. The command is
    // sent first, so the answers are read as replies to a scan start.
    start[24] = 14;
    {
        Output out;
        ASSERT_EQ(link.ScsiSend(start.data(), start.size()), 1);
    }
    struct Case {
        std::uint16_t status;
        int result;
        const char* text;
    };
    // Status 0 passes silently, and 21 is traced but still accepted. 0x22 fails and is printed in
    // decimal as 34; 0x25 fails with a text of its own.
    const Case cases[] = {
        {0, 1, nullptr},
        {21, 1, "Bad instrument status 21\n"},
        {0x22, 0, "Bad instrument status 34\n"},
        {0x25, 0,
         "Turn around flag timeout (2). Hardware may need replacement.\nPlease make note of this message "
         "and refer to it when talking to your Service Engineer\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Bytes p = answerPacket(100, 14);
        // The status sits at offset 28, four bytes into the body. It is stored after the packet
        // was built, so the packet is sealed again.
        os::storeLE16(p, 28, c.status);
        pktcodec::sealPacket(p);
        target.packets = {p};
        Output out;
        std::vector<std::uint8_t> buffer(kScsiPacketSize);
        EXPECT_EQ(link.ScsiRecv(buffer.data(), buffer.size()), c.result);
        if (c.text)
            EXPECT_NE(out.text().find(c.text), std::string::npos) << out.text();
        else
            EXPECT_EQ(out.text(), "");
    }
    // The first bad status flushed what was recorded: the start's answer lines among them.
    std::string logged;
    for (const auto& entry : std::filesystem::directory_iterator(logs)) {
        // Matches the end of the name, which leaves out the marker file Comm.log.create.
        if (entry.path().filename().string().ends_with("Comm.log"))
            logged += testkit::readFile(entry.path());
    }
    // Released only after the files are read, so the lines found were written by the flush and not
    // by closing the log.
    CommLogRelease();
    EXPECT_NE(logged.find("\twait for SCSI read\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("\tESC node status:0  fifo state:0  pkt num:0  \n"), std::string::npos);
    EXPECT_NE(logged.find("\tqueued bufs:0  cap det err:0  scan dir:0  inst status:21  \n"),
              std::string::npos);
}

TEST_F(Link, FirmwareCheckAndDownloads)
{
    os::ManualClock clock;
    os::setClock(&clock);
    siminstrument::EscConfig config;
    // The instrument starts in its boot monitor, so the first check reports boot firmware.
    config.bootMonitor = true;
    config.content.lines = 100;
    siminstrument::EscInstrument esc(config);
    std::string error;
    ASSERT_TRUE(siminstrument::writeInstallation(esc, nullptr, &error)) << error;
    useTarget(esc);
    // A line that begins with neither a letter nor "." is skipped.
    const std::string install = *os::Registry::getString(siminstrument::kCorvexKey, "CorvexDir");
    const std::string list = install + "/Firmware/ESConfig.txt";
    // The old content is read before the file is opened for writing, so the new line is put in
    // front and nothing is lost.
    testkit::writeFile(list, "; the instrument's files\r\n" + testkit::readFile(list));

    EXPECT_EQ(link.CheckFirmwareVersion(), kScsiBootFirmware);
    EXPECT_EQ(link.CheckFirmwareVersion(), kScsiFirmwareUp); // the check is no longer pending

    Output out;
    ASSERT_EQ(link.DownloadEscConfig(), 1);
    // Fetching the text ends this capture, which lets the Output further down start while this one
    // still exists.
    const std::string text = out.text();
    EXPECT_NE(text.find(" Complete download file e:\\escfw.bin, 4096 bytes\n\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" Complete download file e:\\nvconfig.tbl, 1024 bytes\n\n"), std::string::npos);
    EXPECT_NE(text.find("Done reading "), std::string::npos);
    EXPECT_NE(text.find("ESConfig.txt file\n"), std::string::npos);
    // The traces name the file in lower case; asking for it in capitals shows that the
    // instrument's file names ignore case. The stored bytes must equal the installed file.
    const auto stored = esc.storedFile("E:\\ESCFW.BIN");
    ASSERT_TRUE(stored);
    EXPECT_EQ(testkit::readFile(install + "/Firmware/escfw.bin"),
              std::string(reinterpret_cast<const char*>(stored->data()), stored->size()));

    {
        Output failing;
        EXPECT_EQ(link.DownloadFile("/nonexistent/file.bin", "e:\\x.bin"), 0);
        EXPECT_NE(failing.text().find("Unable to open /nonexistent/file.bin"), std::string::npos);
    }
    link.ScsiClose();
    EXPECT_EQ(link.CheckFirmwareVersion(), kScsiNoAnswer);
    os::setClock(nullptr);
}
