// WatchDogTest.cpp -- the watchdog: timed runs, free disk space, run-length changes, stops.
#include "RunTaskFixture.h"

#include <pelix/PelixLog.h>
#include <pelix/RunRecord.h>

#include <ui/MessageBox.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Opens Handle to the tests, so each message is handled at once on the test's own thread and its
// effects can be read from the other tasks' queues right after the call.
struct Dog : WatchDog {
    Dog() : WatchDog(Tasks().LinksForWatchDog()) { }
    using WatchDog::Handle;
    int post(MSGID id, std::unique_ptr<SCAN_MSG> record = nullptr)
    {
        QMSG msg(id, std::move(record));
        return Handle(msg);
    }
};

// The interval travels in the length field: minutes when units is 1, scans when it is 0. A
// negative value would keep its bits through the cast.
std::unique_ptr<SCAN_MSG> dataSet(bool minutes, std::int32_t interval, const char* name = "/data/Run001")
{
    ACQU_PARM run;
    run.units = minutes ? 1 : 0;
    run.esdWanted = 1;
    run.length = static_cast<std::uint32_t>(interval);
    std::strcpy(run.prefix, name);
    return std::make_unique<SCAN_MSG>(kMsgDataSet, run);
}

// The amount goes into change, and direction carries the sign: 1 lengthens the run, 0 shortens it.
std::unique_ptr<SCAN_MSG> runLength(bool minutes, bool lengthen, std::int32_t change, bool lcd = false)
{
    ACQU_PARM run;
    run.direction = lengthen ? 1 : 0;
    run.units = minutes ? 1 : 0;
    run.lcd = lcd ? 1 : 0;
    run.change = static_cast<std::uint32_t>(change);
    return std::make_unique<SCAN_MSG>(kMsgAcquUpdatePeriod, run);
}

class WatchDogTest : public RunTaskFixture {
protected:
    // The base SetUp must run first, because it creates the queues and drains the start-up
    // messages that would otherwise be counted by the tests. The base TearDown takes the manual
    // clock out again before m_clock is destroyed. The probe replaces the real disk question: it
    // reports m_free and notes the folder it was asked about.
    void SetUp() override
    {
        RunTaskFixture::SetUp();
        os::setClock(&m_clock);
        m_dog.SetFreeSpaceProbe([this](const std::filesystem::path& folder, std::uint64_t& bytes, int&) {
            m_asked = folder;
            bytes = m_free;
            return true;
        });
    }
    // Reading empties the queue, so a second call returns only what was posted since the first.
    std::vector<Posted> toScan() { return takeRequests(Tasks().scan.Queue()); }
    std::vector<Posted> toProc() { return takeRequests(Tasks().proc.Queue()); }

    os::ManualClock m_clock;
    Dog m_dog;
    // 1 TiB, far above the limit, so only the tests that lower it see a run stopped for lack of
    // space.
    std::uint64_t m_free = 1ull << 40;
    std::filesystem::path m_asked;
};

} // namespace

TEST_F(WatchDogTest, ATimedRunStopsAtTheFirstWakeUpAfterItsTime)
{
    // Marks the instrument as scanning before the run begins; the kMsgStopScan expected at the end
    // depends on it.
    m_dog.post(kMsgScanning);
    m_dog.post(kMsgDataSet, dataSet(true, 2));
    auto proc = toProc();
    ASSERT_EQ(proc.size(), 1u);
    EXPECT_EQ(ReadRunRecord(proc[0].record).interval, 0x7fffffff) << "the data-file task counts no lines";
    EXPECT_EQ(m_asked, "/data");
    int stoppedAt = 0;
    // Two minutes are 120 seconds. With a wake-up every 10 seconds, the one at 120 must not stop
    // the run yet and the one at 130 must. The bound of 200 ends the loop if no stop ever comes.
    for (int seconds = 10; seconds <= 200 && !stoppedAt; seconds += 10) {
        m_clock.advance(10s);
        m_dog.post(0); // the wait for a message ran out
        for (const Posted& p : toScan())
            if (p.id == kMsgStopRun)
                stoppedAt = seconds;
    }
    EXPECT_GT(stoppedAt, 120);
    EXPECT_LE(stoppedAt, 130);
    EXPECT_FALSE(m_dog.Acquiring());
    auto scl = takeRequests(Tasks().scl.RequestQueue());
    ASSERT_EQ(scl.size(), 1u);
    EXPECT_EQ(scl[0].id, kMsgStopScan) << "the instrument was scanning";
}

// The limit is 20 * 1024 * 1024 = 20971520 bytes and is itself too little; one byte more lets the
// run go on.
TEST_F(WatchDogTest, FreeSpaceOfTwentyMegabytesOrLessStopsTheRun)
{
    struct Case {
        std::uint64_t free;
        bool stops;
    };
    for (Case c : {Case{20971520, true}, Case{20971521, false}, Case{0, true}}) {
        SCOPED_TRACE(c.free);
        m_free = c.free;
        m_dog.post(kMsgDataSet, dataSet(false, 200));
        EXPECT_EQ(m_dog.Acquiring(), !c.stops);
        auto scl = takeIds(Tasks().scl.Queue());
        EXPECT_EQ(scl, c.stops ? std::vector<MSGID>{kMsgDiskLow} : std::vector<MSGID>{});
        // Ends the run that was allowed to start, since a data set is refused while another is
        // being acquired. The two reads after it clear the queues for the next case.
        m_dog.post(kMsgStopRun);
        toProc();
        toScan();
    }
    EXPECT_NE(traces().find("WatchDog():  Free disk space is 20971520 bytes.\n"), std::string::npos);
}

TEST_F(WatchDogTest, AFolderThatCannotBeAskedStopsTheRun)
{
    m_dog.SetFreeSpaceProbe({}); // the real question, on a folder that is not there
    // Only the folder part of the data name is asked about. It does not exist below the temporary
    // root, so the question fails with error 2 (ENOENT), and that failure is treated like a full
    // disk.
    m_dog.post(kMsgDataSet, dataSet(false, 200, (m_root.path() / "missing/Run001").c_str()));
    EXPECT_FALSE(m_dog.Acquiring());
    EXPECT_EQ(takeIds(Tasks().scl.Queue()), std::vector<MSGID>{kMsgDiskLow});
    std::string out = traces();
    EXPECT_NE(out.find("WatchDog:  Failed calling GetDiskFreeSpaceEx(" +
                       (m_root.path() / "missing").string() + "): error 2"),
              std::string::npos)
        << out;
}

// The clock stands still, so the lengths follow from the changes alone: 1 minute plus 2 gives 180
// seconds, then minus 5 minutes would give -120, which is raised to 3.
TEST_F(WatchDogTest, RunLengthChanges)
{
    m_dog.post(kMsgDataSet, dataSet(true, 1));
    // Clears the data set that was passed on, so the count of two below covers only the length
    // changes.
    toProc();
    m_dog.post(kMsgAcquUpdatePeriod, runLength(true, true, 2, true));
    EXPECT_EQ(m_dog.AcquisitionSeconds(), 180);
    auto scl = takeRequests(Tasks().scl.RequestQueue());
    ASSERT_EQ(scl.size(), 1u);
    EXPECT_EQ(scl[0].id, kMsgNodeCommand) << "the instrument counts the new time down";
    m_dog.post(kMsgAcquUpdatePeriod, runLength(true, false, 5));
    EXPECT_EQ(m_dog.AcquisitionSeconds(), 3) << "never less than 3 seconds";
    auto proc = toProc();
    ASSERT_EQ(proc.size(), 2u);
    EXPECT_EQ(proc[1].id, kMsgAcquUpdatePeriod);
    // A length in scans is the scan task's to count.
    m_dog.post(kMsgAcquUpdatePeriod, runLength(false, true, 100));
    auto scan = toScan();
    ASSERT_EQ(scan.size(), 1u);
    EXPECT_EQ(scan[0].id, kMsgAcquUpdatePeriod);
    EXPECT_TRUE(toProc().empty());
    std::string out = traces();
    EXPECT_NE(out.find("WatchDog():  Update acq unit to 180 secs.\n"), std::string::npos);
    EXPECT_NE(out.find("WatchDog():  Update acq unit to 3 secs.\n"), std::string::npos);
}

TEST_F(WatchDogTest, OneDataSetAtATimeAndNoTimerLeftFromTheLast)
{
    // This timed run leaves a two-minute timer behind. If stopping the run did not clear it, the
    // hour that passes later would end the second run, which is counted in scans.
    m_dog.post(kMsgDataSet, dataSet(true, 2, "/data/Run001"));
    m_dog.post(kMsgDataSet, dataSet(false, 200, "/data/Run002"));
    auto proc = toProc();
    ASSERT_EQ(proc.size(), 1u) << "the second data set is not passed on";
    EXPECT_EQ(m_dog.DataName(), "/data/Run001");
    m_dog.post(kMsgStopRun);
    EXPECT_EQ(toScan().size(), 1u);
    m_dog.post(kMsgDataSet, dataSet(false, 200, "/data/Run002"));
    EXPECT_TRUE(m_dog.Acquiring());
    EXPECT_FALSE(m_dog.Timed());
    m_clock.advance(1h);
    m_dog.post(0);
    EXPECT_TRUE(m_dog.Acquiring()) << "a run counted in scans has no timer";
    EXPECT_TRUE(toScan().empty());
    // Failure to create the files ends the run as a stop does, and the message is also passed on
    // to the scl task.
    m_dog.post(kMsgFilesNotCreated);
    EXPECT_FALSE(m_dog.Acquiring());
    EXPECT_EQ(takeIds(Tasks().scl.Queue()), std::vector<MSGID>{kMsgFilesNotCreated});
    EXPECT_EQ(m_dog.post(kMsgEndTask), 0);
}

TEST_F(WatchDogTest, InstrumentDownShowsTheShutdownBoxOnceEvenWithoutARun)
{
    std::mutex lock;
    std::vector<std::string> boxes;
    // The handler may be called from another thread while the test is running, so the list is
    // guarded by a lock.
    auto previous = ui::setMessageBoxHandler([&](std::string_view text, unsigned) {
        std::lock_guard<std::mutex> guard(lock);
        boxes.push_back(std::string(ui::messageBoxCaption()) + ": " + std::string(text));
        return IDOK;
    });
    const auto waitForBoxes = [] {
        // Uses the real steady clock, as the manual clock does not move by itself; after 60
        // seconds the wait gives up rather than hang.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (MessageBoxesShowing() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
    };
    EnableMessageBoxes(true);
    ASSERT_FALSE(m_dog.Acquiring());
    m_dog.post(kMsgInstrumentDown);
    // The box turned the boxes off: a second shutdown before the next scan shows nothing.
    m_dog.post(kMsgInstrumentReady);
    m_dog.post(kMsgInstrumentDown);
    waitForBoxes();
    // Restored only after the wait, because the handler refers to this test's local variables.
    ui::setMessageBoxHandler(previous);
    EnableMessageBoxes(false);
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(boxes, std::vector<std::string>{"Corvex Error: Unknown instrument shutdown"});
    EXPECT_NE(traces().find("WatchDog():  Get ESC down msg.\n"), std::string::npos);
}

TEST_F(WatchDogTest, AnInstrumentThatStaysDownIsTracedOncePerGoing)
{
    // The scan task announces every check of an instrument that is away (from start-up on, or
    // after it went): one line per going.
    EnableMessageBoxes(false);
    // Five announcements in a row are one going and one line. The ready message ends it, so the
    // next two make a second line.
    for (int check = 0; check < 5; ++check)
        m_dog.post(kMsgInstrumentDown);
    m_dog.post(kMsgInstrumentReady);
    m_dog.post(kMsgInstrumentDown);
    m_dog.post(kMsgInstrumentDown);
    const std::string out = traces();
    std::size_t lines = 0;
    for (std::size_t at = out.find("Get ESC down msg."); at != std::string::npos;
         at = out.find("Get ESC down msg.", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << out;
    EXPECT_FALSE(m_dog.Acquiring());
}
