// ScanlinkSession.cpp -- the pipe, the tag book and the watcher thread of the run-control side.
#include <scanlink/ScanlinkClient.h>
#include <scanlink/ScanlinkSession.h>

#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <os/NamedObjects.h>
#include <pktcodec/Pktcodec.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Keeps the run-control side connected to the scan controller and reports what it publishes. A
// watcher thread, started by the first SetWindow() with a window, connects, then posts new host
// records and scan packets to that window until the peer goes or Stop() is called. Callers send
// script lines through the same pipe and pass posted records to GetInstrumentParameters(), which
// decodes one into m_current for the other getters to read. m_lock guards the window, the tag book
// and the latest record; the pipe has a lock of its own.
constexpr long kReplyWaitMs = 5000;
constexpr std::uint32_t kRetryMs = 1000;
constexpr std::uint32_t kWatchMs = 100;
// Tags of sends whose answers may still come; a script takes one, so a few suffice.
constexpr std::size_t kTagBook = 64;

std::uint16_t packetWord(std::span<const std::byte> packet, std::size_t at)
{
    return os::loadLE16(packet, at);
}

} // namespace

struct ScanlinkSession::Pipe {
    std::mutex lock; // one exchange at a time on the connection
    ScanlinkClient client;
    ZQStatus status;
    os::NamedEvent shutdown, hostEvent;
};

ScanlinkSession::ScanlinkSession() : m_pipe(std::make_unique<Pipe>())
{
    // The default exchange takes the pipe's lock itself, so no caller may already hold it.
    // SetExchange() can put another function in its place.
    m_exchange = [this](const SCAN_MSG& request, SCAN_MSG& reply) {
        std::lock_guard guard(m_pipe->lock);
        return m_pipe->client.Exchange(request, reply, kReplyWaitMs);
    };
}

ScanlinkSession::~ScanlinkSession()
{
    Stop();
}

void ScanlinkSession::SetExchange(Exchange exchange)
{
    std::lock_guard guard(m_lock);
    m_exchange = std::move(exchange);
}

bool ScanlinkSession::exchange(const SCAN_MSG& request, SCAN_MSG& reply)
{
    // The function is copied under m_lock but called without it. An exchange can wait five seconds
    // for its reply, and holding the lock that long would stall post() and NoteHostRecord().
    Exchange call;
    {
        std::lock_guard guard(m_lock);
        call = m_exchange;
    }
    return call && call(request, reply);
}

void ScanlinkSession::SetWindow(ScanlinkWindow* window)
{
    {
        std::lock_guard guard(m_lock);
        m_window = window;
    }
    // Only one thread is started; later calls just change the window. A null window leaves a
    // running thread going, and post() drops its messages.
    if (!m_thread.joinable() && window) {
        m_stop = false;
        m_thread = std::thread([this] { run(); });
    }
}

void ScanlinkSession::Pause()
{
    // The watcher stays connected but reads nothing. Its position in the ring stands still, so
    // after Resume() it posts the host records it passed over, as far back as the ring reaches,
    // but only the newest packet.
    m_paused = true;
}

void ScanlinkSession::Resume()
{
    m_paused = false;
}

void ScanlinkSession::Stop()
{
    {
        // Setting the flag under the lock waitStop() uses keeps the wake from falling between its
        // check of the flag and its sleep.
        std::lock_guard guard(m_stopLock);
        m_stop = true;
    }
    m_stopWake.notify_all();
    // Joined without m_lock held, because the thread may need that lock in post() to finish. The
    // window is cleared only once nothing can post any more.
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard guard(m_lock);
    m_window = nullptr;
}

bool ScanlinkSession::waitStop(std::uint32_t ms)
{
    std::unique_lock guard(m_stopLock);
    // The wait is given in program time and converted, so a faster clock shortens it. The result
    // is true once a stop has been asked for.
    auto real = os::clock().toReal(std::chrono::milliseconds(ms));
    return m_stopWake.wait_for(guard, real, [this] { return m_stop.load(); });
}

void ScanlinkSession::post(ScanlinkPost message)
{
    std::lock_guard guard(m_lock);
    if (m_window)
        m_window->Post(std::move(message));
}

int ScanlinkSession::DoSCLCommand(const char* name, std::uint32_t tag)
{
    if (!name)
        return 0;
    {
        // The scan controller drops a line while its instrument is away, so the step waiting for
        // the answer would wait for ever: refuse it here, where the caller can say so.
        std::lock_guard guard(m_lock);
        // Until a first record has been noted nothing is known of the instrument, and the line is
        // sent.
        if (m_haveLatest && HostRefusesScripts(m_latest))
            return 0;
    }
    SCAN_MSG request(kScanlinkSclLine, name);
    {
        // Booked before the send: the answer can be in the database before the reply is read.
        std::lock_guard guard(m_lock);
        // Sequence numbers have 16 bits and can recur. An old entry with the same number goes
        // first, so one number never stands for two tags.
        std::erase_if(m_tags, [&](const auto& entry) { return entry.first == request.sequence; });
        m_tags.emplace_back(request.sequence, tag);
        // The 65th entry pushes out the oldest; an answer to that send would then find tag 0.
        if (m_tags.size() > kTagBook)
            m_tags.pop_front();
        m_lastSequence = request.sequence;
        m_sent = true;
    }
    SCAN_MSG reply;
    // The entry stays booked even if the exchange fails or the reply refuses the line.
    return exchange(request, reply) && reply.status == kScanMsgAccepted ? 1 : 0;
}

int ScanlinkSession::DoCAECommand1()
{
    SCAN_MSG reply;
    return exchange(SCAN_MSG(kScanlinkInquiry), reply) && reply.status == kScanMsgAccepted ? 1 : 0;
}

void ScanlinkSession::NoteHostRecord(const HOST_STATUS& host)
{
    std::lock_guard guard(m_lock);
    m_latest = host;
    m_haveLatest = true;
}

void ScanlinkSession::GetInstrumentParameters(const void* answer, int* readings, float* temperature,
                                              std::string* text)
{
    if (!answer)
        return;
    HOST_STATUS host;
    std::memcpy(host.bytes, answer, kHostStatusSize);
    std::uint32_t sequence = os::loadLE32(os::bytesOf(std::span(host.bytes)), kHostLastSequence);
    {
        std::lock_guard guard(m_lock);
        m_currentTag = 0;
        // No match leaves tag 0. A match is not removed, so further records that carry the same
        // sequence still find their tag.
        for (const auto& [sent, tag] : m_tags)
            if (sent == sequence)
                m_currentTag = tag;
        // Only the most recent send counts as ours here, though older tags are still looked up
        // above.
        m_current = TranslateHostRecord(host, m_sent && sequence == m_lastSequence);
    }
    if (readings)
        std::copy(std::begin(m_current.readings), std::end(m_current.readings), readings);
    if (temperature)
        *temperature = m_current.temperature;
    if (text)
        *text = m_current.instrumentId;
    // A text is news only when it differs from the previous record's. The same text in ten records
    // in a row is offered once, but an empty one in between makes it news again.
    if (!m_current.autofocusText.empty() && m_current.autofocusText != m_lastAutofocus)
        m_pendingInfo = m_current.autofocusText;
    m_lastAutofocus = m_current.autofocusText;
}

int ScanlinkSession::OnFirstConnectToPelix(std::string* text, int* error)
{
    if (m_firstReported)
        return 0;
    // Only the first call reports, whatever the state is then; later ones return 0 and leave the
    // outputs alone.
    m_firstReported = true;
    bool away = m_current.downOrReboot;
    if (text)
        *text = away ? m_current.instrumentLine : std::string();
    if (error)
        *error = away ? 1 : 0;
    return 1;
}

int ScanlinkSession::GetCurErrorState(int* code, int* error, int* node, int* nodeCode, int) const
{
    if (code)
        *code = m_current.code;
    if (error)
        *error = m_current.errorFlag;
    if (node)
        *node = m_current.node;
    if (nodeCode)
        *nodeCode = m_current.nodeCode;
    // The outputs are filled in either case; 0 says that the record showed the controller down.
    return m_current.pelixDown ? 0 : 1;
}

int ScanlinkSession::GetPelixInfoMessage(std::string* text)
{
    if (m_pendingInfo.empty())
        return 0;
    if (text)
        *text = m_pendingInfo;
    // Handed out once: the next call returns 0 until GetInstrumentParameters() sets another text.
    m_pendingInfo.clear();
    return 1;
}

bool ScanlinkSession::connect()
{
    Pipe& pipe = *m_pipe;
    {
        // The lock covers only the connect itself. The exchange and disconnect() below take the
        // same non-recursive mutex and would deadlock if it were still held.
        std::lock_guard guard(pipe.lock);
        if (!pipe.client.Connect())
            return false;
    }
    SCAN_MSG reply;
    if (!exchange(SCAN_MSG(kScanlinkHello), reply) || reply.status != kScanMsgAccepted ||
        !pipe.status.Open()) {
        disconnect();
        return false;
    }
    (void)pipe.shutdown.open("~$PelixShutdownEvent");
    (void)pipe.hostEvent.open("~$HostStatusEvent");
    // The two events may fail to open without failing the connection; run() waits on whichever are
    // open.
    return true;
}

void ScanlinkSession::disconnect()
{
    Pipe& pipe = *m_pipe;
    std::lock_guard guard(pipe.lock);
    pipe.client.Close();
    pipe.status.Close();
    pipe.shutdown.close();
    pipe.hostEvent.close();
}

void ScanlinkSession::run()
{
    Pipe& pipe = *m_pipe;
    std::vector<std::byte> inst(kInstStatusSize);
    while (!m_stop) {
        if (!connect()) {
            if (waitStop(kRetryMs))
                break;
            continue;
        }
        // Only what happens from now on is news: older records and packets belong to another run
        // of this program.
        std::uint64_t seen = pipe.status.HostVersion();
        HOST_STATUS host;
        // The newest record is noted but not posted, so DoSCLCommand() can judge the instrument's
        // state at once.
        if (pipe.status.RetrieveHost(&host))
            NoteHostRecord(host);
        std::uint16_t lastPacket = 0;
        if (pipe.status.RetrieveInst(inst))
            lastPacket = packetWord(inst, CPktcodec::kPacketNumberOffset);
        post({kScanlinkConnectedMessage, nullptr, nullptr});
        bool gone = false;
        while (!m_stop && !gone) {
            std::vector<os::Waitable*> open;
            if (pipe.shutdown.isOpen())
                open.push_back(&pipe.shutdown);
            if (pipe.hostEvent.isOpen())
                open.push_back(&pipe.hostEvent);
            if (open.empty()) {
                if (waitStop(kWatchMs))
                    break;
            } else {
                // Waits 100 ms at most, so the stop flag, a closed peer and new packets are
                // noticed even when no event fires.
                os::WaitResult woke = os::waitForAny(open, kWatchMs);
                if (woke.status == os::WaitStatus::Signaled && open[woke.index] == &pipe.shutdown)
                    gone = true;
            }
            if (pipe.client.PeerGone())
                gone = true;
            if (gone || m_paused)
                continue;
            std::uint64_t latest = pipe.status.HostVersion();
            // After falling more than a whole ring behind, skip to the oldest version that can
            // still be there.
            if (latest > seen + kHostRingSize)
                seen = latest - kHostRingSize;
            for (; seen < latest; ++seen) {
                auto copy = std::make_shared<HOST_STATUS>();
                // A version that cannot be read is passed over; seen moves on regardless, so it is
                // not tried again.
                if (!pipe.status.RetrieveHostVersion(seen + 1, copy.get()))
                    continue;
                NoteHostRecord(*copy);
                post({kScanlinkAnswerMessage, copy, nullptr});
            }
            if (pipe.status.RetrieveInst(inst) &&
                packetWord(inst, CPktcodec::kTypeOffset) == CPktcodec::kScanDataType) {
                std::uint16_t number = packetWord(inst, CPktcodec::kPacketNumberOffset);
                if (number != lastPacket) {
                    lastPacket = number;
                    // The message gets its own copy, since inst is overwritten by the next read.
                    post({kScanlinkPacketMessage, nullptr,
                          std::make_shared<const std::vector<std::byte>>(inst)});
                }
            }
        }
        disconnect();
        // A requested stop alone posts no gone message; only a lost connection does, followed by a
        // pause before the next connect.
        if (gone) {
            post({kScanlinkGoneMessage, nullptr, nullptr});
            if (waitStop(kRetryMs))
                break;
        }
    }
}

ScanlinkSession& TheScanlink()
{
    static ScanlinkSession session;
    return session;
}
