// ZQScsi.cpp -- the SCSI link of the scan controller service.
#include <pelix/ZQScsi.h>

#include <pelix/PelixConfig.h>
#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>
#include <pelix/PelixUtils.h>

#include <os/ByteOrder.h>
#include <os/Root.h>
#include <pktcodec/PacketHeader.h>
#include <scsi/DeviceList.h>
#include <sclutil/SclUtil.h>
#include <ui/MessageBox.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>
#include <vector>

namespace {

// The probe tries port numbers 0 to 7.
constexpr int kProbedPorts = 8;
// A multiple of four, so full chunks go out without padding and just the last chunk of a file may
// need some.
constexpr std::size_t kFileChunk = 512;
constexpr std::size_t kFileBody = 12; // file-transfer fields before the data
constexpr std::uint8_t kFileBegin = 1, kFileData = 3, kFileEnd = 5;
constexpr std::uint8_t kCmdFile = 6;
// Scan-start fields the communication log records.
constexpr std::size_t kEscNode = 55, kFifo = 58, kPacketNumber = 60, kQueued = 62, kDetectError = 64,
                      kDirection = 74, kStatus = 28, kAnsweredId = 24;

// Text beyond 511 characters is cut off, since snprintf keeps the last byte of the buffer for the
// terminating zero. The arguments go through a C variadic call, so a std::string must be passed as
// its c_str().
std::string format(const char* f, auto... args)
{
    char text[512];
    std::snprintf(text, sizeof text, f, args...);
    return text;
}

// Fields of a received buffer, 0 where the transfer did not reach them.
std::uint16_t word16(std::span<const std::byte> moved, std::size_t at)
{
    // Both bytes must have arrived. With 25 bytes moved, the field at 24 reads as 0 although its
    // low byte is there; with 26 it reads its real value.
    return at + 2 <= moved.size() ? os::loadLE16(moved, at) : 0;
}
std::uint8_t byteAt(std::span<const std::byte> moved, std::size_t at)
{
    return at < moved.size() ? std::to_integer<std::uint8_t>(moved[at]) : 0;
}

// The text goes to the event log and to the error output, so a failed download shows in both.
void downloadFailure(const std::string& text)
{
    LogEvent(text.c_str());
    ErrorOut(text.c_str());
}

} // namespace

// The default opener asks the scsi library for a real port. ScsiProbe reaches ports through
// m_opener alone, which lets SetPortOpener put another source of ports in its place.
ZQScsi::ZQScsi() : m_opener([](int port, int* error) { return scsi::openPort(port, error); })
{
    // The identity values the probe and the firmware check compare with.
    InitInstrumentIds();
}

ZQScsi::~ZQScsi() = default;

// Takes effect at the next ScsiProbe; a port that is already open stays in use until then.
void ZQScsi::SetPortOpener(PortOpener opener)
{
    m_opener = std::move(opener);
}

// Finds the scanner by asking each port for its device list and comparing vendor names. The first
// match wins: its port, target id and inquiry data are kept and 1 is returned. With no match the
// link stays closed, the target is 0 and the result is 0. The timeout is read again here, so a
// changed setting applies from the next probe on.
int ZQScsi::ScsiProbe()
{
    m_timeout = GetScsiTimeOut();
    // The old port is given up before the ports are opened again, so a failed probe leaves no
    // earlier connection behind.
    ScsiClose();
    m_target = 0;
    std::vector<std::byte> list(scsi::kDeviceListSize);
    for (int port = 0; port < kProbedPorts; ++port) {
        int error = 0;
        std::unique_ptr<scsi::Port> opened = m_opener(port, &error);
        if (!opened)
            continue;
        // The list buffer is shared by all ports, so it is cleared to keep one port's records from
        // being read as the next one's.
        std::fill(list.begin(), list.end(), std::byte{0});
        if (const int e = opened->deviceList(list); e != 0) {
            TraceText("ZQScsi():  Fail reading inquiry data info; error %ld\n", static_cast<long>(e));
            continue;
        }
        bool found = false;
        // The callback returns true to go on to the next device and false to end the walk once the
        // vendor matches.
        scsi::walkFirstBus(list, [&](const scsi::DeviceRecord& r) {
            if (!scsi::vendorIs(r.inquiry, ExpectedScannerVendor()))
                return true;
            // Clearing first leaves zeros after a short inquiry record, and the copy takes no more
            // than m_inquiry can hold.
            std::memset(m_inquiry, 0, sizeof m_inquiry);
            std::memcpy(m_inquiry, r.inquiry.data(), std::min(r.inquiry.size(), sizeof m_inquiry));
            m_target = r.targetId;
            found = true;
            return false;
        });
        if (found) {
            // The port becomes visible to ScsiIo here, after its target and inquiry data are in
            // place. Ports that did not match are released when their pointer goes out of scope.
            std::lock_guard lock(m_portLock);
            m_port = std::move(opened);
            m_portNumber = port;
            return 1;
        }
    }
    TraceText("ZQScsi():  QVTX scanner not found.\n");
    return 0;
}

// Taking the port out of m_port under the lock means that a second call finds nothing to close,
// and that the close itself runs without holding the lock.
void ZQScsi::ScsiClose()
{
    std::unique_ptr<scsi::Port> port;
    {
        std::lock_guard lock(m_portLock);
        port = std::move(m_port);
    }
    if (port)
        port->close();
}

// The common way out of ScsiIo for failures. The caller composes m_error in full first, because
// the message box, the log and the repeat check all use that text. Boxes are then switched off
// until ScsiIo sends the next scan start. It returns 0, so callers can write "return fail()".
int ZQScsi::fail()
{
    MessageBoxOnce(m_error.c_str(), "Corvex Error", MB_TOPMOST | MB_ICONERROR);
    // An instrument that is away fails every check the same way, several times a second on a
    // fast clock: the log gets the failure once, and again only after a transfer went through.
    if (m_error != m_lastFailure)
        TraceText("%s\n", m_error.c_str());
    m_lastFailure = m_error;
    EnableMessageBoxes(false);
    return 0;
}

// The one place where a command reaches the port; send, receive and inquiry all end here.
// Direction 1 reads into in and direction 2 writes from out, and the matching buffer must not be
// null. Besides moving data it watches the packets that pass, to run the communication log and to
// notice a bad instrument status. It returns 1 on success and 0 after fail().
int ZQScsi::ScsiIo(int target, int timeoutSeconds, const std::uint8_t* cdb, int cdbLength, const void* out,
                   std::size_t outLength, void* in, std::size_t inLength, std::size_t* returned,
                   int direction)
{
    // Set before any check, so that an early failure reports no bytes moved.
    if (returned)
        *returned = 0;
    // Each failure below adds its reason to this prefix, except the instrument status texts, which
    // replace it.
    m_error = "SCSI IO: ";
    scsi::Port* port = nullptr;
    {
        std::lock_guard lock(m_portLock);
        port = m_port.get();
    }
    if (!port) {
        m_error += "bad SCSI card selection";
        return fail();
    }
    // The command is copied into a fixed array of the request, so its length is checked before the
    // copy.
    if (cdbLength < 0 || static_cast<std::size_t>(cdbLength) > scsi::kMaxCdb || !cdb) {
        m_error += "Invalid cdb length argument.";
        return fail();
    }
    scsi::Request request;
    request.target = static_cast<std::uint8_t>(target);
    request.cdbLength = static_cast<std::size_t>(cdbLength);
    std::copy_n(cdb, cdbLength, request.cdb.begin());
    // A negative timeout counts as 0.
    request.timeout = std::chrono::seconds(std::max(timeoutSeconds, 0));
    if (direction == 1 && in) {
        request.direction = scsi::Direction::In;
        request.dataIn = std::span(static_cast<std::byte*>(in), inLength);
    } else if (direction == 2 && out) {
        request.direction = scsi::Direction::Out;
        request.dataOut = std::span(static_cast<const std::byte*>(out), outLength);
        // An outgoing packet with 14 in this word is a scan start. It opens the communication log
        // and allows message boxes again, which an earlier failure may have switched off.
        if (word16(request.dataOut, kAnsweredId) == 14) {
            CommLogStart();
            EnableMessageBoxes(true);
        }
    } else {
        m_error += "request other than read or write";
        return fail();
    }
    if (direction == 1)
        CommLogAdd("wait for SCSI read");

    const scsi::Result result = port->passThrough(request);
    if (result.error != 0) {
        m_error += "DevIoControl error " + std::to_string(static_cast<long>(result.error));
        return fail();
    }
    // Stored before the SCSI status is looked at, so a caller can learn the byte count even when
    // that status makes the call return 0.
    if (returned)
        *returned = result.moved;
    if (direction == 1) {
        // The view is limited to what was moved and to the buffer. A transfer too short to reach
        // the id word gives id 0, so neither branch below runs.
        const std::span<const std::byte> moved = request.dataIn.first(std::min(result.moved, inLength));
        const std::uint16_t id = word16(moved, kAnsweredId);
        if (id == 15) {
            CommLogAdd("stop scan cmd sent and ack.");
            CommLogStop();
            EnableMessageBoxes(false);
        } else if (id == 14) {
            const unsigned ists = word16(moved, kStatus);
            CommLogAdd(format("ESC node status:%u  fifo state:%u  pkt num:%u  ", byteAt(moved, kEscNode),
                              word16(moved, kFifo), word16(moved, kPacketNumber))
                           .c_str());
            CommLogAdd(format("queued bufs:%u  cap det err:%u  scan dir:%u  inst status:%u  ",
                              word16(moved, kQueued), word16(moved, kDetectError), byteAt(moved, kDirection),
                              ists)
                           .c_str());
            // Status 0 and 1 pass without a message. 0x20 to 0x25 fail the call, with 0x24 and
            // 0x25 reported as turn around timeout 1 and 2. Other values, such as 0x26, are traced
            // and the call goes on.
            if (ists != 0 && ists != 1) {
                // The log is flushed before the error is handled, so the records leading up to it
                // are written out.
                CommLogFlush();
                if (ists == 0x24 || ists == 0x25)
                    m_error = format("Turn around flag timeout (%d). Hardware may need replacement.\n",
                                     ists == 0x24 ? 1 : 2) +
                              "Please make note of this message and refer to it when talking to your Service "
                              "Engineer";
                else
                    m_error = format("Bad instrument status %u", ists);
                if (ists >= 0x20 && ists <= 0x25)
                    return fail();
                TraceText("%s\n", m_error.c_str());
            }
        }
    }
    if (result.scsiStatus != 0) {
        m_error += "bad returned SCSI status";
        return fail();
    }
    // Forgetting the last failure lets the same text be logged again if it returns after this good
    // transfer.
    m_lastFailure.clear();
    return 1;
}

// Completes the header in the caller's buffer and writes the packet to the scanner. The caller
// supplies the command and the body; magic, status, byte count, sequence and next field are
// overwritten here, so the buffer must be writable.
int ZQScsi::ScsiSend(void* packet, std::size_t length)
{
    // The block's byte count is 16 bits and a packet is at least its header.
    if (!packet || length < pktcodec::kHeaderSize || length > scsi::kMaxTransfer) {
        TraceText("ScsiSend():  Bad packet length %lu.\n", static_cast<unsigned long>(length));
        return 0;
    }
    const std::span<std::byte> p(static_cast<std::byte*>(packet), length);
    os::storeLE32(p, pktcodec::hdr::kMagic, pktcodec::kPacketMagic);
    p[pktcodec::hdr::kStat] = std::byte{0};
    os::storeLE16(p, pktcodec::hdr::kCnt, static_cast<std::uint16_t>(length - pktcodec::kHeaderSize));
    os::storeLE16(p, pktcodec::hdr::kSeqr, 0);
    os::storeLE32(p, pktcodec::hdr::kNext, 0);
    // Sealing comes last, once the header fields hold their final values. A field changed
    // afterwards would no longer agree with the seal.
    pktcodec::sealPacket(p);
    // SCSI SEND(6), with the length in bytes 3 and 4, high byte first: 524 bytes is 0x020C and
    // goes out as 0x02, 0x0C. The packet header, by contrast, is little-endian.
    const std::uint8_t cdb[6] = {
        0x0A, 0, 0, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 0};
    return ScsiIo(m_target, m_timeout, cdb, 6, packet, length, nullptr, 0, nullptr, 2);
}

// Reads one packet and returns 1 only if it passes the packet check. After a 0 the buffer may
// still hold the bytes of a rejected packet, so its content must not be used.
int ZQScsi::ScsiRecv(void* buffer, std::size_t size)
{
    if (!buffer || size < pktcodec::kHeaderSize)
        return 0;
    // A larger buffer is allowed, but no more than the largest transfer is asked for.
    const std::size_t asked = std::min(size, scsi::kMaxTransfer);
    const std::uint8_t cdb[6] = {
        0x08, 0, 0, static_cast<std::uint8_t>(asked >> 8), static_cast<std::uint8_t>(asked), 0};
    std::size_t moved = 0;
    if (!ScsiIo(m_target, m_timeout, cdb, 6, nullptr, 0, buffer, asked, &moved, 1))
        return 0;
    // Only the bytes that came are summed: a byte count beyond them is a broken packet, not a
    // reason to read past the transfer.
    switch (pktcodec::checkPacket(std::span(static_cast<const std::byte*>(buffer), std::min(moved, asked)))) {
    case pktcodec::PacketCheck::Ok:
        return 1;
    case pktcodec::PacketCheck::Short:
        TraceText("ScsiRecv():  Warning short packet, %lu bytes.\n", static_cast<unsigned long>(moved));
        return 0;
    case pktcodec::PacketCheck::BadChecksum:
        TraceText("ScsiRecv():  Warning check sum error.\n");
        return 0;
    case pktcodec::PacketCheck::BadMagic:
        TraceText("ScsiRecv():  Warning bad magic number.\n");
        return 0;
    }
    return 0;
}

int ZQScsi::ScsiInquiry(void* buffer, std::size_t n)
{
    // The command has a single byte for the allocation length. Without the limit, a request for
    // 300 bytes would go out as 44.
    n = std::min<std::size_t>(n, 255);
    const std::uint8_t cdb[6] = {0x12, 0, 0, 0, static_cast<std::uint8_t>(n), 0};
    return ScsiIo(m_target, m_timeout, cdb, 6, nullptr, 0, buffer, n, nullptr, 1);
}

// Tells three cases apart: no answer, boot firmware running, or firmware up. Boot firmware is
// reported once, after which m_firmwareCheckPending stays false until an inquiry fails, so one
// restart leads to one such report.
int ZQScsi::CheckFirmwareVersion()
{
    std::uint8_t data[64] = {};
    if (!ScsiInquiry(data, sizeof data)) {
        // An instrument that stops answering was switched off or restarted: when it answers
        // again it runs its boot firmware, which needs the download once more.
        m_firmwareCheckPending = true;
        return kScsiNoAnswer;
    }
    // Byte 4 counts the bytes that follow it, so the answer is data[4] + 5 bytes long and the text
    // from byte 8 on has data[4] - 3. A value of 31 gives 28 characters; 200 is cut to the 56 that
    // fit in data. Values below 3 give an empty text.
    const std::size_t length = std::min<std::size_t>(data[4] >= 3 ? data[4] - 3u : 0u, sizeof data - 8);
    std::string text(reinterpret_cast<const char*>(data + 8), length);
    // Zeros become blanks so that they separate words too, as the loop below splits at blanks
    // alone.
    std::replace(text.begin(), text.end(), '\0', ' ');
    std::size_t at = 0;
    while (m_firmwareCheckPending && at < text.size()) {
        // Without a further blank, find gives npos and the word ends with the text. Two blanks in
        // a row give end == at, and the empty word is skipped.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at && IsFirmwareVersion(text.substr(at, end - at).c_str())) {
            m_firmwareCheckPending = false;
            return kScsiBootFirmware;
        }
        at = end + 1;
    }
    return kScsiFirmwareUp;
}

// One step of a file transfer: sends a request and waits for its answer. The answer buffer must
// hold kScsiPacketSize bytes. The result is 1 only if both the send and the receive succeed;
// whether the instrument accepted the step is for the caller to read from the answer.
int ZQScsi::exchangeFile(std::uint8_t op, std::uint16_t handle, const std::uint8_t* data, std::size_t length,
                         std::uint8_t* answer)
{
    // Rounded up to a multiple of four: 5 bytes become 8 and 512 stay 512. The packet vector
    // starts out as zeros, so the padding is zero, and the count field carries the rounded length.
    const std::size_t rounded = (length + 3) & ~std::size_t{3};
    std::vector<std::byte> packet(pktcodec::kHeaderSize + kFileBody + rounded);
    packet[pktcodec::hdr::kCmd] = std::byte{kCmdFile};
    const std::span<std::byte> body = std::span(packet).subspan(pktcodec::kHeaderSize);
    body[0] = std::byte{op};
    os::storeLE16(body, 2, handle);
    os::storeLE16(body, 8, static_cast<std::uint16_t>(rounded));
    if (length)
        std::memcpy(body.data() + kFileBody, data, length);
    return ScsiSend(packet.data(), packet.size()) && ScsiRecv(answer, kScsiPacketSize);
}

// Sends a file in three stages: a begin request with the target name, data requests of up to 512
// bytes, and an end request with the name again. Each waits for its answer before the next goes
// out. Any failure is reported and ends the transfer with 0.
int ZQScsi::DownloadFile(const char* source, const char* target)
{
    if (!source || !target)
        return 0;
    std::vector<std::uint8_t> answer(kScsiPacketSize);
    const std::string name(target);
    // The terminating zero is sent as part of the name, which leaves 511 characters for the name
    // itself.
    const std::vector<std::uint8_t> nameBytes(name.c_str(), name.c_str() + name.size() + 1);
    if (nameBytes.size() > kFileChunk) {
        downloadFailure(format("Fail downloading %s", source));
        return 0;
    }
    if (!exchangeFile(kFileBegin, 0, nameBytes.data(), nameBytes.size(), answer.data())) {
        downloadFailure(format("Fail downloading %s", source));
        return 0;
    }
    // The answer to the begin request carries the handle that the data and end requests must
    // repeat. Offsets into the answer count from the start of the packet, header included.
    const std::uint16_t handle = os::loadLE16(std::as_bytes(std::span(answer)), 26);

    std::ifstream file(os::hostPath(source), std::ios::binary);
    if (!file) {
        downloadFailure(format("Unable to open %s", source));
        return 0;
    }
    file.seekg(0, std::ios::end);
    const long long size = file.tellg();
    file.seekg(0);
    long long left = size;
    std::uint8_t chunk[kFileChunk];
    // An empty file skips the loop, so just the begin and end requests are sent.
    while (left > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<long long>(left, kFileChunk));
        if (!file.read(reinterpret_cast<char*>(chunk), static_cast<std::streamsize>(n))) {
            downloadFailure(format("Fail reading %s", source));
            return 0;
        }
        // A step can fail in two ways: the exchange itself breaks down, or a valid answer comes
        // back with 1 in byte 25.
        if (!exchangeFile(kFileData, handle, chunk, n, answer.data()) || answer[25] == 1) {
            downloadFailure(format("Fail downloading %s", source));
            return 0;
        }
        ConsoleOut(".");
        // The rounded size is subtracted, so the last chunk may take left below zero, which also
        // ends the loop. For 1025 bytes the chunks are 512, 512 and 1, and left goes 513, 1, -3.
        left -= static_cast<long long>((n + 3) & ~std::size_t{3});
    }
    ConsoleOut(" Complete download file %s, %d bytes\n\n", target, static_cast<int>(size));
    if (!exchangeFile(kFileEnd, handle, nameBytes.data(), nameBytes.size(), answer.data())) {
        downloadFailure(format("Fail downloading %s", source));
        return 0;
    }
    return 1;
}

// Sends the files named in the configuration list, in list order. The first line that cannot be
// parsed or sent ends the work with 0; files sent before it are not taken back.
int ZQScsi::DownloadEscConfig()
{
    char path[260] = {};
    if (!GetEscConfigPath(path, sizeof path)) {
        ConsoleOut("Fail getting ESC config file.\n");
        return 0;
    }
    std::ifstream list(os::hostPath(path));
    if (!list) {
        ConsoleOut("%s not found\n", path);
        return 0;
    }
    std::string line;
    while (std::getline(list, line)) {
        if (line.size() > 1024)
            line.resize(1024);
        // Entries begin with a letter or a dot; other lines are passed over. The cast matters
        // because isalpha is undefined for negative char values.
        if (line.empty() || !(std::isalpha(static_cast<unsigned char>(line[0])) || line[0] == '.'))
            continue;
        std::string source, target;
        if (!ParseConfigLine(line.c_str(), source, target))
            return 0;
        if (!DownloadFile(source.c_str(), target.c_str())) {
            ConsoleOut("Fail sending file from %s to %s.\n", source.c_str(), target.c_str());
            return 0;
        }
    }
    ConsoleOut("Done reading %s file\n", path);
    return 1;
}

// The one link that the free functions below forward to. It is built on the first call, which is
// also when InitInstrumentIds runs, and C++ makes that first construction happen once even if
// several threads arrive together.
ZQScsi& TheScsi()
{
    static ZQScsi link;
    return link;
}

int ScsiProbe()
{
    return TheScsi().ScsiProbe();
}
void ScsiClose()
{
    TheScsi().ScsiClose();
}
int ScsiIo(int target, int timeoutSeconds, const std::uint8_t* cdb, int cdbLength, const void* out,
           std::size_t outLength, void* in, std::size_t inLength, std::size_t* returned, int direction)
{
    return TheScsi().ScsiIo(target, timeoutSeconds, cdb, cdbLength, out, outLength, in, inLength, returned,
                            direction);
}
int ScsiSend(void* packet, std::size_t length)
{
    return TheScsi().ScsiSend(packet, length);
}
int ScsiRecv(void* buffer, std::size_t size)
{
    return TheScsi().ScsiRecv(buffer, size);
}
int ScsiInquiry(void* buffer, std::size_t n)
{
    return TheScsi().ScsiInquiry(buffer, n);
}
int CheckFirmwareVersion()
{
    return TheScsi().CheckFirmwareVersion();
}
int GetScsiTarget()
{
    return TheScsi().GetScsiTarget();
}
int GetScsiPort()
{
    return TheScsi().GetScsiPort();
}
int DownloadFile(const char* source, const char* target)
{
    return TheScsi().DownloadFile(source, target);
}
int DownloadEscConfig()
{
    return TheScsi().DownloadEscConfig();
}
