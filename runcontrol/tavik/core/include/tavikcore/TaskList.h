// TaskList.h -- the workflow's tasks: which are enabled, which runs, which comes next, and the
// post-prerun wait that the injection must follow within.
//
// The task list window draws this state; its timers count on os::Clock (the window polls
// `PollTimers`), so tests drive the wait with a manual clock and a run can be scaled.
#pragma once

#include <os/Clock.h>

#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <ui/Types.h>

class CTaskList {
public:
    static constexpr UINT kWaitTimer = 11;
    static constexpr UINT kBlinkTimer = 12;
    static constexpr int kBlinkMilliseconds = 250;

    CTaskList();
    virtual ~CTaskList() = default;
    CTaskList(const CTaskList&) = delete;
    CTaskList& operator=(const CTaskList&) = delete;

    /// One row per protocol of the current application; special rows found; row 0 selected.
    void FillTasks();
    int GetCount() const { return int(m_rows.size()); }
    /// The row's text ("" for none); with `reduce` the injection task's text is its bare name.
    std::string GetTaskName(int row, BOOL reduce) const;
    BOOL IsTaskEnabled(int row) const;
    /// A row started out of its turn (an override) becomes enabled; redrawn when it changed.
    void EnableTask(int row);
    /// The rows' texts as of the last fill, copied under the lock: for the remote-control thread,
    /// which must not reach into the list while the window thread fills it.
    std::vector<std::string> GetTaskNamesSnapshot() const;
    /// Whether starting `name` ends the post-prerun wait.
    static BOOL IsWaitEndingTask(const std::string& name);
    /// The row of "Inject Samples and Run" in the current application, -1 when it has none.
    static int FindInjectionTask();
    int GetPrepareRow() const { return m_nPrepare; }
    int GetInjectRow() const { return m_nInject; }
    int GetStoreRow() const { return m_nStore; }
    int GetReplaceRow() const { return m_nReplace; }
    int GetFocusRow() const { return m_nFocus; }
    int GetPrerunRow() const { return m_nPrerun; }
    int GetNextRow() const { return m_nNext; }
    int GetRunningRow() const;
    int GetLastFinishedRow() const { return m_nLastFinished; }
    int GetCurSel() const { return m_nSelected; }
    BOOL IsBlinkOn() const { return m_bBlink; }

    void SelectRow(int row);
    void SelectNextTask();
    /// A row starts running (blinking), or none runs (-1).
    void SetActiveTask(int row, BOOL immediateRepaint);
    void StopBlink();
    /// The running task has finished (at `end`, null: now); with `allowWait` a prerun starts the wait.
    void TaskFinished(const std::time_t* end, BOOL allowWait);
    /// Enables the rows by the workflow string of the last finished task.
    void UpdateTaskStates();
    /// The row whose workflow string `UpdateTaskStates` reads next, as if it had finished.
    void SetLastFinishedRow(int row) { m_nLastFinished = row; }
    /// After a restart: the state read from the activity log.
    void RestoreState(const std::string& protocol, BOOL waiting, BOOL expired,
                      const std::string& restoredTask, const std::time_t* end);
    void Reset();

    /// The time-expired flag read under the lock, which the returned guard keeps until it ends.
    std::unique_lock<std::mutex> LockAndGetTimeExpired(BOOL& expired);
    void SetTimeExpired(BOOL expired);
    BOOL IsTimeExpired() const;
    void StopWaitTimer();
    BOOL StartWaitTimer(UINT milliseconds);
    /// What is left of the wait, none when no wait runs.
    std::optional<os::Clock::duration> GetWaitLeft() const;
    const std::string& GetWaitedForTask() const { return m_csWaitedFor; }

    void OnTimer(UINT id);
    /// Runs `OnTimer` for every timer whose time has come on the process clock.
    void PollTimers();
    /// Whether the wait or the blink has a time to come.
    BOOL HasTimers() const;
    void OnWaitExpired(std::time_t when);

    /// The wall time, moving with the process clock from the moment the list was made (or set).
    std::time_t Now() const;
    void SetWallTime(std::time_t now);

protected:
    // What the list asks of the windows around it; the window overrides them.
    virtual void Repaint(BOOL immediate) { (void)immediate; }
    virtual void RepaintRow(int row) { (void)row; }
    /// The selection moved: the task view shows the selected task's instructions.
    virtual void SelectionChanged() { }
    /// The next task was selected: the main frame lays out its page again.
    virtual void NextTaskSelected() { }
    /// The task view decides again whether Start is enabled.
    virtual void StartStateChanged() { }
    /// The command log drops its highlight when the running mark stops.
    virtual void ClearCommandHighlight() { }
    /// The post-prerun time of the extra run parameters, minutes.
    virtual int GetPostPrerunMinutes() { return 0; }
    virtual BOOL IsAutomationMode() { return FALSE; }
    /// Adds an activity log row with the time `when`.
    virtual BOOL LogActivity(const std::string& status, const std::string& protocol, std::time_t when)
    {
        (void)status;
        (void)protocol;
        (void)when;
        return TRUE;
    }
    /// The main frame's message function.
    virtual int ShowMessage(const std::string& text, unsigned type);
    /// A timer could not be made; the window's timers always can.
    virtual BOOL CanSetTimer(UINT id)
    {
        (void)id;
        return TRUE;
    }

private:
    static bool IsAmong(const std::vector<std::string>& tasks, const std::string& name);

    std::vector<std::string> m_rows;
    std::vector<std::string> m_rowSnapshot; // under m_lock
    std::vector<BOOL> m_enabled; // one per row, however many protocols an application has
    int m_nSelected = -1;
    int m_nLastFinished = -1;
    int m_nRunning = -1; // under m_lock
    int m_nNext = -1;
    int m_nPrepare = -1, m_nInject = -1, m_nStore = -1, m_nReplace = -1, m_nFocus = -1, m_nPrerun = -1;
    std::vector<std::string> m_prerunTasks, m_waitEndingTasks;
    BOOL m_bBlink = FALSE; // under m_lock

    std::optional<os::Clock::time_point> m_waitDue, m_blinkDue; // under m_lock
    BOOL m_bResumedWait = FALSE;
    std::string m_csWaitedFor;
    BOOL m_bExpiryPending = FALSE;
    std::string m_csRestoredTask;
    std::time_t m_expiryTime = 0;
    BOOL m_bExpiredBefore = FALSE;
    BOOL m_bTimeExpired = FALSE; // under m_lock
    mutable std::mutex m_lock;

    std::time_t m_wallAnchor;
    os::Clock::time_point m_clockAnchor;
};
