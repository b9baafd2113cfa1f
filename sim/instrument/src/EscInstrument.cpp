// EscInstrument.cpp -- the scan controller's answers: SCSI commands, target commands of the boot
// monitor and instrument commands of the running firmware.
#include "siminstrument/EscInstrument.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <os/ByteOrder.h>
#include <pktcodec/PacketHeader.h>
#include <scsi/DeviceList.h>

#include "EscInterfaceBoard.h"
#include "EscNodes.h"
#include "EscScanPacket.h"
#include "EscStore.h"

namespace siminstrument {

using namespace std::chrono_literals;
using Clock = os::Clock;
using Bytes = std::vector<std::byte>;
using esc::kNodeTable;

namespace {

// SCSI operation codes.
constexpr std::uint8_t kInquiry = 0x12, kSend = 0x0A, kReceive = 0x08;
// The version text fills the last eight bytes, 56 to 63. The length byte at offset 4 counts what
// follows it: 64 - 5 = 59.
constexpr std::size_t kInquirySize = 64;
// Target commands (xcmd) and statuses (xstat).
constexpr std::uint8_t kCmdConfig = 1, kCmdPortWrite = 2, kCmdPortRead = 3, kCmdReset = 4, kCmdHardReset = 5,
                       kCmdFileIo = 6, kCmdExit = 7, kCmdInstrument = 0x80;
// These go into the header's status byte. An instrument command's outcome stands in the ists word
// of the body instead, under kStatInstrument.
constexpr std::uint8_t kStatOk = 0, kStatBadCmd = 3, kStatBadChecksum = 8, kStatBadMagic = 9,
                       kStatMonitorRestart = 10, kStatInstrument = 0x80;
// Instrument statuses (ists).
constexpr std::uint16_t kDone = 1, kBadCount = 2, kBadCommand = 3, kScanInProgress = 5,
                        kScanNotInProgress = 6, kBadCollectType = 11, kBadCollectCurrent = 12,
                        kBadChannels = 13, kBadCapillaries = 14, kBadMethod = 15, kBadLines = 16,
                        kPacketTooBig = 17, kNotOnline = 18, kBadNodeIndex = 20;
// Offsets from the start of the packet, not of the body: four 16-bit words follow the 24-byte
// header, then the data. answer() writes the same words at body offsets 0, 2, 4 and 6.
constexpr std::size_t kCode = 24, kNode = 26, kIsts = 28, kIcnt = 30, kData = 32;

constexpr auto kBootTime = 3s;
constexpr auto kNodeBusyTime = 1s;
// With the eight bytes of answer words in front, a body reaches at most 32768 bytes, which still
// fits the header's 16-bit byte count.
constexpr std::size_t kMaxAnswerData = 32760;

const char* const kResultText = "Scan controller v4.2v1.3 started.\r\n"
                                "Nodes configured: 9 of 9.\r\n"
                                "Installation complete.\r\n";

} // namespace

namespace {

/// Makes the next stroke's packet on a thread of its own while the host reads the last one: a
/// packet of raw pixels takes about as long to make as the host takes to read one, and the two
/// must not add up. One thread for the instrument's life; a thread started per stroke waited too
/// long for its first turn on a busy machine.
class StrokeMaker {
public:
    // Keeps a reference: the content has to outlive this object, since the thread reads it while
    // it makes a packet.
    explicit StrokeMaker(const CapillaryContent& content)
        : m_content(content), m_thread([this] { run(); }) { }
    // The thread looks at m_stop between packets, so join() waits for a packet in the making to be
    // finished.
    ~StrokeMaker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    StrokeMaker(const StrokeMaker&) = delete;
    StrokeMaker& operator=(const StrokeMaker&) = delete;

    // Holds one order at a time. A further call replaces an order not yet begun and throws away a
    // finished packet that nobody took.
    void order(const esc::StrokeSpec& spec)
    {
        {
            std::lock_guard lock(m_mutex);
            m_order = spec;
            m_made.reset();
        }
        m_cv.notify_all();
    }

    /// The packet of spec when it was ordered (waiting for it if need be), else nothing.
    std::optional<Bytes> take(const esc::StrokeSpec& spec)
    {
        // The caller holds the instrument's mutex while it waits here, so the worker thread must
        // get along without that mutex; it locks m_mutex alone.
        std::unique_lock lock(m_mutex);
        auto madeIt = [&] { return m_made && esc::sameStroke(m_made->first, spec); };
        // run() clears m_order when it starts on it, so an order is either still waiting in
        // m_order or is the stroke in m_making. Looking at one of them alone would miss the other
        // and have the packet made twice.
        const bool ordered =
            (m_order && esc::sameStroke(*m_order, spec)) || (m_busy && esc::sameStroke(m_making, spec));
        if (!ordered && !madeIt())
            return std::nullopt;
        // The last condition ends the wait when the worker has gone idle without leaving this
        // packet; the caller then makes it itself.
        m_cv.wait(lock, [&] { return madeIt() || m_stop || (!m_order && !m_busy); });
        if (!madeIt())
            return std::nullopt;
        // The packet is moved out and the slot emptied, so a finished packet is handed out once.
        Bytes packet = std::move(m_made->second);
        m_made.reset();
        return packet;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_cv.wait(lock, [&] { return m_stop || m_order.has_value(); });
            if (m_stop)
                return;
            // The order is copied before the lock is released: makeScanPacket() reads m_making
            // without the lock, while order() may already be writing the next order to m_order.
            m_making = *m_order;
            m_order.reset();
            m_busy = true;
            lock.unlock();
            Bytes packet = esc::makeScanPacket(m_making, m_content);
            lock.lock();
            m_busy = false;
            if (!m_order) // a newer order makes this one useless
                m_made.emplace(m_making, std::move(packet));
            m_cv.notify_all();
        }
    }

    const CapillaryContent& m_content;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::optional<esc::StrokeSpec> m_order;
    // Written by the worker under m_mutex and left alone while m_busy is set, which lets the
    // worker read it unlocked and take() compare it under the lock.
    esc::StrokeSpec m_making;
    bool m_busy = false;
    std::optional<std::pair<esc::StrokeSpec, Bytes>> m_made;
    bool m_stop = false;
    std::thread m_thread; // last: it starts with everything above in place
};

} // namespace

// The changing state is guarded by one mutex: the public methods take it, and the methods in here
// expect it held. No thread drives the passing of time. Boot, busy nodes and due strokes are
// worked out from the clock when a host call asks.
struct EscInstrument::Impl {
    // The monitor serves target commands and turns down nearly every instrument command; the
    // running firmware serves both. Booting is a passage between them in which nothing but a
    // receive is let in, and that waits.
    enum class Mode { Monitor, Booting, Running };

    // A command sets the state busy and decides in failing how it will end. nodeState() moves on
    // to failed or idle once busyUntil has passed.
    struct Node {
        std::uint8_t state = esc::kNodeIdle;
        Clock::time_point busyUntil{};
        bool failing = false;
        std::uint16_t error = 0;
    };

    // A focus movement spread over a scan: step is the distance per line, and after the given
    // number of lines the position stays where it is.
    struct DynamicFocus {
        bool armed = false;
        int step = 0;
        int lines = 0;
        int direction = 1; // +1 away from home
    };

    // The faults are copied out of the configuration because their counts are used up during the
    // run; config keeps the original list.
    Impl(EscConfig c, const CapillaryContent& k) : config(std::move(c)), content(k), faults(config.faults)
    {
        mode = config.bootMonitor ? Mode::Monitor : Mode::Running;
        focus = config.content.bestFocus;
        intc.openDoors(config.doors);
    }

    EscConfig config;
    const CapillaryContent& content;
    std::vector<EscFault> faults;

    mutable std::mutex mutex;
    std::condition_variable cv;
    // A counter rather than a flag: receive() compares it with the value at its own start, so a
    // bus reset ends the receives already waiting and leaves later ones alone.
    std::uint64_t resets = 0;

    Mode mode = Mode::Running;
    Mode afterBoot = Mode::Running;
    Clock::time_point bootEnds{};
    std::deque<Bytes> outgoing;
    std::uint16_t seqs = 0;
    std::uint64_t delivered = 0; // packets handed to the host
    esc::Store store;

    // The start values satisfy the checks of acquisitionParameters(), so a scan can start without
    // that command. As little-endian words they hold 4 channels at byte 2, 96 capillaries at 4 and
    // method 4 at 6, with 8 lines in byte 9.
    std::array<std::uint8_t, 14> dacParm{1, 1, 4, 0, 96, 0, 4, 0, 0, 8, 100, 0, 0, 0};
    std::array<Node, esc::kNodes> nodes{};
    double focus = 1350.0;
    // Armed by scanHead() for the next scan. startScan() copies it to scanDynamic and disarms it,
    // so one arming serves one scan.
    DynamicFocus dynamic;

    bool scanning = false;
    Clock::time_point scanStart{};
    Clock::duration strokeInterval = 250ms;
    std::uint64_t nextStroke = 0;
    std::uint32_t scanHost = 0;
    // The position at the start of the scan, the fixed base from which focusAtLine() counts; focus
    // itself moves along with the strokes.
    double scanFocus = 0.0;
    DynamicFocus scanDynamic;
    std::array<bool, kCapillaries> found{};
    // Whether the template places each capillary where it lies; a focus scan finds a capillary on
    // each stroke where it is both placed and in focus.
    std::array<bool, kCapillaries> placed{};
    bool detectFailed = false;
    std::uint16_t fifoState = 0;
    std::uint64_t scanPackets = 0; // over the instrument's life, for silence
    bool silent = false;
    Clock::time_point silentUntil = Clock::time_point::max();

    // ---- faults
    EscFault* activeFault(EscFault::Kind kind, const std::function<bool(const EscFault&)>& match = {})
    {
        // The first fault in the configured order that fits is used. A count of 0 means used up, a
        // negative one has no end. The returned pointer stays valid because the list is not
        // resized after construction.
        for (EscFault& f : faults) {
            if (f.kind == kind && f.count != 0 && (!match || match(f)))
                return &f;
        }
        return nullptr;
    }
    // Takes null, so callers can pass on what activeFault() returned without a check. A negative
    // count is left as it is.
    static void consume(EscFault* f)
    {
        if (f && f->count > 0)
            --f->count;
    }
    // Clears a silence that has run out as well as reporting it, and the wait in receive() relies
    // on the cleared flag. An endless silence has silentUntil at the maximum and is ended by
    // busReset().
    bool isSilent(Clock::time_point now)
    {
        if (silent && now >= silentUntil)
            silent = false;
        return silent || mode == Mode::Booting;
    }

    // ---- packets to the host
    Bytes reply(std::span<const std::byte> request, std::uint8_t cmd, std::uint8_t stat,
                std::span<const std::byte> body)
    {
        Bytes p(pktcodec::kHeaderSize + body.size());
        os::storeLE32(p, pktcodec::hdr::kMagic, pktcodec::kPacketMagic);
        p[pktcodec::hdr::kCmd] = std::byte{cmd};
        p[pktcodec::hdr::kStat] = std::byte{stat};
        os::storeLE16(p, pktcodec::hdr::kCnt, static_cast<std::uint16_t>(body.size()));
        // The instrument's own numbering begins at 1 and wraps to 0 after 65535. The next field
        // returns the request's number, by which a host can match answer and request.
        os::storeLE16(p, pktcodec::hdr::kSeqs, ++seqs);
        os::storeLE16(p, pktcodec::hdr::kSeqr, os::loadLE16(request, pktcodec::hdr::kSeqs));
        os::storeLE32(p, pktcodec::hdr::kHost, os::loadLE32(request, pktcodec::hdr::kHost));
        std::copy(body.begin(), body.end(), p.begin() + pktcodec::kHeaderSize);
        // Sealing comes last, because a field written afterwards would no longer agree with the
        // checksum.
        pktcodec::sealPacket(p);
        return p;
    }

    void queue(Bytes packet)
    {
        outgoing.push_back(std::move(packet));
        cv.notify_all();
    }

    /// An instrument answer: the command code and node code it names, its status and data.
    void answer(std::span<const std::byte> request, std::uint16_t code, std::uint16_t node,
                std::uint16_t ists, std::span<const std::byte> data = {})
    {
        // What the command has changed stands; just its answer is lost. A fault limited to scans
        // looks at the scanning flag of this moment, so the order in which callers change the flag
        // and answer matters.
        EscFault* drop = activeFault(EscFault::Kind::DropAnswer, [&](const EscFault& f) {
            return f.value == code && (!f.scanningOnly || scanning);
        });
        if (drop) {
            consume(drop);
            return;
        }
        // Data beyond kMaxAnswerData is cut off, and the count word stored below gives the length
        // after the cut.
        Bytes body(8 + std::min(data.size(), kMaxAnswerData));
        os::storeLE16(body, 0, code);
        os::storeLE16(body, 2, node);
        os::storeLE16(body, 4, ists);
        os::storeLE16(body, 6, static_cast<std::uint16_t>(body.size() - 8));
        std::copy_n(data.begin(), body.size() - 8, body.begin() + 8);
        queue(reply(request, kCmdInstrument, kStatInstrument, body));
    }

    // ---- the SCSI commands
    scsi::Result inquiry(const scsi::Request& r)
    {
        const char* version = mode == Mode::Monitor ? kMonitorVersion : kFirmwareVersion;
        std::array<char, kInquirySize> data{};
        data[0] = 0x03; // processor device
        data[2] = 0x02;
        data[4] = static_cast<char>(kInquirySize - 5);
        std::memcpy(&data[8], "QVTX    SCAN CONTROLLER ", 24);
        std::memset(&data[32], ' ', 24);
        std::memcpy(&data[56], version, 8);
        // The transfer is the smallest of the answer, the host's buffer and the allocation length
        // in the command block: a host that asks for 36 bytes gets the first 36.
        const std::size_t n = std::min({kInquirySize, r.dataIn.size(), std::size_t{r.cdb[4]}});
        if (n > 0) // an empty transfer may come without a buffer
            std::memcpy(r.dataIn.data(), data.data(), n);
        return {0, 0, n};
    }

    scsi::Result send(const scsi::Request& r, Clock::time_point now)
    {
        // The length is big-endian in bytes 3 and 4 of the command block: 0x01 and 0x20 make 288.
        const std::size_t length = (std::size_t{r.cdb[3]} << 8) | r.cdb[4];
        // A transfer whose block, byte count and header disagree is refused before it is read.
        if (length != r.dataOut.size() || length < pktcodec::kHeaderSize ||
            os::loadLE16(r.dataOut, pktcodec::hdr::kCnt) != length - pktcodec::kHeaderSize)
            return {0, scsi::kCheckCondition, 0};
        const std::span<const std::byte> p = r.dataOut;
        switch (pktcodec::checkPacket(p)) {
        case pktcodec::PacketCheck::Ok:
            break;
        case pktcodec::PacketCheck::Short:
            return {0, scsi::kCheckCondition, 0};
        case pktcodec::PacketCheck::BadChecksum:
            // A damaged packet is still a completed transfer: the SCSI status reports success, and
            // the complaint is queued as a reply that the host has to fetch with a receive.
            queue(reply(p, std::to_integer<std::uint8_t>(p[pktcodec::hdr::kCmd]), kStatBadChecksum, {}));
            return {0, 0, length};
        case pktcodec::PacketCheck::BadMagic:
            queue(reply(p, std::to_integer<std::uint8_t>(p[pktcodec::hdr::kCmd]), kStatBadMagic, {}));
            return {0, 0, length};
        }
        const auto cmd = std::to_integer<std::uint8_t>(p[pktcodec::hdr::kCmd]);
        const std::span<const std::byte> body = p.subspan(pktcodec::kHeaderSize);
        switch (cmd) {
        case kCmdConfig:
            queue(reply(p, cmd, kStatOk, body.first(std::min<std::size_t>(body.size(), 8))));
            break;
        case kCmdPortRead: {
            // A body too short to hold the count gives an empty answer. A larger count is cut to
            // 64 bytes, so a request for 200 returns 64 zero bytes.
            const std::size_t count =
                body.size() >= 12 ? std::min<std::size_t>(os::loadLE32(body, 8), 0x40) : 0;
            queue(reply(p, cmd, kStatOk, Bytes(count)));
            break;
        }
        case kCmdPortWrite:
            queue(reply(p, cmd, kStatOk, {}));
            break;
        case kCmdReset:
        case kCmdHardReset:
            // This empties the outgoing queue, so it has to run before the restart reply is
            // queued, or that reply would be thrown away with the rest.
            stopEverything();
            mode = Mode::Monitor;
            queue(reply(p, cmd, kStatMonitorRestart, {}));
            break;
        case kCmdFileIo: {
            const esc::Store::Reply r = store.handle(body);
            queue(reply(p, cmd, r.systemError ? 11 : kStatOk, r.body));
            break;
        }
        case kCmdExit:
            // The monitor starts what was downloaded (the firmware restarts itself); nothing answers
            // while it boots.
            stopEverything();
            // With nothing in the store there is no program to start, and the boot leads back to
            // the monitor. The choice is made now and carried out by finishBoot().
            afterBoot = store.empty() ? Mode::Monitor : Mode::Running;
            mode = Mode::Booting;
            bootEnds = now + kBootTime;
            break;
        case kCmdInstrument:
            instrument(p, now);
            break;
        default:
            queue(reply(p, cmd, kStatBadCmd, {}));
            break;
        }
        return {0, 0, length};
    }

    // No timer calls this: execute() and receive() do, when they find bootEnds passed. The start
    // report is stored just when the firmware came up, while the nodes return to idle with their
    // errors cleared in either case.
    void finishBoot()
    {
        mode = afterBoot;
        if (mode == Mode::Running)
            store.put("e:\\result.txt", kResultText);
        for (Node& n : nodes)
            n = Node{};
    }

    // Ends a scan without an answer and drops the packets not yet fetched. Callers that owe the
    // host a reply must queue it afterwards.
    void stopEverything()
    {
        scanning = false;
        outgoing.clear();
        cv.notify_all();
    }

    // ---- instrument commands
    void instrument(std::span<const std::byte> p, Clock::time_point now)
    {
        // The packet is too short for the four words of a command. Its code is still named in the
        // answer when the two bytes are there, that is from 26 bytes on.
        if (p.size() < kData) {
            answer(p, p.size() >= kCode + 2 ? os::loadLE16(p, kCode) : 0, 0, kBadCount);
            return;
        }
        const std::uint16_t code = os::loadLE16(p, kCode);
        const std::uint16_t node = os::loadLE16(p, kNode);
        const std::size_t icnt = os::loadLE16(p, kIcnt);
        // The check has to come before subspan(), which does not test its bounds: a count of 10
        // needs a packet of at least 42 bytes.
        if (kData + icnt > p.size()) {
            answer(p, code, node, kBadCount);
            return;
        }
        const std::span<const std::byte> data = p.subspan(kData, icnt);
        // The monitor accepts command 19 and reports the others as not online; the table below is
        // for the running firmware.
        if (mode == Mode::Monitor) {
            answer(p, code, node, code == 19 ? kDone : kNotOnline);
            return;
        }
        switch (code) {
        case 0:
        case 3:
        case 4:
        case 6:
        case 9:
        case 11:
        case 23:
            answer(p, code, node, kDone,
                   code == 4 ? data : std::span<const std::byte>(Bytes(code == 9 ? 2 : 0)));
            break;
        case 22: {
            // A macro: the records up to the one of NV 0, carried out one per status asked.
            std::size_t records = 0;
            // Records are 36 bytes long and at most 60 are counted. Without a closing record the
            // count ends where the next whole one no longer fits: 100 bytes hold two, since a
            // third would need 108.
            while (records < 60 && 36 * (records + 1) <= data.size() && os::loadLE16(data, 36 * records) != 0)
                ++records;
            macroRecords = records;
            macroStep = 0;
            answer(p, code, node, kDone);
            break;
        }
        case 1:
        case 2:
            linkQueue(p, code);
            break;
        case 5: {
            Bytes floats(20);
            for (int i = 0; i < 5; ++i)
                os::storeLEFloat(floats, 4 * static_cast<std::size_t>(i), static_cast<float>(i + 1));
            answer(p, code, 1, kDone, floats);
            break;
        }
        case 7: // the echo test: its header counts packets, the whole body comes back
            answer(p, code, 1, kDone, p.subspan(kData));
            break;
        case 8:
            identifier(p);
            break;
        case 10:
            status(p, now);
            break;
        case 16: {
            Bytes reply(10);
            EscFault* f = activeFault(EscFault::Kind::SystemTest);
            // The reply has ten bytes and parseEscFault() accepts no more than ten codes, so the
            // index stays inside. Without a fault the answer is all zero.
            if (f)
                for (std::size_t i = 0; i < f->codes.size(); ++i)
                    reply[i] = std::byte{f->codes[i]};
            consume(f);
            answer(p, code, node, kDone, reply);
            break;
        }
        case 12:
        case 18:
            answer(p, code, node, kDone, Bytes(code == 12 ? 32 : 8));
            break;
        case 13:
            acquisitionParameters(p, data);
            break;
        case 14:
            startScan(p, data, now);
            break;
        case 15:
            stopScan(p, now);
            break;
        case 17:
            nodeCommand(p, node, icnt, data, now);
            break;
        case 19:
            answer(p, code, node, kDone);
            break;
        default:
            answer(p, code, node, kBadCommand);
            break;
        }
    }

    // Queues a run of test packets at once. These commands use the header words their own way: the
    // status word gives the size of a packet and the count word the number of packets, at most
    // 256.
    void linkQueue(std::span<const std::byte> p, std::uint16_t code)
    {
        const std::size_t unit = code == 2 ? 4 : 1;
        // Command 2 counts in 32-bit words and command 1 in bytes, cut down to whole words: a size
        // of 10 gives 40 bytes for command 2 and 8 for command 1.
        const std::size_t size =
            std::min<std::size_t>(os::loadLE16(p, kIsts) * unit, kMaxAnswerData) & ~std::size_t{3};
        const std::size_t count = std::min<std::size_t>(os::loadLE16(p, kIcnt), 256);
        for (std::size_t k = 0; k < count; ++k) {
            Bytes data(size);
            // The words tell packet and position apart: the third packet (k = 2) begins 2000,
            // 2001, 2002.
            for (std::size_t w = 0; w < size / 4; ++w)
                os::storeLE32(data, 4 * w, static_cast<std::uint32_t>(k * 1000 + w));
            answer(p, code, 1, kDone, data);
        }
    }

    void identifier(std::span<const std::byte> p)
    {
        std::string id = "CV00-00001";
        // The third character carries the configured type, held to one digit from 0 to 3: type 2
        // gives "CV20-00001".
        id[2] = static_cast<char>('0' + std::clamp(config.type, 0, 3));
        Bytes data(id.size());
        std::memcpy(data.data(), id.data(), id.size());
        answer(p, 8, os::loadLE16(p, kNode), kDone, data);
    }

    std::uint8_t nodeState(int index, Clock::time_point now)
    {
        // The state moves on when it is asked for: a busy node whose time has passed becomes
        // failed or idle here. Code that wants the present state must come through this method and
        // not read n.state first.
        Node& n = nodes[static_cast<std::size_t>(index)];
        if ((n.state & esc::kNodeBusy) && now >= n.busyUntil)
            n.state = n.failing ? esc::kNodeFailed : esc::kNodeIdle;
        return n.state;
    }

    std::array<std::uint8_t, esc::kNodes> nodeBytes(Clock::time_point now)
    {
        std::array<std::uint8_t, esc::kNodes> bytes{};
        for (int i = 0; i < esc::kNodes; ++i) {
            // While scanning a node reports 0 unless it failed.
            const std::uint8_t s = nodeState(i, now);
            bytes[static_cast<std::size_t>(i)] = scanning ? (s & esc::kNodeFailed) : s;
        }
        return bytes;
    }

    void status(std::span<const std::byte> p, Clock::time_point now)
    {
        Bytes data(57); // through the scan header, packet offset 88
        const auto bytes = nodeBytes(now);
        // The table gives the byte's place in the whole packet, so the 32 bytes before the data
        // are taken off.
        for (int i = 0; i < esc::kNodes; ++i)
            data[kNodeTable[i].packetByte - kData] = std::byte{bytes[static_cast<std::size_t>(i)]};
        std::uint16_t ists = kDone;
        // A macro of three records answers three status requests as running, with steps 0, 1 and
        // 2, and the fourth as done. The step advances per request, not with time.
        if (macroStep < macroRecords) {
            // A running macro shows its step at 25 and is done after its last record.
            data[25] = static_cast<std::byte>(macroStep);
            ists = kMacroRunning;
            ++macroStep;
        }
        answer(p, 10, os::loadLE16(p, kNode), ists, data);
    }
    std::size_t macroRecords = 0;
    std::size_t macroStep = 0;
    static constexpr std::uint16_t kMacroRunning = 4;

    void acquisitionParameters(std::span<const std::byte> p, std::span<const std::byte> data)
    {
        const std::uint16_t node = os::loadLE16(p, kNode);
        if (data.size() < dacParm.size()) {
            answer(p, 13, node, kBadCount);
            return;
        }
        const std::uint16_t channels = os::loadLE16(data, 2);
        // The checks form one chain, so the first value that does not fit decides the status.
        // Collection types run to 16, and the line count from 1 to 8.
        std::uint16_t ists = kDone;
        if (std::to_integer<int>(data[0]) > 16)
            ists = kBadCollectType;
        else if (std::to_integer<int>(data[1]) > 1)
            ists = kBadCollectCurrent;
        else if (channels != 0 && channels != 1 && channels != 2 && channels != 4)
            ists = kBadChannels;
        else if (os::loadLE16(data, 4) != kCapillaries)
            ists = kBadCapillaries;
        else if (os::loadLE16(data, 6) != 4)
            ists = kBadMethod;
        else if (data[9] == std::byte{0} || std::to_integer<int>(data[9]) > 8)
            ists = kBadLines;
        else if (os::loadLE16(data, 10) > 100)
            ists = kPacketTooBig;
        // The block is taken over as a whole or not at all: after a refusal the next scan still
        // runs with the last accepted parameters.
        if (ists == kDone) {
            for (std::size_t i = 0; i < dacParm.size(); ++i)
                dacParm[i] = std::to_integer<std::uint8_t>(data[i]);
        }
        answer(p, 13, node, ists);
    }

    // The true place of each capillary as sample indices, first the 96 of channel 0, then the 96
    // of channel 1. Samples of the two channels alternate, so a centre at pixel 500 gives the
    // words 1000 and 1001.
    std::array<std::uint16_t, 192> templateWords() const
    {
        StrokeConfig c;
        c.pixels = esc::kRawPixels;
        std::array<std::uint16_t, 192> words{};
        for (int cap = 0; cap < kCapillaries; ++cap) {
            const auto pixel = static_cast<std::uint16_t>(std::lround(strokeFraction(cap) * c.pixels));
            words[static_cast<std::size_t>(cap)] = static_cast<std::uint16_t>(2 * pixel);
            words[static_cast<std::size_t>(kCapillaries + cap)] = static_cast<std::uint16_t>(2 * pixel + 1);
        }
        return words;
    }

    // Refusals are answered, but a successful start queues no answer of its own. Stroke 0 is due
    // at scanStart, so a stroke packet is ready for the host at once.
    void startScan(std::span<const std::byte> p, std::span<const std::byte> data, Clock::time_point now)
    {
        const std::uint16_t node = os::loadLE16(p, kNode);
        if (scanning) {
            answer(p, 14, node, kScanInProgress);
            return;
        }
        // This comes before the FailDetect fault is looked up, so a refused start does not use up
        // one of its counts.
        if (EscFault* f = activeFault(EscFault::Kind::StartStatus)) {
            consume(f);
            answer(p, 14, node, static_cast<std::uint16_t>(f->value));
            return;
        }
        // A template names where each capillary lies; an empty one has the instrument search the
        // whole stroke.
        std::array<std::uint16_t, 192> given{};
        // A shorter block leaves the words at 0, which counts as an empty template below.
        if (data.size() >= 384) {
            for (std::size_t i = 0; i < given.size(); ++i)
                given[i] = os::loadLE16(data, 2 * i);
        }
        const bool searchAll =
            std::all_of(given.begin(), given.end(), [](std::uint16_t w) { return w == 0; });
        EscFault* failing = activeFault(EscFault::Kind::FailDetect);
        // Held for the whole scan, since strokeSpec() needs it for every stroke. The count of the
        // fault is lowered once per scan start, not per stroke.
        detectFailed = failing != nullptr;
        consume(failing);
        const auto truth = templateWords();
        // The tolerance around a true centre, in pixels: 0.85 of the stroke shared among the
        // capillaries and then halved, roughly half the distance between neighbours. A template
        // shifted by a whole capillary therefore places none of those in a bank correctly.
        const double pitch = 0.85 * esc::kRawPixels / kCapillaries / 2.0;
        for (int cap = 0; cap < kCapillaries; ++cap) {
            // Template words count samples, two to a pixel, so the difference is halved: 1010
            // against 1000 is 5 pixels off. The words of channel 0 alone are compared.
            const double offset =
                (double(given[static_cast<std::size_t>(cap)]) - truth[static_cast<std::size_t>(cap)]) / 2.0;
            placed[static_cast<std::size_t>(cap)] = searchAll || std::fabs(offset) <= pitch;
            // focusFactor() is 1 / (1 + d * d) with d in focus widths, so 0.5 is reached at
            // exactly one width from the best position. A capillary further out is not found.
            found[static_cast<std::size_t>(cap)] = !detectFailed && content.focusFactor(cap, focus) >= 0.5 &&
                                                   placed[static_cast<std::size_t>(cap)];
        }
        scanning = true;
        scanStart = now;
        // The rate counts pairs of a forward and a reverse stroke: 2 Hz gives 1 / (2 * 2.0) s =
        // 250 ms per stroke, 3 Hz about 167 ms.
        strokeInterval =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / (2.0 * hertz())));
        nextStroke = 0;
        fifoState = 0;
        std::fprintf(stderr, "escsim: scan begins\n");
        scanHost = os::loadLE32(p, pktcodec::hdr::kHost);
        scanFocus = focus;
        // Base position and movement are fixed for the scan here. The disarming that follows keeps
        // a later scan from repeating the movement.
        scanDynamic = dynamic;
        dynamic.armed = false;
        cv.notify_all();
    }

    // Read by startScan() when it sets the stroke interval, so a rate command given during a scan
    // takes effect with the next one.
    double hertz() const { return scanRateCode == 31 ? 3.0 : 2.0; }
    int scanRateCode = 30;

    void stopScan(std::span<const std::byte> p, Clock::time_point now)
    {
        const std::uint16_t node = os::loadLE16(p, kNode);
        if (!scanning) {
            answer(p, 15, node, kScanNotInProgress);
            return;
        }
        // The strokes already taken go out before the answer.
        while (strokeDue(now))
            queue(nextStrokePacket(now));
        // Cleared before the answer goes out, so a DropAnswer fault limited to scans does not
        // catch the answer to the stop command.
        scanning = false;
        Bytes data(384);
        const auto words = templateWords();
        for (std::size_t i = 0; i < words.size(); ++i)
            os::storeLE16(data, 2 * i, words[i]);
        answer(p, 15, node, kDone, data);
    }

    // Due times are multiples of the interval from the scan's start, not from the last delivery:
    // at 250 ms stroke 8 is due after 2 s, however late stroke 7 was fetched.
    bool strokeDue(Clock::time_point now) const
    {
        return scanning && scanStart + strokeInterval * static_cast<std::int64_t>(nextStroke) <= now;
    }

    double focusAtLine(std::uint64_t line) const
    {
        if (!scanDynamic.armed)
            return scanFocus;
        const double moved = double(scanDynamic.step) *
                             double(std::min<std::uint64_t>(line, std::uint64_t(scanDynamic.lines)));
        return std::clamp(scanFocus + scanDynamic.direction * moved, 0.0, 2700.0);
    }

    // What a stroke's packet depends on apart from the fields stamped at delivery.
    esc::StrokeSpec strokeSpec(std::uint64_t number) const
    {
        // The maker gets this description before the stroke is due, and take() compares it with
        // one built later. Anything that changes with time must stay out of here, or the prepared
        // packet would not be recognised.
        esc::StrokeSpec s;
        s.seed = config.seed;
        s.number = number;
        s.dataType = dacParm[0];
        s.channels = static_cast<std::uint16_t>(dacParm[2] | (dacParm[3] << 8));
        s.current = dacParm[1];
        s.focus = focusAtLine(number / 2);
        s.host = scanHost;
        s.found = found;
        s.focusScan = scanDynamic.armed;
        // With a moving focus a capillary can come into and go out of focus during the scan, so
        // the result of startScan() is replaced for each stroke. Without movement that result
        // holds throughout.
        if (scanDynamic.armed)
            for (int cap = 0; cap < kCapillaries; ++cap)
                s.found[static_cast<std::size_t>(cap)] = !detectFailed &&
                                                         placed[static_cast<std::size_t>(cap)] &&
                                                         content.focusFactor(cap, s.focus) >= 0.5;
        s.detectFailed = detectFailed;
        return s;
    }

    Bytes nextStrokePacket(Clock::time_point now)
    {
        // A host that fell behind by more than the instrument holds loses the oldest strokes.
        const auto elapsed = static_cast<std::uint64_t>((now - scanStart) / strokeInterval);
        const std::uint64_t depth = std::max<std::uint32_t>(config.fifoDepth, 1);
        if (elapsed >= nextStroke + depth) {
            // Said where the operator of the simulator sees it, beside the packets' fifo state.
            std::fprintf(stderr, "escsim: the host fell behind; strokes %llu to %llu lost\n",
                         static_cast<unsigned long long>(nextStroke),
                         static_cast<unsigned long long>(elapsed - depth));
            // With a depth of 4, stroke 10 next and 20 strokes elapsed, this continues at 17:
            // strokes 10 to 16 are lost and 17 to 20 are still held. fifoState then stays 1 until
            // the next scan starts.
            nextStroke = elapsed - depth + 1;
            fifoState = 1;
        }
        esc::StrokeSpec s = strokeSpec(nextStroke++);
        // The head stays where the last stroke had it, so after a dynamic scan focusPosition()
        // reports the end of the movement.
        focus = s.focus;
        s.fifoState = fifoState;
        // The strokes waiting behind this one: with stroke 17 going out at 20 elapsed it is 3. The
        // comparison before the subtraction keeps the unsigned value from wrapping.
        s.queued = static_cast<std::uint16_t>(
            std::min<std::uint64_t>({elapsed > s.number ? elapsed - s.number : 0, depth, 0xFFFF}));
        s.nodeBytes = nodeBytes(now);
        // The fault names the stroke by its number in the scan, counted from 0. A stroke that was
        // lost is passed over and does not set it off.
        if (EscFault* f = activeFault(EscFault::Kind::PacketStatus,
                                      [&](const EscFault& f) { return std::uint64_t(f.at) == s.number; })) {
            consume(f);
            s.status = static_cast<std::uint16_t>(f->value);
            scanning = false; // the instrument reports the trouble and stops
        }
        ++scanPackets;
        // A mark in the operator's log every 500 strokes, from which a script can show how far a
        // long run has come.
        if (s.number > 0 && s.number % 500 == 0)
            std::fprintf(stderr, "escsim: stroke %llu\n", static_cast<unsigned long long>(s.number));
        if (EscFault* f = activeFault(EscFault::Kind::Silence, [&](const EscFault& f) {
                return std::uint64_t(f.at) == scanPackets;
            })) {
            // The packet that sets the silence off is still returned; the ones after it are held
            // back. A length of 0 gives no end time, and then a bus reset is what ends it.
            consume(f);
            silent = true;
            silentUntil = f->value > 0 ? now + std::chrono::seconds(f->value) : Clock::time_point::max();
        }
        Bytes packet;
        // order() asks for a later stroke each time, so stroke 0 of a scan was not ordered and is
        // made on the spot, as is any stroke whose description has changed since or that follows a
        // loss.
        if (std::optional<Bytes> made = maker.take(s)) {
            packet = std::move(*made);
            // The packet was made before the queue length, the node states and a fault's status
            // were known; they are written in here.
            esc::stampScanPacket(packet, s);
        } else {
            packet = esc::makeScanPacket(s, content);
        }
        // A fault above may have ended the scan, and then there is no next stroke to prepare.
        if (scanning)
            maker.order(strokeSpec(nextStroke));
        return packet;
    }
    StrokeMaker maker{content};

    // The code is a number that picks both a node and what is wanted of it: its state byte, its
    // status block or a command. The table is searched first, then the diagnostics; a number found
    // in neither is answered with kBadNodeIndex.
    void nodeCommand(std::span<const std::byte> p, std::uint16_t code, std::size_t icnt,
                     std::span<const std::byte> data, Clock::time_point now)
    {
        for (int i = 0; i < esc::kNodes; ++i) {
            const esc::NodeInfo& info = kNodeTable[i];
            Node& n = nodes[static_cast<std::size_t>(i)];
            if (code == info.state) {
                // The host's count sets the length of the reply, held between 1 and 32 bytes so
                // that the state byte has a place.
                Bytes reply(std::clamp<std::size_t>(icnt, 1, 32));
                reply[0] = std::byte{nodeState(i, now)};
                answer(p, 17, code, kDone, reply);
                return;
            }
            if (code == info.answer) {
                Bytes block(info.blockLength);
                // nodeState() runs before the failure is tested further down, so a command whose
                // busy time has just run out is reported by this very block.
                block[0] = std::byte{nodeState(i, now)};
                os::storeBE16(block, info.errorAt, n.error);
                if (i == esc::kIntcNode) {
                    intc.block(block);
                } else if (i == esc::kTmprNode) {
                    // At the set-point: the sensors read it, no deviation, the heater half on.
                    os::storeBE16(block, 3, oven.setpoint);
                    os::storeBE16(block, 5, oven.setpoint);
                    os::storeBE16(block, 9, oven.on ? 500 : 0);
                    os::storeBE16(block, 15, oven.setpoint);
                    os::storeBE16(block, 17, oven.setpoint);
                } else if (i == kAdaqNode || i == kPdioNode) {
                    const auto& a = acquisition[i == kAdaqNode ? 0 : 1];
                    for (std::size_t k = 1; k < a.size(); ++k)
                        block[k] = std::byte{a[k]};
                    block[12] = std::byte{16}; // a 16-bit converter
                } else if (i == kEphvNode) {
                    // The measured voltage is 0 while an interlock is open, whereas the set-point
                    // below is reported as stored. A current of 20 appears just with a live
                    // voltage above 0.
                    os::storeBE16(block, 3, hvLive() ? hv.setpoint : 0);
                    os::storeBE16(block, 5, hvLive() && hv.setpoint > 0 ? 20 : 0);
                    os::storeBE16(block, 9, hv.setpoint);
                    os::storeBE16(block, 11, hv.limit);
                    os::storeBE16(block, 13, hv.runTime);
                    os::storeBE16(block, 15, hv.stepTime);
                    os::storeBE16(block, 17, hv.stepValue);
                }
                // A failure is reported once; the node is idle again after it has been read.
                if (n.state & esc::kNodeFailed) {
                    n.state = esc::kNodeIdle;
                    n.failing = false;
                }
                answer(p, 17, code, kDone, block);
                return;
            }
            const bool auxIntc = i == esc::kIntcNode && code == esc::InterfaceBoard::kAuxCommandNv;
            if (code == info.command || auxIntc) {
                // A configured error stands in for the board's own check: hvCommand(),
                // ovenCommand() and the interface board's command() are then not called, and their
                // settings remain.
                EscFault* f =
                    activeFault(EscFault::Kind::NodeError, [&](const EscFault& f) { return f.node == i; });
                n.failing = f != nullptr;
                n.error = f ? static_cast<std::uint16_t>(f->value) : 0;
                consume(f);
                if (!f && !data.empty() && (i == kAdaqNode || i == kPdioNode))
                    acquisitionCommand(i == kAdaqNode ? 0 : 1, data);
                if (!f && !data.empty()) {
                    // The board refuses a value out of its range and keeps the old one.
                    n.error = i == kEphvNode        ? hvCommand(data)
                              : i == esc::kTmprNode ? ovenCommand(data)
                              : i == esc::kIntcNode ? intc.command(data, auxIntc)
                                                    : 0;
                    n.failing = n.error != 0;
                }
                // The command is answered as done at once, whether it will fail or not. A failure
                // shows when the node is asked after kNodeBusyTime, through nodeState().
                n.state = esc::kNodeBusy;
                n.busyUntil = now + kNodeBusyTime;
                if (i == esc::kScanNode && !data.empty())
                    scanHead(data);
                answer(p, 17, code, kDone);
                return;
            }
        }
        if (code == kEphvDiagnostic || code == kEphvDiagnosticResult) {
            diagnostic(p, code, kEphvNode, code == kEphvDiagnostic, data, now);
            return;
        }
        if (code == kTmprDiagnostic || code == kTmprDiagnosticResult) {
            diagnostic(p, code, esc::kTmprNode, code == kTmprDiagnostic, data, now);
            return;
        }
        // The acquisition boards' diagnostics and self-tests (ADAQ, then PDIO).
        static constexpr std::uint16_t kBoardTests[2][4] = {{0x21, 0x22, 0x11, 0x12},
                                                            {0x45, 0x46, 0x43, 0x44}};
        for (int b = 0; b < 2; ++b) {
            for (int k = 0; k < 4; ++k) {
                // The columns alternate between a command and its result, so an even k starts a
                // test and an odd one reads it.
                if (code == kBoardTests[b][k]) {
                    diagnostic(p, code, b == 0 ? kAdaqNode : kPdioNode, k % 2 == 0, data, now);
                    return;
                }
            }
        }
        answer(p, 17, code, kBadNodeIndex);
    }

    // The high-voltage board and the oven keep what their set commands store; their status blocks
    // and diagnostics read it back.
    static constexpr int kEphvNode = 3, kAdaqNode = 0, kPdioNode = 8;
    // What the acquisition boards' commands set: data bytes 1 to 9 (divider, sources, conversion,
    // PMT power, scan mode, channels), each sub-command its own.
    std::array<std::array<std::uint8_t, 10>, 2> acquisition{
        {{0, 0, 25, 0, 0, 0, 0, 0, 0, 4}, {0, 0, 25, 0, 0, 0, 0, 0, 0, 4}}}; // 100 kHz

    void acquisitionCommand(int board, std::span<const std::byte> data)
    {
        // The half-open range of bytes that each sub-command sets, by sub-command less 1:
        // sub-command 2 takes bytes 6 and 7 and leaves the others. The data has them at the same
        // offsets as the stored settings.
        static constexpr std::pair<std::size_t, std::size_t> kBytes[] = {{1, 6}, {6, 8}, {8, 9}, {9, 10}};
        const int sub = std::to_integer<int>(data[0]);
        if (sub < 1 || sub > 4)
            return;
        const auto [from, to] = kBytes[sub - 1];
        // Short data changes the bytes it has; the remaining ones keep their earlier values.
        for (std::size_t i = from; i < to && i < data.size(); ++i)
            acquisition[static_cast<std::size_t>(board)][i] = std::to_integer<std::uint8_t>(data[i]);
    }
    // What a board's set command returns as its error word. nodeCommand() stores it and marks the
    // node as failing unless it is 0.
    static constexpr std::uint16_t kOutOfRange = 0x4000, kUnknownCommand = 0x8000;
    struct HighVoltage {
        std::uint16_t setpoint = 0, limit = 3000, runTime = 0, stepTime = 25, stepValue = 100;
        bool on = false;
        std::uint16_t voltageDac = 0, currentDac = 4000;
        bool supply24 = false, output = false;
    } hv;
    struct Oven {
        std::uint16_t setpoint = 4000;
        bool on = true;
        std::array<std::uint8_t, 256> settings{}; // what the diagnostics set, by code
    } oven;
    // The interface board; its service door is the high voltage's interlock too.
    esc::InterfaceBoard intc;
    // The last diagnostic given to each node. Command and result come as separate requests, so the
    // code has to be kept in between.
    std::array<std::uint8_t, esc::kNodes> lastDiagnostic{};

    // The voltage comes on only while it is switched on and every interlock is closed.
    bool hvLive() const { return hv.on && intc.interlocksEngaged(); }

    // Returns the error word, 0 for success. The data must not be empty, which nodeCommand()
    // checks. The value is big-endian in bytes 1 and 2 and counts as 0 when they are missing, and
    // sub-command 0 is accepted without effect.
    std::uint16_t hvCommand(std::span<const std::byte> data)
    {
        const int sub = std::to_integer<int>(data[0]);
        const std::uint16_t value = data.size() >= 3 ? os::loadBE16(data, 1) : 0;
        switch (sub) {
        case 1:
            // A refused value leaves the set-point alone: after 10000, an attempt at 30001 returns
            // kOutOfRange and 10000 stays in force.
            if (value > 30000)
                return kOutOfRange;
            hv.setpoint = value;
            return 0;
        case 2:
            hv.runTime = value;
            return 0;
        case 3:
            hv.stepTime = value;
            return 0;
        case 4:
            hv.stepValue = value;
            return 0;
        case 5:
            hv.on = true;
            return 0;
        case 6:
            hv.on = false;
            return 0;
        default:
            return sub == 0 ? 0 : kUnknownCommand;
        }
    }

    static constexpr std::uint16_t kOvenLowest = 1700, kOvenHighest = 6000;

    // Works like hvCommand(): the error word is returned, and the value is big-endian after the
    // sub-command. Set-points are in hundredths of a degree, so 4000 is 40.00 degrees and 400 is
    // refused.
    std::uint16_t ovenCommand(std::span<const std::byte> data)
    {
        const int sub = std::to_integer<int>(data[0]);
        const std::uint16_t value = data.size() >= 3 ? os::loadBE16(data, 1) : 0;
        switch (sub) {
        case 1:
            // The chamber holds 17.00 to 60.00 degrees: a value in tenths or whole degrees typed
            // by mistake is refused, the old set-point kept.
            if (value < kOvenLowest || value > kOvenHighest)
                return kOutOfRange;
            oven.setpoint = value;
            return 0;
        case 2:
            oven.on = value != 0;
            return 0;
        default:
            return sub == 0 ? 0 : kUnknownCommand;
        }
    }

    static constexpr std::uint16_t kEphvDiagnostic = 0x1F, kEphvDiagnosticResult = 0x20;
    static constexpr std::uint16_t kTmprDiagnostic = 0x23, kTmprDiagnosticResult = 0x24;
    static constexpr std::size_t kDiagnosticLength = 28;

    // A diagnostic: the command NV makes the board busy as a command does and keeps what the
    // diagnostic sets; the result NV holds the state byte and the reading.
    void diagnostic(std::span<const std::byte> p, std::uint16_t code, int node, bool command,
                    std::span<const std::byte> data, Clock::time_point now)
    {
        Node& n = nodes[static_cast<std::size_t>(node)];
        if (command) {
            const std::uint8_t which = data.empty() ? 0 : std::to_integer<std::uint8_t>(data[0]);
            // Word and byte are two readings of the same data, since some diagnostics set a 16-bit
            // value and others a single byte. Each takes its own minimum length and is 0 below it.
            const std::uint16_t word = data.size() >= 3 ? os::loadBE16(data, 1) : 0;
            const std::uint8_t byte = data.size() >= 2 ? std::to_integer<std::uint8_t>(data[1]) : 0;
            lastDiagnostic[static_cast<std::size_t>(node)] = which;
            if (node == kEphvNode) {
                if (which == 0x20)
                    hv.voltageDac = word;
                else if (which == 0x21)
                    hv.currentDac = word;
                else if (which == 0x29)
                    hv.supply24 = byte != 0;
                else if (which == 0x2A)
                    hv.output = byte != 0;
            } else if (node == esc::kTmprNode) {
                // The code is a single byte and the array has 256 entries, so any code has a
                // place.
                oven.settings[which] = byte;
            }
            n.state = esc::kNodeBusy;
            n.busyUntil = now + kNodeBusyTime;
            answer(p, 17, code, kDone);
            return;
        }
        // The block starts out as zeros, so a diagnostic without a reading of its own returns just
        // the state byte.
        Bytes block(kDiagnosticLength);
        block[0] = std::byte{nodeState(node, now)};
        const std::uint8_t which = lastDiagnostic[static_cast<std::size_t>(node)];
        if (node == kEphvNode) {
            switch (which) {
            case 0x0B:
                block[1] = std::byte{0x5A};
                break;
            case 0x20:
            case 0x24:
                os::storeBE16(block, 1, hv.voltageDac);
                break;
            case 0x21:
            case 0x25:
                os::storeBE16(block, 1, hv.currentDac);
                break;
            case 0x22:
                // The reading is a fifth of the set-point, 2000 for 10000, and 0 as long as the
                // voltage is off or an interlock is open.
                os::storeBE16(block, 1, hvLive() ? static_cast<std::uint16_t>(hv.setpoint / 5) : 0);
                break;
            case 0x28:
                block[1] = std::byte{hv.supply24};
                break;
            case 0x27: // 0 while every interlock is engaged
                block[1] = std::byte{intc.interlocksEngaged() ? std::uint8_t{0} : std::uint8_t{1}};
                break;
            default:
                break;
            }
        } else {
            switch (which) {
            case 0x20:
            case 0x21:
            case 0x22:
                os::storeBE16(block, 1, oven.setpoint);
                break;
            case 0x0B:
                block[1] = std::byte{0x3C};
                break;
            case 0x33: // the PID read-out: heater PWM, deviation, P, I and D terms, cooler PWM
                os::storeBE16(block, 1, oven.on ? 500 : 0);
                os::storeBE16(block, 5, oven.settings[0x2D]);
                os::storeBE16(block, 7, oven.settings[0x2E]);
                os::storeBE16(block, 9, oven.settings[0x2F]);
                block[11] = std::byte{oven.settings[0x2C]};
                break;
            case 0x34:
            case 0x35:
                block[1] = std::byte{1};
                break;
            default:
                break;
            }
        }
        answer(p, 17, code, kDone, block);
    }

    // Expects at least one byte, which nodeCommand() checks. Step and lines are big-endian at
    // offsets 6 and 8 and count as 0 when the data ends before them.
    void scanHead(std::span<const std::byte> body)
    {
        const int command = std::to_integer<int>(body[0]);
        const int step = body.size() >= 8 ? os::loadBE16(body, 6) : 0;
        const int lines = body.size() >= 10 ? os::loadBE16(body, 8) : 0;
        switch (command) {
        case 22: // static, toward home
        case 23: // static, away from home
            // The position stops at the ends of the range: from 100, a step of 300 toward home
            // ends at 0, not at -200.
            focus = std::clamp(focus + (command == 23 ? step : -step), 0.0, 2700.0);
            break;
        case 24: // dynamic over the next scan
        case 25:
            // This just notes the movement; focus does not change before the strokes of the next
            // scan.
            dynamic = DynamicFocus{true, step, lines, command == 25 ? 1 : -1};
            break;
        case 26:
            focus = 0.0;
            dynamic.armed = false;
            break;
        case 30:
        case 31:
            scanRateCode = command;
            break;
        default:
            break;
        }
    }

    // ---- receive
    scsi::Result receive(const scsi::Request& r, std::unique_lock<std::mutex>& lock)
    {
        // A packet may be larger than both the buffer and the length in the command block;
        // deliver() hands over no more than the smaller of the two.
        const std::size_t room = std::min(r.dataIn.size(), (std::size_t{r.cdb[3]} << 8) | r.cdb[4]);
        const std::uint64_t resetsAtStart = resets;
        Clock& clock = os::clock();
        // The deadline is fixed once, so being woken several times does not lengthen the host's
        // timeout.
        const Clock::time_point deadline = clock.now() + r.timeout;
        for (;;) {
            const Clock::time_point now = clock.now();
            if (mode == Mode::Booting && now >= bootEnds)
                finishBoot();
            // Tested before any packet is looked for: a receive that was waiting during a bus
            // reset ends with an error, even if something has been queued since.
            if (resets != resetsAtStart)
                return {ECONNRESET};
            Clock::time_point wake = deadline;
            if (!isSilent(now)) {
                if (!outgoing.empty() || strokeDue(now)) {
                    Bytes packet;
                    // Queued answers go ahead of due strokes. That keeps the order after a stop,
                    // too, where stopScan() has put the last strokes into the queue before its
                    // answer.
                    if (!outgoing.empty()) {
                        packet = std::move(outgoing.front());
                        outgoing.pop_front();
                    } else {
                        packet = nextStrokePacket(now);
                    }
                    return deliver(std::move(packet), r, room);
                }
                // The next stroke comes by the clock and not through the queue, so its due time
                // has to shorten the wait.
                if (scanning)
                    wake = std::min(wake, scanStart + strokeInterval * static_cast<std::int64_t>(nextStroke));
            } else if (mode == Mode::Booting) {
                wake = std::min(wake, bootEnds);
            } else if (silentUntil != Clock::time_point::max()) {
                wake = std::min(wake, silentUntil);
            }
            // The timeout is tested after the look for a packet, so a receive with a timeout of 0
            // still gets one that is ready.
            if (now >= deadline)
                return {ETIMEDOUT};
            // A bus reset or a queued packet ends the wait early. The end of a boot, the end of a
            // silence and a due stroke come through the wake time, after which the loop looks at
            // everything again.
            clock.waitFor(cv, lock, wake - now, [&] {
                return resets != resetsAtStart || (!outgoing.empty() && mode != Mode::Booting && !silent);
            });
        }
    }

    scsi::Result deliver(Bytes packet, const scsi::Request& r, std::size_t room)
    {
        // Counted before the comparison, so the first packet is number 1. Answers and scan packets
        // count alike, over the instrument's whole life.
        ++delivered;
        if (EscFault* f = activeFault(EscFault::Kind::BadChecksum,
                                      [&](const EscFault& f) { return std::uint64_t(f.at) == delivered; })) {
            consume(f);
            // One bit is flipped after the packet was sealed, so the stored checksum is wrong
            // while the content stays intact.
            packet[pktcodec::hdr::kSum] ^= std::byte{0x01};
        }
        // What does not fit into the host's room is lost: the packet has already left the queue
        // and is not offered again.
        const std::size_t n = std::min(room, packet.size());
        std::memcpy(r.dataIn.data(), packet.data(), n);
        return {0, 0, n};
    }
};

EscInstrument::EscInstrument(EscConfig config)
{
    // The content is made first, because the next line moves the configuration away and the
    // implementation keeps a reference to the content.
    m_content = std::make_unique<CapillaryContent>(config.content);
    m_impl = std::make_unique<Impl>(std::move(config), *m_content);
}

EscInstrument::~EscInstrument()
{
    // The stroke maker reads the content, which would go first.
    m_impl.reset();
}

std::vector<std::byte> EscInstrument::deviceList()
{
    std::lock_guard lock(m_impl->mutex);
    scsi::Request r;
    std::array<std::byte, kInquirySize> data{};
    r.dataIn = data;
    r.cdb[4] = kInquirySize;
    // Goes straight to inquiry(), so a muted inquiry, a silence or a boot does not keep the
    // instrument out of the list.
    m_impl->inquiry(r);
    std::vector<scsi::Device> devices;
    if (!m_impl->config.otherOnly)
        devices.push_back({m_impl->config.targetId, 0, true, Bytes(data.begin(), data.end())});
    if (m_impl->config.otherDevice) {
        // A disk beside the instrument: a direct-access device of another vendor.
        std::array<char, kInquirySize> disk{};
        disk[4] = static_cast<char>(kInquirySize - 5);
        std::memcpy(&disk[8], "OTHERDEVDISK DRIVE      ", 24);
        std::memset(&disk[32], ' ', 32);
        Bytes inquiry(kInquirySize);
        std::memcpy(inquiry.data(), disk.data(), disk.size());
        devices.push_back({*m_impl->config.otherDevice, 0, true, std::move(inquiry)});
    }
    return scsi::buildDeviceList(devices);
}

scsi::Result EscInstrument::execute(const scsi::Request& request)
{
    // The lock is held for the whole command. receive() gets it by reference, because its wait has
    // to let other calls in to queue packets or reset the bus.
    std::unique_lock lock(m_impl->mutex);
    Impl& s = *m_impl;
    const Clock::time_point now = os::clock().now();
    if (s.mode == Impl::Mode::Booting && now >= s.bootEnds)
        s.finishBoot();
    if (request.target != s.config.targetId)
        return {EIO}; // nothing answers the selection of another target
    const std::uint8_t op = request.cdb[0];
    const bool silent = s.isSilent(now);
    // A receive is let through even during a silence or a boot, where it waits for the end or its
    // timeout. Other commands fail at once below.
    if (op == kReceive && request.direction == scsi::Direction::In)
        return s.receive(request, lock);
    if (silent)
        return {EIO};
    if (op == kInquiry && request.direction == scsi::Direction::In)
        return s.activeFault(EscFault::Kind::MuteInquiry) ? scsi::Result{EIO} : s.inquiry(request);
    if (op == kSend && request.direction == scsi::Direction::Out)
        return s.send(request, now);
    // An unknown operation code, or a known one with the wrong transfer direction, ends in a check
    // condition.
    return {0, scsi::kCheckCondition, 0};
}

void EscInstrument::busReset()
{
    std::lock_guard lock(m_impl->mutex);
    // Raised before stopEverything() wakes the waiting receives, which recognise the reset by the
    // changed count.
    ++m_impl->resets;
    m_impl->stopEverything();
    m_impl->store.closeAll();
    // An endless silence ends with the reset; one with a set end runs its time.
    if (m_impl->silentUntil == Clock::time_point::max())
        m_impl->silent = false;
}

std::array<std::uint16_t, 192> EscInstrument::templateWords() const
{
    // Needs no lock, as the words follow from constants and the capillary geometry and not from
    // the instrument's state.
    return m_impl->templateWords();
}

int EscInstrument::focusPosition() const
{
    std::lock_guard lock(m_impl->mutex);
    return static_cast<int>(std::lround(m_impl->focus));
}

std::optional<std::vector<std::byte>> EscInstrument::storedFile(std::string_view name) const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->store.file(name);
}

bool EscInstrument::running() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->mode == Impl::Mode::Running;
}

} // namespace siminstrument
