// PortTest.cpp -- ports served in process and over their sockets: transfers, time-outs, closing,
// and what a host sees when nothing serves the port.
#include <scsi/DeviceList.h>
#include <scsi/Port.h>
#include <scsi/PortServer.h>

#include <os/Clock.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A target that echoes what it is sent and, for a read with nothing sent before, waits on the
// process clock for the time-out as the instrument's RECEIVE does.
class EchoTarget final : public scsi::Target {
public:
    // Offers a single device at target 4, with the vendor at byte 8 of its inquiry data.
    std::vector<std::byte> deviceList() override
    {
        std::vector<std::byte> inquiry(64);
        inquiry[8] = std::byte{'Q'}, inquiry[9] = std::byte{'V'}, inquiry[10] = std::byte{'T'},
        inquiry[11] = std::byte{'X'};
        const scsi::Device devices[] = {{4, 0, false, inquiry}};
        return scsi::buildDeviceList(devices);
    }

    // A write replaces whatever is held and wakes a waiting read. A read takes the held bytes
    // once: those that do not fit into dataIn are dropped with the rest.
    scsi::Result execute(const scsi::Request& request) override
    {
        std::unique_lock lock(m_mutex);
        // Counted before any wait, so a test can tell that a transfer has reached the target while
        // it is still blocked.
        ++executed;
        if (request.direction == scsi::Direction::Out) {
            m_held.assign(request.dataOut.begin(), request.dataOut.end());
            m_cv.notify_all();
            return {0, 0, request.dataOut.size()};
        }
        // Remembering the count lets only a reset that arrives during this read end it; earlier
        // ones do not matter.
        const std::uint64_t resets = m_resets;
        const bool ready = os::clock().waitFor(m_cv, lock, request.timeout,
                                               [&] { return !m_held.empty() || m_resets != resets; });
        // A reset looks like a time-out here; a port that was closed turns the error into
        // ECONNABORTED.
        if (!ready || m_resets != resets)
            return {ETIMEDOUT};
        const std::size_t n = std::min(m_held.size(), request.dataIn.size());
        std::copy_n(m_held.begin(), n, request.dataIn.begin());
        m_held.clear();
        return {0, 0, n};
    }

    // Drops the held bytes as well, so nothing written before a reset can be read after it.
    void busReset() override
    {
        std::lock_guard lock(m_mutex);
        ++m_resets;
        m_held.clear();
        m_cv.notify_all();
    }

    std::uint64_t resets()
    {
        std::lock_guard lock(m_mutex);
        return m_resets;
    }

    // Atomic because tests poll it without holding m_mutex.
    std::atomic<int> executed{0};

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::byte> m_held;
    std::uint64_t m_resets = 0;
};

// The request only refers to the bytes, so they must live until the transfer returns. EchoTarget
// goes by the direction and does not look at the command block.
scsi::Request writeOf(std::span<const std::byte> bytes)
{
    scsi::Request r;
    r.cdb = {0x0A};
    r.direction = scsi::Direction::Out;
    r.dataOut = bytes;
    return r;
}

scsi::Request readInto(std::span<std::byte> room, std::chrono::seconds timeout = 20s)
{
    scsi::Request r;
    r.cdb = {0x08};
    r.direction = scsi::Direction::In;
    r.dataIn = room;
    r.timeout = timeout;
    return r;
}

// Runs a PortServer on its own thread for the life of the object. The destructor stops and joins
// before any member goes, and target is declared before server so that it outlives it.
struct ServedPort {
    explicit ServedPort(int n = 3)
    {
        std::string error;
        server = scsi::PortServer::listen(n, target, &error);
        EXPECT_TRUE(server) << error;
        // After a failed listen() there is no thread, and the destructor has nothing to stop or
        // join.
        if (server)
            thread = std::thread([this] { server->run(); });
    }
    ~ServedPort()
    {
        if (server) {
            server->stop();
            thread.join();
        }
    }
    EchoTarget target;
    std::unique_ptr<scsi::PortServer> server;
    std::thread thread;
};

/// Polls until the condition holds, up to a minute: a loaded machine may take seconds.
void waitUntil(const std::function<bool()>& condition)
{
    // Real time, so the limit also holds while a test has set a manual clock. Running out of it is
    // no failure in itself; the checks after the call have to notice.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
}

} // namespace

// A name is exactly "Scsi", one digit and a colon, with or without the device prefix: "Scsi10:" is
// one character too long, and the case of the letters counts.
TEST(ScsiPort, PortNames)
{
    EXPECT_EQ(scsi::portNumber("Scsi0:"), 0);
    EXPECT_EQ(scsi::portNumber("\\\\.\\Scsi9:"), 9);
    EXPECT_FALSE(scsi::portNumber("Scsi10:"));
    EXPECT_FALSE(scsi::portNumber("Scsi3"));
    EXPECT_FALSE(scsi::portNumber("scsi3:"));
}

TEST(ScsiPort, RequestsAreCheckedBeforeTheTarget)
{
    EchoTarget target;
    auto port = scsi::makeInProcessPort(target);
    std::vector<std::byte> big(scsi::kMaxTransfer + 1);
    auto tooLong = writeOf(std::span(big).first(4));
    // One more than the 16 bytes a command block can hold.
    tooLong.cdbLength = 17;
    EXPECT_EQ(port->passThrough(tooLong).error, EINVAL);
    EXPECT_EQ(port->passThrough(writeOf(big)).error, EINVAL);
    // Still 0, so both requests were refused before execute(); the write of exactly kMaxTransfer
    // bytes below is at the limit and passes.
    EXPECT_EQ(target.executed, 0);
    EXPECT_EQ(port->passThrough(writeOf(std::span(big).first(scsi::kMaxTransfer))).moved, scsi::kMaxTransfer);
}

TEST(ScsiPort, EmptyReadWaitsForItsTimeOutOnTheClock)
{
    os::ManualClock clock;
    os::setClock(&clock);
    EchoTarget target;
    auto port = scsi::makeInProcessPort(target);
    std::vector<std::byte> room(64);
    std::thread advancer([&] {
        // Time may move only once the read is waiting. Advanced earlier, the clock would stand
        // still during the wait and the read would not time out.
        waitUntil([&] { return clock.waiters() > 0; });
        clock.advance(19s);
        // 19 s + 1 s reaches the time-out of 20 s exactly.
        clock.advance(1s);
    });
    const auto start = std::chrono::steady_clock::now();
    const scsi::Result r = port->passThrough(readInto(room, 20s));
    advancer.join();
    // The clock is a local object, so it is taken out of use before the test returns, and only
    // after the thread that advances it has been joined.
    os::setClock(nullptr);
    EXPECT_EQ(r.error, ETIMEDOUT);
    // Hardly any real time may pass, which shows that the 20 s were counted on the manual clock.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(ScsiPort, OpenFailsWhenNothingServesThePort)
{
    testkit::TempRoot root;
    int error = 0;
    EXPECT_FALSE(scsi::openPort(2, &error));
    EXPECT_EQ(error, ENOENT);
    // Port 10 fails the range check before a path is even made, hence EINVAL and not ENOENT.
    EXPECT_FALSE(scsi::openPort(10, &error));
    EXPECT_EQ(error, EINVAL);

    // A socket whose server is gone refuses, and the next server replaces it.
    const auto path = scsi::portSocketPath(2);
    std::filesystem::create_directories(path.parent_path());
    {
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, path.c_str());
        // bind() creates the name and closing the descriptor does not remove it, so a connect
        // finds a socket with nobody behind it.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
    }
    EXPECT_FALSE(scsi::openPort(2, &error));
    EXPECT_EQ(error, ECONNREFUSED);
    // listen() probes the leftover name, is refused, unlinks it and binds anew.
    ServedPort served(2);
    EXPECT_TRUE(scsi::openPort(2, &error));
}

TEST(ScsiPort, SocketPortCarriesTransfers)
{
    testkit::TempRoot root;
    ServedPort served;
    struct stat st { };
    ASSERT_EQ(::stat(scsi::portSocketPath(3).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto port = scsi::openPort(3);
    ASSERT_TRUE(port);
    std::vector<std::byte> list(scsi::kDeviceListSize);
    ASSERT_EQ(port->deviceList(list), 0);
    int found = -1;
    scsi::walkFirstBus(list, [&](const scsi::DeviceRecord& r) {
        if (scsi::vendorIs(r.inquiry, "QVTX"))
            found = r.targetId;
        return true;
    });
    EXPECT_EQ(found, 4);

    std::vector<std::byte> sent(1000);
    // The cast keeps the low byte: index 37 gives 259, stored as 3. As 7 is odd, the pattern
    // repeats only after 256 bytes, so shifted data would show.
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<std::byte>(i * 7);
    EXPECT_TRUE(port->passThrough(writeOf(sent)).ok());
    // More room than was sent: the read asks for 2000 bytes and must report the 1000 that were
    // held.
    std::vector<std::byte> room(2000);
    const scsi::Result r = port->passThrough(readInto(room));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.moved, 1000u);
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), room.begin()));

    // A second server for the same port is refused while the first serves it.
    EchoTarget other;
    std::string error;
    EXPECT_FALSE(scsi::PortServer::listen(3, other, &error));
    EXPECT_NE(error.find("served already"), std::string::npos);
}

TEST(ScsiPort, ClosingEndsAWaitingTransferAndLeavingResetsTheBus)
{
    testkit::TempRoot root;
    ServedPort served;
    auto port = scsi::openPort(3);
    ASSERT_TRUE(port);
    std::vector<std::byte> room(64);
    scsi::Result r;
    // The time-out of 600 s is far beyond the 5 s allowed below, so only close() can end this read
    // in time.
    std::thread reader([&] { r = port->passThrough(readInto(room, 600s)); });
    // Closing before the request has reached the target would not test a waiting transfer.
    waitUntil([&] { return served.target.executed > 0; });
    const auto start = std::chrono::steady_clock::now();
    port->close();
    reader.join();
    EXPECT_EQ(r.error, ECONNABORTED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // A closed port does not connect again; it refuses before sending anything.
    EXPECT_EQ(port->passThrough(readInto(room)).error, EBADF);
    port.reset();
    // The server notices the hang-up on its own thread, so the reset may come a little later.
    waitUntil([&] { return served.target.resets() > 0; });
    EXPECT_GE(served.target.resets(), 1u);
}

// The port object outlives its first server, which ends with the inner block, and must reach the
// second without being opened again.
TEST(ScsiPort, AnInstrumentStartedAgainIsReachedOnTheSamePort)
{
    testkit::TempRoot root;
    std::vector<std::byte> sent(16, std::byte{7});
    std::unique_ptr<scsi::Port> port;
    {
        ServedPort served;
        port = scsi::openPort(3);
        ASSERT_TRUE(port);
        EXPECT_TRUE(port->passThrough(writeOf(sent)).ok());
    }
    // Nothing serves the port: every transfer fails the same way, without waiting.
    const int broken = port->passThrough(writeOf(sent)).error;
    // Which of the two it is depends on how the lost connection is noticed, while sending or while
    // waiting for the answer.
    EXPECT_TRUE(broken == EPIPE || broken == ECONNRESET) << broken;
    // This transfer first tries to connect again; as that fails, it returns the remembered error.
    EXPECT_EQ(port->passThrough(writeOf(sent)).error, broken);
    ServedPort again;
    // The connection is made again inside this call, before the write is sent.
    EXPECT_TRUE(port->passThrough(writeOf(sent)).ok());
    std::vector<std::byte> room(64);
    const scsi::Result r = port->passThrough(readInto(room));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.moved, sent.size());
}
