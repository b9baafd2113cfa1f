// ScanlinkSession.h -- the run-control program's conversation with the scan controller: sending
// script names and inquiries on the pipe, following the host status record, and posting what
// changed to the program's main window.
#pragma once

#include <scanlink/HostAnswer.h>
#include <scanlink/ScanMsg.h>

#include <hoststate/ZQStatus.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

/// Messages posted to the main window.
inline constexpr unsigned kScanlinkPacketMessage = 0x464; ///< a new scan data packet
inline constexpr unsigned kScanlinkAnswerMessage = 0x465; ///< a host record version
inline constexpr unsigned kScanlinkConnectedMessage = 0x466; ///< the pipe answered our hello
inline constexpr unsigned kScanlinkGoneMessage = 0x467; ///< the scan controller is not running

/// Request ids of the pipe.
inline constexpr MSGID kScanlinkHello = 52;
inline constexpr MSGID kScanlinkSclLine = 25;
inline constexpr MSGID kScanlinkInquiry = 8;

/// One posted message; the answer or packet is the receiver's own copy.
struct ScanlinkPost {
    unsigned message = 0;
    std::shared_ptr<const HOST_STATUS> answer;
    std::shared_ptr<const std::vector<std::byte>> packet;
};

/// Where the posts go: the main window, which queues them for its own thread.
class ScanlinkWindow {
public:
    virtual ~ScanlinkWindow() = default;
    /// Called on the session's thread; must only queue.
    virtual void Post(ScanlinkPost post) = 0;
};

class ScanlinkSession {
public:
    /// Sends one request and waits for its reply; false when either fails.
    using Exchange = std::function<bool(const SCAN_MSG& request, SCAN_MSG& reply)>;

    ScanlinkSession();
    ~ScanlinkSession();
    ScanlinkSession(const ScanlinkSession&) = delete;
    ScanlinkSession& operator=(const ScanlinkSession&) = delete;

    /// Tests put another pipe in place of the scan controller's; no thread is started then.
    void SetExchange(Exchange exchange);

    /// Posts go to `window` (null: nowhere); the first call starts the thread that connects,
    /// says hello (retrying every second) and follows the status database.
    void SetWindow(ScanlinkWindow* window);
    /// While paused nothing is posted; host records wait in the database's ring.
    void Pause();
    void Resume();
    /// Ends the thread and closes the pipe.
    void Stop();

    /// Sends a script name with the caller's tag; nonzero when the scan controller took it. A
    /// name is refused while the last host record says it would be dropped unanswered.
    int DoSCLCommand(const char* name, std::uint32_t tag);
    /// The status inquiry; nonzero when the scan controller took it.
    int DoCAECommand1();

    /// Makes `answer` (a HOST_STATUS) the current answer and reads its readings, temperature and
    /// instrument identifier. Null pointers are skipped.
    void GetInstrumentParameters(const void* answer, int* readings, float* temperature, std::string* text);
    /// TRUE once, at the first answer: in state 59 or 60 with the instrument line and the error
    /// flag set, else with an empty text.
    int OnFirstConnectToPelix(std::string* text, int* error);
    int PelixAcquiringData() const { return m_current.acquiring; }
    int PelixPausing() const { return m_current.pausing; }
    int PelixDownOrReboot() const { return m_current.downOrReboot; }
    /// The tag sent with the sequence number the current answer finished; 0 for none of ours.
    std::uint32_t GetCurTagID() const { return m_currentTag; }
    /// The current answer's code, error flag, node and node code; nonzero unless the scan
    /// controller has said it is going down.
    int GetCurErrorState(int* code, int* error, int* node, int* nodeCode, int) const;
    /// Nonzero with a new autofocus text.
    int GetPelixInfoMessage(std::string* text);

    /// The watcher's step, public for tests: takes one host record as the latest.
    void NoteHostRecord(const HOST_STATUS& host);

private:
    bool exchange(const SCAN_MSG& request, SCAN_MSG& reply);
    void run();
    bool connect();
    void disconnect();
    void post(ScanlinkPost post);
    bool waitStop(std::uint32_t ms);

    std::mutex m_lock; // guards the fields below it up to m_current
    Exchange m_exchange;
    std::deque<std::pair<std::uint32_t, std::uint32_t>> m_tags; // sequence, tag
    std::uint32_t m_lastSequence = 0;
    bool m_sent = false;
    HOST_STATUS m_latest;
    bool m_haveLatest = false;
    ScanlinkWindow* m_window = nullptr;

    // Read and written on the caller's (the window's) thread only.
    HostAnswer m_current;
    std::uint32_t m_currentTag = 0;
    bool m_firstReported = false;
    std::string m_lastAutofocus;
    std::string m_pendingInfo;

    struct Pipe;
    std::unique_ptr<Pipe> m_pipe;
    std::thread m_thread;
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_stop{false};
    std::mutex m_stopLock;
    std::condition_variable m_stopWake;
};

/// The program's one session.
ScanlinkSession& TheScanlink();
