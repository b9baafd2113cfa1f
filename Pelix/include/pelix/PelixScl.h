// PelixScl.h -- the SCL script task: executes SCL lines and scripts and follows the instrument.
#pragma once

#include <pelix/PelixPorts.h>
#include <pelix/PelixTask.h>
#include <pelix/PelixUtils.h>

#include <os/Clock.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

struct SCAN_MSG;
struct IRSP_TYPE;
class CPelixRemoteBase;

/// The tasks the SCL task posts to.
struct SclLinks {
    ScanPort scan;
    TaskPort watchDog;
    TaskPort proc;
    TaskPort multiCast;
    TaskPort test;
};

/// Executes SCL: a control queue (notifications, the end message) and a request queue
/// (SCAN_MSG records, which the task owns once posted). Requests go to the instrument one at a
/// time through the scan task, each awaited with a time-out and three resends; node commands
/// are followed until their node is idle or has failed.
class PelixScl : public PelixTask {
public:
    explicit PelixScl(SclLinks links);
    ~PelixScl() override;

    /// Makes both queues (10 and 80 entries) and resets the task's state.
    void Init() override;
    void Release() override;
    /// Posts to the control queue; a task without queues counts as success.
    int PostControl(MSGID id, std::uintptr_t p1 = 0, std::uintptr_t p2 = 0, std::uintptr_t p3 = 0,
                    std::uintptr_t p4 = 0, std::uintptr_t p5 = 0);
    /// An instrument answer (message 32) with the words the scan task adds to it.
    int PostControl(MSGID id, std::unique_ptr<IRSP_TYPE> packet, std::uintptr_t w1 = 0, std::uintptr_t w2 = 0,
                    std::uintptr_t w3 = 0);
    using PelixTask::Post;
    int Post(MSGID id, std::uintptr_t p1 = 0, std::uintptr_t p2 = 0, std::uintptr_t p3 = 0,
             std::uintptr_t p4 = 0, std::uintptr_t p5 = 0) override;
    /// Every control post rings the bell the loop waits on.
    int Send(QMSG msg) override;
    /// Posts a request under its own id (a task without a queue takes it as done and drops it);
    /// 0 for no request or a refused post.
    int PostRequest(std::unique_ptr<SCAN_MSG> msg);
    ZQQueue* RequestQueue() { return m_requests.get(); }
    /// At the service's end: aborts what runs and drops the remote-control object.
    void Shutdown();

    /// Closes the open script and stops what runs on the instrument (a scan, a pause, autofocus);
    /// the reason goes to the clients with the script's end.
    void AbortSCL(int reason);

    /// The last instrument state this task heard of (59 down .. 62 scanning).
    int State() const { return m_state; }

    /// Interprets an awaited instrument answer; takes the packet when it hands it on (the pointer
    /// is then null). Words are the message's second to fourth.
    void HandleResponse(std::unique_ptr<IRSP_TYPE>& packet, std::uintptr_t w1, std::uintptr_t w2,
                        std::uintptr_t w3);

protected:
    unsigned Entry() override;
    int NextMessage(QMSG& msg) override;

private:
    SclLinks m_links;
    SclPort m_self; ///< node requests it makes itself queue behind the clients' requests
    friend class PelixSclProbe;

    // The main loop's parts.
    int HandleMessage(QMSG& msg, bool fromRequests);
    // HandleMessage's steps by kind of message; each answers whether the message was its kind.
    struct Request;
    bool onInstrumentRequest(Request& request);
    bool onRunNews(Request& request);
    bool onInstrumentState(QMSG& msg);
    void instrumentReady();
    void handleClientLine(SCAN_MSG& msg);
    /// Runs one line; `parsed` (owned from here) is the record when the caller parsed it already,
    /// with `id` its message id. 0 for a line that cannot run here.
    int ExecuteLine(const char* line, int id, std::unique_ptr<SCAN_MSG> parsed = nullptr);
    /// Parses a line into `record` and answers the parse error, `id` its message id. A script
    /// name is only checked: its script runs line by line, and as a macro area its scan-head,
    /// filter and beam lines would be refused.
    static int parseLine(const char* line, int& id, SCAN_MSG& record);
    // ExecuteLine's steps: the line run by its kind, then completed or left in progress.
    enum class LineRun {
        NotThisKind, ///< the line is not of the step's kind
        Refused, ///< the line cannot run here
        Finished, ///< done, nothing to complete
        Sent ///< sent on: completed now or in progress
    };
    LineRun runInstrumentLine(int id, std::unique_ptr<SCAN_MSG>& record);
    LineRun runScriptLine(const char* line, int id, std::unique_ptr<SCAN_MSG>& record, bool& timed);
    void lineSent(int id, bool timed);
    bool handleDataSet(SCAN_MSG& msg);
    void startPause(const SCAN_MSG& msg);
    void startScan(QMSG& msg, SCAN_MSG& request);
    int ReadNextLine(std::string& line, int& id, int& error);
    bool OpenScript(const std::string& name);
    void closeScript();
    void ClearState();
    void SendToInstrument(std::unique_ptr<SCAN_MSG> record);
    bool AckTimedOut() const;
    /// Loads the template when the acquisition parameters' method locates against it; false when
    /// the line is aborted for want of it (the autofocus goes on with an empty one).
    bool templateForDaq(const SCAN_MSG& request, const char* failText);
    bool ReadTemplate();
    bool WriteTemplate();
    bool IsNodeCommand(const SCAN_MSG& msg) const;
    void lineCompleted();
    void markNodeBusy(int node);

    // Instrument answers and node tracking.
    void DispatchNodeResponse(std::unique_ptr<IRSP_TYPE>& packet);
    void UpdateByteStatus(std::unique_ptr<IRSP_TYPE>& packet);
    void HandleNodeError(std::unique_ptr<IRSP_TYPE>& packet);
    void ReportNodeError(int node, const IRSP_TYPE& packet);
    void RequestNodeStatus(int node);
    void SendNodeLine(const char* text);
    int PollInstrument();
    void SweepNodeStatus();
    void ReportHardwareError(int status);
    void autoFocusStopped();

    // Hand-overs: a refused post ends the service (its record goes with the message).
    void toScan(std::unique_ptr<SCAN_MSG> msg, int line);
    void toOwnRequests(std::unique_ptr<SCAN_MSG> msg, int line);
    void toWatchDog(MSGID id, std::unique_ptr<SCAN_MSG> msg, int line);
    void toProc(MSGID id, std::uintptr_t p1, std::uintptr_t p2, std::uintptr_t p3, std::uintptr_t p4,
                int line);
    void toMultiCast(MSGID id, std::uintptr_t p1, std::uintptr_t p2, int line, std::uintptr_t p3 = 0);
    void toTest(MSGID id, int line);
    void postOwn(MSGID id, int line);
    void refused(int line);
    void status(const char* text, int line);
    void flushRequests();
    long secondsSince(os::Clock::time_point then) const;

    void ring();
    std::unique_ptr<ZQQueue> m_requests;
    std::mutex m_bellLock;
    std::condition_variable m_bell;
    unsigned m_rings = 0;
    bool m_fromRequests = false; ///< the message being handled came from the request queue

    // The task thread's state.
    int m_state = 59;
    std::int64_t m_awaited = -1;
    os::Clock::time_point m_sentAt{};
    int m_retries = 0;
    std::unique_ptr<SCAN_MSG> m_saved;
    std::string m_line;
    std::FILE* m_script = nullptr;
    std::string m_scriptName;
    bool m_inProgress = false;
    bool m_hold = false;
    bool m_dataFileOpen = false;
    bool m_autoFocusRunning = false;
    bool m_templateLoaded = false;
    bool m_templatePending = false;
    bool m_polling = false;
    bool m_pauseActive = false;
    os::Clock::time_point m_pauseStart{};
    float m_pauseMinutes = 0;
    os::Clock::time_point m_markA{};
    os::Clock::time_point m_markB{};
    int m_rotation = 7;
    os::Clock::time_point m_lastInquiry{};
    os::Clock::time_point m_lastSweep{};
    std::array<std::uint8_t, kNodeCount> m_nodeStatus{};
    int m_currentNode = kNoNode;
    int m_errorNode = kNoNode;
    std::array<std::uint16_t, 192> m_template{};
    std::unique_ptr<CPelixRemoteBase> m_remote;
};
