// Events.h -- the protocol engine: a step runs as a chain of short-lived events, one per position
// in the step's script, each handing its place to a successor when the next stimulus arrives.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ui/Types.h>

class CTavikDoc;
class CTavikViews;

/// A step's script line with its first-pass and last-pass clauses resolved; false on a syntax error.
bool ApplyStepConditions(std::string& line, bool firstPass, bool lastPass);

/// The script keyword with string id `id` as scripts write it, or "".
const char* KeywordText(int id);

class CEventInOut {
public:
    enum Kind { kStart = 0, kContinue = 1, kRepeat = 2, kSleepStart = 3, kAbort = 4, kDone = 5 };
    static constexpr int kRunId = 0, kCheckId = -1, kListingId = -2;

    virtual ~CEventInOut() = default;
    CEventInOut(const CEventInOut&) = delete;
    CEventInOut& operator=(const CEventInOut&) = delete;

    virtual BOOL OnError(int errorId, int code, int extra) = 0;
    virtual BOOL OnCommandDone() = 0;
    virtual BOOL OnInfoShown() { return TRUE; }
    /// The scan controller has closed the run's data set: its sample files are complete.
    virtual BOOL OnDataSetClosed() { return FALSE; }
    virtual std::string GetStepTitle() const { return {}; }

    static CEventInOut* FindEvent(int id);
    /// Whether the step's "Sent" row is in the activity log.
    BOOL IsLogged() const { return m_bLogged; }
    void SetLogged() { m_bLogged = TRUE; }
    /// Takes the event out of the registry; it is freed once the outermost handler has returned.
    static void DeleteEvent(CEventInOut* event);
    static void DeleteAllEvents();
    static void BeginCheck() { ms_bCheck = TRUE; }
    static void EndCheck() { ms_bCheck = FALSE; }
    static void BeginListing() { ms_bListing = TRUE; }
    static void EndListing() { ms_bListing = FALSE; }
    static BOOL IsChecking() { return ms_bCheck; }
    static BOOL IsListing() { return ms_bListing; }
    /// A protocol changed the installed arrays and disabled the plate catalog's buttons meanwhile.
    static void SetArraysChanged(BOOL changed) { ms_bArraysChanged = changed; }
    static BOOL IsArraysChanged() { return ms_bArraysChanged; }
    /// When the flag is set: the plate catalog box gets its buttons back and the flag is cleared.
    static void RestoreCatalogAfterArraysChange();
    static void SetDocument(CTavikDoc* document) { ms_document = document; }
    static CTavikDoc* GetDocument() { return ms_document; }

    /// The outside stimuli, delivered to the event registered under `id`; FALSE without one.
    static BOOL DeliverCommandDone(int id);
    static BOOL DeliverError(int id, int errorId, int code, int extra);
    static BOOL DeliverDataSetClosed(int id);

    int GetKind() const { return m_nKind; }
    int GetId() const { return m_nId; }
    BOOL IsRun() const { return m_bRun; }
    int GetProtocol() const { return m_nProtocol; }
    const char* GetPosition() const { return m_pPos; }
    int GetCommandsSent() const { return m_nCommandsSent; }
    int GetParsedCount() const { return m_nParsed; }
    int GetLoopIndex() const { return m_nLoopIndex; }
    int GetLoopCount() const { return m_nLoopCount; }
    BOOL IsInLoop() const { return m_bInLoop; }

protected:
    /// With a predecessor: takes over its state and its place in the registry.
    CEventInOut(int kind, CEventInOut* predecessor);
    void Register(int id);

    /// Keeps the replaced and deleted events alive while a handler of the chain still runs.
    class Dispatch {
    public:
        Dispatch();
        ~Dispatch();
        Dispatch(const Dispatch&) = delete;
        Dispatch& operator=(const Dispatch&) = delete;
    };

    int m_nKind = 0;
    BOOL m_bRun = FALSE;
    int m_nId = 0;
    const char* m_pPos = nullptr;
    const char* m_pEnd = nullptr;
    int m_nProtocol = 0;
    int m_nStep = 0;
    int m_nParsed = 0, m_nParsedBefore = 0, m_nKept = 0, m_nKeptBefore = 0;
    const char* m_pNextPos = nullptr;
    int m_nCommandsSent = 0;
    BOOL m_bLogged = FALSE;
    int m_nLoopSave[4] = {0, 0, 0, 0};
    const char* m_pLoopSavePos = nullptr;
    int m_nLoopIndex = 0, m_nLoopCount = 0;
    BOOL m_bInLoop = FALSE;

    static CTavikDoc* ms_document;

private:
    static std::uint16_t Key(int id) { return std::uint16_t(id); }
    static std::map<std::uint16_t, std::unique_ptr<CEventInOut>> ms_events;
    static std::vector<std::unique_ptr<CEventInOut>> ms_retired;
    static int ms_nDepth;
    static BOOL ms_bCheck, ms_bListing, ms_bArraysChanged;
};

class CEventOut : public CEventInOut {
public:
    struct CCommand {
        std::string m_csLine;
        std::string m_csComment;
    };
    class CCommandArray : public std::vector<CCommand> {
    public:
        void GetCommandLines(std::vector<std::string>& lines) const;
    };

    virtual BOOL ParseCommands(CCommandArray& commands);
    /// 1 done (result set), 0 failed, -1 deferred.
    virtual int ExecuteInstruction(const std::string& line, int& result, BOOL resume,
                                   const std::string& source);
    BOOL Execute(BOOL resume);
    BOOL OnInstructionResult(int result);
    /// Runs the next command, or ends the step when a continuing event has reached its end.
    BOOL Continue();
    /// The line as the scan controller gets it; false on a syntax error.
    bool PrepareLine(const std::string& line, std::string& prepared) const;
    std::string GetErrorContext() const;

    /// The scan controller's information text: TRUE "go on", FALSE "wait" until the main window
    /// is active again (then called with `show` to show the kept text).
    static BOOL CheckInfoMessage(BOOL show);

    static CCommandArray& GetCommands() { return ms_commands; }
    static const std::string& GetCurrentCommand() { return ms_csCurrentCommand; }
    static int GetCurrentKeyword() { return ms_nCurrentKeyword; }
    /// Forgets an open block; a new step starts outside any block.
    static void ResetBlock();
    /// What message 0x842 (a started program ended) does: the run's event, unless it is an
    /// abort, goes on with its next command. FALSE when there is none.
    static BOOL OnScriptEnded();
    /// Stops a started program's watcher from waiting further and posting 0x842. The program
    /// runs on and is reaped when it ends.
    static void KillScriptThread();

protected:
    using CEventInOut::CEventInOut;
    BOOL Fail(const std::string& text, bool withContext = true);
    BOOL CheckLoop(const std::string& line);
    BOOL SendCommands();
    BOOL ContinueWith(int kind);
    BOOL Stop(BOOL runAbort, const char* reason);
    void CloseLoop();
    /// Starts the program of a Run_Script command on the run; the event waits for 0x842.
    BOOL RunScript();

    static CCommandArray ms_commands;
    static std::string ms_csCurrentCommand;
    static int ms_nCurrentKeyword;
    static int ms_nBlockKeyword; // 0 none, else the string id of the open block's keyword
    static int ms_nBrace;
    static std::string ms_csInstruction; // the text of the current dialog keyword
    static std::string ms_csInfoMessage; // the information text waiting for the main window
};

class CEventSend : public CEventOut {
public:
    CEventSend(int kind, CEventInOut* predecessor);
    BOOL OnError(int errorId, int code, int extra) override;
    BOOL OnCommandDone() override;
    BOOL OnInfoShown() override;
    std::string GetStepTitle() const override;
    /// Parses the next command and drops what the command override does not select.
    BOOL ParseCommands(CCommandArray& commands) override;

    /// The lines of a scan controller error; TRUE for a node error.
    static BOOL GetErrorLines(int errorId, int node, int code, std::vector<std::string>& lines);
    /// The lines of the last error and whether it was a node error; a remote client answers
    /// the box after the handler that showed it has returned.
    static const std::vector<std::string>& GetLastErrorLines() { return ms_csaErrorLines; }

protected:
    CEventSend(int id, int step, int mode, int protocol);

private:
    BOOL AnswerError(int answer);
    static std::vector<std::string> ms_csaErrorLines;
    static BOOL ms_bNodeError;
    static int ms_nErrorId;
};

class CEventSendNew : public CEventSend {
public:
    /// Registers a new step's first event under `id`; mode 3 is the Sleep After Run step.
    static CEventSendNew* Create(int id, int step, int mode, int protocol);
    /// FALSE: the step did not start and the event is gone.
    BOOL Start();
    /// The plate ID an SNP injection started with, kept for the end of the run.
    static std::string ms_csCurrentPlateID;

private:
    CEventSendNew(int id, int step, int mode, int protocol) : CEventSend(id, step, mode, protocol) { }
    BOOL CheckTemperatures(CTavikViews& views, bool injection);
    BOOL PrepareSnpInjection(CTavikViews& views);
    BOOL ChangeInstalledArrays(CTavikViews& views);
    void ResetDisplays(CTavikViews& views);
};

class CEventAbort : public CEventOut {
public:
    explicit CEventAbort(CEventInOut* predecessor);
    BOOL Start();
    BOOL OnError(int errorId, int code, int extra) override;
    BOOL OnCommandDone() override;
    BOOL OnInfoShown() override;
    std::string GetStepTitle() const override;

private:
    /// FALSE after the message that the abort script holds more than one command or block.
    BOOL CheckSingleCommand();
};

class CEventStop : public CEventAbort {
public:
    CEventStop(CEventInOut* predecessor, BOOL runAbort, const char* reason);
    BOOL Start();
    const std::string& GetReason() const { return m_csReason; }

private:
    BOOL m_bRunAbort;
    std::string m_csReason;
};

class CEventDone : public CEventInOut {
public:
    CEventDone(CEventInOut* predecessor, BOOL normalEnd);
    BOOL OnError(int, int, int) override { return FALSE; }
    BOOL OnCommandDone() override { return FALSE; }
    /// Ends the step: the event leaves the registry. An injection that ran to its end while the
    /// scan controller still writes its sample files stays registered until they are complete.
    BOOL Start();
    BOOL OnDataSetClosed() override;
    /// The scan controller that was to close the run's data set is gone: the run ends without it,
    /// as one that did not run to its end (its files closed as far as they were written, none
    /// handed on), with `reason` in the activity log. FALSE when the event awaits no data set.
    BOOL EndWithoutDataSet(const char* reason);
    BOOL IsNormalEnd() const { return m_bNormalEnd; }
    /// Waiting for the scan controller to close the run's data set.
    BOOL IsAwaitingDataSet() const { return m_bAwaitingDataSet; }

private:
    /// The run's end: the named events, the run files and the spooler (EventDoneRun.cpp).
    void EndRun();
    BOOL AwaitsDataSet() const;
    BOOL m_bNormalEnd;
    BOOL m_bAwaitingDataSet = FALSE;
};
