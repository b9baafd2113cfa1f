// WorkflowWindowsTest.cpp -- the task list and the activity log on the screen: the running row
// bold, the recommended one marked, the log's columns, and no override menu while a task runs.
#include <tavikui/HistoryList.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikui/TaskListBox.h>
#include <tavikcore/WorkflowStrings.h>

#include <os/Clock.h>
#include <testkit/TempRoot.h>
#include <ui/Commands.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include <wx/frame.h>

namespace {

// Puts a task list and an activity log in one frame and checks what they show, log and start.
// SetUp writes a small Protocols.ini to a temporary folder, loads it and fills the list; the
// logActivity hook passes what the task list reports on to the log, so a test can act on the one
// and read the other. The program's time comes from a manual clock that moves only when a test
// advances it. Popup menus are answered by a handler that a test installs before it opens one.
class WorkflowWindows : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        os::setClock(&clock);
        const std::string folder = root.path().string() + "/";
        std::string protocols = "[Applications]\nSequencing\tS\n[Sequencing Protocols]\nN/A\t012000\n";
        // The rows follow this order from 0: 1 is "Prerun Only", 2 "Inject Samples and Run", 3
        // "Store Capillaries". The tests address tasks by these numbers, and the N/A line takes no
        // row.
        for (const char* p : {"Matrix Fill and Prerun", "Prerun Only", "Inject Samples and Run",
                              "Store Capillaries", "Replace Capillaries", "Focus Capillaries"})
            protocols += std::string(p) + "\t012000\n";
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // LoadProtocols reads it. Only the first protocol gets a section of its own, with two
        // steps; the tests count on "Prerun Only" having one.
        std::ofstream(folder + "Protocols.ini") << protocols << "[Matrix Fill and Prerun]\nFill\nPrerun\n";
        tables = std::make_unique<CMacrosAndApps>(folder);
        ASSERT_TRUE(tables->LoadProtocols());
        tables->SetCurrentApplication(0);
        frame = new wxFrame(nullptr, wxID_ANY, "Workflow", wxDefaultPosition, wxSize(900, 420));
        tasks = new CTaskListBox(frame, 1042, wxPoint(8, 8), wxSize(200, 100));
        history = new CZQ_HistoryList(frame, 1041, wxPoint(8, 200), wxSize(870, 170));
        CTaskListBox::Hooks hooks;
        hooks.logActivity = [this](const std::string& status, const std::string& protocol, std::time_t when) {
            return history->AddActivity(status, TRUE, protocol, "", "", &when);
        };
        hooks.postPrerunMinutes = [] { return 30; };
        tasks->SetHooks(hooks);
        tasks->FillTasks();
        frame->Show();
        pump();
    }
    void TearDown() override
    {
        // The handlers capture locals of the test body by reference, and those are gone by now, so
        // the handler must go before anything else runs.
        ui::setPopupMenuHandler({});
        GuiTest::TearDown();
        // The clock is a member of the fixture: the global pointer has to be cleared before the
        // fixture is destroyed.
        os::setClock(nullptr);
    }

    testkit::TempRoot root;
    os::ManualClock clock;
    std::unique_ptr<CMacrosAndApps> tables;
    wxFrame* frame = nullptr;
    CTaskListBox* tasks = nullptr;
    CZQ_HistoryList* history = nullptr;
};

TEST_F(WorkflowWindows, RunningRowBoldNextMarkedAndTheLogShown)
{
    CHistoryState state;
    // Each line opens with a bar and holds six fields, one per column. "P7" in the last line is
    // therefore row 2, column 1, and the empty last field of the middle line must survive in
    // GetRowText.
    const std::vector<std::string> saved = {
        "|Prerun Only| | |Sent|12/14/26 01:00:00|Sequencing",
        "|Prerun Only| | |Done|12/14/26 01:10:00|",
        "|Inject Samples and Run|P7|Run01|Sent|12/14/26 01:20:00|Sequencing",
    };
    ASSERT_TRUE(history->LoadHistory(tavik::kStr51400, &saved, state));
    EXPECT_EQ(history->GetItemCount(), 3);
    EXPECT_EQ(history->GetColumnCount(), 6);
    EXPECT_EQ(history->GetItemText(2, 1), "P7");
    EXPECT_EQ(history->GetRowText(1), "|Prerun Only| | |Done|12/14/26 01:10:00|");
    history->SetWindowPos(8, 200, 870, 170);

    ASSERT_EQ(tasks->GetCount(), 6);
    EXPECT_EQ(tasks->GetNextRow(), 2);
    tasks->SetActiveTask(1, TRUE);
    clock.advance(std::chrono::milliseconds(250));
    // The window looks at the deadline on its own timer: wait for it, with a deadline of ours.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The time limit uses the steady clock because the manual one stands still here; with it, a
    // blink that never came would loop for ever.
    while (!tasks->IsBlinkOn() && std::chrono::steady_clock::now() < deadline)
        pump();
    EXPECT_TRUE(tasks->IsBlinkOn());
    EXPECT_EQ(tasks->GetListHeight(), tasks->GetSize().y);
    capture(frame);
    expectLegible(frame);
}

TEST_F(WorkflowWindows, TheExpiredWaitIsLoggedAndRightClickWhileRunningOpensNoMenu)
{
    CHistoryState state;
    const std::vector<std::string> none;
    ASSERT_TRUE(history->LoadHistory(tavik::kStr51400, &none, state));
    int menus = 0;
    // Answering 0 picks no command, so the handler only counts the menus that open.
    ui::setPopupMenuHandler([&](wxMenu&, wxPoint) {
        ++menus;
        return 0;
    });
    const int row = tasks->GetItemHeight();
    // Two pixels below the top edge of row 3; the later click hits row 4 in the same way.
    tasks->OnRButtonDown(wxPoint(5, row * 3 + 2));
    EXPECT_EQ(menus, 1) << "idle: the override menu opens";
    EXPECT_EQ(tasks->CTaskList::GetCurSel(), 3);

    tasks->SetActiveTask(1, FALSE);
    tasks->TaskFinished(nullptr, TRUE); // Prerun Only finished: the 30-minute wait runs
    tasks->SetActiveTask(3, FALSE);
    tasks->OnRButtonDown(wxPoint(5, row * 4 + 2));
    EXPECT_EQ(menus, 1) << "a running task: the row is selected, no menu";
    EXPECT_EQ(tasks->CTaskList::GetCurSel(), 4);

    // One minute past the 30 that postPrerunMinutes gives. PollTimers is called directly, so the
    // check does not wait for the window's own timer.
    clock.advance(std::chrono::minutes(31));
    tasks->PollTimers();
    EXPECT_EQ(history->GetRowCount(), 0) << "nothing while Store Capillaries runs";
    // The end of row 3's task lets the held expiry through, and it is logged under the task that
    // started the wait, not the one that just ended.
    tasks->TaskFinished(nullptr, TRUE);
    ASSERT_EQ(history->GetRowCount(), 1);
    EXPECT_EQ(history->GetItemText(0, 3), "Expired");
    EXPECT_EQ(history->GetItemText(0, 0), "Prerun Only");
    EXPECT_EQ(messages, std::vector<std::string>{"The Post-Prerun time expired."});
}

TEST_F(WorkflowWindows, StepMenuStartsThePickedStepAndOverrideGoesStraightOnForOneStep)
{
    std::vector<int> picks; // the commands the popup menus answer, in order
    int menus = 0;
    ui::setPopupMenuHandler([&](wxMenu& menu, wxPoint) {
        ++menus;
        // Each menu uses up one pick, even one it does not contain; such a pick is answered with
        // 0, so a wrong menu shows up in the recorded calls.
        const int pick = picks.empty() ? 0 : picks.front();
        if (!picks.empty())
            picks.erase(picks.begin());
        return menu.FindItem(pick) ? pick : 0;
    });
    std::vector<std::string> calls;
    CTaskListBox::Hooks hooks;
    hooks.startStep = [&](int row, int step) {
        calls.push_back("start " + std::to_string(row) + "/" + std::to_string(step));
    };
    hooks.overrideStep = [&](int row, int step) {
        calls.push_back("override " + std::to_string(row) + "/" + std::to_string(step));
    };
    tasks->SetHooks(hooks);

    tasks->SelectRow(0); // "Matrix Fill and Prerun": Fill, Prerun
    // The second step, since steps count from 0: it is recorded as "start 0/1".
    picks = {CTaskListBox::kFirstStepCommand + 1};
    EXPECT_TRUE(tasks->ShowStepMenu(0, FALSE));
    EXPECT_TRUE(calls.empty()) << "the picked step starts once its menu has closed";
    pump();
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(tasks->ShowStepMenu(1, FALSE)) << "one step: no menu";
    EXPECT_EQ(menus, 1);

    const int row = tasks->GetItemHeight();
    // Two picks for two menus: the override entry first, then the step in the menu that follows.
    picks = {CTaskListBox::kOverrideCommand, CTaskListBox::kFirstStepCommand};
    tasks->OnRButtonDown(wxPoint(5, 2));
    pump();
    picks = {CTaskListBox::kOverrideCommand};
    tasks->OnRButtonDown(wxPoint(5, row + 2)); // "Prerun Only" has one step: straight to the override
    pump();
    // One step menu, two menus for the override on row 0 and one for row 1 make four.
    EXPECT_EQ(menus, 4);
    EXPECT_EQ(calls, (std::vector<std::string>{"start 0/1", "override 0/0", "override 1/0"}));
}

} // namespace
