// PelixClientLinkTest.cpp -- the link and its exports against a fake scan controller in the test:
// a listening pipe socket that echoes records, the status database and the shutdown event.
#include <morvel/HostRecord.h>
#include <morvel/MorvelLink.h>
#include <morvel/PelixClientLink.h>

#include "FakePelix.h"

#include <hoststate/ZQStatus.h>
#include <os/Clock.h>
#include <os/NamedObjects.h>
#include <os/UniqueFd.h>
#include <scanlink/ScanlinkClient.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <vector>

using namespace morvel;
using morveltest::FakePelix;
using morveltest::kDeadline;
using namespace std::chrono_literals;

namespace {

/// Collects what the link posts.
class Owner : public LinkOwner {
public:
    void PostLinkMessage(unsigned message, const void*) override
    {
        std::lock_guard guard(m_lock);
        m_posts.push_back(message);
        m_changed.notify_all();
    }
    bool waitFor(unsigned message, std::size_t times = 1)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, kDeadline, [&] {
            return static_cast<std::size_t>(std::count(m_posts.begin(), m_posts.end(), message)) >= times;
        });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<unsigned> m_posts;
};

/// The link's waits are whole seconds of the clock; the tests run them twenty times faster.
class PelixClientLinkTest : public ::testing::Test {
protected:
    PelixClientLinkTest() { os::setClock(&m_clock); }
    ~PelixClientLinkTest() override
    {
        CoUnInitPelix();
        os::setClock(nullptr);
    }

    /// Publishes a host record with these words set.
    void publishHost(FakePelix& pelix, std::uint32_t hostState, std::uint32_t scanState)
    {
        HOST_STATUS r;
        SetHostWord(r, host::kHostState, hostState);
        SetHostWord(r, host::kScanState, scanState);
        ASSERT_TRUE(pelix.status().UpdateHost(&r));
        ASSERT_TRUE(pelix.status().InformNewHostStatus());
    }
    bool waitForHost(std::uint32_t scanState)
    {
        auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < deadline) {
            HOST_STATUS r;
            GetHostStatus(&r);
            if (ScanState(r) == scanState)
                return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    testkit::TempRoot m_root;
    os::ScaledClock m_clock{0.05};
};

} // namespace

TEST_F(PelixClientLinkTest, HelloFirstThenSclLinesAsWholeRecords)
{
    // Before any link: the start-up picture says the scan controller is down.
    EXPECT_EQ(CoDoSclCmd("stopscan"), 2);
    HOST_STATUS picture;
    EXPECT_EQ(GetHostStatus(&picture), 2);
    EXPECT_EQ(ScanState(picture), 59u);
    EXPECT_EQ(HostWord(picture, 328), 9u);

    FakePelix pelix;
    ASSERT_EQ(CoInitPelix(), 1);
    SCAN_MSG hello;
    ASSERT_TRUE(pelix.waitFor(1, &hello));
    EXPECT_EQ(hello.id, 52u);
    EXPECT_EQ(hello.further, 0u);
    EXPECT_LE(hello.sequence, 65535u);
    // Connected, but the record is still the start-up one.
    EXPECT_EQ(CoDoSclCmd("stopscan"), 2);

    publishHost(pelix, 1, 60);
    ASSERT_TRUE(waitForHost(60));
    EXPECT_EQ(CoDoSclCmd("stopscan"), 1);
    publishHost(pelix, 1, 61);
    ASSERT_TRUE(waitForHost(61));

    const std::string exact(1008, 'q');
    ASSERT_EQ(CoDoSclCmd(exact.c_str()), 0);
    ASSERT_EQ(CoDoSclCmd((std::string(1008, 'r') + "tail").c_str()), 0);
    ASSERT_TRUE(pelix.waitFor(3));
    EXPECT_EQ(pelix.count(), 3u); // nothing was queued while the scan state said busy
    auto wire = pelix.wire();
    SCAN_MSG first = SCAN_MSG::load(wire[1]);
    EXPECT_EQ(first.id, 25u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(wire[1].data()) + 16, 1008), exact);
    EXPECT_EQ(ScanMsgText(SCAN_MSG::load(wire[2])), std::string(1008, 'r'));
}

TEST_F(PelixClientLinkTest, WithoutALinkTheLastRecordStillSaysDownOrBusy)
{
    // The link has ended, its last record stays: down gives 2, a busy scan 1, anything else 2.
    const HOST_STATUS kept = [] {
        std::lock_guard guard(LinkLock());
        return LinkHostRecord();
    }();
    ASSERT_EQ(ProcessLink(), nullptr);
    const struct {
        std::uint32_t hostState, scanState;
        int answer;
    } cases[] = {{4, 60, 2}, {1, 59, 1}, {1, 60, 1}, {1, 61, 2}, {2, 62, 2}};
    for (const auto& c : cases) {
        {
            std::lock_guard guard(LinkLock());
            SetHostWord(LinkHostRecord(), host::kHostState, c.hostState);
            SetHostWord(LinkHostRecord(), host::kScanState, c.scanState);
        }
        EXPECT_EQ(CoDoSclCmd("stopscan"), c.answer) << c.hostState << " " << c.scanState;
    }
    std::lock_guard guard(LinkLock());
    LinkHostRecord() = kept;
}

TEST_F(PelixClientLinkTest, ALineQueuedBeforeTheLinkEndsStillReachesTheScanController)
{
    // The scan controller is slow to answer the hello, so the line waits in the queue while the
    // link is ended (and its status thread with it): the end must not drop the line.
    FakePelix pelix;
    pelix.hold(true);
    Owner owner;
    CPelixClientLink link;
    ASSERT_TRUE(link.StartStatusThread(&owner));
    ASSERT_TRUE(link.StartPipeThread(&owner));
    ASSERT_TRUE(pelix.waitConnected(1));
    ASSERT_EQ(link.Send(std::make_unique<SCAN_MSG>(25, "lowerall")), 1);
    std::thread answer([&pelix] {
        std::this_thread::sleep_for(300ms);
        pelix.hold(false);
    });
    EXPECT_EQ(link.Stop(), 1);
    answer.join();
    ASSERT_TRUE(pelix.waitFor(2));
    auto wire = pelix.wire();
    EXPECT_EQ(SCAN_MSG::load(wire[0]).id, 52u);
    EXPECT_EQ(ScanMsgText(SCAN_MSG::load(wire[1])), "lowerall");
}

TEST_F(PelixClientLinkTest, ARequestReachingThePipeAfterTheDatabaseClosedIsDropped)
{
    // The scan controller is slow to answer the hello, so a request waits in the queue while its
    // shutdown event ends the status thread and closes the status database: the request is then
    // dropped, and the pipe is dropped and connected again.
    FakePelix pelix;
    pelix.hold(true);
    Owner owner;
    CPelixClientLink link;
    ASSERT_TRUE(link.StartStatusThread(&owner));
    ASSERT_TRUE(link.StartPipeThread(&owner));
    ASSERT_TRUE(pelix.waitConnected(1));
    ASSERT_EQ(link.Send(std::make_unique<SCAN_MSG>(25, "late")), 1);
    pelix.announceShutdown();
    ASSERT_TRUE(owner.waitFor(kMsgShutDown));
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (link.StatusThreadRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    ASSERT_FALSE(link.StatusThreadRunning());
    pelix.hold(false);
    // The reconnect was queued behind the request, so the request has been dealt with.
    ASSERT_TRUE(owner.waitFor(kMsgConnected, 2));
    ASSERT_TRUE(pelix.waitFor(2));
    for (const auto& record : pelix.wire())
        EXPECT_NE(ScanMsgText(SCAN_MSG::load(record)), "late");
    EXPECT_EQ(link.Stop(), 1);
}

TEST_F(PelixClientLinkTest, ShutdownPostsAndARestartedServerGetsANewHello)
{
    auto pelix = std::make_unique<FakePelix>();
    Owner owner;
    CPelixClientLink link;
    ASSERT_TRUE(link.StartPipeThread(&owner));
    ASSERT_TRUE(owner.waitFor(kMsgConnected));
    ASSERT_TRUE(link.StartStatusThread(&owner));
    publishHost(*pelix, 1, 61);
    ASSERT_TRUE(owner.waitFor(kMsgHostStatus));
    EXPECT_TRUE(owner.waitFor(kMsgInstStatus));
    {
        std::lock_guard guard(LinkLock());
        EXPECT_EQ(ScanState(LinkHostRecord()), 61u);
    }
    ASSERT_TRUE(pelix->waitFor(1));

    pelix->stop();
    ASSERT_TRUE(owner.waitFor(kMsgShutDown));
    pelix.reset();
    pelix = std::make_unique<FakePelix>();
    ASSERT_TRUE(owner.waitFor(kMsgConnected, 2));
    SCAN_MSG hello;
    ASSERT_TRUE(pelix->waitFor(1, &hello));
    EXPECT_EQ(hello.id, 52u);
    ASSERT_TRUE(link.StartStatusThread(&owner));
    EXPECT_EQ(link.Stop(), 1);
    EXPECT_FALSE(link.PipeThreadRunning());
    EXPECT_FALSE(link.StatusThreadRunning());
}

// Killed, the scan controller leaves only a hung-up pipe: the link notices it by itself, posts
// the shutdown, and a restarted one gets a hello and the requests sent after it.
TEST_F(PelixClientLinkTest, AKilledServerIsNoticedAndARestartedOneTakesRequests)
{
    auto pelix = std::make_unique<FakePelix>();
    Owner owner;
    CPelixClientLink link;
    ASSERT_TRUE(link.StartPipeThread(&owner));
    ASSERT_TRUE(owner.waitFor(kMsgConnected));
    ASSERT_TRUE(link.StartStatusThread(&owner));
    ASSERT_TRUE(pelix->waitFor(1));

    pelix->crash();
    ASSERT_TRUE(owner.waitFor(kMsgShutDown));
    // The status thread went with the connection, so the next one can start.
    EXPECT_FALSE(link.StatusThreadRunning());
    pelix.reset();
    pelix = std::make_unique<FakePelix>();
    ASSERT_TRUE(owner.waitFor(kMsgConnected, 2));
    ASSERT_TRUE(link.StartStatusThread(&owner));
    ASSERT_EQ(link.Send(std::make_unique<SCAN_MSG>(25, "startscan")), 1);
    SCAN_MSG got;
    ASSERT_TRUE(pelix->waitFor(2, &got));
    EXPECT_EQ(got.id, 25u);
    EXPECT_EQ(ScanMsgText(got), "startscan");

    // A request meeting a server that died between two polls ends the connection too.
    pelix->crash();
    (void)link.Send(std::make_unique<SCAN_MSG>(25, "stopscan"));
    EXPECT_TRUE(owner.waitFor(kMsgShutDown, 2));
    EXPECT_EQ(link.Stop(), 1);
}

TEST_F(PelixClientLinkTest, StopWithoutServerEndsWithinAboutASecond)
{
    // Measured on the real clock, so a loaded machine's scheduling cannot eat the bound.
    os::ScaledClock real(1.0);
    os::setClock(&real);
    CPelixClientLink link;
    ASSERT_TRUE(link.StartPipeThread(nullptr));
    // Refused until the first connection made both queues.
    EXPECT_EQ(link.Send(std::make_unique<SCAN_MSG>(25, "x")), 0);
    auto begin = real.now();
    EXPECT_EQ(link.Stop(), 1);
    // A queue wait or a pause at most, with room for a loaded machine.
    EXPECT_LT(real.now() - begin, std::chrono::milliseconds(2500));
    EXPECT_FALSE(link.PipeThreadRunning());
    os::setClock(&m_clock);
}
