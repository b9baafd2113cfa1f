// PelixIPC.cpp -- the pipe server task.
#include <pelix/PelixIPC.h>

#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>

#include <scanlink/ScanMsg.h>
#include <scanlink/ScanlinkClient.h>
#include <sclutil/SclUtil.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Ids the SCL task takes from clients.
constexpr std::array<MSGID, 15> kSclIds{
    kMsgInquiry,          kMsgInstrumentRequest9,
    kMsgNodeStatusAll,    kMsgDaqParms,
    kMsgStartScan,        kMsgStopScan,
    kMsgNodeCommand,      kMsgMacro,
    kMsgMacroAbort,       kMsgSclLine,
    kMsgDataSet,          kMsgStopRun,
    kMsgAcquUpdatePeriod, kMsgPowerFail,
    kMsgPowerRestored,
};

constexpr const char* kChannelText =
    "PelixIPC:  Failed opening communication channel.  Possibly another instance of Pelix is running";

void logAndOut(const char* text)
{
    LogEvent(text);
    ErrorOut(text);
}
} // namespace

PelixIPC::PelixIPC(IpcLinks links)
    : PelixTask("PelixIPC", "PelixIPC():  unable to create MultiCast queue", 15, -1),
      m_links(std::move(links))
{ }

PelixIPC::~PelixIPC() = default;

void PelixIPC::Init()
{
    PelixTask::Init();
    m_event.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_mutex.create("~$KestaneIPCMutex") || !m_event)
        Shutdown(10, 1);
}

// Queues the message first and raises the event second, so Entry finds the message when it wakes.
// Returns what the queue reported.
int PelixIPC::Send(QMSG msg)
{
    int queued = PelixTask::Send(std::move(msg));
    os::WaitStatus owned = m_mutex.wait();
    // An abandoned mutex is still owned by this caller; its former holder ended without releasing
    // it.
    if (owned != os::WaitStatus::Signaled && owned != os::WaitStatus::Abandoned) {
        logAndOut("Fail waiting for mutex");
        return 0;
    }
    // Writes add up in the eventfd counter: three sends before a read give 3, and Entry then takes
    // up to three messages.
    std::uint64_t one = 1;
    if (!m_event || ::write(m_event.get(), &one, sizeof one) != sizeof one)
        Shutdown(7, 1);
    m_mutex.release();
    return queued;
}

int PelixIPC::Clients() const
{
    return m_clientCount;
}

// Routes a request by its id and edits the record in place, since serveClient sends the same
// record back as the reply. Ids outside the table and the hello are answered as ignored.
void PelixIPC::ProcessRequest(SCAN_MSG& msg)
{
    msg.status = kScanMsgAccepted;
    if (std::find(kSclIds.begin(), kSclIds.end(), msg.id) != kSclIds.end()) {
        if (!m_links.scl.PostRequest(MakeRecord<SCAN_MSG>(msg))) {
            TraceText("crash file is %s, line is %d.\n", "PelixIPC", __LINE__);
            Shutdown(kShutdownRefusedPost, 1);
        }
    } else if (msg.id == kMsgClientHello) {
        if (!m_links.multiCast.Post(kMsgClientHello))
            Shutdown(kShutdownRefusedPost, 1);
    } else {
        TraceText("PelixIPC():  ignore msg %d.\n", static_cast<int>(msg.id));
        msg.status = kScanMsgIgnored;
    }
}

// Takes the lock, then replaces the socket file and listens. Until everything has succeeded the
// descriptors are locals, so each early return closes them and frees the lock.
bool PelixIPC::openChannel()
{
    std::error_code error;
    std::filesystem::path path = ScanlinkPipePath();
    // Errors here are not tested: if the folder is unusable, opening the lock file below fails and
    // reports it.
    std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all, error);
    std::string lockPath = path.string() + ".lock";
    os::UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    // A server that holds the lock is alive; without it, a socket left behind is stale.
    if (!lock || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    ::unlink(path.c_str());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string name = path.string();
    // The name and its terminator must both fit in sun_path, or the copy below would run past it.
    if (name.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    // SOCK_SEQPACKET keeps message boundaries, so one recv gives one record and no reassembly is
    // needed.
    os::UniqueFd listener(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!listener)
        return false;
    // Only the owner may connect: the socket's mode, then each peer's credentials.
    mode_t old = ::umask(0177);
    // With mask 0177 the socket file is created with mode 0600. The mask is shared by the whole
    // process, so it is put back straight after the bind.
    int bound = ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::umask(old);
    if (bound != 0 || ::listen(listener.get(), 16) != 0)
        return false;
    m_lock = std::move(lock);
    m_listener = std::move(listener);
    m_channelOpen = true;
    return true;
}

// Can be called twice, from Entry and from Release: the second call finds no clients, no open
// channel and empty descriptors.
void PelixIPC::closeChannel()
{
    for (int slot = 0; slot < kInstances; ++slot)
        if (m_clients[static_cast<std::size_t>(slot)])
            disconnect(slot);
    // The socket file is removed while the lock is still held. After the lock is gone, another
    // server could have made its own file at that path.
    if (m_channelOpen) {
        ::unlink(ScanlinkPipePath().c_str());
        m_channelOpen = false;
    }
    m_listener.reset();
    m_lock.reset();
}

// Puts a new connection in the first free slot. On each other way out, the local descriptor closes
// the connection.
void PelixIPC::acceptClient()
{
    os::UniqueFd client(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client)
        return;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(client.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
        LogEvent("PelixIPC():  refused a client of another user");
        return;
    }
    for (auto& slot : m_clients) {
        if (!slot) {
            slot = std::move(client);
            ++m_clientCount;
            return;
        }
    }
}

// The slot must be in use, because the count is lowered without a test; closeChannel checks this
// before it calls.
void PelixIPC::disconnect(int slot)
{
    m_clients[static_cast<std::size_t>(slot)].reset();
    --m_clientCount;
    // The client count in MultiCast falls whether or not the client said hello.
    if (!m_links.multiCast.Post(kMsgClientGone))
        Shutdown(kShutdownRefusedPost, 1);
}

// Answers one request from a client that poll reported, or drops the client.
void PelixIPC::serveClient(int slot)
{
    int fd = m_clients[static_cast<std::size_t>(slot)].get();
    std::array<std::byte, kScanMsgSize> wire{};
    ssize_t got;
    do
        got = ::recv(fd, wire.data(), wire.size(), MSG_TRUNC | MSG_DONTWAIT);
    while (got < 0 && errno == EINTR);
    // Nothing to read after all; the client stays connected and is polled again.
    if (got < 0 && errno == EAGAIN)
        return;
    // An empty message is a closed client; a longer one than a record is not a request.
    if (got <= 0 || got > static_cast<ssize_t>(kScanMsgSize)) {
        disconnect(slot);
        return;
    }
    SCAN_MSG msg = SCAN_MSG::load(wire);
    ProcessRequest(msg);
    msg.store(wire);
    ssize_t sent;
    do
        sent = ::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (sent < 0 && errno == EINTR);
    // The send does not wait, so a client that leaves its replies unread is dropped instead of
    // holding up the others. MSG_NOSIGNAL makes a closed peer an error here, not a signal that
    // ends the process.
    if (sent != static_cast<ssize_t>(kScanMsgSize))
        disconnect(slot);
}

// Serves the queue event, new connections and clients from one poll loop, so client slots need no
// lock within it. Ends on kMsgEndTask or a poll failure, and then closes the channel.
unsigned PelixIPC::Entry()
{
    if (!openChannel()) {
        LogEvent(kChannelText);
        if (!ConsoleMode()) {
            ServiceStop();
            return 0;
        }
        ConsoleOut("%s\n", kChannelText);
        // Ends the process at once, without running destructors or exit handlers.
        std::_Exit(0);
    }
    Trace("Start.\n");
    bool running = true;
    while (running) {
        std::array<pollfd, kInstances + 2> fds{};
        // Says what each poll entry stands for: -1 the queue event, -2 the listener, 0 and up a
        // client slot. Both arrays are rebuilt on every pass, as clients come and go.
        std::array<int, kInstances + 2> slotOf{};
        nfds_t n = 0;
        fds[n] = {m_event.get(), POLLIN, 0};
        slotOf[n++] = -1;
        // With all slots taken the listener is left out; a waiting connection would otherwise make
        // poll return again and again with nothing to be done.
        if (m_clientCount < kInstances) {
            fds[n] = {m_listener.get(), POLLIN, 0};
            slotOf[n++] = -2;
        }
        for (int slot = 0; slot < kInstances; ++slot) {
            if (m_clients[static_cast<std::size_t>(slot)]) {
                fds[n] = {m_clients[static_cast<std::size_t>(slot)].get(), POLLIN, 0};
                slotOf[n++] = slot;
            }
        }
        int ready = ::poll(fds.data(), n, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            Shutdown(9, 1);
            break;
        }
        for (nfds_t i = 0; i < n && running; ++i) {
            if (!fds[i].revents)
                continue;
            if (slotOf[i] == -1) {
                std::uint64_t count = 0;
                if (::read(m_event.get(), &count, sizeof count) != sizeof count)
                    count = 0;
                // The count is an upper limit; an empty queue ends the loop early. Messages other
                // than the end message are taken off and dropped.
                for (std::uint64_t k = 0; k < count && running; ++k) {
                    QMSG msg;
                    if (!m_queue || !m_queue->Dequeue(msg, 0))
                        break;
                    if (msg.id == kMsgEndTask) {
                        Trace("Get end task msg.\n");
                        running = false;
                    }
                }
            } else if (slotOf[i] == -2) {
                // The listener is handled before the clients, so a new client lands in a slot that
                // was empty at the poll and is not served on an old result.
                acceptClient();
            } else {
                serveClient(slotOf[i]);
            }
        }
    }
    closeChannel();
    Trace("Entry is down!\n");
    return 0;
}

void PelixIPC::Release()
{
    // While Entry runs it still uses these descriptors, so they are closed here only once it has
    // ended.
    if (!Running()) {
        closeChannel();
        m_event.reset();
        m_mutex.close();
    }
    PelixTask::Release();
}
