// EventsTest.cpp -- protocol steps run through the chain of events: parsing, keywords, loops,
// blocks, stops, the dry run and the listing.
#include "FakeViews.h"

#include <tavikcore/Events.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/TavikDoc.h>

#include <os/Registry.h>
#include <os/Regstore.h>
#include <sampleio/CapNaming.h>
#include <sclutil/Scl.h>
#include <testkit/TempRoot.h>
#include <ui/Beep.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Runs protocol scripts through the event chain with no instrument attached. A test hands its
// script to load, which writes the ini files, loads the tables and returns the protocol's index; a
// CEventSendNew started on that index then parses the steps and writes the commands to files under
// the temporary root. The test plays the instrument by delivering "Done", which moves the event on
// to its next command until the step ends and the id is free. Events sit in a registry shared by
// the whole process, so the document must be attached before one starts and leftovers are deleted
// in TearDown.
const char* kRequired[] = {"Inject Samples and Run", "Matrix Fill and Prerun", "Prerun Only",
                           "Store Capillaries",      "Replace Capillaries",    "Focus Capillaries"};

std::string readFile(const std::filesystem::path& path)
{
    // Binary mode keeps the \r\n line ends, which the checks on Tavik.scl compare.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Takes the place of the operator: it records what the events show and answers the dialogs from a
// list prepared by the test. The answer 2 runs the loop's body again, and 1 leaves the loop.
class ScriptViews : public FakeViews {
public:
    std::vector<int> answers;
    std::vector<std::string> dialogs, activities;
    std::function<void()> onDialog;
    int stopped = 0;
    int RunScriptDialog(int, const std::string& text, int) override
    {
        dialogs.push_back(text);
        // Called before the answer is given, while the current pass is still running, so a test
        // can look at the title that belongs to it.
        if (onDialog)
            onDialog();
        // Once the list is used up the answer is 1, so a loop without a count cannot go on for
        // ever.
        if (answers.empty())
            return 1;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    void AddActivity(const std::string& text) override { activities.push_back(text); }
    void PostStepStopped() override { ++stopped; }
};

// One application with the required protocols and a protocol "Run" whose script a test gives.
class Events : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSampleioNaming::SetInstrumentType(kInstrument96);
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            messages.emplace_back(text);
            return IDOK;
        });
        m_previousBeep = ui::setBeepHandler([this](int f, int d) { beeps.push_back({f, d}); });
        folder = (root / "ds").string() + "/";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(root / "scl");
        // Directs the output to the temporary root: Tavik.scl is then found under scl and the log
        // under ic/LogFiles.
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "SclPath", (root / "scl").string());
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Instrument Control", "Path",
                                (root / "ic").string());
        doc.BuildPlaceholderMap();
        // The events reach the document through a static pointer to this fixture's member, so
        // TearDown has to clear it again.
        CEventInOut::SetDocument(&doc);
    }
    void TearDown() override
    {
        // Events still waiting are removed while the document and the views they work with are
        // attached; only then are the static pointers cleared.
        CEventInOut::DeleteAllEvents();
        CEventInOut::SetDocument(nullptr);
        CTavikDoc::SetViews(nullptr);
        ui::setMessageBoxHandler(m_previous);
        ui::setBeepHandler(m_previousBeep);
    }

    // Loads the tables with `script` as the "Run" step and returns the protocol's index.
    int load(const std::string& script, const std::string& abort = "hv 0", const std::string& specifier = "s")
    {
        std::string protocols = "[Applications]\nSeq\t" + specifier + "\n[Seq Protocols]\nN/A\t2000000\n";
        std::string macros = "[Sleep After Run]\nTMPR 25\n[Abort: Sleep After Run]\nhv 0\n";
        for (const char* name : kRequired) {
            // The required protocols get a plain section and an Abort section each; only those of
            // "Run" come from the test.
            protocols += std::string(name) + "\t0000000\n";
            macros += "[" + std::string(name) + "]\nuser\n[Abort: " + name + "]\nhv 0\n";
        }
        protocols += "Run\t0000001\n";
        macros += "[Run]\n" + script + "\n[Abort: Run]\n" + abort + "\n";
        std::ofstream(folder + "Protocols.ini") << protocols;
        std::ofstream(folder + "Macro.ini") << macros;
        std::string instructions;
        for (const char* name : kRequired)
            instructions += "[" + std::string(name) + "]\ntext\n";
        std::ofstream(folder + "instructions.ini") << instructions << "[Run]\ntext\n";
        tables = std::make_unique<CMacrosAndApps>(folder);
        // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that
        // returns void.
        EXPECT_TRUE(tables->LoadProtocols()) << (messages.empty() ? "" : messages.back());
        EXPECT_TRUE(tables->LoadMacros()) << (messages.empty() ? "" : messages.back());
        tables->SetCurrentApplication(0);
        // "Run" was written after the required protocols, so it is the last one and its index is
        // the count minus one.
        return CMacrosAndApps::GetProtocolCount() - 1;
    }

    // The commands of each send on the run, as the SCL log holds them (marker lines dropped).
    std::vector<std::string> sentLines()
    {
        std::vector<std::string> lines;
        std::istringstream log(readFile(root / "ic" / "LogFiles" / "tavikscl.log"));
        std::string line;
        int n = 0;
        while (std::getline(log, line)) {
            // getline cuts at \n only, so the \r of a \r\n pair is taken off here; otherwise a
            // blank line would not be seen as empty.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty()) {
                n = 0;
                continue;
            }
            // A blank line ends a send and sets n back to 0. The first two lines of each send are
            // the markers, so commands begin with the third.
            if (n++ >= 2)
                lines.push_back(line);
        }
        return lines;
    }

    // Runs a step on the run id, answering every command with "Done".
    BOOL runStep(int protocol)
    {
        CTavikDoc::SetViews(&views);
        if (!CEventSendNew::Create(CEventInOut::kRunId, 0, 0, protocol)->Start())
            return FALSE;
        // One "Done" releases one further send. The guard ends the loop after 100 rounds if a step
        // never finishes.
        for (int guard = 0; CEventInOut::FindEvent(CEventInOut::kRunId) && guard < 100; ++guard)
            CEventInOut::DeliverCommandDone(CEventInOut::kRunId);
        // Success means that the id is free again, not merely that the start worked.
        return CEventInOut::FindEvent(CEventInOut::kRunId) == nullptr;
    }

    testkit::TempRoot root;
    std::string folder;
    CTavikDoc doc;
    ScriptViews views;
    std::unique_ptr<CMacrosAndApps> tables;
    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> beeps;

private:
    ui::MessageBoxHandler m_previous;
    ui::BeepHandler m_previousBeep;
};

TEST_F(Events, BeepArgumentsAreCheckedOnEveryRun)
{
    // The cases sit on the borders: 36 and 32768 are just outside the accepted first argument,
    // while 37 and 32767 are just inside. The second argument must be above 0.
    const struct {
        const char* line;
        const char* error; // nullptr: beeps
    } cases[] = {
        {"Beep 36 100", "First argument out of range."},
        {"Beep 32768 100", "First argument out of range."},
        {"Beep 440", "Second argument not supplied."},
        {"Beep 440 0", "Second argument out of range."},
        {"Beep", "No arguments supplied."},
        {"Beep 37 1", nullptr},
        {"Beep 32767 5", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        messages.clear();
        beeps.clear();
        const int run = load(c.line);
        std::vector<CTavikDoc::CommandPair> listing;
        // The listing is a dry run that checks the arguments as a real run does but makes no
        // sound; only runStep below may beep.
        EXPECT_EQ(doc.GetProtocolCommands(run, 0, listing, FALSE), c.error ? FALSE : TRUE);
        EXPECT_TRUE(beeps.empty()) << "the listing never sounds";
        if (c.error) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], "File: 'Macro.ini'\nWorkflow: 'Run',\nCommand: '" + std::string(c.line) +
                                       "' :\n" + c.error);
            // A refused listing must not leave its event behind under the listing id.
            EXPECT_EQ(CEventInOut::FindEvent(CEventInOut::kListingId), nullptr);
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_TRUE(runStep(run));
            ASSERT_EQ(beeps.size(), 1u);
        }
    }
}

TEST_F(Events, FirstStepClausesFollowTheLoopsPasses)
{
    const int run = load("BeginLoop 3\nstep FIRST_STEP(A) ELSE(B) LAST_STEP(, last)\nRepeat_Box: again\nend");
    views.answers = {2, 2, 1};
    ASSERT_TRUE(runStep(run)) << (messages.empty() ? "" : messages.back());
    EXPECT_TRUE(messages.empty());
    // Pass 1 takes A, passes 2 and 3 take the ELSE text B. LAST_STEP has no ELSE, so it leaves
    // nothing until pass 3 of 3, and the blank before it stays, as in "step A ".
    EXPECT_EQ(sentLines(), (std::vector<std::string>{"step A ", "step B ", "step B , last", "end"}));
    EXPECT_EQ(views.dialogs, (std::vector<std::string>{"again", "again", "again"}));
    // Outside loops both clauses are taken.
    std::string line = "x FIRST_STEP(1) ELSE(2) LAST_STEP(3) ELSE(4)";
    ASSERT_TRUE(ApplyStepConditions(line, true, true));
    EXPECT_EQ(line, "x 1 3");
    // The closing parenthesis is missing, so the line is refused.
    line = "x FIRST_STEP(1";
    EXPECT_FALSE(ApplyStepConditions(line, true, true));
}

TEST_F(Events, TitleCountsTheInjectionPassesOfAPlateSet)
{
    // The pass is shown only for the SNP specifier on the injection protocol, and the last two
    // cases lack one of these each. A loop count of 0 gives no total, and an empty plate ID leaves
    // out the part after the colon.
    const struct {
        const char* specifier;
        const char* loop;
        bool injectionTask;
        const char* plateID;
        std::vector<std::string> titles; // as the repeat dialog shows them, pass by pass
    } cases[] = {
        {"SNP",
         "BeginLoop 3",
         true,
         "P1",
         {"Corvex (Seq) SetA7 [Injection 1 out of 3: P1]", "Corvex (Seq) SetA7 [Injection 2 out of 3: P1]",
          "Corvex (Seq) SetA7 [Injection 3 out of 3: P1]"}},
        {"SNP",
         "BeginLoop 0",
         true,
         "",
         {"Corvex (Seq) SetA7 [Injection 1]", "Corvex (Seq) SetA7 [Injection 2]"}},
        {"SNP", "BeginLoop 2", false, "P1", {"Corvex (Seq)", "Corvex (Seq)"}},
        {"s", "BeginLoop 2", true, "P1", {"Corvex (Seq)", "Corvex (Seq)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.specifier) + " " + c.loop);
        const int run = load(std::string(c.loop) + "\nstep\nRepeat_Box: again\nend", "hv 0", c.specifier);
        // 0 is the index of another protocol, since "Run" is the last one, so this step then does
        // not count as the injection.
        views.injectionTask = c.injectionTask ? run : 0;
        views.plate.csPlateID = c.plateID;
        views.plate.csPlateSetID = "Set";
        views.plate.csRunID = "A7";
        views.dialogs.clear();
        views.answers = {2, 2, 2};
        // Leaves a 2 for each pass but the last, and the next line adds the closing 1: three
        // titles need 2, 2, 1 and two need 2, 1.
        views.answers.resize(c.titles.size() - 1);
        views.answers.push_back(1);
        std::vector<std::string> titles;
        // The repeat dialog sets the title anew as it opens.
        views.onDialog = [&] {
            doc.SetRunTitle(nullptr, nullptr);
            titles.push_back(doc.GetTitle());
        };
        ASSERT_TRUE(runStep(run)) << (messages.empty() ? "" : messages.back());
        EXPECT_EQ(titles, c.titles);
        doc.RefreshTitle();
        EXPECT_EQ(doc.GetTitle(), "Corvex (Seq)") << "no pass once the step has ended";
    }
    // A run title of its own stays in front of the pass.
    const int run = load("BeginLoop 2\nstep\nRepeat_Box: again\nend", "hv 0", "SNP");
    views.injectionTask = run;
    views.answers = {1};
    std::string title;
    views.onDialog = [&] {
        doc.SetRunTitle("P7", "R1");
        title = doc.GetTitle();
    };
    ASSERT_TRUE(runStep(run));
    // P7 and R1 take the place of "SetA7", while P1 is the plate ID still set by the last case
    // above.
    EXPECT_EQ(title, "Corvex (Seq) P7R1 [Injection 1 out of 2: P1]");
    // The callback refers to locals of this test, but views is a fixture member and outlives them,
    // so it is dropped here.
    views.onDialog = nullptr;
}

TEST_F(Events, BlockAndLoopFaultsStopTheParse)
{
    const std::string ctx = "File: 'Macro.ini'\nWorkflow: 'Run',\n";
    // Each script breaks one rule of the parser: Block and BeginLoop must be closed and do not
    // nest, a closing '}' or Repeat_Box needs its opener, Beep may not stand in a Block, and a
    // step clause needs its closing parenthesis.
    const struct {
        const char* script;
        std::string message;
    } cases[] = {
        {"Block\n{\nhv 1\nBeep 440 10\n}", "The Beep command is not allowed within a \"Block\" command."},
        {"Block\n{\nhv 1", ctx + "No closing '}' after the command\n'Block'"},
        {"hv 1\n}", ctx + "Wrong '}' after the command which is\nneither 'Block' nor 'Tavik_Instructions'"},
        {"Block\n{\n{", ctx + "Nested '{' after the command 'Block'"},
        {"Block\n}", ctx + "Wrong '}' without '{' after the command 'Block'"},
        {"Block\n{\nBlock", ctx + "Nested command:\n'Block'\ninside of:\n'Block'"},
        {"Repeat_Box: x", ctx + "Wrong 'Repeat_Box: x' without preceding 'BeginLoop'"},
        {"BeginLoop 2\nBeginLoop 3", ctx + "Nested 'BeginLoop 3' after the command 'BeginLoop'"},
        {"BeginLoop 2\nhv 1", ctx + "No closing 'Repeat_Box:' after the command\n'BeginLoop'"},
        {"hv 1 FIRST_STEP(x", ctx + "Syntax Error: 'hv 1 FIRST_STEP(x'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        messages.clear();
        // load accepts these scripts, as its own expectations cover only the tables. The faults
        // appear when the listing parses the steps.
        const int run = load(c.script);
        std::vector<CTavikDoc::CommandPair> listing;
        EXPECT_FALSE(doc.GetProtocolCommands(run, 0, listing, FALSE));
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), c.message);
        EXPECT_EQ(CEventInOut::FindEvent(CEventInOut::kListingId), nullptr);
    }
}

TEST_F(Events, ListingKeepsBlocksWholeAndCommentsChangedLines)
{
    // A type-0 instrument drops the PMT3 part of a DACPARM line; a Block is one send.
    const int run =
        load("  DACPARM 1 2, PMT3 4\nBlock\n{\nhv 1\n\nhv 2\n}\nhv FIRST_STEP(3)\nRun_Script /s prog");
    std::vector<CTavikDoc::CommandPair> listing;
    ASSERT_TRUE(doc.GetProtocolCommands(run, 0, listing, FALSE)) << (messages.empty() ? "" : messages.back());
    // The DACPARM line, the two commands of the Block and the last hv make four. The empty line in
    // the Block and the Run_Script line add no entry.
    ASSERT_EQ(listing.size(), 4u);
    // The second half holds the line as written in the script when the command differs from it;
    // the leading blanks are gone from both.
    EXPECT_EQ(listing[0], (CTavikDoc::CommandPair{"DACPARM 1 2", "DACPARM 1 2, PMT3 4"}));
    EXPECT_EQ(listing[1].first, "hv 1");
    EXPECT_EQ(listing[2].first, "hv 2");
    EXPECT_EQ(listing[3], (CTavikDoc::CommandPair{"hv 3", "hv FIRST_STEP(3)"}));
    CSampleioNaming::SetInstrumentType(kInstrument384);
    ASSERT_TRUE(doc.GetProtocolCommands(run, 0, listing, FALSE));
    // The same vector is passed again without being cleared, and its first entry is the new text,
    // so a listing replaces the old content.
    EXPECT_EQ(listing[0].first, "DACPARM 1 2, PMT3 4");
    CSampleioNaming::SetInstrumentType(kInstrument96);
}

TEST_F(Events, RegistryHoldsOneEventPerId)
{
    const int run = load("hv 1\nhv 2");
    CEventSendNew* first = CEventSendNew::Create(CEventInOut::kCheckId, 0, 0, run);
    ASSERT_TRUE(first->Start());
    // Start sends the first command only; hv 2 waits for a "Done" that is not delivered here.
    ASSERT_EQ(CEventInOut::FindEvent(CEventInOut::kCheckId)->GetCommandsSent(), 1);
    // A new start under the same id replaces the waiting event.
    ASSERT_TRUE(CEventSendNew::Create(CEventInOut::kCheckId, 0, 0, run)->Start());
    ASSERT_TRUE(CEventSendNew::Create(CEventInOut::kListingId, 0, 0, run)->Start());
    // Still 1, because the new event began its own count, and the listing ran under a different id
    // without touching this one.
    EXPECT_EQ(CEventInOut::FindEvent(CEventInOut::kCheckId)->GetCommandsSent(), 1);
    CEventInOut::DeleteAllEvents();
    for (int id : {CEventInOut::kRunId, CEventInOut::kCheckId, CEventInOut::kListingId})
        EXPECT_EQ(CEventInOut::FindEvent(id), nullptr) << id;
}

TEST_F(Events, StopWithoutAbortScriptHandsOverToSleepAfterRun)
{
    const int run = load("hv 1\nhv 2");
    CTavikDoc::SetViews(&views);
    ASSERT_TRUE(CEventSendNew::Create(CEventInOut::kRunId, 0, 0, run)->Start());
    const std::string before = readFile(root / "scl" / "Tavik.scl");
    // Drops the first line of the file and compares the rest. Without a newline, npos + 1 wraps to
    // 0 and the whole text would be compared.
    EXPECT_EQ(before.substr(before.find('\n') + 1), "hv 1\r\n");
    // FALSE asks for no abort script, so the stop finishes at once: it notifies the views, frees
    // the run id and leaves the command file as it was.
    EXPECT_TRUE((new CEventStop(CEventInOut::FindEvent(CEventInOut::kRunId), FALSE, nullptr))->Start());
    EXPECT_EQ(views.stopped, 1);
    EXPECT_EQ(views.activities, std::vector<std::string>{"Stopped by user"});
    EXPECT_EQ(CEventInOut::FindEvent(CEventInOut::kRunId), nullptr);
    EXPECT_EQ(readFile(root / "scl" / "Tavik.scl"), before) << "nothing more was sent";
    // With its abort script the stop sends that script's one command and then ends the step.
    ASSERT_TRUE(CEventSendNew::Create(CEventInOut::kRunId, 0, 0, run)->Start());
    EXPECT_TRUE((new CEventStop(CEventInOut::FindEvent(CEventInOut::kRunId), TRUE, "why"))->Start());
    EXPECT_NE(readFile(root / "scl" / "Tavik.scl").find("hv 0\r\n"), std::string::npos);
    // hv 0 is the whole abort script, so a single "Done" completes it and frees the run id.
    EXPECT_TRUE(CEventInOut::DeliverCommandDone(CEventInOut::kRunId));
    EXPECT_EQ(CEventInOut::FindEvent(CEventInOut::kRunId), nullptr);
}

TEST_F(Events, AbortScriptOfMoreThanOneCommandIsRefused)
{
    const int run = load("hv 1", "hv 0\nhv 0");
    CTavikDoc::SetViews(&views);
    ASSERT_TRUE(CEventSendNew::Create(CEventInOut::kRunId, 0, 0, run)->Start());
    // Start returns TRUE although the abort script holds two commands, so its result alone does
    // not show the refusal; the message does.
    EXPECT_TRUE((new CEventStop(CEventInOut::FindEvent(CEventInOut::kRunId), TRUE, nullptr))->Start());
    CEventInOut::DeliverCommandDone(CEventInOut::kRunId);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(),
              "File: 'Macro.ini'\nWorkflow: 'Abort: Run',\nThe 'Abort' sections must consist from one SCL "
              "command or one block of commands.");
    // The event stays registered after the refusal, and TearDown removes it.
    EXPECT_NE(CEventInOut::FindEvent(CEventInOut::kRunId), nullptr) << "the step waits for the operator";
}

} // namespace
