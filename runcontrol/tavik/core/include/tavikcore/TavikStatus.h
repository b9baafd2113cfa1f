// TavikStatus.h -- the program's side of remote control: checks each remote command, answers at
// once, keeps the accepted command for the main window and runs the user wait.
//
// What it needs of the windows (the task list, the plate catalog box, the main window's message
// queue, the remote-control switch) comes through `CTavikStatusHost`, which the main frame
// implements; tests give a fake.
#pragma once

#include <remotelink/TavikRemoteBase.h>

#include <ui/Types.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CTavikStatusHost {
public:
    virtual ~CTavikStatusHost() = default;
    /// The remote-control switch (`CTavikApp::m_static_bRemoteControl`).
    virtual BOOL IsRemoteControl() = 0;
    /// The task list's row texts, a snapshot taken under the task list's lock: the remote thread
    /// never sends to the list box.
    virtual std::vector<std::string> GetTaskNames() = 0;
    /// A task of the task list runs.
    virtual BOOL IsTaskRunning() = 0;
    /// The task is one that ends the post-prerun wait: then the wait timer is stopped and the
    /// time-expired flag cleared (`CTaskList::StopWaitTimer`, `SetTimeExpired(FALSE)`).
    virtual BOOL IsWaitEndingTask(const std::string& task) = 0;
    virtual void StopWaitTimer() = 0;
    /// The task list's time-expired flag, read under its lock.
    virtual BOOL IsTimeExpired() = 0;
    /// The plate catalog box's plate-name check (`CPlateCatalogBoxTavik::PlateNameSyntax`).
    virtual BOOL PlateNameSyntax(const std::string& plate) = 0;
    /// The longest sample name whose file, in the run folder of `plate`, keeps within the path
    /// limit (`platewise::maxSampleNameLength` under the catalog's file-system path).
    virtual int GetMaxSampleNameLength(const std::string& plate)
    {
        (void)plate;
        return 259;
    }
    /// Posts a message to the main window (thread-safe, `ui::postMessage`).
    virtual void PostToMainWindow(UINT message, WPARAM wParam) = 0;
    /// The current application's last run ID (`CTavikDoc::GetLastPlateRun`).
    virtual std::string GetLastRunId();
    /// The current application's protocol names in order (`CMacrosAndApps::GetProtocolList`).
    virtual std::vector<std::string> GetProtocolList();
};

class CTavikStatus : public CTavikRemoteBase {
public:
    // Messages posted to the main window.
    static constexpr UINT kDefinePlate = 0x837;
    static constexpr UINT kRunTask = 0x838;
    static constexpr UINT kStop = 0x839;
    static constexpr UINT kRemoteAnswer = 0x83A; // wParam 3 abort, 4 retry, 5 ignore
    static constexpr UINT kWaitCompleted = 0x83B;
    static constexpr UINT kThreePart = 0x83C;

    // Result codes; the text goes to the error text.
    static constexpr HRESULT kBusy = static_cast<HRESULT>(0x80040203u);
    static constexpr HRESULT kDisconnected = static_cast<HRESULT>(0x80040204u);
    static constexpr HRESULT kInternal = static_cast<HRESULT>(0x80040206u);
    static constexpr HRESULT kTimeExpired = static_cast<HRESULT>(0x80040208u);
    static constexpr HRESULT kWrongPlate = static_cast<HRESULT>(0x80040209u);
    static constexpr HRESULT kWrongProtocol = static_cast<HRESULT>(0x8004020au);
    static constexpr HRESULT kWrongSequence = static_cast<HRESULT>(0x8004020bu);
    static constexpr HRESULT kWrongSamples = static_cast<HRESULT>(0x8004020cu);

    explicit CTavikStatus(CTavikStatusHost& host);
    ~CTavikStatus() override;

    /// The process-wide object while one exists (the main frame makes it in automation mode).
    static CTavikStatus* Get();

    HRESULT ExecuteCommand(void* unused, int* kind, int* command, int capacity, int* count,
                           BSTR* strings) override;

    /// Copies / empties the pending command under the command lock.
    std::string GetRemoteCommand();
    void ClearRemoteCommand();
    /// The lock the main frame's remote-control switch and the engine take (recursive).
    std::recursive_mutex& GetCommandLock() { return m_commandLock; }

    /// After a user command was sent: with remote control on, the wait starts.
    void BeginUserWait();
    void SetWaiting(BOOL waiting);
    BOOL IsWaiting();
    /// The scan controller finished the command the wait is for.
    void SignalCommandDone();
    /// The wait ends without success; with `report` and the client's next request already in, the
    /// client is told the drawer was not closed.
    void FailWait(BOOL report);
    /// A stop or the end of a step: the request text is forgotten and a wait fails quietly.
    void ReleaseWait();
    /// Starts the wait on the object's wait thread (which runs as long as the object).
    void StartWaitThread();

    /// name = text up to the first digit; sequence = the digits' value (0 without), or -1 with an
    /// empty name when anything but digits follows.
    static void SplitProtocolSequence(std::string& name, const std::string& text, int& sequence);
    BOOL IsNextInSequence(const std::string& text);
    /// A new BSTR of the text.
    static BSTR ToBstr(const std::string& text);

private:
    HRESULT Refuse(HRESULT code, const char* text);
    HRESULT DefinePlate(int kind, int names, int count, BSTR* strings);
    HRESULT RunProtocol(int capacity, int count, int* countOut, BSTR* strings);
    HRESULT ListProtocols(int capacity, int* countOut, BSTR* strings);
    HRESULT ThreePart(int count, BSTR* strings);
    HRESULT Wait();
    void WaitThread();

    CTavikStatusHost& m_host;
    std::string m_csRemoteCommand; // under m_commandLock
    std::string m_csRequest; // under m_commandLock
    std::recursive_mutex m_commandLock;
    std::mutex m_stateLock;
    BOOL m_bWaiting = FALSE; // under m_stateLock
    BOOL m_bNextRequest = FALSE;
    BOOL m_bWaitFailed = FALSE;
    // The two auto-reset events of the wait: a signal before the thread waits stays set.
    std::mutex m_eventLock;
    std::condition_variable m_eventChanged;
    bool m_bCommandDone = false; // under m_eventLock
    bool m_bNextRequestEvent = false; // under m_eventLock
    bool m_bArmed = false; // under m_eventLock: a wait was started
    bool m_bShutdown = false; // under m_eventLock
    std::thread m_waitThread;
};
