// TaskList.cpp -- the workflow tasks' states and the post-prerun wait.
#include <tavikcore/ActivityHistory.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/Messages.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TaskList.h>
#include <tavikcore/TextUtil.h>
#include <tavikcore/WorkflowStrings.h>

#include <ui/MessageBoxTypes.h>

#include <algorithm>
#include <chrono>

using namespace tavik;
using std::chrono::milliseconds;

namespace {

// The blink is for the operator's eye: its period is real time, however fast the process clock
// runs (a fast clock would toggle it between two looks of the poll, and leave the row blank at
// random). A manual clock takes the period as it is.
os::Clock::duration blinkPeriod()
{
    // On a clock ten times as fast as real time, one clock second is 0.1 real seconds, so the
    // period is stretched tenfold. A zero result keeps the pace at 1 and avoids a division by
    // zero.
    const auto realSecond = std::chrono::duration<double>(os::clock().toReal(std::chrono::seconds(1)));
    const double pace = realSecond.count() > 0 ? 1.0 / realSecond.count() : 1.0;
    return std::chrono::duration_cast<os::Clock::duration>(
        std::chrono::duration<double, std::milli>(CTaskList::kBlinkMilliseconds * pace));
}

} // namespace

CTaskList::CTaskList() : m_wallAnchor(std::time(nullptr)), m_clockAnchor(os::clock().now()) { }

// Wall time is the anchor plus the whole seconds the process clock has moved since, so it follows
// that clock when it runs fast or is set by hand.
std::time_t CTaskList::Now() const
{
    return m_wallAnchor +
           std::time_t(
               std::chrono::duration_cast<std::chrono::seconds>(os::clock().now() - m_clockAnchor).count());
}

// Both anchors move together; with the old clock anchor, the time already passed would be added to
// the new wall time.
void CTaskList::SetWallTime(std::time_t now)
{
    m_wallAnchor = now;
    m_clockAnchor = os::clock().now();
}

int CTaskList::ShowMessage(const std::string& text, unsigned type)
{
    return tavik::askMessage(text, type);
}

bool CTaskList::IsAmong(const std::vector<std::string>& tasks, const std::string& name)
{
    return std::find(tasks.begin(), tasks.end(), name) != tasks.end();
}

// Rebuilds the rows and all that depends on them. A special task missing from the list keeps -1 as
// its row. The states are updated last, since that step needs the rows, their enabled flags and
// the prerun row.
void CTaskList::FillTasks()
{
    m_rows = CMacrosAndApps::GetProtocolList();
    m_enabled.assign(m_rows.size(), FALSE);
    m_nPrepare = m_nInject = m_nStore = m_nReplace = m_nFocus = m_nPrerun = -1;
    const std::pair<const char*, int*> special[] = {
        {kStrPrerunOnly, &m_nPrerun},  {kStrPrepareCapillaries, &m_nPrepare},
        {kStr51401Inject, &m_nInject}, {kStr51425, &m_nStore},
        {kStr51426, &m_nReplace},      {kStr51414, &m_nFocus}};
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        for (const auto& [name, slot] : special)
            if (m_rows[row] == name)
                *slot = int(row);
    m_prerunTasks = splitList(kStr51497);
    m_waitEndingTasks = splitList(kStr51499);
    {
        // The copy is what GetTaskNamesSnapshot hands out under the lock; m_rows itself is used
        // without it.
        const std::lock_guard lock(m_lock);
        m_rowSnapshot = m_rows;
    }
    SelectRow(m_rows.empty() ? -1 : 0);
    UpdateTaskStates();
}

std::vector<std::string> CTaskList::GetTaskNamesSnapshot() const
{
    const std::lock_guard lock(m_lock);
    return m_rowSnapshot;
}

BOOL CTaskList::IsWaitEndingTask(const std::string& name)
{
    // Split once, on the first call, and separate from m_waitEndingTasks, so the answer does not
    // depend on FillTasks having run.
    static const std::vector<std::string> waitEnding = splitList(kStr51499);
    return IsAmong(waitEnding, name);
}

std::string CTaskList::GetTaskName(int row, BOOL reduce) const
{
    if (row < 0 || row >= GetCount())
        return {};
    const std::string& text = m_rows[std::size_t(row)];
    return reduce ? CActivityHistory::ReduceTaskName(text) : text;
}

BOOL CTaskList::IsTaskEnabled(int row) const
{
    return row >= 0 && row < GetCount() ? m_enabled[std::size_t(row)] : FALSE;
}

// A row that is already enabled causes no repaint or notice. The start state depends on the
// selected row, so only a change there is announced.
void CTaskList::EnableTask(int row)
{
    if (row < 0 || row >= GetCount() || m_enabled[std::size_t(row)])
        return;
    m_enabled[std::size_t(row)] = TRUE;
    RepaintRow(row);
    if (row == m_nSelected)
        StartStateChanged();
}

int CTaskList::FindInjectionTask()
{
    // Looked up each time: after an application switch the row belongs to the new application.
    const std::vector<std::string>& protocols = CMacrosAndApps::GetProtocolList();
    const auto it = std::find(protocols.begin(), protocols.end(), kStr51401Inject);
    return it == protocols.end() ? -1 : int(it - protocols.begin());
}

int CTaskList::GetRunningRow() const
{
    std::lock_guard lock(m_lock);
    return m_nRunning;
}

// A row out of range clears the selection to -1, and the change is announced in that case too.
void CTaskList::SelectRow(int row)
{
    m_nSelected = row >= 0 && row < GetCount() ? row : -1;
    SelectionChanged();
    Repaint(FALSE);
}

void CTaskList::SelectNextTask()
{
    if (m_nNext >= 0)
        SelectRow(m_nNext);
    NextTaskSelected();
}

// A row of 0 or more becomes the running task; a negative one means none is running. If no blink
// timer can be had, the user is told but the task still counts as running.
void CTaskList::SetActiveTask(int row, BOOL immediateRepaint)
{
    if (row >= 0) {
        if (!CanSetTimer(kBlinkTimer))
            ShowMessage(kStr53214, MB_ICONEXCLAMATION);
        else {
            std::lock_guard lock(m_lock);
            m_blinkDue = os::clock().now() + blinkPeriod();
        }
        if (IsAmong(m_waitEndingTasks, GetTaskName(row, TRUE))) {
            // The injection or a new prerun follows the prerun: its wait is over.
            StopWaitTimer();
            SetTimeExpired(FALSE);
        }
    } else
        StopBlink();
    {
        // The lock is released before the repaint: the mutex is not recursive, and GetRunningRow
        // takes it again.
        std::lock_guard lock(m_lock);
        m_bBlink = FALSE;
        m_nRunning = row;
    }
    Repaint(immediateRepaint);
}

void CTaskList::StopBlink()
{
    {
        std::lock_guard lock(m_lock);
        m_blinkDue.reset();
    }
    ClearCommandHighlight();
}

void CTaskList::TaskFinished(const std::time_t* end, BOOL allowWait)
{
    StopBlink();
    // Read before SetActiveTask(-1) below clears it. UpdateTaskStates then uses it to ask which
    // tasks may follow.
    const int finished = GetRunningRow();
    m_nLastFinished = finished;
    std::optional<long long> waitMs;
    if (allowWait) {
        // A resumed wait goes by the restored prerun's name, because the row restored as finished
        // may be a different protocol.
        const std::string name = m_bResumedWait ? m_csRestoredTask : GetTaskName(finished, TRUE);
        if (IsAmong(m_prerunTasks, name) && !m_bExpiredBefore) {
            m_csWaitedFor = name;
            const long long minutes = std::max(GetPostPrerunMinutes(), 0);
            waitMs = minutes * 60000;
            // With a 30-minute wait and a prerun that ended 600 seconds ago, 1200000 ms remain. A
            // wait already over gets 10 ms and not 0, because the timer below starts only for a
            // positive time; its expiry then takes the usual path.
            if (m_bResumedWait && end) {
                m_expiryTime = *end + std::time_t(minutes * 60);
                m_csWaitedFor = m_csRestoredTask;
                // A prerun end later than now (the clock was set back) counts as just now.
                const long long elapsed = std::max<long long>(Now() - *end, 0);
                // A wait that ran out while the program was not running ends at once.
                waitMs = elapsed >= minutes * 60 ? 10 : (minutes * 60 - elapsed) * 1000;
            }
        }
    }
    SetActiveTask(-1, FALSE);
    UpdateTaskStates();
    if (waitMs && *waitMs > 0 && !StartWaitTimer(UINT(std::min<long long>(*waitMs, 0xFFFFFFFFLL))))
        ShowMessage(kStr53214, MB_ICONEXCLAMATION);
}

// Each digit sets the row at the same index, and rows beyond the digits keep their state. 2 means
// enabled and next; if it occurs twice, the later row wins.
void CTaskList::UpdateTaskStates()
{
    const std::string digits = CMacrosAndApps::GetStatusDigits(m_nLastFinished);
    m_nNext = -1;
    for (std::size_t row = 0; row < m_rows.size() && row < digits.size(); ++row) {
        switch (digits[row]) {
        case '0':
            m_enabled[row] = FALSE;
            break;
        case '1':
            m_enabled[row] = TRUE;
            break;
        case '2':
            m_enabled[row] = TRUE;
            m_nNext = int(row);
            break;
        default:
            break; // keeps its state
        }
    }
    // A wait that had expired before the restart makes the prerun next in place of the digits'
    // choice. Clearing the flag limits this to one time.
    if (m_bExpiredBefore && IsTaskEnabled(m_nPrerun)) {
        m_bExpiredBefore = FALSE;
        m_nNext = m_nPrerun;
    }
    SelectNextTask();
    // Comes after the new states are in, because OnWaitExpired checks whether the prerun is
    // enabled and may replace the selection just made.
    if (m_bExpiryPending && !m_bResumedWait)
        OnWaitExpired(m_expiryTime);
    m_bExpiryPending = FALSE;
}

// Replays the end of the restored protocol: its row is set as running and TaskFinished does the
// rest, including the remaining wait. An empty or unknown protocol changes nothing, and expired
// takes precedence over waiting.
void CTaskList::RestoreState(const std::string& protocol, BOOL waiting, BOOL expired,
                             const std::string& restoredTask, const std::time_t* end)
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), protocol);
    if (protocol.empty() || it == m_rows.end())
        return;
    {
        std::lock_guard lock(m_lock);
        m_nRunning = int(it - m_rows.begin());
    }
    m_bResumedWait = waiting && !expired;
    m_bExpiredBefore = expired;
    m_csRestoredTask = restoredTask;
    TaskFinished(end, m_bResumedWait);
}

void CTaskList::Reset()
{
    StopWaitTimer();
    SetActiveTask(-1, TRUE);
    m_nLastFinished = -1;
    // Cleared before UpdateTaskStates, which would otherwise report a pending expiry from before
    // the reset.
    m_bResumedWait = m_bExpiryPending = m_bExpiredBefore = FALSE;
    m_csWaitedFor.clear();
    m_csRestoredTask.clear();
    SetTimeExpired(FALSE);
    UpdateTaskStates();
    StartStateChanged();
}

// The flag cannot change while the caller holds the returned lock. Until it is released, the
// caller must not use methods that take m_lock, or the thread blocks itself.
std::unique_lock<std::mutex> CTaskList::LockAndGetTimeExpired(BOOL& expired)
{
    std::unique_lock lock(m_lock);
    expired = m_bTimeExpired;
    return lock;
}

void CTaskList::SetTimeExpired(BOOL expired)
{
    std::lock_guard lock(m_lock);
    m_bTimeExpired = expired;
}

BOOL CTaskList::IsTimeExpired() const
{
    std::lock_guard lock(m_lock);
    return m_bTimeExpired;
}

void CTaskList::StopWaitTimer()
{
    std::lock_guard lock(m_lock);
    m_waitDue.reset();
}

BOOL CTaskList::StartWaitTimer(UINT milliseconds)
{
    if (!CanSetTimer(kWaitTimer))
        return FALSE;
    std::lock_guard lock(m_lock);
    m_waitDue = os::clock().now() + std::chrono::milliseconds(milliseconds);
    return TRUE;
}

// No value means no wait is set; zero means it is due but has not been polled yet.
std::optional<os::Clock::duration> CTaskList::GetWaitLeft() const
{
    std::lock_guard lock(m_lock);
    if (!m_waitDue)
        return std::nullopt;
    return std::max(*m_waitDue - os::clock().now(), os::Clock::duration::zero());
}

void CTaskList::PollTimers()
{
    const os::Clock::time_point now = os::clock().now();
    // The due times are read under the lock and acted on after it, since OnTimer takes the same
    // lock.
    bool wait = false, blink = false;
    {
        std::lock_guard lock(m_lock);
        wait = m_waitDue && *m_waitDue <= now;
        blink = m_blinkDue && *m_blinkDue <= now;
    }
    if (blink)
        OnTimer(kBlinkTimer);
    if (wait)
        OnTimer(kWaitTimer);
}

BOOL CTaskList::HasTimers() const
{
    std::lock_guard lock(m_lock);
    return m_waitDue || m_blinkDue;
}

void CTaskList::OnTimer(UINT id)
{
    if (id == kWaitTimer) {
        StopWaitTimer();
        if (GetRunningRow() >= 0) {
            // Told when the running task has finished, with the time it ran out.
            m_bExpiryPending = TRUE;
            m_expiryTime = Now();
            m_bResumedWait = FALSE;
        } else {
            // A resumed wait is logged with the time worked out from the prerun's end, not with
            // the moment the restarted program noticed it.
            OnWaitExpired(m_bResumedWait ? m_expiryTime : Now());
            m_bResumedWait = FALSE;
        }
    } else if (id == kBlinkTimer) {
        int running = -1;
        {
            std::lock_guard lock(m_lock);
            // StopBlink may have run since the poll looked; renewing only a time still set keeps
            // the blink from starting again.
            if (m_blinkDue)
                m_blinkDue = os::clock().now() + blinkPeriod();
            if (m_nRunning >= 0)
                m_bBlink = !m_bBlink;
            running = m_nRunning;
        }
        if (running >= 0)
            RepaintRow(running);
    }
}

void CTaskList::OnWaitExpired(std::time_t when)
{
    if (!m_csWaitedFor.empty()) {
        LogActivity(kStr51503, m_csWaitedFor, when);
        // Emptied so that one wait is logged once.
        m_csWaitedFor.clear();
    }
    SetTimeExpired(TRUE);
    if (!IsAutomationMode())
        ShowMessage(kStr53306, MB_ICONINFORMATION);
    if (IsTaskEnabled(m_nPrerun)) {
        m_nNext = m_nPrerun;
        SelectRow(m_nPrerun);
    }
}
