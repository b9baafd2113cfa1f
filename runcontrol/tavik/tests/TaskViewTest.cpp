// TaskViewTest.cpp -- the instrument-control page under a display: the arrangement of tabs and logs
// per instrument type, Start driven by the mouse (step menu, "Sent" row, buttons), a refused
// parameter, "Sleep After Run" and the picture of the page while a task runs.
#include <tavikui/CommandLog.h>
#include <tavikui/HistoryList.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikui/ParameterViews.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikui/TaskListBox.h>
#include <tavikui/TaskView.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/WorkflowStrings.h>

#include <os/Clock.h>
#include <platewise/PlateCatalogBox.h>
#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <ui/Commands.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>

#include "FakeViews.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/notebook.h>

namespace {

// The step event, its expansion and the scan controller are the engine's; here a start only
// records its step and lists a fixed script.
class TestTaskView : public ZQ_CTaskView1 {
public:
    using ZQ_CTaskView1::ZQ_CTaskView1;
    // A picked step 1 with command mode 0 reads "1/0". The list only grows, so its size also tells
    // whether a refused start got through.
    std::vector<std::string> sent; // "step/command mode" of each started step
    CCommandLog::CCommandArray script, abortScript;

protected:
    BOOL ListProtocolCommands(int protocol, int step) override
    {
        // Worked out before m_nListed is changed, or the comparison would always find the same
        // protocol. Starting from -1, a listing of protocol 1 is new, a second one is not, and a
        // call with -1 is never new and keeps the remembered number.
        const BOOL newProtocol = protocol != -1 && protocol != m_nListed;
        if (protocol != -1)
            m_nListed = protocol;
        (void)step;
        ShowCommandListing(script, abortScript, protocol == -1, newProtocol);
        return TRUE;
    }
    int m_nListed = -1;
    BOOL CanStart(BOOL) override { return TRUE; }
    // Recording the step and returning TRUE makes the view treat it as started; no instrument
    // event is raised, so a test ends the run itself through OnProtocolFinished or ResetToTask.
    BOOL StartProtocolEvent(int step, int commandMode) override
    {
        sent.push_back(std::to_string(step) + "/" + std::to_string(commandMode));
        return TRUE;
    }
    BOOL RunEventExists() override { return TRUE; }
    BOOL IsRunEventLogged() override { return FALSE; }
    void SetRunEventLogged() override { }
};

// The main frame passes the pages' requests on to the view.
class PageViews : public FakeViews {
public:
    // Set by makeView to the view created last. SelectParameterTab uses it without a check, so no
    // page may ask for a tab before that.
    ZQ_CTaskView1* view = nullptr;
    int selectAll = 0;
    void SelectParameterTab(int tab) override { view->SelectParameterTab(tab); }
    void SelectAllSteps() override { ++selectAll; }
};

// Row numbers in the task list, in the order in which SetUp writes the protocols.
constexpr int kMatrix = 0, kPrerun = 1, kInject = 2, kStore = 3;

// Each test gets its own folder, clock, document and hidden frame. The instrument type, options,
// automation flag and parameter limits are shared by the whole program, so SetUp or TearDown puts
// them back.
class TaskViewWindow : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The view's time is driven by hand from here on: it moves only when a test calls advance,
        // which keeps time-dependent drawing repeatable.
        os::setClock(&clock);
        parameterLimits() = {};
        savedType = CSampleioNaming::GetInstrumentType();
        const std::string folder = root.path().string() + "/";
        // Every task enabled but "Focus Capillaries"; the injection recommended.
        std::string protocols = "[Applications]\nSequencing\tS\n[Sequencing Protocols]\nN/A\t112110\n";
        for (const char* p : {"Matrix Fill and Prerun", "Prerun Only", "Inject Samples and Run",
                              "Store Capillaries", "Replace Capillaries", "Focus Capillaries"})
            protocols += std::string(p) + "\t112110\n";
        // The section at the end gives "Matrix Fill and Prerun" two steps, which is why Start on
        // that row opens the step menu. "Prerun Only" has no such section and starts directly.
        std::ofstream(folder + "Protocols.ini") << protocols << "[Matrix Fill and Prerun]\nFill\nPrerun\n";
        std::string instructions;
        for (const char* p : {"Matrix Fill and Prerun", "Inject Samples and Run", "Store Capillaries",
                              "Replace Capillaries", "Focus Capillaries"})
            instructions += "[" + std::string(p) + "]\nFollow the steps on the screen.\n";
        std::ofstream(folder + "instructions.ini")
            << instructions
            << "[Prerun Only]\nLoad the buffer and water reservoirs.\nClose the instrument door.\n";
        // Created only now because the folder comes from the temporary root and both files have to
        // be complete before they are loaded.
        tables = std::make_unique<CMacrosAndApps>(folder);
        ASSERT_TRUE(tables->LoadProtocols());
        ASSERT_TRUE(tables->LoadInstructions()) << (messages.empty() ? "" : messages.back());
        tables->SetCurrentApplication(0);
        doc.m_csDataSystemPath = folder;
        frame = new wxFrame(nullptr, wxID_ANY, "Instrument Control", wxDefaultPosition, wxSize(1160, 640));
    }
    void TearDown() override
    {
        // The handler set by a test captures that test's local variables by reference. They are
        // gone by now, so it is removed before anything else can open a menu.
        ui::setPopupMenuHandler({});
        GuiTest::TearDown();
        CSampleioNaming::SetInstrumentType(savedType);
        CProtocolOptions::Get() = CProtocolOptions();
        CPlateCatalogBoxTavik::SetAutomation(0);
        parameterLimits() = {};
        // The clock is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        os::setClock(nullptr);
    }
    TestTaskView* makeView(CInstrumentType type)
    {
        // The type has to be set before Create, which picks the tabs, logs and run form to build
        // from it.
        CSampleioNaming::SetInstrumentType(type);
        // The view becomes a child window of the frame, which then owns it; a test that wants it
        // gone earlier calls Destroy instead of delete.
        auto* view = new TestTaskView(&views);
        views.view = view;
        const wxSize size = frame->GetClientSize();
        EXPECT_TRUE(view->Create(frame, 59648, CRect(0, 0, size.x, size.y)));
        EXPECT_FALSE(view->IsShown()) << "the main frame shows the page with its tab";
        return view;
    }
    void show(TestTaskView* view)
    {
        view->Show();
        frame->Show();
        // Pending size events are handled first, so that RecalcLayout works with the real size of
        // the shown frame; the second pump lets the new layout be drawn.
        pump();
        view->RecalcLayout();
        pump();
    }
    // Valid values on both pages.
    static void fillPages(TestTaskView* view)
    {
        view->GetRunPage()->m_state.m_values = {120, 20, 20,    0,  60, 0,  0, {600, 650, 0, 0},
                                                40,  60, 10.5f, 12, 2,  30, 5};
        view->GetSleepPage()->m_state.m_values = {12, 25};
        // FALSE copies the values from the page state into the controls. Start reads the controls
        // back, so values set only in m_values would be lost.
        view->UpdateAllData(FALSE);
    }
    void clickRow(TestTaskView* view, int row)
    {
        CTaskListBox* list = view->GetTaskList();
        // Aims at the middle of the row: with an item height of 20, row 2 is clicked at y = 50.
        // This counts from the top of the list, so the list must not be scrolled.
        click(list, wxPoint(20, row * list->GetItemHeight() + list->GetItemHeight() / 2));
        pump();
    }
    void clickStart(TestTaskView* view)
    {
        wxWindow* start = view->GetDlgItem(ZQ_CTaskView1::IDC_START);
        click(start, wxPoint(start->GetClientSize().x / 2, start->GetClientSize().y / 2));
        pump();
    }
    static std::vector<std::string> tabTexts(wxNotebook* tabs)
    {
        std::vector<std::string> texts;
        for (size_t i = 0; i < tabs->GetPageCount(); ++i)
            texts.push_back(tabs->GetPageText(i).utf8_string());
        return texts;
    }

    // The folder is declared first and so removed last, after the tables and the document that use
    // it are gone.
    testkit::TempRoot root;
    os::ManualClock clock;
    CInstrumentType savedType = kInstrument96;
    std::unique_ptr<CMacrosAndApps> tables;
    CTavikDoc doc;
    PageViews views;
    wxFrame* frame = nullptr;
};

TEST_F(TaskViewWindow, EachInstrumentTypeKeepsItsArrangementOfTabsAndLogs)
{
    using V = ZQ_CTaskView1;
    // The two 96 types share one set of controls and the 384 type has its own. The hidden column
    // names the other set.
    const struct {
        CInstrumentType type;
        int parameterTabs, logTabs, activityLog;
        std::vector<int> hidden;
    } cases[] = {
        {kInstrument96,
         V::IDC_PARAMETER_TABS,
         V::IDC_LOG_TABS,
         V::IDC_ACTIVITY_LOG,
         {V::IDC_PARAMETER_TABS_384, V::IDC_LOG_TABS_384, V::IDC_ACTIVITY_LOG_384}},
        {kInstrument96On384,
         V::IDC_PARAMETER_TABS,
         V::IDC_LOG_TABS,
         V::IDC_ACTIVITY_LOG,
         {V::IDC_PARAMETER_TABS_384, V::IDC_LOG_TABS_384, V::IDC_ACTIVITY_LOG_384}},
        {kInstrument384,
         V::IDC_PARAMETER_TABS_384,
         V::IDC_LOG_TABS_384,
         V::IDC_ACTIVITY_LOG_384,
         {V::IDC_PARAMETER_TABS, V::IDC_LOG_TABS, V::IDC_ACTIVITY_LOG}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        TestTaskView* view = makeView(c.type);
        EXPECT_EQ(view->GetParameterTabs()->GetId(), ui::wxIdOf(c.parameterTabs));
        EXPECT_EQ(view->GetLogTabs()->GetId(), ui::wxIdOf(c.logTabs));
        EXPECT_EQ(view->GetHistoryList()->GetId(), c.activityLog);
        EXPECT_EQ(view->GetCommandLog()->GetId(), ZQ_CTaskView1::IDC_COMMAND_LOG);
        // A control of the other set may be absent or merely hidden; either passes.
        for (int id : c.hidden)
            EXPECT_FALSE(view->GetDlgItem(id) && view->GetDlgItem(id)->IsShown()) << id;
        EXPECT_EQ(tabTexts(view->GetLogTabs()),
                  (std::vector<std::string>{"Workflow Activity Log", "Command Log"}));
        EXPECT_EQ(tabTexts(view->GetParameterTabs()),
                  (std::vector<std::string>{"Sleep Parameters", "Run Parameters"}));
        // The field for the fourth PMT exists only on the run form of the 384 type.
        EXPECT_EQ(view->GetRunPage()->GetDlgItem(runpar::PMT4) != nullptr, c.type == kInstrument384);
        EXPECT_EQ(view->GetHistoryList()->GetColumnCount(), 6);
        EXPECT_TRUE(view->GetDlgItem(ZQ_CTaskView1::IDC_START)->IsEnabled());
        EXPECT_FALSE(view->GetDlgItem(ZQ_CTaskView1::IDC_STOP)->IsEnabled());
        if (c.type == kInstrument384) {
            // The taller run form of this instrument fits its tab.
            view->SelectParameterTab(1);
            show(view);
            expectLegible(frame);
            capture(view);
        }
        // The next view is created in the same frame, so this one is destroyed and its pending
        // events are handled first.
        view->Destroy();
        pump();
    }

    // Started under a remote client: neither button until automation ends.
    CPlateCatalogBoxTavik::SetAutomation(1);
    TestTaskView* view = makeView(kInstrument96);
    EXPECT_FALSE(view->GetDlgItem(ZQ_CTaskView1::IDC_START)->IsEnabled());
    // Leaving automation brings back the tracked states: nothing is running, so Start is enabled
    // and Stop stays off.
    view->SetAutomationMode(FALSE);
    EXPECT_TRUE(view->GetDlgItem(ZQ_CTaskView1::IDC_START)->IsEnabled());
    EXPECT_FALSE(view->GetDlgItem(ZQ_CTaskView1::IDC_STOP)->IsEnabled());
}

TEST_F(TaskViewWindow, TheDefaultInstrumentTemplateFillsBothPagesAndSavesAsRead)
{
    // Named without an extension: ".ICP" is added; a field the template leaves out reads "0".
    testkit::writeFile(root / "Default.ICP", "Run Temperature\t41\r\nSLEEP TIME\t3\r\nRUN VOLTAGE\t15\r\n");
    // The spaces around the path are there to be trimmed. Index 0 matches the application that
    // SetUp made current.
    CProtocolOptions::Get().m_csaDefaultInstrumentTemplate[0] = "  " + (root / "Default").string() + " ";
    TestTaskView* view = makeView(kInstrument96);
    auto text = [](CFormView* page, int id) { return ui::windowText(page->GetDlgItem(id)); };
    EXPECT_EQ(text(view->GetRunPage(), runpar::RunTemperature), "41");
    EXPECT_EQ(text(view->GetRunPage(), runpar::HighPressureTime), "0");
    EXPECT_EQ(text(view->GetSleepPage(), runpar::SleepTime), "3");
    EXPECT_EQ(text(view->GetSleepPage(), runpar::SleepTemperature), "0");

    const std::filesystem::path saved = root / "saved.icp";
    ASSERT_TRUE(view->SaveInstrumentTemplate(saved.string()));
    // The keys are written in capitals whatever their case was in the template. RUN VOLTAGE is
    // read but not written back, and fields that only show "0" because the template left them out
    // are not saved either.
    EXPECT_EQ(testkit::readFile(saved.string()), "RUN TEMPERATURE\t41\r\nSLEEP TIME\t3\r\n");
    EXPECT_FALSE(view->LoadInstrumentTemplate((root / "missing.icp").string()));
    EXPECT_EQ(text(view->GetRunPage(), runpar::RunTemperature), "41")
        << "a template not read changes nothing";
}

TEST_F(TaskViewWindow, TheBundledInstrumentTemplateGivesEveryFieldAValueThePagesAccept)
{
    // A fresh installation starts from it: a field left at "0" would stop every start.
    CProtocolOptions::Get().m_csaDefaultInstrumentTemplate[0] =
        std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/tavik/install/Templates/Sequencing.ICP";
    for (CInstrumentType type : {kInstrument96, kInstrument96On384, kInstrument384}) {
        SCOPED_TRACE(int(type));
        TestTaskView* view = makeView(type);
        // TRUE reads the controls back into m_values and checks them against the limits, so it has
        // to run before the values are compared below.
        EXPECT_TRUE(view->UpdateAllData(TRUE)) << (messages.empty() ? "" : messages.back());
        EXPECT_TRUE(messages.empty());
        const CRunParameters& run = view->GetRunPage()->m_state.m_values;
        EXPECT_EQ(run.fRunTemperature, 40.0f);
        EXPECT_EQ(run.nPMTVoltage[0], 700);
        // Only the 384 form has a field for the fourth PMT, so on the other types its value stays
        // 0.
        EXPECT_EQ(run.nPMTVoltage[3], type == kInstrument384 ? 700 : 0);
        EXPECT_EQ(view->GetSleepPage()->m_state.m_values.fSleepTemperature, 25.0f);
        view->Destroy();
        pump();
    }
}

TEST_F(TaskViewWindow, StartSendsTheSelectedTaskAndThePageShowsItRunning)
{
    // Each row starts with a bar and holds six columns: task, plate, run, status, time and
    // application. Column 0 is therefore the task and column 3 the status, as the checks below
    // count them.
    doc.m_csaHistoryRows = {
        "|Prerun Only| | |Sent|12/14/26 01:00:00|Sequencing",
        "|Prerun Only| | |Done|12/14/26 01:10:00|Sequencing",
        "|Inject Samples and Run|P7|Run01|Sent|12/14/26 01:20:00|Sequencing",
        "|Inject Samples and Run|P7|Run01|Done|12/14/26 02:40:00|Sequencing",
    };
    TestTaskView* view = makeView(kInstrument96On384);
    // The time appears in the activity log, and the log is part of the picture compared below, so
    // it must not change from run to run.
    view->GetHistoryList()->m_now = [] { return std::time_t(1797220966); }; // a fixed "Sent" time
    fillPages(view);
    show(view);
    CTaskListBox* list = view->GetTaskList();
    EXPECT_EQ(view->GetHistoryList()->GetItemCount(), 4);
    EXPECT_EQ(list->GetNextRow(), kInject);

    // Start on a page the main frame does not show does nothing.
    view->Hide();
    // Called directly, because a hidden page has no button the mouse could reach.
    view->OnStart();
    EXPECT_TRUE(view->sent.empty());
    view->Show();
    pump();

    for (const char* line : {"; Prerun Only", "hv 0", "temp 40", "wait 60", "hv 12", "prerun 10.5", "hv 0"}) {
        view->script.emplace_back();
        view->script.back().m_csLine = line;
    }
    // The abort script is a single "hv 0", taken from the second line of the script.
    view->abortScript.push_back(view->script[1]);
    clickRow(view, kPrerun);
    EXPECT_EQ(view->GetInstructionText(),
              "Load the buffer and water reservoirs.\nClose the instrument door.");
    clickStart(view);
    // One entry with step 0: this protocol has no steps to choose from, so the click starts it
    // without a menu.
    ASSERT_EQ(view->sent, std::vector<std::string>{"0/0"});
    EXPECT_EQ(view->GetHistoryList()->GetItemCount(), 5);
    const std::string sentRow = view->GetHistoryList()->GetRowText(4);
    // The first 18 characters end with the S of "Sent", so the time further along the row plays no
    // part in the comparison.
    EXPECT_EQ(sentRow.substr(0, 18), "|Prerun Only| | |S") << sentRow;
    EXPECT_EQ(view->GetHistoryList()->GetItemText(4, 3), "Sent");
    EXPECT_EQ(list->GetRunningRow(), kPrerun);
    EXPECT_FALSE(view->IsIdle());
    EXPECT_FALSE(view->GetDlgItem(ZQ_CTaskView1::IDC_START)->IsEnabled());
    EXPECT_TRUE(view->GetDlgItem(ZQ_CTaskView1::IDC_STOP)->IsEnabled());
    EXPECT_EQ(view->GetLogTabs()->GetSelection(), 1) << "a newly listed protocol shows the command log";

    // Automation keeps both buttons off and gives them back afterwards.
    view->SetAutomationMode(TRUE);
    EXPECT_FALSE(view->GetDlgItem(ZQ_CTaskView1::IDC_STOP)->IsEnabled());
    view->SetAutomationMode(FALSE);
    EXPECT_TRUE(view->GetDlgItem(ZQ_CTaskView1::IDC_STOP)->IsEnabled());

    ASSERT_EQ(view->GetCommandLog()->GetCount(), 7) << "the started step is listed";
    EXPECT_EQ(view->GetCommandLog()->GetText(2), "temp 40");
    view->GetCommandLog()->HighlightCommands(3, 2);
    view->SelectParameterTab(1);
    clock.advance(std::chrono::milliseconds(250));
    // The deadline uses the real clock because the manual one stands still while pumping. If the
    // blink never comes on, the loop ends after five seconds and the next check fails instead of
    // hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!list->IsBlinkOn() && std::chrono::steady_clock::now() < deadline)
        pump();
    EXPECT_TRUE(list->IsBlinkOn()) << "the running row is drawn (bold) in this phase";
    // Starting the task brought the command log forward; the picture needs the activity log.
    view->SelectLogTab(0);
    pump();
    expectLegible(frame);
    // The page as a user sees it: bold running row, "»", both tab rows, the activity log, the run page.
    expectMatchesReference(capture(view), CORVEX_TEST_DATA "/task-view-running.png");

    view->OnProtocolFinished();
    EXPECT_TRUE(view->IsIdle());
    EXPECT_TRUE(view->GetDlgItem(ZQ_CTaskView1::IDC_START)->IsEnabled());
    EXPECT_FALSE(view->GetDlgItem(ZQ_CTaskView1::IDC_STOP)->IsEnabled());
    EXPECT_EQ(list->GetRunningRow(), -1);
}

TEST_F(TaskViewWindow, StepMenuRefusedValuesAndSleepAfterRun)
{
    TestTaskView* view = makeView(kInstrument96);
    fillPages(view);
    show(view);
    std::vector<int> picks;
    int menus = 0;
    // Answers the popup menu without showing it. Picks are used in order, and 0 means dismissed; a
    // pick that is not in the menu also counts as dismissed, so a wrong command number cannot
    // start anything.
    ui::setPopupMenuHandler([&](wxMenu& menu, wxPoint) {
        ++menus;
        const int pick = picks.empty() ? 0 : picks.front();
        if (!picks.empty())
            picks.erase(picks.begin());
        return menu.FindItem(pick) ? pick : 0;
    });

    // Several steps: the menu, and nothing started until a step is picked.
    clickRow(view, kMatrix);
    clickStart(view);
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(view->sent.empty());
    EXPECT_TRUE(view->IsIdle());
    // The offset from kFirstStepCommand becomes the step number, so + 1 is sent as "1/0".
    picks = {CTaskListBox::kFirstStepCommand + 1};
    clickStart(view);
    EXPECT_EQ(view->sent, std::vector<std::string>{"1/0"});
    // The started step would otherwise still count as running and keep Start disabled for the
    // checks that follow.
    view->ResetToTask(kPrerun);
    EXPECT_EQ(view->GetTaskList()->CTaskList::GetCurSel(), kPrerun);

    // A value out of range refuses the start and brings its page forward.
    view->SelectParameterTab(0);
    view->GetRunPage()->m_state.m_values.fRunTemperature = 50;
    // Writes the 50 into the control, since the start checks what the control shows. 50 lies above
    // the upper limit of 44.
    view->GetRunPage()->UpdateData(FALSE);
    clickStart(view);
    EXPECT_EQ(view->sent.size(), 1u);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Please enter a number between 27 and 44.");
    EXPECT_EQ(view->GetParameterTabs()->GetSelection(), 1);
    EXPECT_EQ(views.selectAll, 1) << "a refused start selects every step for the override again";
    // Restores valid values, so that the next start is stopped by the missing plate and not by the
    // temperature.
    fillPages(view);

    // The injection without a chosen plate starts nothing and leaves the page idle.
    clickRow(view, kInject);
    clickStart(view);
    EXPECT_EQ(view->sent.size(), 1u);
    EXPECT_TRUE(view->IsIdle());

    // The stop event's message: "Sleep After Run" runs under the "Store Capillaries" row.
    auto* sleepAfterRun = dynamic_cast<wxCheckBox*>(view->GetSleepPage()->GetDlgItem(runpar::SleepAfterRun));
    ASSERT_NE(sleepAfterRun, nullptr);
    sleepAfterRun->SetValue(true);
    EXPECT_TRUE(view->IsSleepOnTimeoutChecked());
    // The message is only queued here and takes effect in the pump that follows.
    ui::postMessage(view, ZQ_CTaskView1::kStartSleepMessage);
    pump();
    // The box clears itself once the sleep has started, so one tick gives one sleep.
    EXPECT_FALSE(view->IsSleepOnTimeoutChecked());
    // The sleep goes out as step 0 with command mode 3, unlike the starts by button above, which
    // used mode 0.
    EXPECT_EQ(view->sent.back(), "0/3");
    EXPECT_EQ(view->GetTaskList()->GetRunningRow(), kStore);
    const int last = view->GetHistoryList()->GetItemCount() - 1;
    // The log names the sleep itself although the row marked as running is "Store Capillaries".
    // New entries go to the end, so the last row is the one to check.
    EXPECT_EQ(view->GetHistoryList()->GetItemText(last, 0), "Sleep After Run");
    EXPECT_EQ(view->GetHistoryList()->GetItemText(last, 3), "Sent");
    expectLegible(frame);
}

} // namespace
