// RemoteClientTest.cpp -- the remote client's commands end to end: over the socket to the
// run-control program's status object, with a fake task list and document behind it.
#include <remoteclient/RemoteClient.h>

#include <tavikcore/TavikStatus.h>

#include <os/NamedObjects.h>
#include <platewise/RunIds.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

namespace {

// Runs the client's commands inside the test process against a CTavikStatus object whose host is
// this fake, with fixed task names and nothing running. The status object must exist and be
// attached before client() can reach it; client() then returns the exit code and both output
// texts. Commands that were taken are read back with GetRemoteCommand, and the messages posted to
// the host are kept in the order they came.
class FakeProgram : public CTavikStatusHost {
public:
    BOOL IsRemoteControl() override { return TRUE; }
    std::vector<std::string> GetTaskNames() override { return {"Prerun Only", "Run Plate"}; }
    BOOL IsTaskRunning() override { return FALSE; }
    BOOL IsWaitEndingTask(const std::string&) override { return FALSE; }
    void StopWaitTimer() override { }
    BOOL IsTimeExpired() override { return FALSE; }
    BOOL PlateNameSyntax(const std::string& plate) override
    {
        return platewise::plateNameProblem(plate, kRoot).empty() ? TRUE : FALSE;
    }
    int GetMaxSampleNameLength(const std::string& plate) override
    {
        return platewise::maxSampleNameLength(kRoot, plate);
    }
    // The root is part of the path whose length limits a sample name, so the length worked out in
    // the define test has to use the same one.
    static constexpr const char* kRoot = "/data/plates";
    std::string GetLastRunId() override { return "P1Run01"; }
    std::vector<std::string> GetProtocolList() override { return {"Prerun Only", "Run Plate"}; }
    void PostToMainWindow(UINT message, WPARAM) override { posted.push_back(message); }
    std::vector<UINT> posted;
};

struct Result {
    int code;
    std::string out, err;
};

Result client(std::vector<std::string> args)
{
    std::ostringstream out, err;
    const int code = RunRemoteClient(args, out, err);
    return {code, out.str(), err.str()};
}

// Gives a define command with 96 samples, where position blankAt, counted from 1, gets a name with
// a blank in it. 0 matches no position, so all the names are then S1 to S96.
std::vector<std::string> definePlate(std::size_t blankAt)
{
    std::vector<std::string> args{"define", "P1"};
    for (std::size_t i = 1; i <= 96; ++i)
        args.push_back(i == blankAt ? "Sample 50" : "S" + std::to_string(i));
    return args;
}

} // namespace

TEST(RemoteClientTest, CommandsReachTheProgramAndItsAnswersArePrinted)
{
    testkit::TempRoot root;
    // Nobody serves yet.
    Result r = client({"list"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("no Tavik under remote control"), std::string::npos) << r.err;

    FakeProgram program;
    CTavikStatus status(program);
    // IsAttached fills the text, which is printed if the assertion fails.
    std::string text;
    ASSERT_TRUE(status.IsAttached(text)) << text;

    r = client(definePlate(50));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "refused: Wrong Sample Names (0x8004020C)\n");
    r = client(definePlate(0));
    EXPECT_EQ(r.code, 0) << r.err;
    // Plate and samples are held in one string, each followed by a backslash; the 9 characters
    // compared are the plate and the first two samples.
    EXPECT_EQ(status.GetRemoteCommand().substr(0, 9), "P1\\S1\\S2\\");
    status.ClearRemoteCommand();

    r = client({"run", "Run3x"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "refused: Wrong Prorotcol Name (0x8004020A)\n");
    EXPECT_EQ(r.out, ""); // the refusal is the one answer, without the texts that came back
    // The digit after the task name is the sequence: "Run Plate1" is taken as task "Run Plate",
    // and the command read back is without the 1.
    r = client({"run", "Run Plate1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(status.GetRemoteCommand(), "Run Plate");
    // Two messages for four commands: the refused define and the refused run posted none.
    EXPECT_EQ(program.posted, (std::vector<UINT>{CTavikStatus::kDefinePlate, CTavikStatus::kRunTask}));

    // The notice waits in the status object and comes back with the next request, whatever that
    // asks: here the list goes to out and the notice to err.
    status.FatalError("Out of disk space");
    r = client({"list"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Prerun Only\nRun Plate\n");
    EXPECT_EQ(r.err, "notice: fatal error: Out of disk space\n");

    // Both are refused by the client's own argument checks, although a program is there to answer.
    EXPECT_EQ(client({"run"}).code, 2);
    EXPECT_EQ(client({"frobnicate"}).code, 2);
}

TEST(RemoteClientTest, DefineRefusesNamesThatCannotNameAFile)
{
    testkit::TempRoot root;
    FakeProgram program;
    CTavikStatus status(program);
    std::string text;
    ASSERT_TRUE(status.IsAttached(text)) << text;

    // "/data/plates/P1Run999/<name>.rsd" keeps within 259 characters.
    const std::size_t longest = 259 - std::strlen("/data/plates/P1Run999/A01.RSD");
    struct Case {
        const char* label;
        std::string plate, sample;
        const char* refusal; // null: taken
    };
    // The texts are UTF-8, as typed: \xc3\xbc is one letter in Latin-1, and \xc2\x85 becomes the
    // single control character 0x85. The cases with a bad plate carry a valid sample, so that the
    // plate alone causes the refusal.
    const Case cases[] = {
        {"unusual but valid", "P1", "M\xc3\xbcller.(2)#x", nullptr},
        {"longest name", "P1", std::string(longest, 'n'), nullptr},
        {"one too long", "P1", std::string(longest + 1, 'n'), "Wrong Sample Names (0x8004020C)"},
        {"5000 characters", "P1", std::string(5000, 'n'), "Wrong Sample Names (0x8004020C)"},
        {"newline", "P1", "new\nline", "Wrong Sample Names (0x8004020C)"},
        {"tab", "P1", "a\tb", "Wrong Sample Names (0x8004020C)"},
        {"escape", "P1", "esc\x1b[31m", "Wrong Sample Names (0x8004020C)"},
        {"DEL", "P1", "x\x7f", "Wrong Sample Names (0x8004020C)"},
        {"C1 control", "P1", "x\xc2\x85", "Wrong Sample Names (0x8004020C)"},
        {"only dots", "P1", "...", "Wrong Sample Names (0x8004020C)"},
        {"bell in the plate", "P\x07", "S", "Wrong Plate Name (0x80040209)"},
        {"escape in the plate", "P\x1b", "S", "Wrong Plate Name (0x80040209)"},
        {"plate of dots", "..", "S", "Wrong Plate Name (0x80040209)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args{"define", c.plate};
        // The name under test is the fifth of 96; the other 95 are valid, so a refusal can only
        // come from it or from the plate.
        for (int w = 1; w <= 96; ++w)
            args.push_back(w == 5 ? c.sample : "S" + std::to_string(w));
        const Result r = client(args);
        if (c.refusal) {
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, std::string("refused: ") + c.refusal + "\n");
            EXPECT_EQ(status.GetRemoteCommand(), "");
        } else {
            EXPECT_EQ(r.code, 0) << r.err;
            // S4 stands just before the name under test. That name is not compared, since the
            // program holds it in Latin-1.
            EXPECT_NE(status.GetRemoteCommand().find("\\S4\\"), std::string::npos);
            // A later refused case expects an empty command, so the one taken here must not
            // remain.
            status.ClearRemoteCommand();
        }
    }
}

TEST(RemoteClientTest, WaitFinishedReturnsOnThePulseOfThatTask)
{
    testkit::TempRoot root;
    // Atomic because the loop below reads it while the waiter runs. The result r is a plain object
    // and is read only after the join.
    std::atomic<bool> done{false};
    Result r{};
    std::thread waiter([&] {
        r = client({"--wait-finished", "Inject Samples and Run", "--timeout", "60"});
        done = true;
    });
    // A pulse reaches only a waiter that is already waiting: pulse until the client has returned.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        os::NamedEvent finished;
        // Opening fails until the client has made its event, so each turn tries again. No program
        // serves in this test: the wait needs only the event.
        if (finished.open("Corvex Tavik Finished Inject Samples and Run"))
            finished.pulse();
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "finished: Inject Samples and Run\n");
}

TEST(RemoteClientTest, WaitFinishedEndsOnAFatalNoticeAndOnItsTimeout)
{
    testkit::TempRoot root;
    FakeProgram program;
    CTavikStatus status(program);
    std::string text;
    ASSERT_TRUE(status.IsAttached(text)) << text;

    // Nothing comes: the time-out ends the wait.
    Result r = client({"--wait-finished", "Inject Samples and Run", "--timeout", "0"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "remoteclient: \"Inject Samples and Run\" did not finish in time\n");

    // The run cannot start: the notice that says why ends the wait with its text.
    status.Warning("Low disk space");
    // Both notices are waiting before the client starts, so its first request fetches them
    // together. The warning is printed but does not end the wait.
    status.FatalError("Pelix is not running.");
    r = client({"--wait-finished", "Inject Samples and Run", "--timeout", "60"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // The order is fixed: the watch prints the notices in the order they were given, and its
    // thread is joined before the closing line is written.
    EXPECT_EQ(r.err,
              "notice: warning: Low disk space\n"
              "notice: fatal error: Pelix is not running.\n"
              "remoteclient: \"Inject Samples and Run\" ended by a fatal error: Pelix is not running.\n");
}
