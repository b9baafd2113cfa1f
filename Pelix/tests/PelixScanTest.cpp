// PelixScanTest.cpp -- the scan task against the simulated instrument in the same process.
#include <pelix/PelixTasks.h>

#include <pelix/PelixAutoFocus.h>
#include <pelix/PelixAutoFocusThread.h>
#include <pelix/PelixService.h>
#include <pelix/ZQScsi.h>

#include "PelixScanProbe.h"

#include <capscan/Irsp.h>
#include <os/Clock.h>
#include <pktcodec/ScanFields.h>
#include <scanlink/ScanMsg.h>
#include <siminstrument/EscInstrument.h>
#include <siminstrument/EscSetup.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

/// Waits are on the test's clock, a thousand times faster than real time: this is 20 s of real
/// time for an answer, however loaded the machine.
constexpr long kWaitMs = 20'000'000;

/// The scan task alone: the SCL task's and MultiCast's queues exist (the SCL task's are read
/// here) but no thread serves them.
class ScanTask : public ::testing::Test {
protected:
    void SetUp() override
    {
        os::setClock(&m_clock);
        config.content.lines = 40;
    }
    void start()
    {
        esc = std::make_unique<siminstrument::EscInstrument>(config);
        std::vector<std::string> done;
        std::string error;
        ASSERT_TRUE(siminstrument::writeInstallation(*esc, &done, &error)) << error;
        TheScsi().SetPortOpener([this](int port, int* error) -> std::unique_ptr<scsi::Port> {
            if (port != 0) {
                *error = ENOENT;
                return nullptr;
            }
            return scsi::makeInProcessPort(*esc);
        });
        ASSERT_EQ(ScsiProbe(), 1);
        testing::internal::CaptureStdout();
        Tasks().scl.Init();
        Tasks().multiCast.Init(); // holds the status texts until released
        ASSERT_TRUE(Tasks().scan.InitScan());
        Tasks().scan.Start();
    }
    void TearDown() override
    {
        stopScan();
        Tasks().scan.Release();
        Tasks().scl.Release();
        Tasks().multiCast.Release();
        out = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::fprintf(stderr, "%s", out.c_str());
        ScsiClose();
        TheScsi().SetPortOpener(nullptr);
        os::setClock(nullptr);
    }
    /// The next control message of the SCL task with this id, dropping others; its packet is the
    /// caller's.
    QMSG awaitControl(MSGID id)
    {
        QMSG msg;
        while (Tasks().scl.Queue()->Dequeue(msg, kWaitMs)) {
            if (msg.id == id)
                return msg;
        }
        ADD_FAILURE() << "no message " << id;
        return QMSG();
    }
    static void request(MSGID id) { ASSERT_TRUE(Tasks().scan.PostRequest(std::make_unique<SCAN_MSG>(id))); }
    /// Ends the scan task. Its own stop wait is ten seconds of the test's clock, ten milliseconds of
    /// real time: on a loaded machine it would give up, leave the thread running detached behind
    /// the test and return before the task read its end message. So the end message goes first
    /// and the thread's end is awaited in real time; the stop then finds the task gone.
    static void stopScan()
    {
        if (!Tasks().scan.Running())
            return;
        EXPECT_TRUE(Tasks().scan.PostControl(kMsgEndTask));
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (Tasks().scan.Running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        EXPECT_FALSE(Tasks().scan.Running()) << "the scan task did not end";
        Tasks().scan.Stop();
    }

    os::ScaledClock m_clock{0.001};
    testkit::TempRoot root;
    siminstrument::EscConfig config;
    std::unique_ptr<siminstrument::EscInstrument> esc;
    std::string out;
};

/// The message's packet, owned here; a zeroed one when a wait failed (the failure is reported).
std::unique_ptr<IRSP_TYPE> packetOf(QMSG& msg)
{
    std::unique_ptr<IRSP_TYPE> packet = msg.Take<IRSP_TYPE>();
    return packet ? std::move(packet) : NewPacket();
}

/// An autofocus that counts what it is told.
class CountingFocus final : public PelixAutoFocus {
public:
    static inline CountingFocus* made = nullptr;
    static std::unique_ptr<PelixAutoFocus> make(const SclPort&)
    {
        auto focus = std::make_unique<CountingFocus>();
        made = focus.get();
        return focus;
    }
    bool StartAutoFocus(const unsigned char*) override { return true; }
    void StopAutoFocus() override { }
    int Result() const override { return -1; }
    int FocusPosition() const override { return 0; }
    std::string Warning() const override { return {}; }
    void OnStartAccepted() override { }
    void OnDataStarted() override { ++dataStarts; }
    void OnScanStopped() override
    {
        packetsAtStop = packets.load();
        ++stops;
    }
    void SetTemplateResult(int) override { }
    void NotifyCompleted(const char*) override { }
    void OnScanPacket(const IRSP_TYPE&) override { ++packets; }

    std::atomic<int> dataStarts{0};
    std::atomic<int> packets{0};
    std::atomic<int> stops{0};
    std::atomic<int> packetsAtStop{-1};
};

} // namespace

TEST_F(ScanTask, CheckFindsTheInstrumentUpAndTheFirstCommandBringsAnInquiry)
{
    start();
    EXPECT_EQ(awaitControl(kMsgInstrumentDown).id, kMsgInstrumentDown) << "the reset at start";
    request(kMsgCheckInstrument);
    awaitControl(kMsgInstrumentReady);
    request(kMsgNodeStatusAll);
    QMSG answer = awaitControl(kMsgResponse);
    auto packet = packetOf(answer);
    EXPECT_EQ(PacketWord(*packet, kPacketKind), kMsgNodeStatusAll);

    // The first inquiry-worthy command asks the SCL task for an inquiry first.
    request(kMsgStopScan);
    QMSG inquiry;
    ASSERT_TRUE(Tasks().scl.RequestQueue()->Dequeue(inquiry, kWaitMs));
    EXPECT_EQ(inquiry.id, kMsgInquiry);
    QMSG stopped = awaitControl(kMsgResponse);
    EXPECT_EQ(PacketWord(*packetOf(stopped), kPacketKind), kMsgStopScan);

    ASSERT_TRUE(Tasks().scan.PostRequest(std::make_unique<SCAN_MSG>(kMsgInquiry)));
    QMSG id = awaitControl(kMsgResponse);
    auto idPacket = packetOf(id);
    EXPECT_EQ(PacketWord(*idPacket, kPacketKind), kMsgInquiry);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(idPacket->bytes + kPacketBody), 10), "CV00-00001");
    EXPECT_EQ(id.param[1], 0u) << "port";
    EXPECT_EQ(id.param[2], 4u) << "target";
}

TEST_F(ScanTask, BootMonitorGetsItsFirmwareAndTheInstrumentComesUp)
{
    config.bootMonitor = true;
    start();
    request(kMsgCheckInstrument);
    awaitControl(kMsgInstrumentRebooting);
    awaitControl(kMsgInstrumentReady);
    QMSG inquiry;
    ASSERT_TRUE(Tasks().scl.RequestQueue()->Dequeue(inquiry, kWaitMs));
    EXPECT_EQ(inquiry.id, kMsgInquiry);
    request(kMsgNodeStatusAll);
    QMSG answer = awaitControl(kMsgResponse);
    EXPECT_EQ(PacketWord(*packetOf(answer), kPacketKind), kMsgNodeStatusAll) << "the firmware answers";
}

TEST_F(ScanTask, UnknownAndOversizedRequestsSendNothing)
{
    start();
    request(kMsgCheckInstrument);
    awaitControl(kMsgInstrumentReady);
    for (MSGID id : {11u, 12u, 22u, 99u})
        request(id);
    request(kMsgNodeStatusAll);
    QMSG answer = awaitControl(kMsgResponse);
    auto packet = packetOf(answer);
    EXPECT_EQ(PacketWord(*packet, kPacketKind), kMsgNodeStatusAll) << "the task went on";
    stopScan();
    const std::string text = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    for (const char* line : {"ZQScan():  Get unknown msg 11.\n", "ZQScan():  Get unknown msg 22.\n",
                             "ZQScan():  Get unknown msg 99.\n", "ZQScan():  Get end task msg.\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

TEST_F(ScanTask, CompleteCommandPacketsAreSentWhole)
{
    start();
    request(kMsgCheckInstrument);
    awaitControl(kMsgInstrumentReady);
    struct Case {
        MSGID id;
        std::uint16_t count;
        bool sent;
    } cases[] = {{22, 0, true}, {11, 4, true}, {12, 29024, false}};
    std::uint32_t sequence = 7000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto full = std::make_unique<CommandPacketRequest>();
        full->sequence = ++sequence;
        full->packet.bytes[30] = static_cast<std::uint8_t>(c.count & 0xFF);
        full->packet.bytes[31] = static_cast<std::uint8_t>(c.count >> 8);
        ASSERT_TRUE(Tasks().scan.Send(QMSG(c.id, std::move(full))));
        if (!c.sent)
            continue;
        QMSG answer = awaitControl(kMsgResponse);
        auto packet = packetOf(answer);
        EXPECT_EQ(PacketWord(*packet, kPacketKind), c.id);
        EXPECT_EQ(PacketLong(*packet, kPacketHost), sequence) << "the request's own sequence number";
    }
    // A count past the packet's end is not sent: the task goes on with the next request.
    request(kMsgNodeStatusAll);
    QMSG answer = awaitControl(kMsgResponse);
    EXPECT_EQ(PacketWord(*packetOf(answer), kPacketKind), kMsgNodeStatusAll);
    stopScan();
    const std::string text = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_NE(text.find("ZQScan():  Bad command packet length 29056.\n"), std::string::npos) << text;
}

TEST_F(ScanTask, TheAutofocusHearsOfTheStopAnswerBehindTheScansPackets)
{
    // The scan's packets go to MultiCast, which hands them to the autofocus; the stop answer must
    // not overtake the ones still waiting there, or the focus analysis ends on a scan cut short.
    // The scan runs on the real clock: on the fast one a loaded host falls behind the strokes and
    // its receive times out.
    os::setClock(nullptr);
    constexpr long kRealWaitMs = 60'000;
    SetAutoFocusFactory(&CountingFocus::make);
    ASSERT_NE(MakeAutoFocus(Tasks().LinksForMultiCast().scl), nullptr);
    CountingFocus& focus = *CountingFocus::made;
    Tasks().proc.Init();
    start();
    request(kMsgCheckInstrument);
    awaitControl(kMsgInstrumentReady);
    request(kMsgStartScan); // an all-zero template: the instrument searches the whole stroke
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // The scan task tells of the scan's first data packet before it passes the packet on.
    while (focus.dataStarts == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(focus.dataStarts.load(), 1);
    request(kMsgStopScan);
    // The stop's answer asks the SCL task for the nodes' states, then sends the news on its way.
    QMSG status;
    while (Tasks().scl.RequestQueue()->Dequeue(status, kRealWaitMs) && status.id != kMsgNodeStatusAll) { }
    EXPECT_EQ(status.id, kMsgNodeStatusAll);
    while (Tasks().proc.Queue()->Count() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    stopScan();
    EXPECT_EQ(focus.stops.load(), 0) << "told while its packets wait in MultiCast's queue";
    EXPECT_EQ(focus.packets.load(), 0);

    // The data-file task and MultiCast hand on what they hold, in order.
    ASSERT_TRUE(Tasks().proc.Post(kMsgEndTask));
    Tasks().proc.RunThread();
    ASSERT_TRUE(Tasks().multiCast.Post(kMsgEndTask));
    Tasks().multiCast.RunThread();
    EXPECT_EQ(focus.stops.load(), 1);
    EXPECT_GE(focus.packetsAtStop.load(), 1);
    EXPECT_EQ(focus.packetsAtStop.load(), focus.packets.load()) << "no packet of the scan after its stop";
    Tasks().proc.Release();
    SetAutoFocusFactory(&MakePelixAutoFocus);
}

TEST(ScanTaskData, OnlyADataSetsFirstStrokeIsSkippedWhenReverse)
{
    // A data set that starts on a forward stroke keeps every stroke after it; one that starts on a
    // reverse stroke drops that one only. Each stored stroke reaches the data-file task in order.
    Tasks().proc.Init();
    Tasks().multiCast.Init();
    struct Case {
        const char* name;
        const char* strokes;
        const char* stored;
    } cases[] = {
        {"forward first", "FRFR", "FRFR"},
        {"reverse first", "RFRF", "FRF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dataSet = std::make_unique<SCAN_MSG>(kMsgDataSet);
        PelixScanProbe::request(Tasks().scan, std::move(dataSet)); // 20 strokes, no location
        for (const char* d = c.strokes; *d; ++d) {
            pktcodec::ScanFields header;
            header.type = kMsgStartScan;
            header.direction = static_cast<std::uint8_t>(*d);
            PelixScanProbe::scanData(Tasks().scan, NewPacket(), header);
        }
        std::string stored;
        QMSG msg;
        while (Tasks().proc.Queue()->Dequeue(msg, 0))
            if (msg.id == kMsgDataRecord)
                stored += static_cast<char>(msg.Take<StrokeRecord>()->header.direction);
        EXPECT_EQ(stored, c.stored);
        PelixScanProbe::request(Tasks().scan, std::make_unique<SCAN_MSG>(kMsgStopRun));
        while (Tasks().proc.Queue()->Dequeue(msg, 0)) { }
    }
    Tasks().multiCast.Release();
    Tasks().proc.Release();
}
