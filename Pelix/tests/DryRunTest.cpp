// DryRunTest.cpp -- the dry-run task: its refusals, its pace, and the requests it may send.
#include <pelix/PelixTasks.h>
#include <pelix/PelixMsg.h>
#include <pelix/RunRecord.h>

#include <os/Clock.h>
#include <scanlink/ScanMsg.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Drives the dry-run task by hand, with no message loop: post() wraps an id in a QMSG and passes
// it straight to the handler, so the task has reacted by the time the call returns. Whatever the
// task sends lands in the request queue of the shared SCL task, which takeRequests() empties. The
// fixture opens that queue, replaces the clock with one that moves only when a test advances it,
// and captures the traces. A test therefore posts, advances the clock, drains the queue and
// compares the result with its own idea of the state.
struct DryRun : ZQTest {
    DryRun() : ZQTest(Tasks().LinksForTest()) { }
    using ZQTest::Handle;
    int post(MSGID id)
    {
        QMSG msg(id);
        return Handle(msg);
    }
};

// What the dry run sent to the SCL task, oldest first (the records are freed).
std::vector<SCAN_MSG> takeRequests()
{
    std::vector<SCAN_MSG> out;
    QMSG queued;
    // A wait of 0 ends the loop as soon as the queue is empty, so a test that expects no request
    // does not block.
    while (Tasks().scl.RequestQueue()->Dequeue(queued, 0)) {
        out.push_back(*queued.Get<SCAN_MSG>());
    }
    return out;
}

class DryRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        os::setClock(&m_clock);
        testing::internal::CaptureStdout();
        Tasks().scl.Init();
    }
    void TearDown() override
    {
        // Requests a test left behind are drained while the SCL task still has its queue.
        takeRequests();
        Tasks().scl.Release();
        // m_clock dies with the fixture, so the global clock must stop pointing to it first.
        os::setClock(nullptr);
    }
    // Ends the capture begun in SetUp. Each test calls it exactly once, since GoogleTest allows
    // only one stdout capture at a time and the next SetUp starts another.
    std::string traces() { return testing::internal::GetCapturedStdout(); }

    testkit::TempRoot m_root;
    os::ManualClock m_clock;
};

} // namespace

TEST_F(DryRunTest, RefusedWhileTheInstrumentIsDownAndStoppedWhenItGoes)
{
    DryRun task;
    task.post(kMsgDryRun);
    EXPECT_FALSE(task.DryRunOn());
    task.post(kMsgInstrumentReady);
    task.post(kMsgDryRun);
    EXPECT_TRUE(task.DryRunOn());
    task.post(kMsgInstrumentRebooting);
    EXPECT_FALSE(task.DryRunOn());
    EXPECT_EQ(task.InstrumentState(), 60);
    task.post(kMsgDryRun); // rebooting is not down: the run may start
    EXPECT_TRUE(task.DryRunOn());
    task.post(kMsgDryRunStop);
    EXPECT_FALSE(task.DryRunOn());
    task.post(99);
    EXPECT_EQ(task.post(kMsgEndTask), 0);
    std::string out = traces();
    for (const char* text :
         {"ZQTest():  ESC down.  Cannot start dryrun.\n", "ZQTest():  Recv dry run req.\n",
          "ZQTest():  Recv ESC reboot msg.  Dry run stop.\n", "ZQTest():  Recv stop dry run req.\n",
          "ZQTest():  Get msg id 99, no act taken.\n", "ZQTest():  Get end task msg.\n"})
        EXPECT_NE(out.find(text), std::string::npos) << text;
    // The clock never moves in this test, so even the accepted runs have no request due.
    EXPECT_TRUE(takeRequests().empty()) << "nothing is sent before 15 seconds have passed";
}

TEST_F(DryRunTest, AtMostOneRequestPerFifteenSeconds)
{
    DryRun task;
    task.SeedRandom(7);
    task.post(kMsgInstrumentReady);
    task.post(kMsgDryRun);
    std::size_t sent = 0;
    for (int i = 0; i < 60; ++i) {
        // 60 steps of 5 s make 300 s, which is twenty chances of 15 s. They fall on i = 2, 5, 8
        // and so on, where i % 3 is 2.
        m_clock.advance(5s);
        task.post(0); // the wait for a message ran out
        // A response arriving at the same clock time must not bring a second request: both posts
        // together may yield one at most.
        task.post(kMsgResponse);
        std::size_t now = takeRequests().size();
        EXPECT_LE(now, 1u);
        if (now && i % 3 != 2)
            ADD_FAILURE() << "a request " << (i + 1) * 5 << " s in, less than 15 s after the last";
        sent += now;
    }
    EXPECT_GT(sent, 10u) << "a few of twenty chances choose nothing to do";
    traces();
}

TEST_F(DryRunTest, EveryRequestIsOneTheStateAllows)
{
    DryRun task;
    task.SeedRandom(12345);
    task.post(kMsgInstrumentReady);
    task.post(kMsgDryRun);
    const std::set<std::string> lines = {
        "SysTest",        "pmt1 = 0, pmt2 = 0",    "hipress off",    "tmpr = 30",
        "hv = 8000",      "catstage raise ignore", "catstage lower", "anostage raise ignore",
        "anostage lower", "user 1 cat ignore"};
    std::set<MSGID> seen;
    // These two flags are the test's own model of the instrument, changed only by the requests
    // seen and checked against each new one.
    bool dataSetOpen = false;
    bool scanning = false;
    int dataSets = 0;
    for (int i = 0; i < 600; ++i) {
        m_clock.advance(15s);
        task.post(0);
        // The queue is drained before the loop body runs, so anything the posts below might add is
        // picked up in the next round.
        for (const SCAN_MSG& msg : takeRequests()) {
            seen.insert(msg.id);
            switch (msg.id) {
            case kMsgDataSet: {
                EXPECT_FALSE(dataSetOpen) << "a second data set before the first was closed";
                dataSetOpen = true;
                RunRecord run = ReadRunRecord(msg);
                EXPECT_TRUE(run.minutes && run.currentFile && run.rawFile);
                EXPECT_FALSE(run.sampleFiles || run.capErrFiles);
                EXPECT_EQ(run.interval, 99);
                EXPECT_EQ(run.name, "SysTest");
                // Every other data set ends by itself (the data-file task closes it), the others
                // wait for the dry run's stop.
                if (++dataSets % 2 == 0) {
                    // The second, fourth and later even data sets close here. The task must take
                    // this as the end of the data set: a stop sent for it later would find
                    // dataSetOpen false and fail.
                    task.post(kMsgStopRun);
                    dataSetOpen = false;
                }
                break;
            }
            case kMsgStopRun:
                EXPECT_TRUE(dataSetOpen);
                dataSetOpen = false;
                // The same id travels both ways: from the task it asks for the stop, and back to
                // the task it reports the files closed.
                task.post(kMsgStopRun); // the data-file task closed the files
                break;
            case kMsgStartScan:
                EXPECT_FALSE(scanning) << "a scan start while scanning";
                scanning = true;
                break;
            case kMsgStopScan:
                EXPECT_TRUE(scanning);
                scanning = false;
                task.post(kMsgInstrumentReady); // the scan ended
                break;
            case kMsgSclLine:
                EXPECT_TRUE(lines.count(ScanMsgText(msg))) << ScanMsgText(msg);
                break;
            default:
                ADD_FAILURE() << "request " << msg.id;
            }
        }
    }
    // Guards against a run that passes because some kind of request never came up.
    for (MSGID id : {kMsgDataSet, kMsgStopRun, kMsgStartScan, kMsgStopScan, kMsgSclLine})
        EXPECT_TRUE(seen.count(id)) << id;
    traces();
}
