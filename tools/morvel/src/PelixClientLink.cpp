// PelixClientLink.cpp -- the pipe client thread, the status thread and their shared state.
#include <morvel/HostRecord.h>
#include <morvel/PelixClientLink.h>

#include <os/Clock.h>
#include <os/NamedObjects.h>
#include <os/Numbers.h>
#include <scanlink/ScanlinkClient.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <unistd.h>

namespace morvel {

namespace {

constexpr long kQueueSize = 5;
constexpr std::chrono::milliseconds kRetryPause(1000);
constexpr long kQueueWaitMs = 1000;
constexpr int kPriority = -2;

// What the two threads and the user-interface thread share. The queues are made before their
// thread starts, so a Stop right after a start always finds the queue it must post to.
struct Shared {
    std::recursive_mutex lock;
    std::shared_ptr<ZQQueue> pipeQueue;
    std::shared_ptr<ZQQueue> statusQueue;
    std::unique_ptr<ZQStatus> database;
    HOST_STATUS host = HostStartupPicture();
    std::array<std::byte, kInstStatusSize> inst{};
    os::NamedEvent wake;
    std::unique_ptr<CPelixClientLink> processLink;
};

Shared& shared()
{
    static Shared* state = new Shared; // outlives every thread, even one left running at exit
    return *state;
}

bool forwarded(MSGID id)
{
    static constexpr MSGID kIds[] = {4, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 23, 25, 37, 38, 48, 65, 66};
    return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

struct ThreadArgs {
    LinkOwner* owner;
    CPelixClientLink* link;
    std::shared_ptr<ZQQueue> queue;
    std::promise<void> opened; ///< the status thread's try to open the database is over
};

void post(LinkOwner* owner, unsigned message, const void* record = nullptr)
{
    if (owner)
        owner->PostLinkMessage(message, record);
}

bool exchange(ScanlinkClient& pipe, const SCAN_MSG& request)
{
    // The reply is the request echoed with its status; nothing in it changes what we do.
    SCAN_MSG reply;
    return pipe.Exchange(request, reply, CPelixClientLink::kReplyTimeoutMs);
}

/// One queue message; false when the thread is to leave its loop. `lost` is set when the
/// request could not be delivered because the scan controller went away.
bool dispatch(QMSG& msg, ScanlinkClient& pipe, bool& quit, bool& lost)
{
    if (forwarded(msg.id)) {
        Shared& s = shared();
        std::lock_guard guard(s.lock);
        auto request = msg.Take<SCAN_MSG>();
        // The exchange runs under the database's command pool lock; without the database (the
        // status thread has ended, as when the link is stopped) the request is dropped.
        if (request && s.database && pipe.IsConnected()) {
            const bool pooled = s.database->LockCmdPool();
            const bool delivered = exchange(pipe, *request);
            if (pooled)
                s.database->UnlockCmdPool();
            if (!delivered && pipe.PeerGone()) {
                lost = true;
                return false;
            }
        }
        return true;
    }
    if (msg.id == kLinkQuit) {
        pipe.Close();
        quit = true;
        return false;
    }
    if (msg.id == kLinkReconnect) {
        pipe.Close();
        os::clock().sleepFor(kRetryPause);
        return false;
    }
    return true;
}

unsigned pipeThread(void* raw)
{
    std::unique_ptr<ThreadArgs> args(static_cast<ThreadArgs*>(raw));
    ScanlinkClient pipe;
    bool quit = false;
    while (!quit) {
        QMSG waiting;
        if (args->queue->Dequeue(waiting, kQueueWaitMs)) {
            // A reconnect asked for while no pipe is open has nothing left to drop: only a quit
            // ends the wait for the scan controller.
            if (waiting.id == kLinkQuit)
                break;
        }
        os::clock().sleepFor(kRetryPause);
        if (!pipe.Connect(1000))
            continue;
        if (!exchange(pipe, SCAN_MSG(kClientHello))) {
            pipe.Close();
            continue;
        }
        if (args->owner)
            post(args->owner, kMsgConnected);
        else
            args->link->StartStatusThread(nullptr);
        // A scan controller that dies without its shutdown event (killed, crashed) leaves only a
        // hung-up pipe: it is looked at whenever the queue stays quiet for a wait, and a request
        // it cannot take ends the connection too, so the link says so and connects again.
        bool lost = false;
        for (;;) {
            QMSG msg;
            if (!args->queue->Dequeue(msg, kQueueWaitMs)) {
                if (pipe.PeerGone()) {
                    lost = true;
                    break;
                }
                continue;
            }
            if (!dispatch(msg, pipe, quit, lost))
                break;
        }
        if (lost) {
            pipe.Close();
            args->link->PeerLost(args->owner);
        }
    }
    std::lock_guard guard(shared().lock);
    if (shared().pipeQueue == args->queue)
        shared().pipeQueue.reset();
    return 0;
}

unsigned statusThread(void* raw)
{
    std::unique_ptr<ThreadArgs> args(static_cast<ThreadArgs*>(raw));
    Shared& s = shared();
    auto end = [&] {
        std::lock_guard guard(s.lock);
        if (s.database) {
            s.database->Close();
            s.database.reset();
        }
        if (s.statusQueue == args->queue)
            s.statusQueue.reset();
        return 0u;
    };
    os::NamedEvent shutdown, hostEvent, instEvent;
    // A missing event fails the wait below, which ends the thread as a failed open does.
    (void)shutdown.open("~$PelixShutdownEvent");
    (void)hostEvent.open("~$HostStatusEvent");
    (void)instEvent.open("~$InstStatusEvent");
    {
        std::lock_guard guard(s.lock);
        auto database = std::make_unique<ZQStatus>();
        const bool open = database->Open();
        if (open)
            s.database = std::move(database);
        args->opened.set_value();
        if (!open)
            return end();
    }
    os::Waitable* const objects[] = {&shutdown, &hostEvent, &instEvent, &s.wake};
    for (;;) {
        os::WaitResult woke = os::waitForAny(objects, os::kWaitInfinite);
        if (woke.status != os::WaitStatus::Signaled)
            return end();
        if (woke.index == 0) {
            post(args->owner, kMsgShutDown);
            std::lock_guard guard(s.lock);
            if (s.pipeQueue)
                s.pipeQueue->Enqueue(QMSG(kLinkReconnect));
            break;
        }
        if (woke.index == 3) {
            QMSG msg;
            args->queue->Dequeue(msg, 0);
            if (msg.id == kLinkQuit)
                break;
            continue;
        }
        // A read that fails (a scan controller stopped while it held the database) leaves the
        // last records as they were rather than posting empty ones.
        bool instRead = false, hostRead = false;
        {
            std::lock_guard guard(s.lock);
            if (!s.database)
                continue;
            std::array<std::byte, kInstStatusSize> inst{};
            instRead = s.database->RetrieveInst(inst) != 0;
            if (instRead)
                s.inst = inst;
        }
        if (instRead)
            post(args->owner, kMsgInstStatus, s.inst.data());
        {
            std::lock_guard guard(s.lock);
            HOST_STATUS host;
            hostRead = s.database && s.database->RetrieveHost(&host);
            if (hostRead)
                s.host = host;
        }
        if (hostRead)
            post(args->owner, kMsgHostStatus, &s.host);
    }
    return end();
}

bool startThread(ZQTask& task, ZQTask::Entry entry, LinkOwner* owner, CPelixClientLink* link,
                 std::shared_ptr<ZQQueue>& slot, bool waitOpened)
{
    if (task.Handle())
        return false;
    auto queue = std::make_shared<ZQQueue>(kQueueSize);
    {
        std::lock_guard guard(shared().lock);
        slot = queue;
    }
    auto* args = new ThreadArgs{owner, link, queue, {}};
    std::future<void> opened = args->opened.get_future();
    if (!task.Start(entry, args)) {
        delete args;
        std::lock_guard guard(shared().lock);
        if (slot == queue)
            slot.reset();
        return false;
    }
    task.SetPriority(kPriority);
    // Requests reaching the pipe thread before the database is open would be dropped, so the
    // status thread's start returns only once its open is decided.
    if (waitOpened)
        opened.wait();
    return true;
}

} // namespace

std::recursive_mutex& LinkLock()
{
    return shared().lock;
}

HOST_STATUS& LinkHostRecord()
{
    return shared().host;
}

std::span<std::byte, kInstStatusSize> LinkInstRecord()
{
    return shared().inst;
}

CPelixClientLink::CPelixClientLink()
{
    ScanMsgSeed(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    std::lock_guard guard(shared().lock);
    if (!shared().wake.isOpen() &&
        !shared().wake.create(os::format("ProcID%d", int(::getpid())), false, false))
        m_lastError = errno ? errno : -1;
}

CPelixClientLink::~CPelixClientLink()
{
    if (PipeThreadRunning() || StatusThreadRunning())
        Stop();
}

bool CPelixClientLink::StartPipeThread(LinkOwner* owner)
{
    return startThread(m_pipeThread, pipeThread, owner, this, shared().pipeQueue, false);
}

bool CPelixClientLink::StartStatusThread(LinkOwner* owner)
{
    return startThread(m_statusThread, statusThread, owner, this, shared().statusQueue, true);
}

bool CPelixClientLink::PipeThreadRunning() const
{
    return m_pipeThread.Handle() != 0;
}

bool CPelixClientLink::StatusThreadRunning() const
{
    return m_statusThread.Handle() != 0;
}

int CPelixClientLink::Send(std::unique_ptr<SCAN_MSG> msg)
{
    Shared& s = shared();
    std::lock_guard guard(s.lock);
    if (!msg || !s.statusQueue || !s.pipeQueue)
        return 0;
    MSGID id = msg->id;
    return s.pipeQueue->Enqueue(QMSG(id, std::move(msg)));
}

void CPelixClientLink::stopStatusThread()
{
    std::shared_ptr<ZQQueue> queue;
    {
        std::lock_guard guard(shared().lock);
        queue = shared().statusQueue;
    }
    if (queue && StatusThreadRunning()) {
        queue->Enqueue(QMSG(kLinkQuit));
        shared().wake.set();
        m_statusThread.Wait(-1);
    }
}

void CPelixClientLink::PeerLost(LinkOwner* owner)
{
    // As on the shutdown event: the status thread ends (a restarted scan controller makes a new
    // status database, which the next status thread opens) and the owner hears that the scan
    // controller is down.
    stopStatusThread();
    post(owner, kMsgShutDown);
}

int CPelixClientLink::Stop()
{
    Shared& s = shared();
    // The pipe thread goes first, its quit queued behind the requests already queued, while the
    // status database is still open: a line the caller was told was queued reaches the scan
    // controller before the link ends, rather than being dropped for a database closed under it.
    std::shared_ptr<ZQQueue> pipeQueue;
    {
        std::lock_guard guard(s.lock);
        pipeQueue = s.pipeQueue;
    }
    if (pipeQueue && PipeThreadRunning()) {
        pipeQueue->Enqueue(QMSG(kLinkQuit));
        m_pipeThread.Wait(-1);
    }
    stopStatusThread();
    for (;;) {
        {
            std::lock_guard guard(s.lock);
            if (!s.database)
                return 1;
        }
        os::clock().sleepFor(std::chrono::milliseconds(1000));
    }
}

CPelixClientLink* ProcessLink()
{
    std::lock_guard guard(shared().lock);
    return shared().processLink.get();
}

void SetProcessLink(std::unique_ptr<CPelixClientLink> link)
{
    std::unique_ptr<CPelixClientLink> old;
    {
        std::lock_guard guard(shared().lock);
        old = std::move(shared().processLink);
        shared().processLink = std::move(link);
    }
    // Stopping waits for the threads, which take the lock: never under it.
    old.reset();
}

} // namespace morvel
