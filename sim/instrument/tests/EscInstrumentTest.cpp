// EscInstrumentTest.cpp -- the simulated scan controller in process: inquiry, the boot monitor and
// its file store, instrument commands, nodes, scans, focus and faults, on a manual clock.
#include <siminstrument/CapillaryContent.h>
#include <siminstrument/EscInstrument.h>

#include <capscan/Irsp.h>
#include <capscan/ZQCapReader.h>
#include <pktcodec/Pktcodec.h>
#include <scsi/DeviceList.h>
#include <sampleio/PacketDetails.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>

#include "EscHost.h"

using namespace std::chrono_literals;
using namespace esctest;
using siminstrument::EscConfig;
using siminstrument::EscFault;
using siminstrument::EscInstrument;

namespace {

// Tests the simulated scan controller through an in-process SCSI port, with Host as the sender and
// receiver. Time comes from a manual clock, so strokes and node commands fall due when a test
// advances it. Replies to instrument commands are read by offset: host word at 20, code at 24,
// node or NV at 26, status at 28, data length at 30 and data from 32. The CapillaryContent test
// works on the generated content directly, without a port.
EscConfig smallConfig()
{
    EscConfig c;
    c.content.lines = 200;
    return c;
}

// A text that does not parse fails the test with the parser's message, and the default fault
// returned then avoids reading an empty optional.
EscFault fault(const char* text)
{
    std::string error;
    const auto f = siminstrument::parseEscFault(text, &error);
    EXPECT_TRUE(f) << error;
    return f.value_or(EscFault{});
}

class Esc : public ::testing::Test {
protected:
    // Replaces instrument, port and host together, so a test may call it again to start from a
    // fresh instrument. The clock is kept and does not go back.
    void make(EscConfig config = smallConfig())
    {
        instrument = std::make_unique<EscInstrument>(std::move(config));
        port = scsi::makeInProcessPort(*instrument);
        host = std::make_unique<Host>(*port, instrument ? 4 : 4);
    }
    // Installed before a test can call make(), so the instrument is built under the manual clock.
    void SetUp() override { os::setClock(&clock); }
    void TearDown() override
    {
        port.reset();
        // The clock is a member of the fixture; leaving it installed would give later code a
        // pointer to a destroyed object.
        os::setClock(nullptr);
    }

    /// Sends an instrument command and returns the next packet received.
    Bytes command(std::uint16_t code, std::uint16_t node, const Bytes& data = {}, std::uint32_t hostWord = 0)
    {
        // Only the next packet is fetched. While strokes are queued that may be a scan packet
        // rather than the answer, so the stop in the raw scan test sends and receives by hand.
        EXPECT_TRUE(host->send(instrumentPacket(code, node, data, hostWord)).ok());
        return host->receive();
    }

    // Members are destroyed from the bottom up, so the host goes before the port it refers to, and
    // the clock goes last.
    os::ManualClock clock;
    std::unique_ptr<EscInstrument> instrument;
    std::unique_ptr<scsi::Port> port;
    std::unique_ptr<Host> host;
};

// Packet headers and command 13 are little-endian. The node status blocks are big-endian and are
// read with loadBE16 instead.
std::uint16_t u16(const Bytes& p, std::size_t at)
{
    return os::loadLE16(p, at);
}

// A body that command 13 accepts, 14 bytes long; the parameter test spoils one field at a time.
// Type 1 makes the following scan send raw strokes, type 0 the smaller packets with values per
// capillary.
Bytes dacParm(std::uint8_t type, std::uint16_t channels = 4)
{
    Bytes d(14);
    d[0] = std::byte{type};
    d[1] = std::byte{1};
    os::storeLE16(d, 2, channels);
    os::storeLE16(d, 4, 96);
    os::storeLE16(d, 6, 4);
    d[9] = std::byte{8};
    os::storeLE16(d, 10, 100);
    return d;
}

// Step and line count are big-endian at offsets 6 and 8, unlike the little-endian fields of
// dacParm.
Bytes nodeBody(std::uint8_t code, std::uint16_t step = 0, std::uint16_t lines = 0)
{
    Bytes b(32);
    b[0] = std::byte{code};
    os::storeBE16(b, 6, step);
    os::storeBE16(b, 8, lines);
    return b;
}

} // namespace

TEST_F(Esc, InquiryNamesTheVendorAndTheFirmwareStage)
{
    for (bool monitor : {false, true}) {
        SCOPED_TRACE(monitor ? "boot monitor" : "running");
        EscConfig c = smallConfig();
        c.bootMonitor = monitor;
        make(c);
        Bytes data;
        ASSERT_TRUE(host->inquiry(data).ok());
        // INQUIRY byte 4 counts the bytes that follow it, so 59 means 64 bytes in all. The text
        // from byte 8 is therefore 56 long, which is the 59 - 3 used below.
        EXPECT_EQ(std::to_integer<int>(data[4]), 59);
        EXPECT_EQ(textAt(data, 8, 4), "QVTX");
        // The scan controller service looks for a blank-separated token that begins with its
        // version; the diagnostic console takes the third piece of the text from byte 16 cut at 'V'.
        const std::string text = textAt(data, 8, 59 - 3);
        const std::string token = monitor ? "v4.2v0.0" : "v4.2v1.3";
        // The blanks added around the text let a token at its very start match as well.
        EXPECT_NE((" " + text + " ").find(" " + token), std::string::npos);
        std::string upper = textAt(data, 16, 59 - 3 - 8);
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Cutting "...V4.2V1.3" at each V must give three pieces: what comes before, "4.2" and
        // "1.3". A further V from byte 16 on would shift them; the one in the vendor name lies
        // before that byte. The exact comparison also rules out trailing blanks.
        std::vector<std::string> pieces(1);
        for (char ch : upper) {
            if (ch == 'V')
                pieces.emplace_back();
            else
                pieces.back() += ch;
        }
        ASSERT_EQ(pieces.size(), 3u);
        EXPECT_EQ(pieces[2], monitor ? "0.0" : "1.3");
    }
    Bytes wide;
    // Asks for 200 bytes with room for 64: the transfer succeeds and moves what fits.
    const scsi::Result r = host->inquiry(wide, 200, 64);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.moved, 64u);
}

TEST_F(Esc, MonitorTakesTheFirmwareAndBootsIt)
{
    EscConfig c = smallConfig();
    c.bootMonitor = true;
    make(c);
    // Reset answers "monitor restart".
    ASSERT_TRUE(host->send(targetPacket(4)).ok());
    Bytes r = host->receive();
    ASSERT_EQ(r.size(), 24u);
    EXPECT_EQ(std::to_integer<int>(r[5]), 10);
    // The running firmware's commands are refused until it is booted.
    EXPECT_EQ(u16(command(8, 0x10), 28), 18);

    // A 1025-byte file goes as blocks of 512, 512 and 4 (its last byte rounded to a word).
    Bytes file(1025);
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<std::byte>(i % 251);
    // Subcommand 1 opens a file for writing and returns a handle, 3 writes a block to it and 5
    // closes it. Further down, 2 opens an existing file and 4 reads from it.
    ASSERT_TRUE(host->send(targetPacket(6, fileBody(1, 0, textBytes("e:\\escfw.bin")))).ok());
    r = host->receive();
    // A reply without data is the 24-byte header and the 12-byte file header. Byte 25 is 0 for
    // success and 1 for failure, and the handle follows at 26.
    ASSERT_EQ(r.size(), 36u);
    EXPECT_EQ(std::to_integer<int>(r[25]), 0);
    const std::uint16_t handle = u16(r, 26);
    // The blocks start at 0, 512 and 1024. The last holds a single byte, which fileBody pads to 4.
    for (std::size_t at = 0; at < file.size(); at += 512) {
        const Bytes block(file.begin() + static_cast<std::ptrdiff_t>(at),
                          file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), at + 512)));
        ASSERT_TRUE(host->send(targetPacket(6, fileBody(3, handle, block))).ok());
        EXPECT_EQ(std::to_integer<int>(host->receive()[25]), 0);
    }
    ASSERT_TRUE(host->send(targetPacket(6, fileBody(5, handle))).ok());
    EXPECT_EQ(std::to_integer<int>(host->receive()[25]), 0);

    // Leaving the monitor: nothing answers for 3 s, then the firmware runs and has written its
    // result file.
    ASSERT_TRUE(host->send(targetPacket(7)).ok());
    Bytes data;
    // The two checks around the last millisecond pin the restart at exactly 3000 ms: at 2999 ms
    // the bus still gives EIO.
    EXPECT_EQ(host->inquiry(data).error, EIO);
    clock.advance(2999ms);
    EXPECT_EQ(host->inquiry(data).error, EIO);
    clock.advance(1ms);
    ASSERT_TRUE(host->inquiry(data).ok());
    EXPECT_EQ(textAt(data, 56, 8), "v4.2v1.3");
    EXPECT_TRUE(instrument->running());

    ASSERT_TRUE(host->send(targetPacket(6, fileBody(2, 0, textBytes("E:\\RESULT.TXT")))).ok());
    r = host->receive();
    ASSERT_EQ(std::to_integer<int>(r[25]), 0);
    // A read carries no data of its own; the size wanted goes in the last argument. The reply
    // gives the length at 34 and the bytes from 36.
    ASSERT_TRUE(host->send(targetPacket(6, fileBody(4, u16(r, 26), {}, 512))).ok());
    r = host->receive();
    const std::string result = textAt(r, 36, u16(r, 34));
    EXPECT_NE(result.find("Installation complete"), std::string::npos);
    // Lowered first, so that "Error" or "ERROR" in the result file would be found too.
    std::string lower = result;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(lower.find("error"), std::string::npos);
}

TEST_F(Esc, FileRequestsAreChecked)
{
    make();
    struct Case {
        const char* name;
        Bytes body;
    };
    // The name has exactly four characters, so fileBody adds no padding. With three, the zero that
    // fills up the word would have ended the name.
    Bytes unterminated = fileBody(1, 0, textBytes("e:\\x", false));
    // Holds 8 bytes of data while its length field claims 400.
    Bytes overlong = fileBody(3, 1, Bytes(8));
    os::storeLE16(overlong, 8, 400); // more than the packet holds
    const Case cases[] = {
        {"name without its end", unterminated},
        {"block longer than the packet", overlong},
        {"read of a file that is not there", fileBody(2, 0, textBytes("e:\\none"))},
        {"write to a handle never opened", fileBody(3, 77, Bytes(4))},
        {"unknown subcommand", fileBody(9, 0)},
        {"body shorter than its header", Bytes(6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(host->send(targetPacket(6, c.body)).ok());
        const Bytes r = host->receive();
        // Even for the 6-byte body the answer has its full header, so the result byte can be read.
        ASSERT_GE(r.size(), 36u);
        EXPECT_EQ(std::to_integer<int>(r[25]), 1);
    }
    // A send whose block length disagrees with its bytes is refused by the target.
    Bytes p = targetPacket(4);
    // Magic and sum are right here, so what is wrong is the CDB: it announces 30 bytes and the
    // packet has 24.
    os::storeLE32(p, 0, pktcodec::kPacketMagic);
    pktcodec::sealPacket(p);
    scsi::Request r;
    r.target = 4;
    r.cdb = {0x0A, 0, 0, 0, 30};
    r.direction = scsi::Direction::Out;
    r.dataOut = p;
    EXPECT_EQ(port->passThrough(r).scsiStatus, scsi::kCheckCondition);
    // A packet with a bad sum is answered with the status "bad checksum".
    Bytes bad = targetPacket(4);
    // Never sealed. The transfer itself succeeds, and the complaint comes back in byte 5 of the
    // next packet received.
    os::storeLE32(bad, 0, pktcodec::kPacketMagic);
    EXPECT_TRUE(host->sendRaw(bad).ok());
    EXPECT_EQ(std::to_integer<int>(host->receive()[5]), 8);
}

TEST_F(Esc, IdentifierStatusAndParameters)
{
    for (int type : {0, 3}) {
        EscConfig c = smallConfig();
        c.type = type;
        make(c);
        const Bytes r = command(8, 0x10, {}, 1234);
        // The host word of the request comes back unchanged, so a host can match answers to
        // requests.
        EXPECT_EQ(os::loadLE32(r, 20), 1234u);
        EXPECT_EQ(u16(r, 24), 8);
        EXPECT_EQ(u16(r, 28), 1);
        // The third character of the identifier is the instrument type.
        EXPECT_EQ(textAt(r, 32, 10), type == 0 ? "CV00-00001" : "CV30-00001");
    }
    // Asked of the instrument made last, type 3. The value 0x02 is the one the node tests below
    // see when a board is neither busy nor in error.
    const Bytes status = command(10, 0x10);
    for (std::size_t at : {32, 33, 34, 35, 36, 37, 38, 39, 68})
        EXPECT_EQ(std::to_integer<int>(status[at]), 0x02) << at;
    EXPECT_EQ(u16(command(0x57, 0x10), 28), 3);

    struct Case {
        const char* name;
        std::size_t at;
        int value;
        int ists;
    };
    // One field is wrong in each row after the first, and each has its own status from 11 to 17,
    // so the status tells a host which field was refused.
    const Case cases[] = {
        {"defaults", 0, 1, 1},
        {"collect type 17", 0, 17, 11},
        {"current 2", 1, 2, 12},
        {"three channels", 2, 3, 13},
        {"95 capillaries", 4, 95, 14},
        {"method 5", 6, 5, 15},
        {"no lines per packet", 9, 0, 16},
        {"packet size 101", 10, 101, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes d = dacParm(1);
        // Offsets 0, 1 and 9 hold single bytes. Storing 16 bits there would overwrite the next
        // field as well: 17 at offset 0 would clear the byte at 1, and the row would test two
        // faults at once.
        if (c.at == 0 || c.at == 1 || c.at == 9)
            d[c.at] = static_cast<std::byte>(c.value);
        else
            os::storeLE16(d, c.at, static_cast<std::uint16_t>(c.value));
        EXPECT_EQ(u16(command(13, 0x10, d), 28), c.ists);
    }
    // One byte short of the full body: status 2, not one of the field codes.
    EXPECT_EQ(u16(command(13, 0x10, Bytes(13)), 28), 2);
}

TEST_F(Esc, RawScanPacketsAnswerTheStartAndFeedTheReaders)
{
    make();
    ASSERT_EQ(u16(command(13, 0x10, dacParm(1)), 28), 1);
    // The first scan packet is itself the answer to the start: it carries code 14 and the host
    // word, and no separate reply comes before it.
    const Bytes first = command(14, 0x10, {}, 77);
    ASSERT_EQ(pktcodec::checkPacket(first), pktcodec::PacketCheck::Ok);
    EXPECT_EQ(u16(first, 24), 14);
    EXPECT_EQ(u16(first, 28), 0);
    EXPECT_EQ(os::loadLE32(first, 20), 77u);
    EXPECT_EQ(std::to_integer<char>(first[74]), 'F');
    // Offset 64 counts the capillaries that were not found, and 66 is 1 when detection fails, as
    // the focus test below shows.
    EXPECT_EQ(u16(first, 64), 0);
    EXPECT_EQ(u16(first, 66), 0);

    ZQCapReader reader;
    const int installed[6] = {1, 1, 1, 1, 1, 1};
    bool located = false;
    Bytes packet = first;
    for (int n = 0; n < 40 && !located; ++n) {
        SCOPED_TRACE(n);
        // Stroke 0 already arrived with the start, so the wait begins with stroke 1.
        if (n > 0) {
            // Two strokes a line at 2 lines a second: nothing is due before a quarter second.
            scsi::Result r;
            EXPECT_TRUE(host->receive(&r, 0s).empty());
            EXPECT_EQ(r.error, ETIMEDOUT);
            clock.advance(250ms);
            packet = host->receive();
        }
        ASSERT_EQ(pktcodec::checkPacket(packet), pktcodec::PacketCheck::Ok);
        EXPECT_EQ(u16(packet, 60), n);
        EXPECT_EQ(std::to_integer<char>(packet[74]), n % 2 ? 'R' : 'F');
        // A received packet is cut to the bytes that moved, while the codec gets a buffer of the
        // full data packet size; the rest is left zero.
        std::vector<std::byte> full(CPktcodec::GetDataPacketSize());
        std::copy(packet.begin(), packet.end(), full.begin());
        CPktcodec codec(full.data());
        EXPECT_EQ(codec.CollectType(), 0);
        EXPECT_EQ(codec.NumOfChannels(), 4);
        EXPECT_EQ(codec.GetNumPcktChannels(), 2);
        CPacketDetails details;
        EXPECT_NE(details.Get(codec), 0);
        // Four channels are split over two strokes: forward packets begin at channel 0, reverse
        // ones at channel 2.
        EXPECT_EQ(details.firstChannel, n % 2 ? 2 : 0);
        IRSP_TYPE irsp;
        std::memcpy(irsp.bytes, full.data(), sizeof irsp.bytes);
        int direction = 0, samples = 0;
        EXPECT_TRUE(capscan::parsePacket(irsp, &direction, &samples));
        // The reader needs several strokes before it finds the capillaries. The loop ends at the
        // first success and gives up after 40 strokes.
        located = reader.Initiate(irsp, installed, 0) != 0;
    }
    EXPECT_TRUE(located) << reader.getErrorMessage();

    // Stop: the strokes taken meanwhile come first, then the answer with the template.
    clock.advance(500ms);
    // Half a second makes two strokes due. They are sent before the stop's answer, so the codes
    // arrive as 14, 14, 15.
    ASSERT_TRUE(host->send(instrumentPacket(15, 0x10, {}, 78)).ok());
    EXPECT_EQ(u16(host->receive(), 24), 14);
    EXPECT_EQ(u16(host->receive(), 24), 14);
    const Bytes stop = host->receive();
    EXPECT_EQ(u16(stop, 24), 15);
    EXPECT_EQ(u16(stop, 28), 1);
    // 384 bytes are 192 template words of two bytes, compared one by one below.
    EXPECT_EQ(u16(stop, 30), 384);
    EXPECT_EQ(os::loadLE32(stop, 20), 78u);
    const auto words = instrument->templateWords();
    for (std::size_t i = 0; i < words.size(); ++i)
        ASSERT_EQ(u16(stop, 32 + 2 * i), words[i]);
    scsi::Result r;
    host->receive(&r, 0s);
    EXPECT_EQ(r.error, ETIMEDOUT);
    // A stop with no scan running gets status 6. The bus reset test relies on the same status.
    EXPECT_EQ(u16(command(15, 0x10), 28), 6);
}

TEST_F(Esc, StrokesDependOnlyOnSeedSettingsAndNumber)
{
    auto strokes = [&](int skip) {
        make();
        command(13, 0x10, dacParm(1));
        command(14, 0x10);
        std::vector<Bytes> got;
        for (int n = 1; n <= 3; ++n) {
            // Lengthens the first wait by skip strokes; with 0 the strokes 1, 2 and 3 are fetched
            // as they fall due.
            clock.advance(250ms * (n == 1 ? 1 + skip : 1));
            got.push_back(host->receive());
        }
        return got;
    };
    const auto a = strokes(0);
    const auto b = strokes(0);
    EXPECT_EQ(a, b);
    // Strokes 1 and 3 both run in reverse, so the direction is not what tells them apart.
    EXPECT_NE(a[0], a[2]);
}

TEST_F(Esc, AHostThatFallsBehindLosesTheOldestStrokesAndIsTold)
{
    struct Case {
        std::uint32_t depth;
        int due; // strokes due when the host asks again
        std::uint16_t first; // the stroke it gets
        std::uint16_t fifo;
    };
    // Stroke 0 goes out with the start, so strokes 1 to due are waiting. Depth 4 with 10 due keeps
    // 7 to 10, so the first is 10 - 4 + 1 = 7 and the loss flag is set. Depth 16 with 16 due just
    // fits: stroke 1 is still there and the flag stays 0.
    for (const Case& c : {Case{16, 16, 1, 0}, Case{4, 10, 7, 1}, Case{1, 3, 3, 1}}) {
        SCOPED_TRACE(c.depth);
        EscConfig config = smallConfig();
        config.fifoDepth = c.depth;
        make(config);
        command(13, 0x10, dacParm(0));
        const Bytes start = command(14, 0x10);
        EXPECT_EQ(u16(start, 60), 0);
        EXPECT_EQ(u16(start, 58), 0);
        clock.advance(250ms * c.due);
        for (int k = 0; k <= c.due - c.first; ++k) {
            const Bytes p = host->receive();
            EXPECT_EQ(u16(p, 60), c.first + k);
            EXPECT_EQ(u16(p, 58), c.fifo); // stays set once strokes were lost
            // Offset 62 tells how many strokes are still queued after this one. For depth 4 it
            // counts 3, 2, 1, 0.
            EXPECT_EQ(u16(p, 62), std::min<int>(c.due - c.first - k, static_cast<int>(c.depth)));
        }
        scsi::Result r;
        EXPECT_TRUE(host->receive(&r, 0s).empty());
        EXPECT_EQ(r.error, ETIMEDOUT);
    }
}

TEST_F(Esc, PairsFollowTheFocusAndTheDetection)
{
    EscConfig c = smallConfig();
    // With no spread the capillaries share the best focus of 1350, so one position has the same
    // effect on all 96.
    c.content.focusSpread = 0;
    make(c);
    command(13, 0x10, dacParm(0));
    // 150 steps from best focus a capillary gives half its signal and is still found; 151 steps
    // out it is not.
    ASSERT_EQ(u16(command(17, 53, nodeBody(23, 150)), 28), 1);
    // Command 23 moves relative to the present position: 1350 + 150 = 1500. The later move by 1
    // therefore makes the distance 151.
    EXPECT_EQ(instrument->focusPosition(), 1500);
    Bytes p = command(14, 0x10);
    // The 825 data bytes end at 32 + 825 = 857. The last 192 of them, from 665, are the found
    // flags, two bytes for each of 96 capillaries.
    EXPECT_EQ(u16(p, 30), 825);
    EXPECT_EQ(u16(p, 64), 0);
    for (int cap = 0; cap < 96; ++cap)
        ASSERT_EQ(u16(p, 665 + 2 * cap), 1);
    const double expected = instrument->content().height(5, 0, 0) * 0.5;
    // The values begin at 281 with four bytes per capillary, and 281 + 4 * 96 = 665 is where the
    // flags start. Capillary 5 is at 301, and the tolerance of 8 leaves room for noise and
    // rounding.
    EXPECT_NEAR(u16(p, 281 + 4 * 5), expected, 8.0);
    command(15, 0x10);

    command(17, 53, nodeBody(23, 1));
    p = command(14, 0x10);
    EXPECT_EQ(u16(p, 64), 96);
    EXPECT_EQ(u16(p, 66), 1);
    EXPECT_EQ(u16(p, 665), 0);
    command(15, 0x10);

    // Home, then a scan that moves the stage 10 steps a line away from home over 3 lines.
    command(17, 53, nodeBody(26));
    EXPECT_EQ(instrument->focusPosition(), 0);
    command(17, 53, nodeBody(25, 10, 3));
    command(14, 0x10);
    // Nine strokes after the first make ten, which is five lines. The stage still ends at 30, not
    // 50, because the move was limited to 3 lines of 10 steps.
    for (int stroke = 1; stroke < 10; ++stroke) {
        clock.advance(250ms);
        host->receive();
    }
    EXPECT_EQ(instrument->focusPosition(), 30);
}

TEST_F(Esc, NodesRunTheirCommandsAndReportErrors)
{
    EscConfig c = smallConfig();
    c.faults.push_back(fault("node-error=Ephv:0x21"));
    c.faults.push_back(fault("systest=0x0E,99"));
    make(c);
    // The next system-test reply carries the error bytes, the one after it none.
    Bytes t = command(16, 0x10);
    // The reply has ten bytes for error codes; the fault filled the first two with 0x0E, which is
    // 14, and 99.
    EXPECT_EQ(u16(t, 30), 10);
    EXPECT_EQ(std::to_integer<int>(t[32]), 14);
    EXPECT_EQ(std::to_integer<int>(t[33]), 99);
    EXPECT_EQ(std::to_integer<int>(command(16, 0x10)[32]), 0);
    // Tmpr (index 7): command 49, state 8, status block 50 of 20 bytes.
    ASSERT_EQ(u16(command(17, 49, Bytes(32)), 28), 1);
    Bytes r = command(17, 8, Bytes(4));
    EXPECT_EQ(u16(r, 26), 8);
    // State 0x10 means the node is busy, 0x02 that it is done and 0x04, seen for Ephv below, that
    // its command failed. The state changes once the clock has moved a second.
    EXPECT_EQ(std::to_integer<int>(r[32]), 0x10);
    clock.advance(1s);
    EXPECT_EQ(std::to_integer<int>(command(17, 8, Bytes(4))[32]), 0x02);
    r = command(17, 50);
    EXPECT_EQ(u16(r, 30), 20);
    EXPECT_EQ(os::loadBE16(r, 32 + 1), 0);

    // Ephv fails its command with the error word, big-endian at block offset 1.
    command(17, 45, Bytes(32));
    clock.advance(1s);
    EXPECT_EQ(std::to_integer<int>(command(17, 6, Bytes(4))[32]), 0x04);
    r = command(17, 46);
    EXPECT_EQ(u16(r, 30), 20);
    EXPECT_EQ(os::loadBE16(r, 33), 0x21);
    // Once the status block with the error word has been read, the state is back at 0x02, so a
    // host must keep the word it read.
    EXPECT_EQ(std::to_integer<int>(command(17, 6, Bytes(4))[32]), 0x02);

    const struct {
        std::uint16_t code;
        std::size_t length;
    } blocks[] = {{48, 16}, {58, 32}, {60, 32}, {56, 32}, {52, 16}, {54, 32}, {72, 16}};
    // Sent without a body: the reply length depends on the block asked for, not on the request.
    for (const auto& b : blocks)
        EXPECT_EQ(u16(command(17, b.code), 30), b.length) << b.code;
    r = command(17, 52);
    EXPECT_EQ(std::to_integer<int>(r[32 + 12]), 1); // index position
    EXPECT_EQ(std::to_integer<int>(r[32 + 10]), 210); // high pressure

    // Intc (command NV 51, block 52) keeps its index by the indexer's code, its pressure and stages.
    auto intc = [&](std::initializer_list<int> bytes) {
        // Pads the command to the 24 bytes of this NV, lets it finish and returns the status block
        // that shows its effect.
        Bytes d(24);
        std::size_t k = 0;
        for (int b : bytes)
            d[k++] = static_cast<std::byte>(b);
        command(17, 51, d);
        clock.advance(1s);
        return command(17, 52);
    };
    // Byte 5 holds the indexer's code, which is not the position: code 1 reads back as position 3,
    // code 4 as position 4.
    EXPECT_EQ(std::to_integer<int>(intc({0x36, 0, 0, 0, 0, 1})[32 + 12]), 3);
    EXPECT_EQ(std::to_integer<int>(intc({0x31, 0, 0, 0, 0, 4})[32 + 12]), 4);
    // Code 9 is no index, so the block carries an error and the position stays at the 4 set just
    // before.
    r = intc({0x36, 0, 0, 0, 0, 9});
    EXPECT_EQ(os::loadBE16(r, 32 + 8), 0x56); // "Use Index 1 - 4"
    EXPECT_EQ(std::to_integer<int>(r[32 + 12]), 4);
    // Turning the pressure off has to come before the two stage commands below, which are refused
    // while the pressure is on.
    EXPECT_EQ(std::to_integer<int>(intc({5})[32 + 10]), 0);
    r = intc({1});
    // Bit 8 of the little-endian word is bit 0 of the block's byte 1; bit 21 below is bit 5 of
    // byte 2.
    EXPECT_EQ(os::loadLE32(r, 32) & (1u << 8), 1u << 8); // the cathode stage is not up
    r = intc({3});
    EXPECT_EQ(os::loadLE32(r, 32) & (1u << 21), 1u << 21); // nor the anode stage
    // What the bundled protocols send: the LCD timer, timed high and low pressure ("hipres 120"
    // is 0x20 with 120 in bytes 1 and 2), venting; each is done, and the pressure is off after it.
    for (int code : {0x1E, 0x20, 0x1F, 0x22}) {
        r = intc({code, 0, 120});
        EXPECT_EQ(os::loadBE16(r, 32 + 8), 0) << code;
        EXPECT_EQ(std::to_integer<int>(r[32 + 10]), 0) << code;
    }
    EXPECT_EQ(os::loadBE16(intc({0x7E}), 32 + 8), 0xFF); // "An unknown command was sent..."
    // An NV that no node knows is refused in the reply's own status, unlike an unknown command on
    // a known NV, which shows up in the status block.
    EXPECT_EQ(u16(command(17, 99), 28), 20);
}

TEST_F(Esc, Faults)
{
    EscConfig c = smallConfig();
    // The faults count different things. The checksum fault counts packets the host receives: the
    // second identifier reply, the refused start, the first stroke, and then the bad one as number
    // 4. The silence counts scan packets alone, so the refused start does not add to it.
    c.faults = {fault("drop=8"),        fault("start-status=25"), fault("bad-checksum@4"),
                fault("fail-detect=1"), fault("silence@3"),       fault("systest=0x0E,99")};
    make(c);
    ASSERT_TRUE(host->send(instrumentPacket(8, 0x10)).ok());
    scsi::Result r;
    host->receive(&r, 0s);
    EXPECT_EQ(r.error, ETIMEDOUT);
    EXPECT_EQ(u16(command(8, 0x10), 28), 1); // only the first answer is lost
    EXPECT_EQ(u16(command(14, 0x10), 28), 25); // the refused start
    Bytes p = command(14, 0x10);
    // The limit of one failed start is now used up, which is why the start at the end of the test
    // finds the capillaries again.
    EXPECT_EQ(u16(p, 64), 96); // detection failed once
    clock.advance(250ms);
    EXPECT_EQ(pktcodec::checkPacket(host->receive()), pktcodec::PacketCheck::BadChecksum);
    clock.advance(250ms);
    // This is the third scan packet, after the one that answered the start and the one with the
    // bad sum.
    EXPECT_FALSE(host->receive().empty());
    // After the third scan packet nothing answers until the host goes away.
    clock.advance(250ms);
    host->receive(&r, 0s);
    EXPECT_EQ(r.error, ETIMEDOUT);
    Bytes data;
    EXPECT_EQ(host->inquiry(data).error, EIO);
    // The reset ends the silence: the same inquiry that gave EIO is answered straight afterwards.
    instrument->busReset();
    EXPECT_TRUE(host->inquiry(data).ok());
    EXPECT_EQ(u16(command(14, 0x10), 64), 0);
}

TEST_F(Esc, FaultTexts)
{
    // Numbers may be decimal or hexadecimal, and a node may be given by number or by name in lower
    // case. The parser also accepts a null error pointer.
    const char* good[] = {"drop=17",
                          "drop=17x3@scan",
                          "drop=0x11xall",
                          "packet-status=21@5",
                          "start-status=25@all",
                          "node-error=ephv:0x21",
                          "node-error=3:1",
                          "silence",
                          "silence=5@10",
                          "bad-checksum@1",
                          "fail-detect",
                          "fail-detect=30",
                          "mute-inquiry",
                          "systest=14",
                          "systest=0x0E,99"};
    for (const char* text : good)
        EXPECT_TRUE(siminstrument::parseEscFault(text, nullptr)) << text;
    // Some of these are just past a limit: 0x10000 does not fit the 16-bit error word, 256 does
    // not fit a byte, and eleven codes are one more than the ten bytes of the system-test reply. A
    // start status of 1 is refused too, the value that accepted commands carry.
    const char* bad[] = {"drop",
                         "mute-inquiry=1",
                         "drop=x",
                         "drop=17x0",
                         "drop=17@later",
                         "packet-status=21",
                         "start-status=1",
                         "node-error=Ephv",
                         "node-error=Nobody:1",
                         "node-error=Ephv:0x10000",
                         "bad-checksum",
                         "bad-checksum@0",
                         "silence@",
                         "fail-detect@2",
                         "systest",
                         "systest=256",
                         "systest=1,",
                         "systest=1,2,3,4,5,6,7,8,9,10,11",
                         "smoke"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(siminstrument::parseEscFault(text, &error)) << text;
        // The message must quote the text it was given, so that a user with several faults on the
        // command line can tell which one is wrong.
        EXPECT_NE(error.find(text), std::string::npos);
    }
}

TEST_F(Esc, BusResetEndsTheScanAndDropsWhatWasQueued)
{
    make();
    command(14, 0x10);
    // One second leaves four strokes waiting, and the reset must drop them along with the scan.
    clock.advance(1s);
    // The reset comes from a thread other than the one that started the scan; joining it first
    // means the checks below see its finished effect.
    std::thread resetter([&] { instrument->busReset(); });
    resetter.join();
    scsi::Result r;
    host->receive(&r, 0s);
    EXPECT_EQ(r.error, ETIMEDOUT);
    EXPECT_EQ(u16(command(15, 0x10), 28), 6);
}

// A run's capillaries carry a seeded mix of read classes; a blocked one shows almost no signal.
TEST(CapillaryContent, GivesASeededMixOfReadClasses)
{
    using siminstrument::CapillaryContent;
    siminstrument::ContentConfig config;
    config.lines = 1500;
    const CapillaryContent a(config);
    std::map<std::string, int> count;
    auto peak = [&](const CapillaryContent& k, int cap) {
        double top = 0;
        // The constant brightness is subtracted, so what remains is the capillary's own signal.
        for (int line = 0; line < config.lines; ++line)
            for (int c = 0; c < 4; ++c)
                top = std::max(top, k.height(cap, c, line) - CapillaryContent::kBrightness);
        return top;
    };
    // One starts low and keeps the maximum, the other starts high and keeps the minimum. The
    // strongest blocked capillary is thus compared with the weakest good one.
    double blockedTop = 0, goodTop = 1e9;
    for (int cap = 0; cap < siminstrument::kCapillaries; ++cap) {
        ++count[a.readClass(cap)];
        if (a.readClass(cap) == "blocked")
            blockedTop = std::max(blockedTop, peak(a, cap));
        else if (a.readClass(cap) == "good")
            goodTop = std::min(goodTop, peak(a, cap));
    }
    // The counts add up to the 96 capillaries. The seed decides where the classes go.
    EXPECT_EQ(count, (std::map<std::string, int>{{"good", 72}, {"medium", 16}, {"poor", 6}, {"blocked", 2}}));
    EXPECT_LT(blockedTop, 0.25 * goodTop);
    // The same seed gives the same run; another seed puts the classes elsewhere.
    const CapillaryContent same(config);
    config.seed = 2;
    const CapillaryContent other(config);
    int moved = 0;
    for (int cap = 0; cap < siminstrument::kCapillaries; ++cap) {
        EXPECT_EQ(same.readClass(cap), a.readClass(cap));
        EXPECT_EQ(same.sequence(cap), a.sequence(cap));
        moved += other.readClass(cap) != a.readClass(cap);
    }
    // One capillary with another class is enough, since the two mixes may agree in many places.
    EXPECT_GT(moved, 0);
}

TEST_F(Esc, SecondDeviceMuteInquiryAndHighVoltageDiagnostic)
{
    // A disk beside the instrument is listed after it; with the instrument left out only the disk.
    for (bool only : {false, true}) {
        EscConfig c = smallConfig();
        c.otherDevice = 2;
        c.otherOnly = only;
        make(c);
        std::vector<std::pair<int, std::string>> seen;
        scsi::walkFirstBus(instrument->deviceList(), [&](const scsi::DeviceRecord& r) {
            // The device is recognised by the vendor text of its INQUIRY data, not by its target
            // id. Returning true keeps the walk going to the next device.
            seen.emplace_back(r.targetId, scsi::vendorIs(r.inquiry, "QVTX") ? "instrument" : "other");
            return true;
        });
        using Seen = std::vector<std::pair<int, std::string>>;
        const Seen expected = only ? Seen{{2, "other"}} : Seen{{4, "instrument"}, {2, "other"}};
        EXPECT_EQ(seen, expected);
    }

    EscConfig c = smallConfig();
    c.faults = {fault("mute-inquiry")};
    make(c);
    Bytes data;
    // Asked twice because this fault stays in force, while a plain drop loses one answer.
    EXPECT_EQ(host->inquiry(data).error, EIO);
    EXPECT_EQ(host->inquiry(data).error, EIO);

    // The diagnostic NV makes the high-voltage board busy for a second; its result reads 0.
    make();
    Bytes diag(28);
    // The diagnostic goes out on NV 0x1F and its result is read from 0x20. State NV 6 is the one
    // that Ephv's commands use as well.
    diag[0] = std::byte{0x27};
    EXPECT_EQ(u16(command(17, 0x1F, diag), 28), 1);
    EXPECT_EQ(std::to_integer<int>(command(17, 6, Bytes(20))[32]), 0x10);
    clock.advance(1s);
    const Bytes result = command(17, 0x20, Bytes(28));
    ASSERT_EQ(u16(result, 30), 28);
    EXPECT_EQ(std::to_integer<int>(result[32]), 0x02);
    // Zero here means the interlock is closed. The last test reads the same byte with the service
    // door open and expects another value.
    EXPECT_EQ(std::to_integer<int>(result[33]), 0);
}

TEST_F(Esc, HighVoltageAndOvenKeepWhatTheirCommandsSet)
{
    make();
    // Returns the immediate reply and then lets a second pass, so that the next block read shows
    // the finished command.
    auto command17 = [&](std::uint16_t nv, Bytes data) {
        const Bytes reply = command(17, nv, data);
        clock.advance(1s);
        return reply;
    };
    auto word = [](const Bytes& reply, std::size_t at) { return os::loadBE16(reply, 32 + at); };
    Bytes set(4);
    set[0] = std::byte{1};
    // Sub-command 1 takes the set-point big-endian from bytes 1 and 2. The block shows it at
    // offset 9 and the error word at offset 1.
    os::storeBE16(set, 1, 20000);
    command17(0x2D, set);
    Bytes block = command(17, 0x2E, Bytes(20));
    EXPECT_EQ(word(block, 9), 20000);
    EXPECT_EQ(word(block, 1), 0);
    // Out of range: refused with the board's error, the old set-point kept.
    os::storeBE16(set, 1, 40000);
    command17(0x2D, set);
    block = command(17, 0x2E, Bytes(20));
    EXPECT_EQ(word(block, 1), 0x4000);
    EXPECT_EQ(word(block, 9), 20000);

    // The same four-byte layout serves the oven on NV 0x31, whose block shows the set-point at
    // offset 3.
    os::storeBE16(set, 1, 4400);
    command17(0x31, set);
    EXPECT_EQ(word(command(17, 0x32, Bytes(20)), 3), 4400);

    // The voltage DAC a diagnostic sets is what the setpoint read-out gives back.
    Bytes diag(28);
    diag[0] = std::byte{0x20};
    os::storeBE16(diag, 1, 4000);
    command17(0x1F, diag);
    // The buffer is reused, so the 4000 is still in bytes 1 and 2 when 0x24 asks for the read-out.
    diag[0] = std::byte{0x24};
    command17(0x1F, diag);
    EXPECT_EQ(word(command(17, 0x20, Bytes(28)), 1), 4000);

    // An acquisition board's sub-command sets its own bytes; the status block shows them.
    EXPECT_EQ(word(command(17, 0x30, Bytes(16)), 1), 25);
    Bytes acq(12);
    acq[0] = std::byte{1};
    os::storeBE16(acq, 1, 833);
    acq[6] = std::byte{231}; // PMT power belongs to sub-command 2: not set by 1
    command17(0x2F, acq);
    const Bytes status = command(17, 0x30, Bytes(16));
    EXPECT_EQ(word(status, 1), 833);
    // Still zero although 231 was sent, because sub-command 1 leaves the fields of sub-command 2
    // alone.
    EXPECT_EQ(std::to_integer<int>(status[32 + 6]), 0);
    EXPECT_EQ(std::to_integer<int>(status[32 + 12]), 16);
    EXPECT_EQ(u16(command(17, 0x43, Bytes(28)), 28), 1);
}

TEST_F(Esc, InterfaceBoardInterlocksDoorsAndLasers)
{
    make();
    auto byteAt = [](const Bytes& reply, std::size_t at) { return std::to_integer<int>(reply[32 + at]); };
    // One step of the board: command byte (and its index code) on an NV, then the block read.
    struct Step {
        std::uint16_t nv;
        int command;
        int error; // the block's error word after the command
        std::size_t at; // a sensor byte of the block
        // Only the bits under the mask are compared, since one byte can hold the sensors of
        // several parts.
        int mask, expected;
        const char* what;
    };
    // The rows run in order on one instrument, and each starts from the state the last one left.
    // The stages go down only after the pressure is off, and the blue laser runs only after it was
    // set to idle. The final rows leave the service door open, which the high-voltage checks below
    // need.
    const Step steps[] = {
        {0x33, 1, 0x42, 1, 0x03, 0x02, "lowering the cathode stage under pressure is refused"},
        {0x33, 3, 0x2F, 2, 0x23, 0x00, "so is lowering the anode stage"},
        {0x33, 0x12, 0xE0, 2, 0x0C, 0x04, "and unlocking the clamp"},
        {0x33, 5, 0, 10, 0xFF, 0, "high pressure off"},
        {0x33, 1, 0, 1, 0x03, 0x01, "now the cathode stage goes down"},
        {0x33, 0, 0, 1, 0x03, 0x02, "and up again"},
        {0x33, 0x12, 0, 2, 0x0C, 0x08, "the clamp unlocks"},
        {0x33, 14, 0x10, 7, 0xFF, 0x07, "a blue laser that is off cannot run"},
        {0x33, 12, 0, 7, 0xFF, 0x4A, "idle"},
        {0x33, 14, 0, 7, 0xFF, 0xDA, "run"},
        {0x33, 8, 0, 6, 0x04, 0x00, "the green laser comes on"},
        {0x33, 0x32, 0, 1, 0x10, 0x10, "the capillary array stage is up"},
        {0x2B, 0x0D, 0, 3, 0xFF, 0x00, "a solenoid test on the second NV; the doors are shut"},
        {0x2B, 0x19, 0, 7, 0xFF, 0xDA, "polling the indexer changes nothing"},
        {0x2B, 0x05, 0xFF, 7, 0xFF, 0xDA, "the second NV knows only its own commands"},
        {0x33, 0x27, 0, 3, 0xFF, 0x4C, "the latch opens the service door and the interlock loop"},
        {0x33, 0x27, 0, 7, 0xFF, 0x07, "which shuts the blue laser off"},
        {0x33, 0x27, 0, 6, 0x14, 0x14, "and the green one, its interlock open"},
        {0x33, 8, 0x02, 6, 0x04, 0x04, "no laser comes on while the door is open"},
        {0x33, 12, 0x10, 7, 0xFF, 0x07, "nor the blue one"},
        {0x33, 0x40, 0xFF, 3, 0xFF, 0x4C, "an unknown command"},
    };
    for (const Step& s : steps) {
        // The first NV takes 24 bytes and the second 28; the rest of the body stays zero.
        Bytes d(s.nv == 0x33 ? 24 : 28);
        d[0] = static_cast<std::byte>(s.command);
        // A command the board refuses is still accepted here with status 1. The refusal appears as
        // the error word in the block read a second later.
        EXPECT_EQ(u16(command(17, s.nv, d), 28), 1) << s.what;
        clock.advance(1s);
        const Bytes block = command(17, 0x34, Bytes(16));
        EXPECT_EQ(os::loadBE16(block, 32 + 8), s.error) << s.what;
        EXPECT_EQ(byteAt(block, s.at) & s.mask, s.expected) << s.what;
    }
    // The start-scan checks read the doors from the first four bytes: both service door switches.
    EXPECT_EQ(os::loadLE32(command(17, 0x34, Bytes(16)), 32) & (3u << 26), 3u << 26);

    // The door is the high voltage's interlock: the interlock diagnostic reads it open, and the
    // board switched on gives no voltage.
    Bytes diag(28);
    diag[0] = std::byte{0x27};
    command(17, 0x1F, diag);
    clock.advance(1s);
    // The same diagnostic gave 0 with the doors shut.
    EXPECT_NE(byteAt(command(17, 0x20, Bytes(28)), 1), 0);
    Bytes set(4);
    set[0] = std::byte{1};
    os::storeBE16(set, 1, 20000);
    command(17, 0x2D, set);
    clock.advance(1s);
    // Sub-command 5 switches the voltage on. The set-point of 20000 is kept at offset 9, but the
    // reading at offset 3 stays 0 because of the open door.
    set[0] = std::byte{5};
    command(17, 0x2D, set);
    clock.advance(1s);
    const Bytes hv = command(17, 0x2E, Bytes(20));
    EXPECT_EQ(os::loadBE16(hv, 32 + 9), 20000);
    EXPECT_EQ(os::loadBE16(hv, 32 + 3), 0);
}
