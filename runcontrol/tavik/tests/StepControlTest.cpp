// StepControlTest.cpp -- a step on the run with the scan controller link and the windows: the
// start checks, the error box, the command override, stops, the information text and the dialogs
// that wait for the main window.
#include "FakeLink.h"
#include "FakeViews.h"
#include "StepTables.h"

#include <tavikcore/Events.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/PelixLinkState.h>
#include <tavikcore/TaskList.h>
#include <tavikcore/TaskViewCore.h>
#include <tavikcore/TavikDoc.h>

#include <ledgrid/BoxButton.h>
#include <os/Registry.h>
#include <os/Regstore.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PsdFile.h>
#include <scanlink/ScanlinkSession.h>
#include <tavikcore/ProtocolOptions.h>
#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <ui/Beep.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace {

// The windows, recording what the engine asks of them and answering as a test scripts.
class StepViews : public FakeViews {
public:
    // One message as the engine asked for it. The defaulted comparison lets a test compare a whole
    // list of boxes at once, so an extra, missing or reordered box fails it.
    struct Box {
        std::string text;
        unsigned flags;
        int severity;
        bool operator==(const Box&) const = default;
    };
    std::vector<Box> boxes;
    // Scripted answers, used up from the front, one for each box or dialog. When a list runs out,
    // a box answers IDOK and a script dialog answers 1.
    std::vector<int> boxAnswers, dialogAnswers;
    std::vector<std::string> passwords; // "" cancels the prompt
    std::vector<std::string> activities, activityLines, calls, dialogs;
    // By default 20 to 60 degrees is allowed, with a band of 49 to 51 around the set point 50. The
    // expected texts and outcomes of the temperature test are built on these values.
    float lowest = 20, highest = 60, bandLow = 49, bandHigh = 51, set = 50;
    // For the task roles -1 means that no protocol has the role. For `arrays` a negative value
    // makes the arrays dialog answer Cancel.
    int focusTask = -1, replaceTask = -1, storeTask = -1, arrays = -1, selectedTask = -1;
    BOOL remote = FALSE, active = TRUE, sleepOnTimeout = FALSE, protocolSelected = TRUE;
    // Indexes of the commands reported as not selected. The protocol number is ignored, so the set
    // holds for whichever protocol asks, until a test changes it.
    std::set<int> dropped;
    int stopped = 0, passwordPrompts = 0;

    // Takes the first answer off the list, or gives `otherwise` without touching anything when the
    // list is empty. An unscripted box therefore never blocks a test.
    static int next(std::vector<int>& answers, int otherwise)
    {
        if (answers.empty())
            return otherwise;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    int ShowMessage(const std::string& text, unsigned flags, int severity) override
    {
        boxes.push_back({text, flags, severity});
        return next(boxAnswers, IDOK);
    }
    // Runs while a script dialog is up, after its text is recorded and before its answer is given.
    // A test can use it to look at state that exists only in the middle of a step.
    std::function<void()> onDialog;
    int RunScriptDialog(int, const std::string& text, int) override
    {
        dialogs.push_back(text);
        if (onDialog)
            onDialog();
        return next(dialogAnswers, 1);
    }
    int RunPasswordDialog(std::string& password) override
    {
        ++passwordPrompts;
        // An empty list and an empty first entry both cancel the prompt, and the empty entry is
        // used up. Code that asks again after a wrong password thus comes to an end once the
        // script has run out.
        if (passwords.empty() || passwords.front().empty()) {
            if (!passwords.empty())
                passwords.erase(passwords.begin());
            return IDCANCEL;
        }
        password = passwords.front();
        passwords.erase(passwords.begin());
        return IDOK;
    }
    int RunArraysDialog(int& count) override
    {
        // The count is recorded as it was handed in, before it is replaced, so a test can see
        // which number the dialog was opened with. On Cancel the caller's count is left as it was.
        calls.push_back("arrays " + std::to_string(count));
        if (arrays < 0)
            return IDCANCEL;
        count = arrays;
        return IDOK;
    }
    void GetTemperatureSettings(float& l, float& h, float& bl, float& bh, float& s) override
    {
        l = lowest, h = highest, bl = bandLow, bh = bandHigh, s = set;
    }
    void AddActivity(const std::string& text) override { activities.push_back(text); }
    void AddActivityLine(const std::string& text) override { activityLines.push_back(text); }
    void PostStepStopped() override { ++stopped; }
    int GetFocusTask() override { return focusTask; }
    int GetSelectedTask() override { return selectedTask; }
    int GetReplaceCapillariesTask() override { return replaceTask; }
    int GetStoreCapillariesTask() override { return storeTask; }
    BOOL IsRemoteControl() override { return remote; }
    BOOL IsMainWindowActive() override { return active; }
    BOOL IsSleepOnTimeoutChecked() override { return sleepOnTimeout; }
    BOOL IsProtocolSelected(int) override { return protocolSelected; }
    BOOL IsCommandSelected(int, int index) override { return !dropped.count(index); }
    void SelectTab(int tab) override { calls.push_back("tab " + std::to_string(tab)); }
    void StartMainTimer(int timer, int ms) override
    {
        // Calls are kept as plain text with their arguments, for example "timer 1 500", in one
        // list shared by most of the overrides. That keeps the order between different calls
        // checkable.
        calls.push_back("timer " + std::to_string(timer) + " " + std::to_string(ms));
    }
    void PostInjectionTimeExpired(const std::string& text, unsigned type) override
    {
        calls.push_back("expired " + text + " " + std::to_string(type));
    }
    void SelectAllSteps() override { calls.push_back("select all"); }
    void HighlightCommands(int first, int count) override
    {
        calls.push_back("highlight " + std::to_string(first) + " " + std::to_string(count));
    }
    void AddAbortingLine() override { calls.push_back("aborting line"); }
    void RemoteCommandSucceeded() override { calls.push_back("remote succeeded"); }
    void BeginRemoteUserWait() override { calls.push_back("remote wait"); }
    void SetIdle(BOOL idle) override { calls.push_back("idle " + std::to_string(idle)); }
    void SetActiveTask(int protocol) override { calls.push_back("active task " + std::to_string(protocol)); }
    void LogProtocolSent() override { calls.push_back("logged"); }
    void EnableButton(int button, BOOL enable) override
    {
        calls.push_back("button " + std::to_string(button) + " " + std::to_string(enable));
    }
    void EnableParameterEditing(BOOL enable, BOOL store) override
    {
        calls.push_back("editing " + std::to_string(enable) + " " + std::to_string(store));
    }
    void ClearMainPauseReached() override { calls.push_back("pause cleared"); }
    void ResetBrickDisplay(BOOL redraw, BOOL scale) override
    {
        calls.push_back("bricks " + std::to_string(redraw) + " " + std::to_string(scale));
    }
    void SetDisplayState(int id) override { calls.push_back("display " + std::to_string(id)); }
    int nextTask = -1;
    void OnProtocolFinished() override { calls.push_back("finished"); }
    void ResetToTask(int protocol) override { calls.push_back("reset to " + std::to_string(protocol)); }
    int GetNextTask() override { return nextTask; }
    void ShowInstrumentStatus(const int* readings, float temperature) override
    {
        // A null pointer is recorded as "no readings", and the temperature is cut to a whole
        // number. The "no readings -1000" that tests look for is therefore a call without readings
        // and with a temperature of -1000.
        calls.push_back(std::string(readings ? "readings " : "no readings ") +
                        std::to_string(int(temperature)));
    }
    void ClearCapillarySelection() override { calls.push_back("selection cleared"); }
    void PostSleepAfterRun() override { calls.push_back("sleep posted"); }
    void ReleaseRemoteWait() override { calls.push_back("remote released"); }
    void ReloadParameters() override { calls.push_back("reload"); }
    // True when the exact text was recorded at least once, at any position. Tests clear `calls`
    // first when an earlier call with the same text must not count.
    bool called(const std::string& call) const { return std::count(calls.begin(), calls.end(), call) > 0; }
};

// Gives each test a document, scripted windows and a fake link, all set into the engine's static
// pointers, with the files and registry paths under one temporary folder. A test loads a script,
// starts it, delivers the controller's words by hand and compares what was sent, shown and logged.
// No timer or event loop runs here, so a step moves only when the test moves it.
class StepControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSampleioNaming::SetInstrumentType(kInstrument96);
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            // `messages` holds what goes straight to the message box handler, while `views.boxes`
            // holds what goes through ShowMessage. Several tests depend on which of the two a text
            // lands in.
            messages.emplace_back(text);
            return IDOK;
        });
        m_previousBeep = ui::setBeepHandler([this](int f, int d) { beeps.push_back({f, d}); });
        // The slash at the end is needed, because file names are simply appended to this string,
        // as in `folder + "Corvex.ini"`.
        folder = (root / "ds").string() + "/";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(root / "scl");
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "SclPath", (root / "scl").string());
        // The command log is expected below this folder, and sent() reads it back from there.
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Instrument Control", "Path",
                                (root / "ic").string());
        doc.m_csDataSystemPath = folder;
        doc.BuildPlaceholderMap();
        CEventInOut::SetDocument(&doc);
        CTavikDoc::SetViews(&views);
        CTavikDoc::SetLink(&link);
        // No protocol counts as the injection task until a test names one. Tests that assign a
        // fresh StepViews have to set this again.
        views.injectionTask = -1;
    }
    void TearDown() override
    {
        // Events go first, while the document, views and link are still in place. The static
        // pointers are then cleared because they point at members of this fixture, which is about
        // to be destroyed.
        CEventInOut::DeleteAllEvents();
        CEventInOut::SetDocument(nullptr);
        CEventInOut::EndCheck();
        CTavikDoc::SetViews(nullptr);
        CTavikDoc::SetLink(nullptr);
        ui::setMessageBoxHandler(m_previous);
        ui::setBeepHandler(m_previousBeep);
    }

    // One application with the required protocols and "Run" with `script`; returns Run's index.
    int load(const std::string& script, const std::string& abort = "hv 0", const std::string& specifier = "s")
    {
        return loadStepTables(folder, tables, script, abort, specifier);
    }

    // The commands sent on the run, in order, as the SCL log holds them.
    std::vector<std::string> sent()
    {
        // Opened as binary so that the line ends arrive unchanged and the carriage return can be
        // removed by hand below. If the log does not exist, nothing is read and the list is empty,
        // which is why tests delete the file to start from zero.
        std::ifstream in(root / "ic" / "LogFiles" / "tavikscl.log", std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A blank line closes an entry of the log, so the count of lines starts again for the
            // next one.
            if (line.empty()) {
                n = 0;
                continue;
            }
            // The first two lines of each entry are skipped and the rest are commands. An entry
            // with two leading lines followed by "hv 1" and "hv 2" gives just those two commands.
            if (n++ >= 2)
                lines.push_back(line);
        }
        return lines;
    }

    // Creates the event under the run's id and gives back the answer of its Start. That answer
    // alone does not say that a run is under way: a protocol with all its commands left out starts
    // with TRUE and leaves no event, so tests ask running() as well.
    BOOL start(int protocol, int mode = 0)
    {
        return CEventSendNew::Create(CEventInOut::kRunId, 0, mode, protocol)->Start();
    }
    // Plays the scan controller's word that the last command is done. Without it a step stays at
    // the command it has sent.
    static BOOL done() { return CEventInOut::DeliverCommandDone(CEventInOut::kRunId); }
    // Null once the run has ended, which is how the tests recognise the end of a step.
    static CEventInOut* running() { return CEventInOut::FindEvent(CEventInOut::kRunId); }

    // Declared first and so destroyed last, after the document and the tables that were set up
    // from files below it.
    testkit::TempRoot root;
    std::string folder;
    CTavikDoc doc;
    StepViews views;
    FakeLink link;
    std::unique_ptr<CMacrosAndApps> tables;
    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> beeps;

private:
    ui::MessageBoxHandler m_previous;
    ui::BeepHandler m_previousBeep;
};

// The same protocol plays injection, focus or neither, and the temperature and the answer vary. An
// injection outside 20 to 60 is refused with an error and no question. Inside that range but
// outside 49 to 51 the user is asked whether to wait: Yes means do not start, No means start
// anyway. Focus has the band question alone, so 70 degrees can still be started, and other tasks
// are not checked.
TEST_F(StepControl, TemperatureChecksOfTheInjectionAndFocusTasks)
{
    const std::string range = "The temperature is 70 degrees C. The allowable range is 20 to 60 degrees C.\n"
                              "You cannot perform the Inject Samples and Run protocol.";
    // Whole temperatures appear without decimals and others with two, so 45.5 reads "45.50" and 70
    // stays "70". The two spaces before 50 belong to the expected text.
    const std::string band = "The temperature is 45.50 degrees C. \nYou should wait until it reaches  50 "
                             "degrees C as specified in Instrument Parameters.";
    // Under remote control the band text comes without this question and with a plain OK box, and
    // the start is refused, since nobody is there to choose.
    const std::string wait = band + "\nDo you want to wait?";
    enum Task { kInjection, kFocus, kOther };
    const struct {
        Task task;
        float t;
        BOOL remote;
        int answer;
        BOOL started;
        std::vector<StepViews::Box> boxes;
    } cases[] = {
        {kInjection, 70, FALSE, IDNO, FALSE, {{range, MB_ICONERROR, 1}}}, // no band question
        {kInjection, 45.5f, FALSE, IDYES, FALSE, {{wait, MB_YESNO, -1}}},
        {kInjection, 45.5f, FALSE, IDNO, TRUE, {{wait, MB_YESNO, -1}}},
        {kInjection, 45.5f, TRUE, IDOK, FALSE, {{band, MB_OK, -1}}},
        {kInjection, 50, FALSE, IDNO, TRUE, {}},
        {kFocus,
         70,
         FALSE,
         IDNO,
         TRUE,
         {{"The temperature is 70 degrees C. \nYou should wait until it reaches  50 "
           "degrees C as specified in Instrument Parameters.\nDo you want to wait?",
           MB_YESNO, -1}}},
        {kOther, 70, FALSE, IDNO, TRUE, {}},
    };
    const int run = load("hv 1");
    for (const auto& c : cases) {
        // The trace number combines task and temperature: the focus case at 70 degrees shows as 1
        // * 1000 + 70 = 1070.
        SCOPED_TRACE(int(c.task) * 1000 + c.t);
        views.boxes.clear();
        views.boxAnswers = {c.answer};
        views.remote = c.remote;
        views.injectionTask = c.task == kInjection ? run : -1;
        views.focusTask = c.task == kFocus ? run : -1;
        link.temperature = c.t;
        EXPECT_EQ(start(run), c.started);
        EXPECT_EQ(views.boxes, c.boxes);
        EXPECT_EQ(running() != nullptr, bool(c.started));
        // A case that started leaves its event waiting for an answer. It has to go, or running()
        // would find it in a later case that expects a refused start.
        CEventInOut::DeleteAllEvents();
    }
}

TEST_F(StepControl, StartSetsUpTheDisplaysAndSendsThroughTheLink)
{
    const int run = load("hv 1\nhv 2");
    views.injectionTask = run;
    ASSERT_TRUE(start(run));
    // The link records one "Tavik" for each send and not the text of the command. The texts come
    // from sent(), which reads the log.
    EXPECT_EQ(link.sent, std::vector<std::string>{"Tavik"});
    for (const char* call : {"pause cleared", "editing 0 0", "bricks 1 1", "display 53002", "highlight 0 1"})
        EXPECT_TRUE(views.called(call)) << call;
    EXPECT_TRUE(doc.m_bWaitingForFirstScan);
    ASSERT_TRUE(done());
    // The highlight is given as first line and count, so it moves from "0 1" to "1 1" when the
    // second command goes out.
    EXPECT_TRUE(views.called("highlight 1 1"));
    EXPECT_EQ(link.sent.size(), 2u);

    // Store Capillaries keeps its own parameters editable; any other task shows no running samples.
    CEventInOut::DeleteAllEvents();
    // Without this the "editing" and "display" calls of the injection start above would still be
    // in the list.
    views.calls.clear();
    views.injectionTask = -1;
    views.storeTask = run;
    ASSERT_TRUE(start(run));
    EXPECT_TRUE(views.called("editing 0 1"));
    EXPECT_TRUE(views.called("display 53000"));

    // Without a protocol the run starts the task list's selection.
    CEventInOut::DeleteAllEvents();
    views.selectedTask = run;
    // The log grows over all starts of a test, so it is removed to see the commands of the next
    // start alone.
    std::filesystem::remove(root / "ic" / "LogFiles" / "tavikscl.log");
    ASSERT_TRUE(start(-1));
    EXPECT_EQ(sent(), std::vector<std::string>{"hv 1"});

    // A send the link refuses ends the step: at its start the start is refused; later the task
    // view is reset as after a stop, so the task does not stay running.
    CEventInOut::DeleteAllEvents();
    // Start itself reports the refusal here, so no stop is posted. In the later case the caller of
    // start has long had its TRUE, and the posted stop is what resets the task view.
    link.sendResult = FALSE;
    views.stopped = 0;
    EXPECT_FALSE(start(run));
    EXPECT_EQ(running(), nullptr);
    EXPECT_EQ(views.stopped, 0);
    const int twoCommands = load("hv 1\nhv 2");
    link.sendResult = TRUE;
    ASSERT_TRUE(start(twoCommands));
    link.sendResult = FALSE;
    EXPECT_FALSE(done());
    EXPECT_EQ(running(), nullptr);
    EXPECT_EQ(views.stopped, 1);
    link.sendResult = TRUE;
}

// Each case delivers one error to a step that has just sent "hv 1", then follows the boxes through
// to the command sent next. Retry sends "hv 1" again, Ignore and Cancel go on to "hv 2", and Abort
// sends the abort script's "hv 0". Ignore needs the password for the node error, while Cancel does
// not, and a full disk cannot be ignored at all.
TEST_F(StepControl, ErrorBoxAnswers)
{
    const std::string warn = "Error : Invalid SCL command\n";
    const int run = load("hv 1\nhv 2");
    const struct {
        const char* name;
        int errorId, code;
        // What the link knows about a node error. With no lines the box shows the bare code, 17; a
        // single line takes the place of the code; several lines are indented by six spaces below
        // the headline and go to the activity log as lines of their own.
        std::vector<std::string> nodeLines;
        std::vector<int> answers;
        // The prompts are answered in this order. "WQK" is refused and "wqk" accepted, so the
        // password is compared with regard to case, and a wrong one leads to another prompt
        // instead of back to the error box.
        std::vector<std::string> passwords;
        std::vector<StepViews::Box> boxes;
        std::string activity;
        std::vector<std::string> more, sent;
        int badPasswords;
    } cases[] = {
        {"disk space: Ignore refused, then Retry",
         51600,
         0,
         {},
         {IDIGNORE, IDOK, IDRETRY}, // the refusal is acknowledged with OK
         {},
         {{"Error : Out of disk space\n", MB_ABORTRETRYIGNORE, 1},
          {"You cannot ignore this error", MB_OK, 1},
          {"Error : Out of disk space\n", MB_ABORTRETRYIGNORE, 1}},
         "Error /Retry/: Out of disk space",
         {},
         {"hv 1", "hv 1"},
         0},
        {"node error: Ignore after a wrong password",
         51611,
         17,
         {},
         {IDIGNORE},
         {"WQK", "wqk"},
         {{"Error on node node 3: 17\n", 0x132, 1}},
         "Error /Ignore/ on node node 3: 17",
         {},
         {"hv 1", "hv 2"},
         1},
        {"password cancelled: the box again",
         51611,
         17,
         {"Lamp off"},
         {IDIGNORE, IDCANCEL},
         {""},
         {{"Error on node node 3: Lamp off\n", 0x132, 1}, {"Error on node node 3: Lamp off\n", 0x132, 1}},
         "Error /Cancel/ on node node 3: Lamp off",
         {},
         {"hv 1", "hv 2"},
         0},
        {"node error of several lines: Abort",
         51611,
         17,
         {"a", "b"},
         {IDABORT},
         {},
         {{"Error on node node 3: \n      a\n      b\n", 0x132, 1}},
         "Error /Abort/ on node node 3: ",
         {"      a", "      b"},
         {"hv 1", "hv 0"},
         0},
        {"plain error: Cancel",
         51601,
         0,
         {},
         {IDCANCEL},
         {},
         {{warn, 0x132, 1}},
         "Error /Cancel/: Invalid SCL command",
         {},
         {"hv 1", "hv 2"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(root / "ic" / "LogFiles" / "tavikscl.log");
        // A fresh object drops the records and left-over answers of the previous case. The address
        // stays the same, so the pointer given to the document in SetUp remains valid.
        views = StepViews();
        views.injectionTask = -1;
        views.boxAnswers = c.answers;
        views.passwords = c.passwords;
        link.nodeLines = c.nodeLines;
        link.sent.clear();
        messages.clear();
        doc.SetAcquiring(TRUE, TRUE);
        // Cleared before the start so that the check below sees a value set by the error handling
        // and not one left from the case before.
        doc.m_bWaitingForFirstScan = FALSE;
        ASSERT_TRUE(start(run));
        EXPECT_TRUE(CEventInOut::DeliverError(CEventInOut::kRunId, c.errorId, 3, c.code));
        EXPECT_EQ(views.boxes, c.boxes);
        EXPECT_TRUE(views.called("tab 1"));
        ASSERT_FALSE(views.activities.empty());
        EXPECT_EQ(views.activities.back(), c.activity);
        EXPECT_EQ(views.activityLines, c.more);
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(std::count(messages.begin(), messages.end(), "This is not a valid password"),
                  c.badPasswords);
        // Only a retry after a full disk waits for the scan to start again.
        EXPECT_EQ(doc.m_bWaitingForFirstScan, c.errorId == 51600);
        // The link must have seen exactly "Tavik", "Abort", "Tavik" when the last answer was
        // Abort, and must not have seen that otherwise. The size is tested before sent[1] is read.
        EXPECT_EQ(link.sent.back() == "Tavik" && link.sent.size() == 3 && link.sent[1] == "Abort",
                  c.answers.back() == IDABORT);
        CEventInOut::DeleteAllEvents();
    }
}

// Three situations: a box answer that is not among the possible ones, a remote client that answers
// later, and a remote client with an impossible answer. A client's answer arrives through the same
// DeliverError, with -1 in place of the error id and the answer in place of the code.
TEST_F(StepControl, ErrorBoxWithoutAnAnswerAndUnderRemoteControl)
{
    const int run = load("hv 1\nhv 2");
    // An answer the box cannot give keeps the step where it is.
    views.boxAnswers = {6};
    ASSERT_TRUE(start(run));
    EXPECT_FALSE(CEventInOut::DeliverError(CEventInOut::kRunId, 51601, 0, 0));
    // Without remote control this text goes to the message box handler. Under remote control, at
    // the end of the test, the same text goes through ShowMessage and `messages` stays empty.
    EXPECT_EQ(messages, std::vector<std::string>{"Error creating dialog box."});
    EXPECT_NE(running(), nullptr);
    // A remote answer without remote control is refused.
    EXPECT_FALSE(CEventInOut::DeliverError(CEventInOut::kRunId, -1, 0, IDIGNORE));

    // Under remote control the box is shown and the client answers later, with no password.
    CEventInOut::DeleteAllEvents();
    views = StepViews();
    views.injectionTask = -1;
    views.remote = TRUE;
    std::filesystem::remove(root / "ic" / "LogFiles" / "tavikscl.log");
    ASSERT_TRUE(start(run));
    // TRUE here means that the error was taken in, not that it was answered. The step is held at
    // "hv 1" until the client's answer comes.
    EXPECT_TRUE(CEventInOut::DeliverError(CEventInOut::kRunId, 51601, 0, 0));
    EXPECT_EQ(views.boxes.size(), 1u);
    EXPECT_FALSE(views.called("tab 1"));
    EXPECT_EQ(sent(), std::vector<std::string>{"hv 1"});
    EXPECT_TRUE(CEventInOut::DeliverError(CEventInOut::kRunId, -1, 0, IDIGNORE));
    // A client that answers Ignore is not asked for the password that a user at the screen would
    // have to give.
    EXPECT_EQ(views.passwordPrompts, 0);
    EXPECT_EQ(views.activities.back(), "Error /Ignore/: Invalid SCL command");
    EXPECT_EQ(sent(), (std::vector<std::string>{"hv 1", "hv 2"}));

    // A client answer the box cannot give is the client's error, not a box on an unattended screen.
    CEventInOut::DeleteAllEvents();
    views.boxes.clear();
    messages.clear();
    ASSERT_TRUE(start(run));
    EXPECT_TRUE(CEventInOut::DeliverError(CEventInOut::kRunId, 51601, 0, 0));
    EXPECT_FALSE(CEventInOut::DeliverError(CEventInOut::kRunId, -1, 0, IDYES));
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(views.boxes.size(), 2u);
    EXPECT_EQ(views.boxes.back(), (StepViews::Box{"Error creating dialog box.", MB_OK, 1}));
}

// The repeat dialog's answer 100 ends the step because the injection time ran out. With sleep on
// timeout chosen the step stops at once and posts the stop; otherwise the abort script is sent
// first and no stop is posted at that point.
TEST_F(StepControl, InjectionTimeExpiredStopsWithOrWithoutTheAbortScript)
{
    const struct {
        BOOL sleep;
        const char* text;
        bool abort;
    } cases[] = {
        {TRUE, "Sample Injection Time expired.\nPut instrument into sleep mode.", false},
        {FALSE, "Sample Injection Time expired.\nStopped the protocol.", true},
    };
    const int run = load("BeginLoop 3\nhv 1\nRepeat_Box: again\nhv 2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sleep);
        views = StepViews();
        views.injectionTask = -1;
        views.sleepOnTimeout = c.sleep;
        views.dialogAnswers = {100};
        link.sent.clear();
        // Set by hand so that the check below proves the stop has ended the acquisition.
        doc.m_bAcquiring = TRUE;
        CPlateCatalogBoxTavik catalog(nullptr, nullptr);
        catalog.SetRunningPlate("P1", "R1");
        ASSERT_TRUE(start(run));
        ASSERT_TRUE(done()); // "hv 1" done: the repeat dialog answers that the time ran out
        // The abort lets the catalog forget the running plate.
        EXPECT_EQ(catalog.GetRunningPlateRunID().empty(), c.abort);
        EXPECT_TRUE(views.called(std::string("expired ") + c.text + " 16"));
        EXPECT_FALSE(doc.m_bAcquiring);
        EXPECT_EQ(views.activities, std::vector<std::string>{"Stopped (Injection Time expired)"});
        EXPECT_TRUE(views.called("button 1 0"));
        // A stop without the abort script hands over to Sleep After Run and never sends "Abort".
        EXPECT_EQ(views.stopped, c.abort ? 0 : 1);
        // The first "Tavik" is "hv 1". "Abort" and the second "Tavik" are the abort and its
        // script, while "hv 2" is not sent in either case.
        EXPECT_EQ(link.sent, c.abort ? (std::vector<std::string>{"Tavik", "Abort", "Tavik"})
                                     : std::vector<std::string>{"Tavik"});
        EXPECT_EQ(views.called("select all") && views.called("aborting line") &&
                      views.called("highlight -1 1"),
                  c.abort);
        if (c.abort) {
            // The abort script "hv 0" is a command like any other, so the run ends only after its
            // own done word.
            ASSERT_TRUE(done());
            EXPECT_EQ(running(), nullptr);
        }
        CEventInOut::DeleteAllEvents();
    }
}

// Commands are counted from 0 across the whole script, with the lines "Block", "{" and "}" left
// out of the count. Dropping index 1 therefore removes "hv 2" from inside the block and leaves "hv
// 4" with index 3.
TEST_F(StepControl, CommandOverrideLeavesCommandsOut)
{
    const int run = load("Block\n{\nhv 1\nhv 2\nhv 3\n}\nhv 4");
    views.dropped = {1};
    // The block goes out as one unit at the start, here as "hv 1" and "hv 3". A single done word
    // is then enough to bring "hv 4".
    ASSERT_TRUE(start(run));
    ASSERT_TRUE(done());
    EXPECT_EQ(sent(), (std::vector<std::string>{"hv 1", "hv 3", "hv 4"}));

    // The listing shows what the run would send.
    CEventInOut::DeleteAllEvents();
    std::vector<CTavikDoc::CommandPair> listing;
    ASSERT_TRUE(doc.GetProtocolCommands(run, 0, listing, FALSE));
    ASSERT_EQ(listing.size(), 3u);
    EXPECT_EQ(listing[1].first, "hv 3");

    // A protocol left out entirely sends nothing, but Sleep After Run is never left out.
    views.protocolSelected = FALSE;
    views.dropped = {0, 1, 2, 3};
    std::filesystem::remove(root / "ic" / "LogFiles" / "tavikscl.log");
    // Starting succeeds although nothing is left to send, and the run is over at once. An empty
    // step is not an error.
    ASSERT_TRUE(start(run));
    EXPECT_EQ(running(), nullptr);
    EXPECT_TRUE(sent().empty());
    // The same indexes are still dropped and the protocol is still reported as not selected, yet
    // the sleep start sends its command.
    ASSERT_TRUE(start(0, CEventInOut::kSleepStart));
    EXPECT_EQ(sent(), std::vector<std::string>{"TMPR 25"});
}

// While the main window is inactive a script dialog is held back: the step beeps, asks for a timer
// and waits. Running the step again once the window is active shows the dialog and carries on from
// there.
TEST_F(StepControl, DialogsWaitForTheMainWindowAndLogTheStepOnce)
{
    const int run = load("Confirm_Box: Load the tray.\nhv 1\nConfirm_Box: Close the door.");
    views.active = FALSE;
    ASSERT_TRUE(start(run));
    EXPECT_TRUE(views.dialogs.empty());
    EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>{{1000, 500}}));
    EXPECT_TRUE(views.called("timer 1 500"));
    const std::vector<std::string> logged = {"idle 0", "active task " + std::to_string(run), "logged"};
    // The three calls have to follow one another directly and in this order, which looking for
    // each one alone would not prove.
    EXPECT_TRUE(std::search(views.calls.begin(), views.calls.end(), logged.begin(), logged.end()) !=
                views.calls.end());

    views.active = TRUE;
    auto* event = dynamic_cast<CEventOut*>(running());
    ASSERT_NE(event, nullptr);
    // Stands for the next try after the timer. The dialog now appears and "hv 1" is sent within
    // the same call.
    ASSERT_TRUE(event->Execute(TRUE));
    EXPECT_EQ(views.dialogs, std::vector<std::string>{"Load the tray."});
    EXPECT_EQ(sent(), std::vector<std::string>{"hv 1"});
    ASSERT_TRUE(done());
    EXPECT_EQ(views.dialogs.back(), "Close the door.");
    // The step was entered again after the wait and after "hv 1", but it may be logged as sent
    // just once.
    EXPECT_EQ(std::count(views.calls.begin(), views.calls.end(), "logged"), 1);

    // Under remote control nobody answers a dialog: the step goes on.
    CEventInOut::DeleteAllEvents();
    views.dialogs.clear();
    views.remote = TRUE;
    ASSERT_TRUE(start(run));
    EXPECT_TRUE(views.dialogs.empty());
    EXPECT_EQ(sent().back(), "hv 1");
}

// A text waiting at the link when a command is done must be shown before the next command goes
// out. With an inactive window the step stops between the two and OnInfoShown continues it; with
// an active window, or under remote control, the done word alone gets to the next command.
TEST_F(StepControl, InformationTextWaitsForTheMainWindow)
{
    const int run = load("hv 1\nhv 2");
    ASSERT_TRUE(start(run));
    // Set after the start so that the done word, not the start, is what finds the text.
    link.info = "Lamp is warming up.";
    views.active = FALSE;
    ASSERT_TRUE(done());
    // "hv 2" must not be sent yet, as the user has not seen the text.
    EXPECT_EQ(sent(), std::vector<std::string>{"hv 1"});
    EXPECT_TRUE(views.called("timer 2 500"));
    EXPECT_EQ(CEventOut::GetCurrentKeyword(), -1);
    EXPECT_TRUE(messages.empty());

    views.active = TRUE;
    ASSERT_TRUE(running()->OnInfoShown());
    EXPECT_EQ(messages, std::vector<std::string>{"Lamp is warming up."});
    EXPECT_EQ(sent(), (std::vector<std::string>{"hv 1", "hv 2"}));

    // With the main window active the text is shown at once and the step goes on.
    CEventInOut::DeleteAllEvents();
    messages.clear();
    ASSERT_TRUE(start(run));
    link.info = "Door open.";
    ASSERT_TRUE(done());
    EXPECT_EQ(messages, std::vector<std::string>{"Door open."});
    EXPECT_EQ(sent().back(), "hv 2");

    // Under remote control an inactive window does not hold the step: the client is told.
    CEventInOut::DeleteAllEvents();
    messages.clear();
    views.boxes.clear();
    views.calls.clear();
    views.active = FALSE;
    views.remote = TRUE;
    ASSERT_TRUE(start(run));
    link.info = "Lamp is warming up.";
    ASSERT_TRUE(done());
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(views.called("timer 2 500"));
    EXPECT_EQ(views.boxes, (std::vector<StepViews::Box>{{"Lamp is warming up.", MB_ICONINFORMATION, 1}}));
    EXPECT_EQ(sent().back(), "hv 2");
}

// Both user commands are in one block, so a remote client must be told of one wait and not of two.
// Without remote control no wait is announced.
TEST_F(StepControl, RemoteUserCommandIsReportedOnce)
{
    const int run = load("Block\n{\nuser cat tank 30\nuser cat tank 40\n}");
    for (BOOL remote : {FALSE, TRUE}) {
        views.calls.clear();
        views.remote = remote;
        ASSERT_TRUE(start(run));
        EXPECT_EQ(std::count(views.calls.begin(), views.calls.end(), "remote wait"), remote ? 1 : 0);
        CEventInOut::DeleteAllEvents();
    }
}

// Before such a step begins, a dialog asks for the number of installed arrays, starting from the 6
// in Corvex.ini. Cancel refuses the start. A changed number is held back with the catalog locked
// until the script reaches Modify_Num_Caps, which writes it to the file and frees the catalog.
TEST_F(StepControl, ReplaceCapillariesChangesTheInstalledArrays)
{
    const std::string corvex = folder + "Corvex.ini";
    std::ofstream(corvex) << "[Arrays]\nINSTALLED ARRAYS\t6\n";
    ASSERT_EQ(CTavikDoc::ReadInstalledArrays(0, corvex), 1);
    const int run = load("Confirm_Box: Put the new arrays in.\nModify_Num_Caps\nhv 1");
    views.replaceTask = run;
    CPlateCatalogBoxTavik catalog(nullptr, nullptr);
    // Counts how many of the catalog's six buttons are disabled for all, so 6 means fully locked
    // and 0 means free. A missing button counts as not held.
    auto held = [&] {
        const CLedgrid& box = catalog;
        int n = 0;
        for (int kind = 0; kind < 6; ++kind)
            n += box.GetButton(kind) && box.GetButton(kind)->IsDisabledForAll();
        return n;
    };

    views.arrays = -1; // Cancel
    EXPECT_FALSE(start(run));
    EXPECT_EQ(views.calls.front(), "arrays 6");
    EXPECT_EQ(running(), nullptr);

    // Another count locks the catalog until the step's Modify_Num_Caps writes it.
    views.arrays = 4;
    int heldAtDialog = -1;
    BOOL flagAtDialog = FALSE;
    // Start runs through the confirm dialog, Modify_Num_Caps and the sending of "hv 1" in one
    // call. The lock exists only in between, so it has to be observed from inside the dialog.
    views.onDialog = [&] {
        heldAtDialog = held();
        flagAtDialog = CEventInOut::IsArraysChanged();
    };
    ASSERT_TRUE(start(run));
    EXPECT_EQ(heldAtDialog, 6);
    EXPECT_TRUE(flagAtDialog);
    EXPECT_EQ(held(), 0);
    EXPECT_FALSE(CEventInOut::IsArraysChanged());
    // Four arrays give 64 usable capillaries, 16 for each array.
    EXPECT_EQ(CTavikDoc::ms_nUsableCapillaries, 64);
    std::stringstream ini;
    ini << std::ifstream(corvex).rdbuf();
    EXPECT_NE(ini.str().find("INSTALLED ARRAYS\t4"), std::string::npos);
    EXPECT_EQ(sent(), std::vector<std::string>{"hv 1"});
    // The count is static and would carry the 64 over into later tests.
    CTavikDoc::ms_nUsableCapillaries = -1;
}

// A check runs the step under its own event id and then its abort script, without sending
// anything. An abort script of two separate commands is refused with a message, because it has to
// be one command or one block.
TEST_F(StepControl, CheckedStepDryRunsItsAbortScriptOnce)
{
    const struct {
        const char* abort;
        bool ok;
    } cases[] = {{"hv 0", true}, {"hv 0\nhv 9", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.abort);
        const int run = load("hv 1", c.abort);
        messages.clear();
        CEventInOut::BeginCheck();
        ASSERT_TRUE(CEventSendNew::Create(CEventInOut::kCheckId, 0, 0, run)->Start());
        BOOL ok = TRUE;
        int pumps = 0;
        // Each pass plays one done word. The loop ends when the event is gone or a call fails, and
        // the limit of 10 turns a step that never ends into a failed test instead of an endless
        // one.
        while (ok && CEventInOut::FindEvent(CEventInOut::kCheckId) && pumps < 10) {
            ok = CEventInOut::DeliverCommandDone(CEventInOut::kCheckId);
            ++pumps;
        }
        EXPECT_EQ(bool(ok), c.ok);
        EXPECT_FALSE(CEventInOut::IsChecking()) << "the flag is used once";
        if (c.ok) {
            EXPECT_EQ(pumps, 2); // the step's command, then the abort's
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0],
                      "File: 'Macro.ini'\nWorkflow: 'Abort: Run',\nThe 'Abort' sections must consist "
                      "from one SCL command or one block of commands.");
        }
        EXPECT_TRUE(link.sent.empty()) << "a dry run never reaches the scan controller";
        CEventInOut::DeleteAllEvents();
    }
}

} // namespace

namespace {

// Each start raises the buffer offset by one and goes back to 0 after 3, so starting from 2 gives
// 3, 0, 1, 2. Only one of the four starts asks for fresh buffer. On the other instrument type the
// command leaves the offset at 2 and shows nothing.
TEST_F(StepControl, BufferIndexGoesRoundOnTheFourByNinetySixInstrument)
{
    const int run = load("Increment_Buffer_Index: Put in fresh buffer.\nhv 1");
    for (CInstrumentType type : {kInstrument96On384, kInstrument96}) {
        SCOPED_TRACE(int(type));
        CSampleioNaming::SetInstrumentType(type);
        doc.CreateLastRunRecords({"Seq"});
        // Starting at 2 puts the step from 3 to 0 in the middle of the four starts. It also makes
        // the last value 2 again, which is the one looked for in Preferences.ini.
        CTavikDoc::GetLastRunRecord()->m_nBufferOffset = 2;
        messages.clear();
        std::vector<int> offsets;
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(start(run));
            ASSERT_TRUE(done());
            EXPECT_EQ(running(), nullptr);
            offsets.push_back(CTavikDoc::GetLastRunRecord()->m_nBufferOffset);
        }
        // The buffer text comes as a message box and not as a script dialog.
        EXPECT_TRUE(views.dialogs.empty());
        if (type == kInstrument96On384) {
            EXPECT_EQ(offsets, (std::vector<int>{3, 0, 1, 2}));
            EXPECT_EQ(messages, std::vector<std::string>{"Put in fresh buffer."});
            std::stringstream ini;
            ini << std::ifstream(folder + "Preferences.ini").rdbuf();
            EXPECT_NE(ini.str().find("Last Buffer Offset=2"), std::string::npos) << ini.str();
        } else {
            EXPECT_EQ(offsets, (std::vector<int>{2, 2, 2, 2}));
            EXPECT_TRUE(messages.empty());
        }
    }
}

} // namespace

namespace {

// With the specifier "SNP" the start of an injection takes plate ID, marker name and plate set
// from the catalog's plate. With "s" the values from before must be left alone.
TEST_F(StepControl, SnpInjectionCarriesThePlateOfTheCatalog)
{
    for (const char* specifier : {"s", "SNP"}) {
        SCOPED_TRACE(specifier);
        const int run = load("hv 1", "hv 0", specifier);
        views.injectionTask = run;
        views.plate.csPlateID = "P1";
        views.plate.csMarkerName = "M1";
        views.plate.csPlateSet = "P2 P3";
        CEventSendNew::ms_csCurrentPlateID.clear();
        // Seeded with recognisable old values, so that "not touched" can be told from "cleared".
        CPSDFileAddInjection::SetInitialValuesToBeCarried("old", "old set");
        ASSERT_TRUE(start(run));
        const bool snp = std::string(specifier) == "SNP";
        EXPECT_EQ(CEventSendNew::ms_csCurrentPlateID, snp ? "P1" : "");
        EXPECT_EQ(CPSDFileAddInjection::GetMarkerNameToBeCarried(), snp ? "M1" : "old");
        EXPECT_EQ(CPSDFileAddInjection::GetPlateSetRemaining(), snp ? "P2 P3" : "old set");
        CEventInOut::DeleteAllEvents();
    }
    // These values are static and would otherwise be carried into the next test.
    CPSDFileAddInjection::ClearValuesToBeCarried();
}

// Each case ends a step normally or by an abort and compares which calls the views get. An
// injection followed by Sleep After Run does not reload its pages; the end of the sleep step does
// that. An aborted injection goes back to itself, posts no sleep even when it is chosen, and
// reloads at once. A remote client is released in both outcomes but hears of success only after a
// normal end.
TEST_F(StepControl, EndOfStepReturnsTheViewsToIdleAndReloadsTheRightPages)
{
    const int run = load("hv 1");
    // Sleep After Run has the index just behind the last protocol.
    const int sleep = CMacrosAndApps::GetProtocolCount();
    const struct {
        const char* name;
        bool injection, sleep, normal;
        BOOL sleepChecked, remote;
        std::vector<std::string> activities;
        std::vector<std::string> calls, notCalled;
    } cases[] = {
        {"an injection that ran to its end",
         true,
         false,
         true,
         FALSE,
         FALSE,
         {"Done"},
         {"finished", "no readings -1000", "selection cleared", "reload", "bricks 1 1", "display 53000",
          "editing 1 1"},
         {"sleep posted", "remote released"}},
        {"an injection followed by Sleep After Run keeps its pages",
         true,
         false,
         true,
         TRUE,
         FALSE,
         {"Done"},
         {"finished", "sleep posted"},
         {"reload"}},
        {"an aborted injection",
         true,
         false,
         false,
         TRUE,
         FALSE,
         {"Error /Abort/: Invalid SCL command"},
         {"reset to " + std::to_string(run), "no readings -1000", "reload", "editing 1 1"},
         {"finished", "sleep posted"}},
        {"another protocol under remote control",
         false,
         false,
         true,
         FALSE,
         TRUE,
         {"Done"},
         {"finished", "remote released", "remote succeeded"},
         {"no readings -1000", "reload", "sleep posted"}},
        {"an aborted protocol under remote control reports no success",
         false,
         false,
         false,
         FALSE,
         TRUE,
         {"Error /Abort/: Invalid SCL command"},
         {"remote released"},
         {"remote succeeded", "finished"}},
        {"Sleep After Run",
         false,
         true,
         true,
         FALSE,
         FALSE,
         {"Done"},
         {"idle 1", "finished", "reload"},
         {"bricks 1 1"}},
        {"an aborted Sleep After Run selects the next task",
         false,
         true,
         false,
         FALSE,
         FALSE,
         {"Error /Abort/: Invalid SCL command"},
         {"reset to 2", "reload"},
         {"finished"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        views = StepViews();
        views.injectionTask = c.injection ? run : -1;
        views.sleepOnTimeout = c.sleepChecked;
        views.remote = c.remote;
        views.nextTask = 2;
        views.boxAnswers = {IDABORT};
        CPlateCatalogBoxTavik catalog(nullptr, nullptr);
        catalog.SetRunningPlate("P1", "R1");
        // The running plate and this ID are filled in so that the checks at the end can show that
        // they were emptied.
        catalog.GetAttributesForUpdate()->csPlateID = "P1";
        doc.SetAcquiring(TRUE, FALSE);
        doc.m_bWaitingForFirstScan = FALSE;
        ASSERT_TRUE(start(c.sleep ? sleep : run));
        CEventInOut::SetArraysChanged(TRUE); // as a change of the installed arrays leaves it
        // Cleared after the start, so that only what the end of the step does is compared.
        views.calls.clear();
        views.activities.clear();
        if (c.normal) {
            ASSERT_TRUE(done());
        } else {
            // Under remote control this only shows the box, and the scripted IDABORT stays unused.
            // The abort then comes with the client's answer.
            ASSERT_TRUE(CEventInOut::DeliverError(CEventInOut::kRunId, 51601, 0, 0));
            if (c.remote) { // the client answers the box later
                ASSERT_TRUE(CEventInOut::DeliverError(CEventInOut::kRunId, -1, 0, IDABORT));
            }
            ASSERT_TRUE(done()); // the abort script's one command
        }
        EXPECT_EQ(running(), nullptr);
        EXPECT_EQ(views.activities, c.activities);
        for (const std::string& call : c.calls)
            EXPECT_TRUE(views.called(call)) << call;
        for (const std::string& call : c.notCalled)
            EXPECT_FALSE(views.called(call)) << call;
        EXPECT_TRUE(views.called("select all"));
        EXPECT_TRUE(catalog.GetRunningPlateRunID().empty());
        EXPECT_TRUE(catalog.GetAttributes()->csPlateID.empty());
        EXPECT_FALSE(CEventInOut::IsArraysChanged());
        // Only the injection task stops the acquisition display at its end.
        EXPECT_EQ(doc.m_bAcquiring == FALSE, c.injection);
        CEventInOut::DeleteAllEvents();
    }
}

// The script's last pause runs on the clock while the scan controller writes the sample files
// from the scans it has been sent: one that fell behind still has its data set open when the pause
// ends. Only then may the injection end, hand its files on and tell a remote client.
TEST_F(StepControl, InjectionEndsOnlyOnceTheScanControllerHasClosedItsDataSet)
{
    // The done word of the last command does not end an injection while the link still reports an
    // open data set. An aborted injection and other protocols end without waiting, although the
    // link says the same for them.
    const int run = load("hv 1");
    const struct {
        const char* name;
        bool injection, normal, waits;
    } cases[] = {
        {"an injection that ran to its end waits", true, true, true},
        {"an aborted injection does not", true, false, false},
        {"another protocol does not", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        views = StepViews();
        views.injectionTask = c.injection ? run : -1;
        views.remote = TRUE;
        views.boxAnswers = {IDABORT};
        // Makes the link report the data set as open. It is switched back by hand once the
        // controller is meant to have closed it.
        link.acquiring = TRUE;
        doc.SetAcquiring(TRUE, FALSE);
        doc.m_bWaitingForFirstScan = FALSE;
        ASSERT_TRUE(start(run));
        views.calls.clear();
        if (c.normal) {
            ASSERT_TRUE(done());
        } else {
            ASSERT_TRUE(CEventInOut::DeliverError(CEventInOut::kRunId, 51601, 0, 0));
            ASSERT_TRUE(CEventInOut::DeliverError(CEventInOut::kRunId, -1, 0, IDABORT));
            ASSERT_TRUE(done());
        }
        EXPECT_EQ(running() != nullptr, c.waits);
        // "finished" is missing both while the injection waits and after an abort, so only the
        // other protocol has it at this point.
        EXPECT_EQ(views.called("finished"), c.waits ? false : c.normal);
        EXPECT_EQ(views.called("remote released"), !c.waits);
        if (c.waits) {
            // A word that comes while the data set is still open changes nothing.
            CEventInOut::DeliverDataSetClosed(CEventInOut::kRunId);
            EXPECT_NE(running(), nullptr);
            EXPECT_FALSE(views.called("remote released"));
            link.acquiring = FALSE;
            // Now the link reports the data set as closed, so the same word that was ignored above
            // ends the run.
            EXPECT_TRUE(CEventInOut::DeliverDataSetClosed(CEventInOut::kRunId));
            EXPECT_EQ(running(), nullptr);
            EXPECT_TRUE(views.called("finished"));
            EXPECT_TRUE(views.called("remote succeeded"));
            // The end of the run is reached in two stages here, and "Done" must not be logged in
            // both.
            EXPECT_EQ(std::count(views.activities.begin(), views.activities.end(), "Done"), 1);
        }
        CEventInOut::DeleteAllEvents();
    }
    link.acquiring = FALSE;
}

// A scan controller lost while the injection waits only for it to close the data set leaves
// nothing that would close it: the run ends there, as one that did not run to its end. Its files
// are closed as far as they were written and handed to no one, the activity log and the remote
// client hear why, and nothing says the task finished.
TEST_F(StepControl, InjectionWaitingForItsDataSetEndsWhenTheScanControllerIsGone)
{
    const int run = load("hv 1");
    views.injectionTask = run;
    views.remote = TRUE;
    link.acquiring = TRUE;
    doc.SetAcquiring(TRUE, FALSE);
    doc.m_bWaitingForFirstScan = FALSE;
    // Set by hand so that the check after the loss can show the files were closed.
    doc.m_bRunFilesOpen = TRUE;
    ASSERT_TRUE(start(run));
    ASSERT_TRUE(done());
    // Everything after this relies on the run waiting for its data set. If it had already ended,
    // losing the controller would prove nothing.
    ASSERT_NE(running(), nullptr);
    views.calls.clear();
    views.activities.clear();

    ScanlinkSession session;
    CPelixLinkState lost(&doc, nullptr, &session);
    // No done or closed word follows: this one call has to end the run, close the files and
    // release the client.
    lost.OnPelixGone();
    EXPECT_EQ(running(), nullptr) << "the run still waits for a data set no one will close";
    EXPECT_EQ(views.activities, std::vector<std::string>{"Pelix is not running."});
    EXPECT_EQ(views.boxes, (std::vector<StepViews::Box>{{"Pelix is not running.", MB_OK | MB_ICONERROR, 1}}));
    EXPECT_FALSE(doc.m_bRunFilesOpen);
    EXPECT_FALSE(doc.m_bAcquiring);
    for (const char* call : {"remote released", "selection cleared", "no readings -1000"})
        EXPECT_TRUE(views.called(call)) << call;
    for (const char* call : {"finished", "remote succeeded", "sleep posted"})
        EXPECT_FALSE(views.called(call)) << call;

    // A word from the lost scan controller that comes late finds no run to end.
    EXPECT_FALSE(CEventInOut::DeliverDataSetClosed(CEventInOut::kRunId));
    link.acquiring = FALSE;
}

} // namespace

namespace {

// The task view as far as "Override..." needs it: the override dialog deselects `deselect`.
class OverrideTaskView : public CTaskViewCore {
public:
    explicit OverrideTaskView(StepViews& views) : m_views(views) { }
    CTaskList list;
    std::set<int> deselect;
    int dialogAnswer = IDOK;
    // `offered` holds the lines the override dialog was given, `shown` and `abortCommands` the
    // lines that were listed afterwards. Comparing them shows whether the selection took effect in
    // between.
    std::vector<std::string> offered, shown, abortCommands;
    std::string title;

protected:
    CTaskList& TaskList() override { return list; }
    BOOL ShowStepMenu(int) override { return FALSE; }
    BOOL UpdateAllData(BOOL) override { return TRUE; }
    int RunSelectPlateDialog(CPlateCatalogBoxTavik&, CPlateChoice&) override { return IDCANCEL; }
    BOOL LogProtocolSent(int) override { return TRUE; }
    void ShowCommandListing(const CEventOut::CCommandArray& lines, const CEventOut::CCommandArray& abort,
                            BOOL, BOOL) override
    {
        lines.GetCommandLines(shown);
        abort.GetCommandLines(abortCommands);
    }
    int RunOverrideDialog(int, const std::vector<std::string>& lines, const std::string& task,
                          const std::string&, const std::string& step) override
    {
        offered = lines;
        title = task + " / " + step;
        // The selection reaches the engine through this set, which the views consult for each
        // command. After Cancel it is left unchanged.
        if (dialogAnswer == IDOK)
            m_views.dropped = deselect;
        return dialogAnswer;
    }

private:
    // Held by reference, because the engine asks the fixture's own views object and a copy would
    // never be consulted.
    StepViews& m_views;
};

} // namespace

// The way goes from the password to the override dialog, then the listing and the start. Giving up
// at either of the first two must leave no run behind.
TEST_F(StepControl, OverrideStartsTheStepWithTheSelectedLinesOnly)
{
    const int run = load("hv 1\nhv 2\nhv 3\nhv 4", "Block\n{\nhv 0\nhv 5\n}");
    OverrideTaskView view(views);
    view.list.FillTasks();
    // The right click selected the row; the step starts the selected task.
    view.list.SelectRow(run);
    // The row selected in the view's list and the task that the views report are separate here, so
    // both have to be set to the same protocol.
    views.selectedTask = run;

    // A cancelled password or override dialog starts nothing.
    views.passwords = {""};
    EXPECT_FALSE(view.OverrideStep(run, 0));
    // Nothing was offered, so the lines are not shown to anyone before the password has been
    // accepted.
    EXPECT_TRUE(view.offered.empty());
    views.passwords = {"wqk"};
    view.dialogAnswer = IDCANCEL;
    EXPECT_FALSE(view.OverrideStep(run, 0));
    EXPECT_EQ(running(), nullptr);

    // A wrong password brings a message and another prompt, and the second entry then lets the
    // same call go on.
    views.passwords = {"nope", "wqk"};
    view.dialogAnswer = IDOK;
    // Indexes 1 and 3 are "hv 2" and "hv 4", which leaves "hv 1" and "hv 3" to be listed and sent.
    view.deselect = {1, 3};
    ASSERT_TRUE(view.OverrideStep(run, 0));
    EXPECT_EQ(messages, std::vector<std::string>{"This is not a valid password"});
    EXPECT_EQ(view.offered, (std::vector<std::string>{"hv 1", "hv 2", "hv 3", "hv 4"}));
    EXPECT_EQ(view.title, "Run / " + CMacrosAndApps::GetStepNames(run, 0));
    EXPECT_EQ(view.shown, (std::vector<std::string>{"hv 1", "hv 3"})) << "the log lists what runs";
    // The abort block is listed in full. Its second line has index 1 as well, but the selection
    // applies to the step's own commands and not to the abort script.
    EXPECT_EQ(view.abortCommands, (std::vector<std::string>{"hv 0", "hv 5"}));
    ASSERT_TRUE(done());
    EXPECT_EQ(sent(), (std::vector<std::string>{"hv 1", "hv 3"}));
}
