// TargetCommands.cpp -- the boot monitor's commands: reset, configuration, port access, file i/o
// and leaving the program; file transfer both ways and the firmware download.
#include "scsidiag/Scsidiag.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <os/AtomicFile.h>
#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <os/RegularFile.h>
#include <os/Root.h>
#include <os/UniqueFd.h>
#include <pktcodec/PacketHeader.h>

#include "scsidiag/ResultCode.h"

namespace scsidiag {

namespace fs = std::filesystem;

namespace {

// Builds command packets for the target, sends them and reads the replies. Commands that expect an
// answer go through exchange, which sends, pauses if asked and receives into m_rx; leaveProgram
// sends without receiving, and cmdReceive receives without sending. The rx helpers read only
// inside the last reply, and the next exchange overwrites it, so a method takes what it needs
// first. File transfer is built on this: an open that yields a handle, one fileRequest per block,
// then a close. download does that for each pair in a list, and getResult fetches the result file
// and judges it.
constexpr std::uint8_t kCmdConfig = 1, kCmdPortWrite = 2, kCmdPortRead = 3, kCmdReset = 4, kCmdFileIo = 6,
                       kCmdExit = 7;
constexpr std::uint8_t kOpenWrite = 1, kOpenRead = 2, kWriteBlock = 3, kReadBlock = 4, kClose = 5,
                       kDosLine = 7;
// File body offsets.
constexpr std::size_t kSub = 24, kFailed = 25, kHandle = 26, kErrno = 30, kSentLength = 32, kAsked = 34,
                      kFileData = 36;
// The most data one file request carries. With the 36 bytes before it the packet fills m_file
// exactly, so this value, kFileData and the size given in the constructor must change together.
constexpr std::size_t kBlock = 512;
constexpr std::size_t kWordRoom = 79;
// The most a download list or a result file is read: each is a few lines of text.
constexpr std::size_t kListLimit = std::size_t{1} << 20;

constexpr const char* kResultTarget = "e:\\result.txt";
constexpr const char* kResultHost = "c:\\temp\\result.txt";
constexpr const char* kNvTarget = "e:\\nvconfig.tbl";
constexpr const char* kNvHost = "c:\\temp\\nvconfig.tbl";

std::span<const std::byte> textBytes(const std::string& text)
{
    // The view leaves out the terminator and is valid only as long as the string; fileRequest
    // supplies the zero.
    return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// A fixed host file under c:\temp: the folder is there on the instrument's PC.
fs::path fixedHostFile(const char* name)
{
    const fs::path path = os::hostPath(name);
    std::error_code ec;
    // The error code is not looked at: a folder that could not be made shows up when the file in
    // it is opened.
    fs::create_directories(path.parent_path(), ec);
    return path;
}

} // namespace

std::vector<std::pair<std::string, std::string>> parseDownloadList(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    // All white space counts alike, line ends included, so a pair may stand on one line or on two.
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        std::string word;
        // A word keeps its first 79 characters; the rest of it is dropped, not taken as the next
        // word, which would pair every later host file with the wrong target name.
        for (; i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])); ++i)
            if (word.size() < kWordRoom)
                word.push_back(text[i]);
        if (!word.empty())
            words.push_back(std::move(word));
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // The host name comes first, the target name second. The bound w + 1 leaves out a last word
    // without a partner: three words give one pair.
    for (std::size_t w = 0; w + 1 < words.size(); w += 2)
        pairs.emplace_back(words[w], words[w + 1]);
    return pairs;
}

bool holdsError(std::string_view text)
{
    static constexpr std::string_view kWord = "ERROR";
    // Written as a sum, because size minus five would wrap for a text shorter than the word.
    for (std::size_t i = 0; i + kWord.size() <= text.size(); ++i) {
        std::size_t k = 0;
        // Case is ignored and the match may lie inside a longer word, so Errors counts as well as
        // ERROR.
        while (k < kWord.size() && std::toupper(static_cast<unsigned char>(text[i + k])) == kWord[k])
            ++k;
        if (k == kWord.size())
            return true;
    }
    return false;
}

// ---- the receive buffer, read only inside the packet last received

std::size_t Scsidiag::rxLength() const
{
    return m_layer.received();
}

std::uint8_t Scsidiag::rx8(std::size_t at) const
{
    // A byte past the packet reads as 0, so a short reply does not show what a longer one left in
    // m_rx.
    return at < rxLength() ? std::to_integer<std::uint8_t>(m_rx[at]) : 0;
}

std::uint16_t Scsidiag::rx16(std::size_t at) const
{
    // Low byte first: 0x34 followed by 0x12 gives 0x1234. If only the first byte lies inside the
    // packet, the high half is 0.
    return static_cast<std::uint16_t>(rx8(at) | (rx8(at + 1) << 8));
}

std::span<const std::byte> Scsidiag::rxBytes(std::size_t at, std::size_t count) const
{
    const std::size_t length = rxLength();
    // Must come before length - at, which would wrap for an offset past the end.
    if (at >= length)
        return {};
    // A view into m_rx, not a copy: it holds this reply only until the next receive.
    return std::span<const std::byte>(m_rx).subspan(at, std::min(count, length - at));
}

std::uint32_t Scsidiag::exchange(std::span<std::byte> packet, std::size_t size, unsigned pauseMs)
{
    // Offers the whole of m_rx for the reply. A result of 0 means that the send went through, the
    // reply passed its check and its status byte was 0.
    return m_layer.sendReceive(target(), m_settings.scsiTimeout, pauseMs, packet, size, m_rx, m_rx.size());
}

void Scsidiag::summary()
{
    const auto stat = rx8(pktcodec::hdr::kStat);
    m_io.print("<%#x;%s=%s;%#x bytes;%#x>\n", rx16(pktcodec::hdr::kSeqs),
               commandText(rx8(pktcodec::hdr::kCmd)), codeText(stat), rx16(pktcodec::hdr::kCnt),
               rx16(pktcodec::hdr::kSeqr));
    // The four words after the 24-byte header are printed for this status alone; words the reply
    // does not hold read as 0.
    if (stat == code::kInstrument)
        m_io.print("icmd=%#x istat=%#x icnt=%#x iarg=%#x\n", rx16(24), rx16(26), rx16(28), rx16(30));
}

// ---- target commands

void Scsidiag::cmdReboot()
{
    std::array<std::byte, 24> packet{};
    packet[pktcodec::hdr::kCmd] = std::byte{kCmdReset};
    const std::uint32_t result = exchange(packet, packet.size(), 800);
    // Success is an error code here: the target answers the reset with kMonitorRestart in the
    // status byte. Any other result, 0 included, goes to report.
    if (result == (op::kReceive | code::kMonitorRestart))
        inquiry();
    else
        report(m_io, result);
}

std::uint32_t Scsidiag::leaveProgram()
{
    std::array<std::byte, 24> packet{};
    packet[pktcodec::hdr::kCmd] = std::byte{kCmdExit};
    // The empty span makes sendReceive skip the receive, so 0 says only that the command went out,
    // not what the target did with it.
    const std::uint32_t result =
        m_layer.sendReceive(target(), m_settings.scsiTimeout, 0, packet, packet.size(), {}, 0);
    if (result != 0)
        m_io.print("Target exit problem %#x\n", result);
    return result;
}

void Scsidiag::cmdConfigure()
{
    const std::uint32_t tag = m_io.dec("Select tag type:\n"
                                       "1. DBGF  - Print Control (DBGF_DEFAULT=ADHOC | ERROR | INIT)\n"
                                       "2. DEV   - Output Device (DBGF_DEV    =COM2)\n"
                                       "3. BAUD  - Baud Rate     (CFGTAG_BAUD =115.2kbps)\n"
                                       "                       Default settings are in parenthesis\n",
                                       1);
    std::uint32_t value = 0;
    if (tag == 1) {
        const std::uint32_t type = m_io.dec("0. ERROR\n1. INIT\n2. ADHOC\n3. IH\n4. SYNC\n5. SCSI\n6. INSTR\n"
                                            "7. SIF\n8. PICODE\n9. SCAN\n10. SPACE\n11. FIO\n12. ECHN\n"
                                            "13. NECHN\n14. AECHN\n16. ALL\n17. NONE\n18. Defaults\n",
                                            18);
        // Types below 16 flip one bit of the stored mask: from 0x5B07, type 3 gives 0x5B0F, and
        // choosing it again gives 0x5B07 back. Types 16 to 18 replace the whole mask. The test for
        // below 16 also keeps the shift within the width of the word.
        value = type == 16   ? 0xFFFF
                : type == 17 ? 0
                : type == 18 ? 0x5B07
                : type < 16  ? m_settings.printMask ^ (1u << type)
                             : type;
    } else if (tag == 2) {
        value =
            m_io.dec("0. NONE\n1. COM1\n2. COM2\n3. COM3\n4. COM4\n5. VIDEO\n6. LPT1\n7. LPT2\n8. LPT3\n", 0);
    } else if (tag == 3) {
        value = m_io.dec("1. 115.2kbps\n2. 57.6kbps\n3. 38.4kbps\n6. 19.2kbps\n12. 9.6kbps\n", 1);
    }
    std::array<std::byte, 32> packet{};
    packet[pktcodec::hdr::kCmd] = std::byte{kCmdConfig};
    // The tag goes to offset 24 and the value to 28, right after the header. A tag outside 1 to 3
    // is sent as well, with value 0.
    os::storeLE32(packet, 24, tag);
    os::storeLE32(packet, 28, value);
    const std::uint32_t result = exchange(packet, packet.size());
    if (result == 0) {
        m_io.print("tag=%#lx; val=%#lx\n", static_cast<unsigned long>(tag),
                   static_cast<unsigned long>(value));
        // Stored only after the target has accepted it, so the next flip starts from the mask the
        // target was last given.
        if (tag == 1)
            m_settings.printMask = value;
    } else {
        report(m_io, result);
    }
}

void Scsidiag::cmdPort()
{
    const std::uint32_t access = m_io.hex(
        "Enter type and size of access:\n1. Byte Read\n2. Byte Write\n3. Word Read\n4. Word Write\n", 1);
    const std::uint32_t port = m_io.hex("Enter I/O Port :0x", 0x10);
    const bool word = access == 3 || access == 4;
    std::array<std::byte, 44> packet{};
    // Reads and writes share this layout: the unit size at 24, the port at 28 and the length in
    // bytes at 32.
    os::storeLE32(packet, 24, word ? 2 : 1);
    os::storeLE32(packet, 28, port);
    if (access == 1 || access == 3) {
        const std::uint32_t amount = m_io.hex("Enter amount to read ( no more than 0x20):0x", 0x14);
        packet[pktcodec::hdr::kCmd] = std::byte{kCmdPortRead};
        // The length counts bytes, so 0x14 words are asked for as 0x28.
        os::storeLE32(packet, 32, word ? 2 * amount : amount);
        // A read leaves out the value field at offset 40; a write sends all 44 bytes.
        const std::uint32_t result = exchange(packet, 40);
        if (result != 0) {
            report(m_io, result);
            return;
        }
        // One line per unit asked, as far as the reply holds bytes.
        const std::span<const std::byte> bytes = rxBytes(24, amount);
        for (std::byte b : bytes)
            m_io.print(" Port %#x=%#x\n", port, std::to_integer<unsigned>(b));
    } else if (access == 2 || access == 4) {
        const std::uint32_t value = m_io.hex("Enter value :0x", 0);
        packet[pktcodec::hdr::kCmd] = std::byte{kCmdPortWrite};
        os::storeLE32(packet, 32, word ? 2 : 1);
        // The entry is cut to the unit: 0x1234 goes out as 0x34 in a byte write.
        if (word)
            os::storeLE16(packet, 40, static_cast<std::uint16_t>(value));
        else
            packet[40] = static_cast<std::byte>(value);
        const std::uint32_t result = exchange(packet, packet.size());
        if (result != 0)
            report(m_io, result);
    }
}

void Scsidiag::cmdReceive()
{
    const std::uint32_t result =
        m_layer.request(target(), Operation::Receive, m_settings.scsiTimeout, m_rx, m_rx.size());
    // A kInstrument status passes without a message, just as 0 does.
    if (result != 0 && result != (op::kReceive | code::kInstrument)) {
        m_io.print("scsio: SCSI_RECEIVE %s\n", codeText(result));
        // Only a packet that came can be summed up.
        if (rxLength() >= pktcodec::kHeaderSize)
            summary();
    }
}

// ---- file i/o

std::uint32_t Scsidiag::fileRequest(std::uint8_t sub, std::uint16_t handle, std::span<const std::byte> data,
                                    std::uint16_t asked)
{
    // Cleared each time, because the terminator after a name and the padding after data are simply
    // bytes left at zero. For the same reason data must not point into m_file.
    std::fill(m_file.begin(), m_file.end(), std::byte{0});
    m_file[pktcodec::hdr::kCmd] = std::byte{kCmdFileIo};
    m_file[kSub] = std::byte{sub};
    os::storeLE16(m_file, kHandle, handle);
    // Longer data is cut to one block, so a caller with more must split it first, as downloadFile
    // does.
    const std::size_t n = std::min(data.size(), kBlock);
    std::copy_n(data.begin(), n, m_file.begin() + kFileData);
    // Names and lines go with their terminator, their length rounded so the packet stays whole words.
    const std::size_t length =
        sub == kWriteBlock ? ((n + 3) & ~std::size_t{3}) : std::min((n + 4) & ~std::size_t{3}, kBlock);
    // The length sent includes the padding. Adding 4 instead of 3 leaves at least one zero after a
    // name of up to 511 characters: 4 characters go as 8 bytes and 5 also as 8, while 10 bytes of
    // a data block go as 12. Without data, as in a read request, 4 zero bytes are sent.
    os::storeLE16(m_file, kSentLength, static_cast<std::uint16_t>(length));
    // In the request this field holds the number of bytes wanted; in the reply the same offset
    // holds the number returned.
    os::storeLE16(m_file, kAsked, asked);
    return exchange(m_file, kFileData + length);
}

std::optional<std::uint16_t> Scsidiag::openTargetFile(std::uint8_t sub, const std::string& name)
{
    const std::uint32_t result = fileRequest(sub, 0, textBytes(name), 0);
    if (result != 0) {
        report(m_io, result);
        return std::nullopt;
    }
    // The second level of failure: result covers the transfer and the reply's status, while this
    // flag tells that the file operation on the target failed.
    if (rx8(kFailed) == 1) {
        // The error number travels as 16 bits and is read as signed, so 0xFFFF prints as -1.
        m_io.print(" File error no. %d\n", static_cast<int>(static_cast<std::int16_t>(rx16(kErrno))));
        return std::nullopt;
    }
    // Read now, since the next request overwrites the reply that holds it.
    return rx16(kHandle);
}

void Scsidiag::closeTargetFile(std::uint16_t handle, const std::string& name)
{
    const std::uint32_t result = fileRequest(kClose, handle, textBytes(name), 0);
    if (result != 0)
        report(m_io, result);
}

bool Scsidiag::uploadFile(const std::string& targetName, const std::string& hostName)
{
    // Opened before the host file, so a name the target cannot open leaves the host copy
    // untouched.
    const auto handle = openTargetFile(kOpenRead, targetName);
    if (!handle)
        return false;
    // The copy replaces the old file only once it is whole.
    os::AtomicFile file(os::hostPath(hostName));
    // Becomes true only when the last block has been written. Each earlier break leaves it false,
    // so commit is not called.
    bool whole = false;
    if (!file.ok()) {
        m_io.print("%s not opened = %#x\n", hostName.c_str(), static_cast<unsigned>(errno));
    } else {
        int blocks = 0;
        for (;;) {
            const std::uint32_t result = fileRequest(kReadBlock, *handle, {}, kBlock);
            if (result != 0) {
                report(m_io, result);
                break;
            }
            if (rx8(kFailed) == 1) {
                m_io.print(" File READ error no. %d\n",
                           static_cast<int>(static_cast<std::int16_t>(rx16(kErrno))));
                break;
            }
            m_io.print("\r%d", blocks++);
            const std::size_t returned = rx16(kAsked);
            // The returned count is only the target's claim: it is limited to one block here, and
            // rxBytes limits it to the bytes that came.
            const std::span<const std::byte> data = rxBytes(kFileData, std::min(returned, kBlock));
            if (!file.write(data)) {
                m_io.print(" Error %#lx writing to %s\n", static_cast<unsigned long>(EIO), hostName.c_str());
                break;
            }
            // A full block or an error number of -1 asks for another round. A file of 1000 bytes
            // comes as 512 and 488 and ends there; one of 1024 needs a third reply, which brings
            // no data.
            const bool more = returned == kBlock || static_cast<std::int16_t>(rx16(kErrno)) == -1;
            // A reply without data ends the loop whatever its error number says.
            if (!more || data.empty()) {
                whole = true;
                m_io.print(" \nblks; %s (hostfile) <-- %s (targetfile)\n", hostName.c_str(),
                           targetName.c_str());
                break;
            }
        }
        // Commit can still fail after all blocks were written, and then the transfer counts as
        // failed too.
        if (whole && !file.commit()) {
            m_io.print(" Error %#lx writing to %s\n", static_cast<unsigned long>(EIO), hostName.c_str());
            whole = false;
        }
    }
    // Reached on every path after a successful open, so the target's handle is closed even when
    // the transfer broke off.
    closeTargetFile(*handle, targetName);
    return whole;
}

void Scsidiag::downloadFile(const std::string& hostName, const std::string& targetName)
{
    // The arguments run from source to destination, as in uploadFile, so here the host name comes
    // first.
    const auto handle = openTargetFile(kOpenWrite, targetName);
    if (!handle)
        return;
    // A folder, FIFO or device is refused before the open could wait on it.
    const os::RegularFile file = os::openRegularFile(os::hostPath(hostName), O_RDONLY);
    const os::UniqueFd& fd = file.fd;
    struct stat st { };
    if (!file || ::fstat(fd.get(), &st) != 0) {
        m_io.print("%s not opened = %#x\n", hostName.c_str(),
                   static_cast<unsigned>(file ? errno : file.error));
    } else {
        m_io.print("Download %s (%ld bytes)\n", hostName.c_str(), static_cast<long>(st.st_size));
        // The size is taken once. Bytes added to the file later are not sent, and a file that
        // shrinks meanwhile ends in the read error below.
        auto remaining = static_cast<std::uint64_t>(st.st_size);
        int blocks = 0;
        bool done = true;
        std::array<std::byte, kBlock> block{};
        while (remaining > 0) {
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kBlock));
            // Cleared each round because the last block is rounded up, and its padding must not
            // carry bytes of the block before.
            block.fill(std::byte{0});
            const os::IoResult read = os::readAll(fd.get(), std::span<std::byte>(block).first(n));
            if (!read.ok() || read.bytes != n) {
                m_io.print(" Error %#lx reading from %s\n",
                           static_cast<unsigned long>(read.ok() ? EIO : read.error), hostName.c_str());
                done = false;
                break;
            }
            // Rounds up to whole words: a file of 1030 bytes goes as 512, 512 and then 8 for the
            // last 6.
            n = (n + 3) & ~std::size_t{3};
            const std::uint32_t result =
                fileRequest(kWriteBlock, *handle, std::span<const std::byte>(block).first(n), 0);
            if (result != 0) {
                report(m_io, result);
                done = false;
                break;
            }
            if (rx8(kFailed) == 1) {
                m_io.print(" File WRITE error no. %d\n",
                           static_cast<int>(static_cast<std::int16_t>(rx16(kErrno))));
                done = false;
                break;
            }
            // n is the rounded length and can exceed what is left; 6 minus 8 would wrap the
            // unsigned count and keep the loop running.
            remaining -= std::min<std::uint64_t>(remaining, n);
            m_io.print("\r%d", blocks++);
        }
        if (done)
            m_io.print(" \nblks; %s written to %s\n", hostName.c_str(), targetName.c_str());
    }
    closeTargetFile(*handle, targetName);
}

std::uint32_t Scsidiag::download()
{
    const std::string& path = m_settings.downloadList;
    std::string text;
    bool opened = false;
    if (!path.empty()) {
        // Only a regular file, and no longer than a list can be: a FIFO fed without end would
        // otherwise be read until memory ran out.
        auto list = os::readRegularFile(os::hostPath(path), kListLimit);
        opened = list.has_value();
        if (opened)
            text = std::move(*list);
        else
            m_io.print("%s could not be opened\n", path.c_str());
    }
    if (!opened) {
        m_io.put("Firmware download failed!\n");
        return 0xFFFF;
    }
    // A file that fails is reported on the console and the loop goes on with the next pair. The 0
    // returned below therefore says that the list was worked through, not that each file arrived.
    for (const auto& [host, targetName] : parseDownloadList(text))
        downloadFile(host, targetName);
    m_io.print(" \nDone reading %s file\n", path.c_str());
    return 0;
}

int Scsidiag::getResult()
{
    if (!m_settings.download)
        m_io.put("Read the Result.txt file from the target to the host.\n");
    // Makes the folder before uploadFile opens its file there.
    const fs::path host = fixedHostFile(kResultHost);
    // A copy left from an earlier run must not pass for this run's result: without a fresh one
    // the result file counts as missing.
    const bool fetched = uploadFile(kResultTarget, kResultHost);
    std::optional<std::string> text;
    if (fetched)
        text = os::readRegularFile(host, kListLimit);
    // Without a fresh copy the answer is 2, which becomes the exit status in a -d run. The message
    // is left out there, but uploadFile has already printed its own reason.
    if (!text) {
        if (!m_settings.download)
            m_io.put("\n\nError opening the result file: C:\\TEMP\\RESULT.TXT\n");
        return 2;
    }
    m_io.put("Now check for errors \n");
    if (holdsError(*text)) {
        m_io.put("\nERROR found in the result file (c:\\temp\\result.txt)!!\n");
        return 1;
    }
    m_io.put("\n\nResults check out OK !\n");
    return 0;
}

void Scsidiag::cmdNvConfig()
{
    m_io.put("Read the NVConfig.tbl from the target to the host \n");
    // Called only for the folder it makes; uploadFile works out the path from the same name
    // itself.
    fixedHostFile(kNvHost);
    uploadFile(kNvTarget, kNvHost);
}

void Scsidiag::dosLine(const std::string& line)
{
    // Each line gets a single reply, so at most 512 bytes of its output are shown.
    const std::uint32_t result = fileRequest(kDosLine, 0, textBytes(line), kBlock);
    // This code comes from the status byte of a reply that passed its check, so the error number
    // can be read from that reply.
    if (result == (op::kReceive | code::kSystemIoError)) {
        m_io.print(" System error no. %d\n", static_cast<int>(static_cast<std::int16_t>(rx16(kErrno))));
        return;
    }
    if (result != 0) {
        report(m_io, result);
        return;
    }
    const std::span<const std::byte> data = rxBytes(kFileData, std::min<std::size_t>(rx16(kAsked), kBlock));
    std::string text;
    for (std::byte b : data) {
        // The text ends at the first zero byte, even if the returned count is larger.
        if (b == std::byte{0})
            break;
        text.push_back(std::to_integer<char>(b));
    }
    m_io.put(text);
    m_io.put("@>");
}

void Scsidiag::cmdFileIo()
{
    const std::uint32_t choice =
        m_io.hex("1. DOS command line (linked icode version only)\n2. Read file\n3. Write file\n", 1);
    if (choice == 1) {
        m_io.put("Enter DOS command lines; the line exit ends them\n@>");
        for (;;) {
            const std::string line = m_io.line();
            // Sent before it is compared, so the line exit reaches the target too and only then
            // ends the loop.
            dosLine(line);
            if (line == "exit")
                break;
        }
    } else if (choice == 2 || choice == 3) {
        m_io.put("Enter host file name: ");
        const std::string host = m_io.line();
        m_io.put("Enter target file name: ");
        const std::string targetName = m_io.line();
        if (choice == 2)
            uploadFile(targetName, host);
        else
            downloadFile(host, targetName);
    }
}

} // namespace scsidiag
