// TaskListTest.cpp -- the workflow tasks' states and the post-prerun wait on a manual clock.
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/TaskList.h>

#include <os/Clock.h>
#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Rows: 0 Matrix Fill and Prerun, 1 Prerun Only, 2 Inject Samples and Run, 3 Store Capillaries,
// 4 Replace Capillaries, 5 Focus Capillaries.
constexpr const char* kProtocols = "[Applications]\nSequencing\tS\nGenotyping\tG\n"
                                   "[Sequencing Protocols]\n"
                                   "N/A\t210000\n"
                                   "Matrix Fill and Prerun\t012000\n"
                                   "Prerun Only\t012000\n"
                                   "Inject Samples and Run\t111200\n"
                                   "Store Capillaries\t111110\n"
                                   "Replace Capillaries\t210000\n"
                                   "Focus Capillaries\t111110\n"
                                   "[Genotyping Protocols]\n"
                                   "N/A\t000000\n"
                                   "Focus Capillaries\t000000\n"
                                   "Inject Samples and Run\t000000\n"
                                   "Matrix Fill and Prerun\t000000\n"
                                   "Prerun Only\t000000\n"
                                   "Store Capillaries\t000000\n"
                                   "Replace Capillaries\t000000\n";

// One LogActivity call. The time is kept so that a test can tell when a wait ran out from when
// that was logged.
struct Logged {
    std::string status, protocol;
    std::time_t when;
};

// Replaces the hooks through which the task list reaches its surroundings. A test sets minutes and
// automation as inputs and reads the other members as the outcome, so no settings, activity log or
// window are needed.
class RecordingTaskList : public CTaskList {
public:
    int minutes = 30;
    BOOL automation = FALSE;
    std::vector<Logged> logged;
    std::vector<std::string> messages;
    // Counts repaint requests whatever the row, so the blink test can check that they stop.
    int repaintedRows = 0;

protected:
    int GetPostPrerunMinutes() override { return minutes; }
    BOOL IsAutomationMode() override { return automation; }
    BOOL LogActivity(const std::string& status, const std::string& protocol, std::time_t when) override
    {
        logged.push_back({status, protocol, when});
        return TRUE;
    }
    // Answers at once, so no test waits for a user. These texts stay apart from the fixture's
    // boxes, which collect what goes through the ui handler.
    int ShowMessage(const std::string& text, unsigned) override
    {
        messages.push_back(text);
        return IDOK;
    }
    void RepaintRow(int) override { ++repaintedRows; }
};

// Runs the list on a manual clock over the Sequencing table, so a wait of half an hour passes in
// one call to pass().
class TaskListTest : public ::testing::Test {
protected:
    static constexpr std::time_t kStart = 1'800'000'000;
    // Matches the row order of the Sequencing table and so also the digit positions in its
    // strings. N/A is not a row: its string gives the state before a task has finished. Genotyping
    // orders its rows differently, so these values do not fit it.
    enum { kMatrix, kPrerun, kInject, kStore, kReplace, kFocus };

    void SetUp() override
    {
        CSampleioNaming::SetInstrumentType(kInstrument96);
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            boxes.emplace_back(text);
            return IDOK;
        });
        // Installed before the list is made and removed after the list is destroyed, so the list
        // spends its whole life on the manual clock.
        os::setClock(&clock);
        const std::string folder = root.path().string() + "/";
        std::ofstream(folder + "Protocols.ini") << kProtocols;
        tables = std::make_unique<CMacrosAndApps>(folder);
        ASSERT_TRUE(tables->LoadProtocols()) << (boxes.empty() ? "" : boxes[0]);
        tables->SetCurrentApplication(0);
        list = std::make_unique<RecordingTaskList>();
        list->SetWallTime(kStart);
        list->FillTasks();
    }
    void TearDown() override
    {
        // The list goes first, while the clock it ran on is still installed; the global clock
        // pointer is then cleared before the clock member is destroyed.
        list.reset();
        os::setClock(nullptr);
        ui::setMessageBoxHandler(m_previous);
    }
    // A task started and finished as the protocol events drive it.
    void run(int row, std::chrono::minutes takes = 1min)
    {
        list->SetActiveTask(row, FALSE);
        pass(takes);
        // pass() has already polled by now, so a wait that runs out within the task's time is
        // noticed while the task still counts as running.
        list->TaskFinished(nullptr, TRUE);
    }
    // Polls once after the whole jump, so a test that needs a state in between has to advance in
    // smaller steps.
    void pass(os::Clock::duration d)
    {
        clock.advance(d);
        list->PollTimers();
    }

    testkit::TempRoot root;
    std::vector<std::string> boxes;
    os::ManualClock clock;
    std::unique_ptr<CMacrosAndApps> tables;
    std::unique_ptr<RecordingTaskList> list;

private:
    ui::MessageBoxHandler m_previous;
};

TEST_F(TaskListTest, WorkflowStringsEnableTheRowsAndRecommendTheNext)
{
    ASSERT_EQ(list->GetCount(), 6);
    const std::vector<std::string> names = list->GetTaskNamesSnapshot();
    ASSERT_EQ(names.size(), 6u);
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(names[std::size_t(row)], list->GetTaskName(row, FALSE));
    EXPECT_TRUE(CTaskList::IsWaitEndingTask("Matrix Fill and Prerun"));
    EXPECT_FALSE(CTaskList::IsWaitEndingTask("Sleep After Run"));
    EXPECT_EQ(list->GetPrerunRow(), kPrerun);
    EXPECT_EQ(list->GetStoreRow(), kStore);
    // No row of this table is the prepare task, and -1 stands for a missing row.
    EXPECT_EQ(list->GetPrepareRow(), -1);
    // Start string "210000": Matrix Fill recommended, Prerun Only enabled, the rest disabled.
    EXPECT_EQ(list->GetNextRow(), kMatrix);
    // The selection moves along with the recommended row.
    EXPECT_EQ(list->GetCurSel(), kMatrix);
    // A 2 both enables and recommends its row, a 1 enables it and a 0 disables it.
    const BOOL start[] = {TRUE, TRUE, FALSE, FALSE, FALSE, FALSE};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(list->IsTaskEnabled(row), start[row]) << row;

    run(kFocus, 0min); // Focus's "111110" enables rows 0 to 4 and recommends none
    EXPECT_EQ(list->GetNextRow(), -1);
    EXPECT_FALSE(list->IsTaskEnabled(kFocus));
    EXPECT_TRUE(list->IsTaskEnabled(kReplace));
    // The string "012000" now applies: row 0 is disabled, row 1 enabled and row 2 recommended.
    run(kPrerun);
    EXPECT_EQ(list->GetNextRow(), kInject);
    EXPECT_EQ(list->GetCurSel(), kInject);
    EXPECT_FALSE(list->IsTaskEnabled(kMatrix));
    // Rows out of range are tolerated: -1 gives an empty name and 99 counts as disabled.
    EXPECT_EQ(list->GetTaskName(-1, TRUE), "");
    EXPECT_FALSE(list->IsTaskEnabled(99));
}

TEST_F(TaskListTest, TheWaitRunsOutDuringAnotherTaskAndIsLoggedWhenItEnds)
{
    run(kPrerun);
    // The full 30 minutes are left although the prerun itself took one, because the wait starts
    // when the task finishes.
    ASSERT_EQ(list->GetWaitLeft(), std::chrono::duration_cast<os::Clock::duration>(30min));
    EXPECT_EQ(list->GetWaitedForTask(), "Prerun Only");
    const std::time_t prerunEnd = list->Now();

    list->SetActiveTask(kStore, FALSE);
    pass(30min); // runs out while Store Capillaries runs: nothing shown yet
    EXPECT_TRUE(list->messages.empty());
    EXPECT_TRUE(list->logged.empty());
    // The wait is already over here, but telling the user and logging it are held back until the
    // running task finishes.
    EXPECT_FALSE(list->GetWaitLeft());
    pass(15min);
    list->TaskFinished(nullptr, TRUE);
    ASSERT_EQ(list->logged.size(), 1u);
    EXPECT_EQ(list->logged[0].status, "Expired");
    EXPECT_EQ(list->logged[0].protocol, "Prerun Only");
    // The wait ended at kStart + 31 minutes, while the log entry is written 15 minutes later, at
    // kStart + 46.
    EXPECT_EQ(list->logged[0].when, prerunEnd + 30 * 60) << "the time it ran out, not when the task ended";
    EXPECT_EQ(list->messages, std::vector<std::string>{"The Post-Prerun time expired."});
    EXPECT_TRUE(list->IsTimeExpired());
    // Store Capillaries' own "111110" recommends no row, so this recommendation comes from the
    // expiry.
    EXPECT_EQ(list->GetNextRow(), kPrerun);
    EXPECT_EQ(list->GetCurSel(), kPrerun);
}

TEST_F(TaskListTest, StartingTheInjectionEndsTheWait)
{
    run(kPrerun);
    pass(10min);
    // 20 minutes of the wait are left at this point. Starting the injection drops them, so the 60
    // minutes that follow bring neither a log entry nor a message.
    list->SetActiveTask(kInject, FALSE);
    EXPECT_FALSE(list->GetWaitLeft());
    pass(60min);
    list->TaskFinished(nullptr, TRUE);
    EXPECT_TRUE(list->logged.empty());
    EXPECT_TRUE(list->messages.empty());
    EXPECT_FALSE(list->IsTimeExpired());
}

TEST_F(TaskListTest, AnIdleExpiryIsToldAtOnceButQuietlyUnderAutomation)
{
    list->automation = TRUE;
    run(kPrerun);
    pass(30min);
    ASSERT_EQ(list->logged.size(), 1u);
    // No task is running, so the expiry is logged in the same poll that notices it and both times
    // agree.
    EXPECT_EQ(list->logged[0].when, list->Now());
    // Automation suppresses the message, while the log entry and the expired flag remain.
    EXPECT_TRUE(list->messages.empty());
    BOOL expired = FALSE;
    {
        // The flag comes back through the reference together with a held lock; the block releases
        // that lock before the list is used again.
        auto lock = list->LockAndGetTimeExpired(expired);
        EXPECT_TRUE(lock.owns_lock());
    }
    EXPECT_TRUE(expired);
    list->SetActiveTask(kMatrix, FALSE); // a new prerun clears the expiry
    EXPECT_FALSE(list->IsTimeExpired());
}

TEST_F(TaskListTest, ARestartKeepsWhatIsLeftOfTheWait)
{
    const std::time_t tenMinutesAgo = kStart - 10 * 60;
    list->RestoreState("Prerun Only", TRUE, FALSE, "Prerun Only", &tenMinutesAgo);
    EXPECT_EQ(list->GetLastFinishedRow(), kPrerun);
    EXPECT_EQ(list->GetRunningRow(), -1);
    EXPECT_EQ(list->GetNextRow(), kInject);
    // 10 of the 30 minutes had passed before the restart, which leaves 20.
    ASSERT_EQ(list->GetWaitLeft(), std::chrono::duration_cast<os::Clock::duration>(20min));
    pass(20min);
    ASSERT_EQ(list->logged.size(), 1u);
    EXPECT_EQ(list->logged[0].when, tenMinutesAgo + 30 * 60) << "the restored wait's own expiry time";

    // A wait that ran out while the program was not running fires after 10 ms.
    list->Reset();
    // Reset() works on the list's state, not on this recording, so it is emptied here for the
    // count below to cover the second restore alone.
    list->logged.clear();
    const std::time_t longAgo = list->Now() - 45 * 60;
    list->RestoreState("Prerun Only", TRUE, FALSE, "Prerun Only", &longAgo);
    // The wait was 15 minutes overdue. It gets a short timer instead of expiring inside
    // RestoreState, and the log still carries the time it really ran out.
    ASSERT_EQ(list->GetWaitLeft(), std::chrono::duration_cast<os::Clock::duration>(10ms));
    pass(10ms);
    ASSERT_EQ(list->logged.size(), 1u);
    EXPECT_EQ(list->logged[0].when, longAgo + 30 * 60);

    // An end time that could not be read restarts the whole wait.
    list->Reset();
    list->RestoreState("Prerun Only", TRUE, FALSE, "Prerun Only", nullptr);
    EXPECT_EQ(list->GetWaitLeft(), std::chrono::duration_cast<os::Clock::duration>(30min));
}

TEST_F(TaskListTest, AnExpiryBeforeTheRestartRecommendsThePrerun)
{
    // With the expired flag set and no task waited for, no timer starts and the old expiry is not
    // logged a second time.
    list->RestoreState("Prerun Only", TRUE, TRUE, "", nullptr);
    EXPECT_FALSE(list->GetWaitLeft());
    EXPECT_EQ(list->GetNextRow(), kPrerun) << "instead of the injection that Prerun Only's string names";
    EXPECT_TRUE(list->logged.empty());
    // A name that is no row restores nothing.
    list->Reset();
    list->RestoreState("No Such Task", TRUE, FALSE, "No Such Task", nullptr);
    EXPECT_EQ(list->GetLastFinishedRow(), -1);
    EXPECT_FALSE(list->GetWaitLeft());
}

TEST_F(TaskListTest, TheRunningRowBlinksUntilItFinishes)
{
    list->SetActiveTask(kInject, FALSE);
    EXPECT_EQ(list->GetRunningRow(), kInject);
    EXPECT_FALSE(list->IsBlinkOn());
    pass(250ms);
    EXPECT_TRUE(list->IsBlinkOn());
    pass(250ms);
    EXPECT_FALSE(list->IsBlinkOn());
    // Each 250 ms step flips the blink once and asks for one repaint; the count then stays at 2
    // after the task has finished.
    EXPECT_EQ(list->repaintedRows, 2);
    list->TaskFinished(nullptr, TRUE);
    pass(1s);
    EXPECT_EQ(list->repaintedRows, 2);
}

TEST_F(TaskListTest, TheInjectionTaskFollowsTheApplication)
{
    EXPECT_EQ(CTaskList::FindInjectionTask(), kInject);
    tables->SetCurrentApplication(1);
    // The lookup follows the current application at once, before the list is refilled. Genotyping
    // lists Focus Capillaries first and the injection second, hence row 1.
    EXPECT_EQ(CTaskList::FindInjectionTask(), 1);
    // The list's own row numbers are taken from the new table by this call.
    list->FillTasks();
    EXPECT_EQ(list->GetInjectRow(), 1);
    EXPECT_EQ(list->GetFocusRow(), 0);
}

TEST_F(TaskListTest, MoreThanTwentyTasksEachKeepTheirFlag)
{
    // The start string has 25 digits, one for each row: 24 zeros and a 2 for the last.
    std::string protocols = "[Applications]\nBig\tS\n[Big Protocols]\nN/A\t" + std::string(24, '0') + "2\n";
    for (const char* name : {"Inject Samples and Run", "Matrix Fill and Prerun", "Prerun Only",
                             "Store Capillaries", "Replace Capillaries", "Focus Capillaries"})
        protocols += std::string(name) + "\t" + std::string(25, '1') + "\n";
    // Adds 19 filler tasks to the six named ones, which makes 25 rows.
    for (int i = 6; i < 25; ++i)
        protocols += "Task " + std::to_string(i) + "\t" + std::string(25, '1') + "\n";
    const std::string folder = root.path().string() + "/big/";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "Protocols.ini") << protocols;
    CMacrosAndApps big(folder);
    ASSERT_TRUE(big.LoadProtocols()) << (boxes.empty() ? "" : boxes[0]);
    big.SetCurrentApplication(0);
    list->FillTasks();
    ASSERT_EQ(list->GetCount(), 25);
    EXPECT_TRUE(list->IsTaskEnabled(24));
    // Row 20 also lies past the first twenty but has a 0, so the flag of row 24 must not show up
    // on it.
    EXPECT_FALSE(list->IsTaskEnabled(20));
    EXPECT_EQ(list->GetNextRow(), 24);
    EXPECT_EQ(list->GetCurSel(), 24);
}

} // namespace
