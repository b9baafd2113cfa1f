// TavikStatus.cpp -- remote commands checked and answered on the framework's thread; the work is
// posted to the main window. The user wait runs on a thread of its own.
#include <tavikcore/TavikStatus.h>

#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/TavikDoc.h>

#include <platewise/RunIds.h>

#include <algorithm>
#include <atomic>

namespace {

// Checks numbered remote commands against the host's state and answers with S_OK or a refusal code
// and text. Accepted work is left in m_csRemoteCommand and announced to the main window; until
// ClearRemoteCommand empties that slot, further work is refused as busy. A second thread sleeps
// until a wait is armed, its command is done and the next request is there, then posts
// kWaitCompleted. m_commandLock guards the command text, m_stateLock the wait flags and
// m_eventLock the thread's events.
constexpr int kNoCommand = 0;
constexpr int kDefinePlateCode = 1;
constexpr int kRunProtocolCode = 2;
constexpr int kStopCode = 3;
constexpr int kListCode = 4;
constexpr int kWaitCode = 8;
constexpr int kAbortCode = 9;
constexpr int kIgnoreCode = 11;
constexpr int kThreePartCode = 12;
constexpr int kPlateSamples = 96;
constexpr const char* kPrerunOnly = "Prerun Only";

std::atomic<CTavikStatus*> g_status{nullptr};

std::string textOf(BSTR* strings, int i)
{
    return com::fromBstr(strings[i]);
}

void replaceSlot(BSTR* strings, int i, const std::string& text)
{
    // The array owns its strings, so the old one is freed before the slot is overwritten.
    // SysFreeString accepts null, so an empty slot is fine, but an uninitialised one is not.
    SysFreeString(strings[i]);
    strings[i] = CTavikStatus::ToBstr(text);
}

} // namespace

std::string CTavikStatusHost::GetLastRunId()
{
    std::string plate, run;
    CTavikDoc::GetLastPlateRun(&plate, &run);
    return run;
}

std::vector<std::string> CTavikStatusHost::GetProtocolList()
{
    return CMacrosAndApps::GetProtocolList();
}

CTavikStatus::CTavikStatus(CTavikStatusHost& host) : m_host(host)
{
    // The user wait's thread lives as long as the object; each wait arms it once.
    m_waitThread = std::thread([this] { WaitThread(); });
    g_status = this;
}

CTavikStatus::~CTavikStatus()
{
    CTavikStatus* self = this;
    // Clears the global pointer only if it still names this object, so a status object created
    // later stays reachable.
    g_status.compare_exchange_strong(self, nullptr);
    // Stop serving before the members the command operation uses go away.
    Detach();
    {
        // The flag is set under the lock the thread holds while it tests its condition. Otherwise
        // the change could fall between that test and the sleep, and join would wait forever.
        const std::lock_guard events(m_eventLock);
        m_bShutdown = true;
    }
    m_eventChanged.notify_all();
    m_waitThread.join();
}

CTavikStatus* CTavikStatus::Get()
{
    return g_status;
}

BSTR CTavikStatus::ToBstr(const std::string& text)
{
    return com::toBstr(text);
}

HRESULT CTavikStatus::Refuse(HRESULT code, const char* text)
{
    m_csErrorText = text;
    return code;
}

HRESULT CTavikStatus::ExecuteCommand(void* /*unused*/, int* kind, int* command, int capacity, int* count,
                                     BSTR* strings)
{
    // kind and count carry input as well as output. The inputs are copied and both are zeroed at
    // once, so a path that returns no strings reports none.
    const int argumentKind = *kind;
    *kind = 0;
    const int passed = *count;
    *count = 0;
    if (argumentKind == 0)
        return Refuse(kInternal, "Internal error");
    const int code = command[0];
    if (code == kNoCommand)
        return S_OK;
    // Codes 5 to 7 and those above 12 have no meaning here.
    if (code > kThreePartCode || (code > kListCode && code < kWaitCode))
        return Refuse(kInternal, "Internal Error");
    // Wait comes before the remote-control check because it has its own branch for a host without
    // remote control. It also runs without m_commandLock.
    if (code == kWaitCode)
        return Wait();

    // This lock must be recursive: ReleaseWait, FailWait and IsNextInSequence take it again on the
    // same thread.
    const std::lock_guard lock(m_commandLock);
    if (!m_host.IsRemoteControl())
        return Refuse(kDisconnected, "Tavik is disconnected");
    switch (code) {
    case kDefinePlateCode:
        return DefinePlate(argumentKind, command[1], passed, strings);
    case kRunProtocolCode:
        return RunProtocol(capacity, passed, count, strings);
    case kStopCode:
        ReleaseWait();
        m_host.PostToMainWindow(kStop, 0);
        return S_OK;
    case kListCode:
        return ListProtocols(capacity, count, strings);
    case kThreePartCode:
        return ThreePart(passed, strings);
    default: // 9 to 11: the client's answer to a box with abort, retry and ignore
        // Codes 9, 10 and 11 become 3, 4 and 5, the Windows values IDABORT, IDRETRY and IDIGNORE.
        m_host.PostToMainWindow(kRemoteAnswer, static_cast<WPARAM>(code - kAbortCode + 3));
        return S_OK;
    }
}

HRESULT CTavikStatus::DefinePlate(int kind, int names, int count, BSTR* strings)
{
    if (kind != 2)
        return Refuse(kInternal, "Internal error");
    if (m_host.IsTaskRunning())
        return Refuse(kBusy, "Tavik is busy");
    // Slot 0 holds the plate and the sample names follow, so 96 names need 97 strings. This must
    // hold before the loop below reads slots 1 to names.
    if (names < 0 || count != names + 1)
        return Refuse(kInternal, "Internal error");
    const std::string plate = textOf(strings, 0);
    std::string text = plate;
    if (names != 0) {
        // Either no names come at all or a full set of 96 with a plate name; a partly filled plate
        // is refused.
        if (names != kPlateSamples || plate.empty())
            return Refuse(kWrongSamples, "Wrong Sample Names");
        // A sample name becomes a file name and a FASTA header: it must be printable, not dots
        // only, and its file must fit the path limit.
        const int longest = m_host.GetMaxSampleNameLength(plate);
        for (int i = 1; i <= names; ++i) {
            const std::string name = textOf(strings, i);
            if (platewise::isWrongSampleName(name) || int(name.size()) > longest)
                return Refuse(kWrongSamples, "Wrong Sample Names");
            // Plate and names travel as one text with backslashes between them: "P1\a\b".
            text += "\\" + name;
        }
    }
    if (!m_host.PlateNameSyntax(plate))
        return Refuse(kWrongPlate, "Wrong Plate Name");
    // An earlier command still waits to be picked up, and storing this one would overwrite it.
    if (!m_csRemoteCommand.empty())
        return Refuse(kBusy, "Tavik is busy");
    DropNotices();
    m_csRemoteCommand = text;
    m_host.PostToMainWindow(kDefinePlate, 0);
    return S_OK;
}

// Serves two cases. With no wait under way it starts a task after checking its name, the host's
// state and the number. During a wait it accepts just the successor of the previous request and
// wakes the wait thread instead of posting kRunTask.
HRESULT CTavikStatus::RunProtocol(int capacity, int count, int* countOut, BSTR* strings)
{
    if (count == 0)
        return Refuse(kInternal, "Internal error");
    const std::string text = textOf(strings, 0);
    std::string task;
    int sequence = 0;
    SplitProtocolSequence(task, text, sequence);
    // The last run id is handed back even if the request is refused further down.
    if (capacity >= 2) {
        *countOut = 2;
        replaceSlot(strings, 1, m_host.GetLastRunId());
    }
    // The refusal texts go to automation clients, which match them byte for byte: keep the
    // spelling "Prorotcol".
    const BOOL waiting = IsWaiting();
    if (waiting) {
        // After "Prerun2" only "Prerun3" gets through.
        if (!IsNextInSequence(text))
            return Refuse(kWrongSequence, "Wrong Prorotcol Sequence");
        {
            // The flag tells FailWait that the request has come, while the event below lets the
            // thread go on. They have separate locks, taken one after the other and not nested.
            const std::lock_guard state(m_stateLock);
            m_bNextRequest = TRUE;
        }
        {
            const std::lock_guard events(m_eventLock);
            m_bNextRequestEvent = true;
        }
        m_eventChanged.notify_all();
    } else {
        const std::vector<std::string> tasks = m_host.GetTaskNames();
        if (task.empty() || std::find(tasks.begin(), tasks.end(), task) == tasks.end())
            return Refuse(kWrongProtocol, "Wrong Prorotcol Name");
        if (m_host.IsTaskRunning())
            return Refuse(kBusy, "Tavik is busy");
        // task differs from text when digits were split off. A new series must begin at 1:
        // "Prerun" and "Prerun1" start, "Prerun2" is refused.
        if (task != text && sequence != 1)
            return Refuse(kWrongSequence, "Wrong Prorotcol Sequence");
        if (m_host.IsWaitEndingTask(task))
            m_host.StopWaitTimer();
        if (m_host.IsTimeExpired()) {
            replaceSlot(strings, 0, kPrerunOnly);
            // Slot 1 may already hold the run id; the count is then 2 and must not shrink.
            if (*countOut == 0)
                *countOut = 1;
            return Refuse(kTimeExpired, "The Post-Prerun time expired.");
        }
    }
    if (!m_csRemoteCommand.empty())
        return Refuse(kBusy, "Tavik is busy");
    DropNotices();
    m_csRemoteCommand = task;
    // The full text with its number is kept, since IsNextInSequence compares the next request with
    // it; the command slot gets the bare task name.
    m_csRequest = text;
    if (!waiting)
        m_host.PostToMainWindow(kRunTask, 0);
    return S_OK;
}

HRESULT CTavikStatus::ListProtocols(int capacity, int* countOut, BSTR* strings)
{
    const std::vector<std::string> names = m_host.GetProtocolList();
    // Tested before any slot is replaced, so an array that is too short comes back unchanged.
    if (capacity < static_cast<int>(names.size()))
        return Refuse(kInternal, "Internal error");
    for (std::size_t i = 0; i < names.size(); ++i)
        replaceSlot(strings, static_cast<int>(i), names[i]);
    *countOut = static_cast<int>(names.size());
    return S_OK;
}

HRESULT CTavikStatus::ThreePart(int count, BSTR* strings)
{
    if (count != 3)
        return Refuse(kInternal, "Internal error");
    const std::string second = textOf(strings, 1);
    if (second.empty())
        return Refuse(kWrongPlate, "Wrong Plate Name");
    if (!m_csRemoteCommand.empty())
        return Refuse(kBusy, "Tavik is busy");
    DropNotices();
    m_csRemoteCommand = textOf(strings, 0) + "|" + second + "|" + textOf(strings, 2);
    m_host.PostToMainWindow(kThreePart, 0);
    return S_OK;
}

HRESULT CTavikStatus::Wait()
{
    // Set before the thread is armed, because the thread clears it when the wait ends. Set
    // afterwards, it could stay TRUE with no wait left to clear it.
    SetWaiting(TRUE);
    if (m_host.IsRemoteControl()) {
        CommandSuccessful();
    } else {
        // Nobody will send the next request: the scan controller's answer alone ends the wait.
        {
            const std::lock_guard state(m_stateLock);
            m_bNextRequest = TRUE;
        }
        // This guard ends with the branch, before StartWaitThread takes the same lock.
        const std::lock_guard events(m_eventLock);
        m_bNextRequestEvent = true;
    }
    m_eventChanged.notify_all();
    StartWaitThread();
    return S_OK;
}

std::string CTavikStatus::GetRemoteCommand()
{
    const std::lock_guard lock(m_commandLock);
    return m_csRemoteCommand;
}

void CTavikStatus::ClearRemoteCommand()
{
    const std::lock_guard lock(m_commandLock);
    m_csRemoteCommand.clear();
}

void CTavikStatus::BeginUserWait()
{
    if (!m_host.IsRemoteControl())
        return;
    SetWaiting(TRUE);
    CommandSuccessful();
    StartWaitThread();
}

void CTavikStatus::SetWaiting(BOOL waiting)
{
    const std::lock_guard state(m_stateLock);
    m_bWaiting = waiting;
}

BOOL CTavikStatus::IsWaiting()
{
    const std::lock_guard state(m_stateLock);
    return m_bWaiting;
}

void CTavikStatus::SignalCommandDone()
{
    {
        const std::lock_guard events(m_eventLock);
        m_bCommandDone = true;
    }
    m_eventChanged.notify_all();
}

// Ends a wait as failed by raising both events the thread may still lack. The failure flag must be
// set before them, or the thread could wake, find no failure and post kWaitCompleted. The timeout
// is reported only if the client's next request has already come.
void CTavikStatus::FailWait(BOOL report)
{
    const std::lock_guard lock(m_commandLock);
    BOOL nextArrived = FALSE;
    {
        const std::lock_guard state(m_stateLock);
        nextArrived = m_bNextRequest;
        m_bWaitFailed = TRUE;
    }
    if (report && nextArrived)
        FatalError("The drawer was not closed within the timeout period");
    {
        const std::lock_guard events(m_eventLock);
        m_bCommandDone = true;
        m_bNextRequestEvent = true;
    }
    m_eventChanged.notify_all();
}

void CTavikStatus::ReleaseWait()
{
    const std::lock_guard lock(m_commandLock);
    // With the previous request gone, no later text can count as its successor.
    m_csRequest.clear();
    if (IsWaiting())
        FailWait(FALSE);
}

void CTavikStatus::StartWaitThread()
{
    {
        const std::lock_guard events(m_eventLock);
        m_bArmed = true;
    }
    m_eventChanged.notify_all();
}

void CTavikStatus::WaitThread()
{
    for (;;) {
        {
            std::unique_lock events(m_eventLock);
            // The condition is tested again after every wake-up, so it does not matter in which
            // order the three flags arrive. Shutdown overrides them.
            m_eventChanged.wait(events, [this] {
                return m_bShutdown || (m_bArmed && m_bCommandDone && m_bNextRequestEvent);
            });
            if (m_bShutdown)
                return;
            // All three are used up together under the lock, so the next wait needs a fresh set.
            m_bArmed = false;
            m_bCommandDone = false;
            m_bNextRequestEvent = false;
        }
        BOOL failed = FALSE;
        {
            const std::lock_guard state(m_stateLock);
            failed = m_bWaitFailed;
            // Cleared before the message is posted, so the main window finds the wait over when it
            // handles kWaitCompleted.
            m_bWaiting = FALSE;
            m_bNextRequest = FALSE;
            m_bWaitFailed = FALSE;
        }
        if (!failed)
            m_host.PostToMainWindow(kWaitCompleted, 0);
    }
}

// Splits at the first digit: "Prerun12" gives "Prerun" and 12, "Prerun" gives 0. If anything but
// digits follows, as in "Pre1run", the name is emptied and the sequence is -1.
void CTavikStatus::SplitProtocolSequence(std::string& name, const std::string& text, int& sequence)
{
    const std::size_t digit = text.find_first_of("0123456789");
    name = text.substr(0, digit);
    sequence = 0;
    if (digit == std::string::npos)
        return;
    const std::string rest = text.substr(digit);
    if (rest.find_first_not_of("0123456789") != std::string::npos) {
        name.clear();
        sequence = -1;
        return;
    }
    // Digits beyond what an int holds cannot follow any sequence: they count as no sequence.
    long long value = 0;
    for (const char c : rest) {
        value = value * 10 + (c - '0');
        // Stopping here keeps value far from overflow however many digits come; 1000000000 itself
        // still passes. The name is kept in this case.
        if (value > 1000000000) {
            sequence = -1;
            return;
        }
    }
    sequence = static_cast<int>(value);
}

BOOL CTavikStatus::IsNextInSequence(const std::string& text)
{
    const std::lock_guard lock(m_commandLock);
    std::string name, previousName;
    int sequence = 0, previous = 0;
    SplitProtocolSequence(name, text, sequence);
    SplitProtocolSequence(previousName, m_csRequest, previous);
    // A plain "Prerun" counts as 0, so "Prerun1" may follow it. Without the test previous >= 0, a
    // plain name would count as successor of an unusable number, since -1 + 1 is 0.
    return !name.empty() && name == previousName && previous >= 0 && sequence == previous + 1;
}
