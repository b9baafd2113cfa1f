// PelixStatusTest.cpp -- MultiCast's host status record and the SCL task's idle inquiries.
#include <pelix/PelixTasks.h>

#include "PelixSclProbe.h"

#include <capscan/Irsp.h>
#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <scanlink/ScanMsg.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace hoststatus;

namespace {

std::uint32_t u32(const HOST_STATUS& host, std::size_t at)
{
    return os::loadLE32(os::bytesOf(host.bytes), at);
}

std::string text(const HOST_STATUS& host, std::size_t at)
{
    return reinterpret_cast<const char*>(host.bytes + at);
}

/// MultiCast's handler on a record of the test's own; the status texts it posts to itself are
/// collected from its queue.
class HostRecord : public ::testing::Test {
protected:
    // Two MultiCast objects take part: mc, which is tested, and the service's own, whose queue
    // receives what the SCL task sends.
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        mc.Init();
        Tasks().multiCast.Init();
        Tasks().scl.Init();
    }
    void TearDown() override
    {
        Tasks().scl.Release();
        Tasks().multiCast.Release();
        mc.Release();
        testing::internal::GetCapturedStdout();
    }
    /// What was traced so far.
    std::string traced()
    {
        // The text is added to what earlier calls read, so a search covers the whole test so far.
        out += testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return out;
    }
    void handle(MSGID id)
    {
        QMSG msg(id);
        EXPECT_EQ(mc.HandleOn(host, msg), 1);
    }
    /// A message carrying a copy of `record`, and the words after it.
    template <class T>
    void handle(MSGID id, const T& record, std::uintptr_t p2 = 0, std::uintptr_t p3 = 0)
    {
        QMSG msg(id, std::make_unique<T>(record), p2, p3);
        EXPECT_EQ(mc.HandleOn(host, msg), 1);
    }
    /// Applies the status texts posted meanwhile, as the task's next messages would.
    std::vector<std::string> texts()
    {
        // Posted texts reach the record only when they are handled here, so a check of the lines
        // they fill must come after this call. Messages of other kinds are dropped.
        std::vector<std::string> seen;
        QMSG msg;
        while (mc.Queue()->Dequeue(msg, 0)) {
            if (msg.id == kMsgStatusText) {
                seen.emplace_back(*msg.Get<TextRecord>());
                EXPECT_EQ(mc.HandleOn(host, msg), 1);
            }
        }
        return seen;
    }
    std::unique_ptr<IRSP_TYPE> packet(std::uint16_t kind, std::uint16_t node)
    {
        auto p = std::make_unique<IRSP_TYPE>();
        // The packet is zeroed so that fields a test does not set, such as the status word, read
        // as 0.
        std::memset(p->bytes, 0, sizeof p->bytes);
        os::storeLE16(os::writableBytesOf(p->bytes), kPacketKind, kind);
        os::storeLE16(os::writableBytesOf(p->bytes), kPacketNode, node);
        return p;
    }

    testkit::TempRoot root;
    MultiCast mc{Tasks().LinksForMultiCast()};
    HOST_STATUS host;
    std::string out;
};

} // namespace

TEST_F(HostRecord, LinesAreCutToTheirFields)
{
    // 200 characters exceed both fields. The second word 1 selects the host line, which keeps 127
    // characters and a zero; 0 selects the instrument line, which keeps 59.
    const std::string longText(200, 'x');
    handle(kMsgStatusText, TextRecord(longText), 1);
    EXPECT_EQ(text(host, kHostLine), std::string(127, 'x'));
    handle(kMsgStatusText, TextRecord(longText), 0);
    EXPECT_EQ(text(host, kInstrumentLine), std::string(59, 'x'));
    EXPECT_EQ(host.bytes[kHostLine + 127], 0);
}

TEST_F(HostRecord, StopRunWithoutFilesChangesOnlyTheFileStateAndTheElapsedTime)
{
    HOST_STATUS before;
    // Each byte starts as 0x5a, so a stray write of another value shows up in the comparison. Only
    // the instrument state is set apart, because the expected file state is the one for scanning.
    std::memset(before.bytes, 0x5a, sizeof before.bytes);
    os::storeLE32(os::writableBytesOf(before.bytes), kInstrumentState, kStateScanning);
    host = before;
    handle(kMsgStopRun);
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(u32(host, kFileState), 1u) << "scanning with no files";
    EXPECT_EQ(text(host, kElapsed), "00:00:00");
    for (std::size_t i = 0; i < sizeof host.bytes; ++i) {
        // Two ranges may change: four bytes of file state, and nine for "00:00:00", eight
        // characters and the zero behind them.
        if ((i < kFileState || i >= kFileState + 4) && (i < kElapsed || i >= kElapsed + 9)) {
            ASSERT_EQ(host.bytes[i], before.bytes[i]) << "byte " << i;
        }
    }
}

TEST_F(HostRecord, GoingDownAndInstrumentStates)
{
    // These lines are written straight to the record, not posted: a posted text would turn up in
    // the first texts() list below.
    handle(kMsgShuttingDown);
    EXPECT_EQ(text(host, kHostLine), "Pelix Down ...");
    EXPECT_EQ(text(host, kInstrumentLine), "Instrument State Unknown ...");
    EXPECT_EQ(u32(host, kFileState), 4u);
    EXPECT_EQ(u32(host, kInstrumentState), 59u);

    handle(kMsgInstrumentRebooting);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Instrument Rebooting ...", "Firmware Downloading ..."}));
    EXPECT_EQ(u32(host, kFileState), 3u);
    handle(kMsgInstrumentReady);
    EXPECT_EQ(texts(), std::vector<std::string>{"Host Idle ..."});
    EXPECT_EQ(u32(host, kInstrumentState), 61u);

    SCAN_MSG dataSet(kMsgDataSet);
    std::strcpy(reinterpret_cast<char*>(dataSet.payload + 36), "C:\\Data\\Run001");
    handle(kMsgDataSet, dataSet);
    EXPECT_EQ(u32(host, kFileState), 2u);
    EXPECT_EQ(text(host, kDataName), "C:\\Data\\Run001");
    // The queue was not read after the data set, so its "File(s) Opened ..." comes first in the
    // list below.
    handle(kMsgInstrumentDown);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"File(s) Opened ...", "Instrument Down ...", "File(s) Closed ..."}));
    EXPECT_EQ(u32(host, kFileState), 0u);
}

TEST_F(HostRecord, NodeAnswersRecordAnErrorOnlyForTheNodeAsked)
{
    // An Ephv status answer whose error word is 0x0021, big-endian, one byte into the block.
    auto answer = packet(kMsgNodeCommand, 46);
    answer->bytes[kPacketBody + 1] = 0x00;
    answer->bytes[kPacketBody + 2] = 0x21;
    handle(kMsgNodePacket, *answer, 3);
    EXPECT_EQ(host.bytes[kNodeStates + 3] & 0x04, 0x04) << "the node's error bit";
    EXPECT_EQ(u32(host, kErrorNode), 0u) << "no error recorded for a node nobody asked";
    // The packet holds the bytes 00 21; copied unchanged into the record they would read as 0x2100
    // here.
    EXPECT_EQ(os::loadLE16(os::bytesOf(host.bytes), 729), 0x21) << "the error word in the machine's order";

    // Sent under this id, the same packet also fills the record's error node, which stayed 0
    // above, and the error code.
    handle(kMsgNodeErrorPacket, *answer, 3);
    EXPECT_EQ(u32(host, kErrorNode), 3u);
    EXPECT_EQ(u32(host, kErrorCode), 0x21u);
    EXPECT_EQ(u32(host, kLastState), 48u);
    EXPECT_NE(traced().find("Ephv failed, error = 0x21.\n"), std::string::npos);

    // A status packet's node bytes come in another order than the record keeps them.
    auto status = packet(kMsgNodeStatusAll, 0);
    // Entry n is the packet byte that belongs to slot n. Each gets n + 1, so slot 6 must read 7
    // from byte 68, and a swap of two bytes would show.
    const std::size_t at[] = {34, 36, 32, 33, 37, 39, 68, 38, 35}; // Adaq .. Tmpr as the record orders them
    for (int slot = 0; slot < 9; ++slot)
        status->bytes[at[slot]] = static_cast<std::uint8_t>(slot + 1);
    handle(kMsgNodeStatusAll, *status);
    for (int slot = 0; slot < 9; ++slot)
        EXPECT_EQ(host.bytes[kNodeStates + slot], slot + 1) << slot;
}

TEST_F(HostRecord, AnInquiryAnswerWithoutDoneStatusStoresNothing)
{
    auto answer = packet(kMsgInquiry, 0);
    std::memcpy(answer->bytes + kPacketBody, "CV01-00002", 10);
    // The packet's status word is still 0 here, so the answer is refused; with 1 further down the
    // same packet is stored, along with target 4.
    handle(kMsgInquiry, *answer, 0, 4);
    EXPECT_EQ(host.bytes[kInstrumentId], 0);
    EXPECT_NE(traced().find("Bad INQUIRY, ists = 0.  No dbs update.\n"), std::string::npos);
    os::storeLE16(os::writableBytesOf(answer->bytes), kPacketStatus, 1);
    handle(kMsgInquiry, *answer, 0, 4);
    EXPECT_EQ(text(host, kInstrumentId), "CV01-00002");
    EXPECT_EQ(host.bytes[kInstrumentId + 2], '0');
    EXPECT_EQ(u32(host, kScsiTarget), 4u);
}

TEST_F(HostRecord, WhileScanningTheInquiryRotationStopsOnlyAtZeroThreeFiveAndSeven)
{
    os::ManualClock clock;
    os::setClock(&clock);
    PelixScl& scl = Tasks().scl;
    scl.Release();
    scl.Init(); // its times on this clock
    PelixSclProbe::setState(scl, kStateScanning);
    std::vector<int> stops;
    for (int step = 0; step < 8; ++step) {
        // Four seconds exceed the three-second wait between steps, so each poll takes one step.
        // All eight steps reach a stop, so the positions in between are passed over without
        // costing a poll.
        clock.advance(4s);
        EXPECT_EQ(PelixSclProbe::poll(scl), 1);
        QMSG msg;
        // A node stop leaves a request in the SCL task's own queue; stop 0 leaves none there, and
        // its inquiry is found in MultiCast's queue.
        if (scl.RequestQueue()->Dequeue(msg, 0)) {
            stops.push_back(NodeIndexOfCode(PayloadWord(*msg.Get<SCAN_MSG>(), 0)));
        } else {
            while (Tasks().multiCast.Queue()->Dequeue(msg, 0)) {
                if (msg.id == kMsgStatusInquiry)
                    stops.push_back(0);
            }
        }
    }
    // Starting after 7: 0 asks MultiCast, 3, 5 and 7 ask Ephv, Intc and Tmpr.
    EXPECT_EQ(stops, (std::vector<int>{0, 3, 5, 7, 0, 3, 5, 7}));
    EXPECT_EQ(PelixSclProbe::poll(scl), 0) << "no step within 3 s while scanning";
    // The task is released while the manual clock still exists and set up again on the normal one,
    // so TearDown has a task to release and no pointer to the local clock remains.
    scl.Release();
    os::setClock(nullptr);
    scl.Init();
}
