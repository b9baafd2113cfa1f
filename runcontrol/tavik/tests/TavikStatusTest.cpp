// TavikStatusTest.cpp -- remote commands against a fake task list and main window.
#include <tavikcore/TavikStatus.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Hands requests straight to a CTavikStatus, with no link or window, and checks the reply, the
// pending command text and the messages posted to the main window. FakeHost answers the status
// object's questions from plain fields that a test sets, and records posts under a lock because a
// user wait ends on its own thread. Accepted command text stays pending until ClearRemoteCommand,
// and a plate definition is refused as busy until then, so the tests clear it between commands.
// TakePosted empties the record, so a comparison covers only what was posted since the last take.
class FakeHost : public CTavikStatusHost {
public:
    BOOL IsRemoteControl() override { return remote; }
    std::vector<std::string> GetTaskNames() override { return tasks; }
    BOOL IsTaskRunning() override { return running; }
    BOOL IsWaitEndingTask(const std::string& task) override { return task == waitEnding; }
    // Clears the expiry as well as noting the call, so IsTimeExpired answers FALSE from then on; a
    // test that needs the expired state again must set it again.
    void StopWaitTimer() override
    {
        timerStopped = true;
        expired = FALSE;
    }
    BOOL IsTimeExpired() override { return expired; }
    BOOL PlateNameSyntax(const std::string& plate) override { return !plate.empty() && plate != "Bad"; }
    std::string GetLastRunId() override { return "Run07"; }
    std::vector<std::string> GetProtocolList() override { return {"Prerun Only", "Run Plate", "Sleep"}; }
    void PostToMainWindow(UINT message, WPARAM wParam) override
    {
        {
            const std::lock_guard lock(m_lock);
            posted.emplace_back(message, wParam);
        }
        // Notifies after the lock's block has ended, so a woken WaitForPost can take m_lock
        // without first blocking on this thread.
        m_changed.notify_all();
    }
    std::vector<std::pair<UINT, WPARAM>> TakePosted()
    {
        const std::lock_guard lock(m_lock);
        return std::exchange(posted, {});
    }
    /// Waits (with a generous deadline) until `message` was posted.
    bool WaitForPost(UINT message)
    {
        std::unique_lock lock(m_lock);
        // The predicate runs under m_lock before the first sleep, so a message posted earlier
        // counts at once. The entry stays in the list: an old post of the same message would
        // satisfy a new wait unless TakePosted removed it first.
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
            for (const auto& p : posted)
                if (p.first == message)
                    return true;
            return false;
        });
    }

    BOOL remote = TRUE;
    BOOL running = FALSE;
    BOOL expired = FALSE;
    bool timerStopped = false;
    std::string waitEnding = "Run Plate";
    std::vector<std::string> tasks = {"Prerun Only", "Run Plate"};

private:
    // Guards `posted` alone; the public fields above are read and written without it.
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::pair<UINT, WPARAM>> posted;
};

// `names` goes into nameCount as given and is not derived from `strings`, so a test can send a
// count that disagrees with the strings.
remotelink::RemoteReply call(CTavikStatus& status, int code, std::vector<std::string> strings = {},
                             int capacity = 0, int names = 0, int kind = 2)
{
    remotelink::RemoteRequest request;
    request.kind = kind;
    request.code = code;
    request.nameCount = names;
    request.capacity = capacity;
    request.strings = std::move(strings);
    return status.Serve(request);
}

// Builds 97 strings with the plate name at index 0 and sample i at index i. A blankAt of 50 makes
// that sample "Sample 50", whose space is refused; 0 matches no i, because the loop starts at 1,
// and leaves every name as "S" and its number.
std::vector<std::string> plate(std::string name, std::size_t blankAt = 0)
{
    std::vector<std::string> strings{std::move(name)};
    for (int i = 1; i <= 96; ++i)
        strings.push_back(i == static_cast<int>(blankAt) ? "Sample " + std::to_string(i)
                                                         : "S" + std::to_string(i));
    return strings;
}

using Posts = std::vector<std::pair<UINT, WPARAM>>;

// A failed wait posts nothing: its end shows only in the waiting flag, which its thread clears.
bool waitEnded(CTavikStatus& status)
{
    // The deadline turns a wait that never ends into a failed assertion instead of a hung test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (status.IsWaiting()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST(TavikStatusTest, DefinePlateChecksNamesAndPostsTheJoinedText)
{
    FakeHost host;
    CTavikStatus status(host);
    EXPECT_EQ(CTavikStatus::Get(), &status);
    struct Case {
        const char* what;
        std::vector<std::string> strings;
        int names;
        int kind;
        std::uint32_t code;
        const char* text;
    };
    std::vector<std::string> wrongChar = plate("P1");
    // Index 7 is sample 7, since index 0 holds the plate name.
    wrongChar[7] = "S/7";
    // The string count must be nameCount + 1 before the names are judged: {"P1", "a", "b"} with 2
    // passes that check and fails for not being 96 names, while {"P1", "a"} with 2 fails the count
    // itself. A lone plate name with count 0 is well formed, so "Bad" gets as far as the plate
    // name check.
    const Case refused[] = {
        {"blank in sample 50", plate("P1", 50), 96, 2, 0x8004020c, "Wrong Sample Names"},
        {"a character sample names cannot hold", wrongChar, 96, 2, 0x8004020c, "Wrong Sample Names"},
        {"names without a plate name", plate(""), 96, 2, 0x8004020c, "Wrong Sample Names"},
        {"not 96 names", {"P1", "a", "b"}, 2, 2, 0x8004020c, "Wrong Sample Names"},
        {"count not n + 1", {"P1", "a"}, 2, 2, 0x80040206, "Internal error"},
        {"kind other than 2", {"P1"}, 0, 1, 0x80040206, "Internal error"},
        {"kind 0", {"P1"}, 0, 0, 0x80040206, "Internal error"},
        {"plate name refused", {"Bad"}, 0, 2, 0x80040209, "Wrong Plate Name"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const remotelink::RemoteReply reply = call(status, 1, c.strings, 0, c.names, c.kind);
        EXPECT_EQ(static_cast<std::uint32_t>(reply.result), c.code);
        EXPECT_EQ(reply.errorText, c.text);
    }
    // A refusal must leave no text behind, or the valid definition that follows would be answered
    // as busy.
    EXPECT_EQ(status.GetRemoteCommand(), "");
    EXPECT_TRUE(host.TakePosted().empty());

    // A plate name alone is the command text; a second definition is refused while it is pending.
    EXPECT_EQ(call(status, 1, {"P1"}).result, S_OK);
    EXPECT_EQ(status.GetRemoteCommand(), "P1");
    EXPECT_EQ(host.TakePosted(), (Posts{{CTavikStatus::kDefinePlate, 0}}));
    EXPECT_EQ(call(status, 1, {"P2"}).errorText, "Tavik is busy");
    status.ClearRemoteCommand();

    EXPECT_EQ(call(status, 1, plate("P1"), 0, 96).result, S_OK);
    const std::string text = status.GetRemoteCommand();
    // The parts are joined with backslashes: the plate name, a backslash, S1, a backslash, S2, a
    // backslash and S make the ten characters compared.
    EXPECT_EQ(text.substr(0, 10), "P1\\S1\\S2\\S");
    EXPECT_EQ(text.substr(text.size() - 4), "\\S96");
    status.ClearRemoteCommand();

    // No text is pending here, so the busy answer comes from the running task alone. The flag is
    // reset before remote control is turned off, so that the disconnected answer is tested by
    // itself.
    host.running = TRUE;
    EXPECT_EQ(call(status, 1, {"P1"}).errorText, "Tavik is busy");
    host.running = FALSE;
    host.remote = FALSE;
    EXPECT_EQ(static_cast<std::uint32_t>(call(status, 1, {"P1"}).result), 0x80040204u);
    EXPECT_EQ(call(status, 1, {"P1"}).errorText, "Tavik is disconnected");
}

TEST(TavikStatusTest, RunProtocolChecksNameSequenceAndTheExpiredWait)
{
    FakeHost host;
    CTavikStatus status(host);
    struct Case {
        const char* text;
        std::uint32_t code;
        const char* error;
    };
    // Outside a wait "Run Plate" may carry no number or a 1; "Run Plate2" has a known name and
    // fails on its number. "Run Plates" has no trailing digits and is looked up whole, and "Run3x"
    // has a letter after its digit, so both fail on the name.
    const Case cases[] = {
        {"Run Plate2", 0x8004020b, "Wrong Prorotcol Sequence"},
        {"Run3x", 0x8004020a, "Wrong Prorotcol Name"},
        {"Run Plates", 0x8004020a, "Wrong Prorotcol Name"},
        {"Run Plate1", 0, ""},
        {"Run Plate", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A capacity of 2 leaves room for both answer strings: the task to run instead at index 0,
        // as the expired case below shows, and the last run ID at index 1.
        const remotelink::RemoteReply reply = call(status, 2, {c.text}, 2);
        EXPECT_EQ(static_cast<std::uint32_t>(reply.result), c.code);
        EXPECT_EQ(reply.errorText, c.error);
        // The last run ID comes back whatever the outcome.
        ASSERT_EQ(reply.strings.size(), 2u);
        EXPECT_EQ(reply.strings[1], "Run07");
        if (c.code == 0) {
            // The pending text is the bare task name: "Run Plate1" has lost its 1.
            EXPECT_EQ(status.GetRemoteCommand(), "Run Plate");
            EXPECT_EQ(host.TakePosted(), (Posts{{CTavikStatus::kRunTask, 0}}));
            status.ClearRemoteCommand();
        }
    }
    EXPECT_EQ(call(status, 2, {}, 2).errorText, "Internal error");

    // A wait-ending task stops the post-prerun wait, so its expiry no longer refuses it...
    host.expired = TRUE;
    EXPECT_EQ(call(status, 2, {"Run Plate"}).result, S_OK);
    EXPECT_TRUE(host.timerStopped);
    status.ClearRemoteCommand();
    // ...any other task is refused and told to run "Prerun Only".
    host.expired = TRUE;
    const remotelink::RemoteReply expired = call(status, 2, {"Prerun Only"}, 2);
    EXPECT_EQ(static_cast<std::uint32_t>(expired.result), 0x80040208u);
    EXPECT_EQ(expired.errorText, "The Post-Prerun time expired.");
    ASSERT_EQ(expired.strings.size(), 2u);
    EXPECT_EQ(expired.strings[0], "Prerun Only");
    EXPECT_EQ(status.GetRemoteCommand(), "");
}

TEST(TavikStatusTest, UserWaitNeedsTheNextRequestInSequenceAndTheCommandDone)
{
    FakeHost host;
    CTavikStatus status(host);
    // Accepting number 1 settles what the coming wait asks for: number 2.
    ASSERT_EQ(call(status, 2, {"Run Plate1"}).result, S_OK);
    status.ClearRemoteCommand();
    // Drops the kRunTask post, so that the exact comparison after the wait sees only what the wait
    // posted.
    host.TakePosted();

    status.BeginUserWait();
    EXPECT_TRUE(status.IsWaiting());
    remotelink::RemoteReply reply = call(status, 2, {"Run Plate3"});
    EXPECT_EQ(reply.errorText, "Wrong Prorotcol Sequence");
    ASSERT_EQ(reply.notices.size(), 1u); // the wait's start was reported done
    EXPECT_EQ(reply.notices[0].kind, remotelink::NoticeKind::CommandSuccessful);
    EXPECT_EQ(call(status, 2, {"Run Plate2"}).result, S_OK);
    status.ClearRemoteCommand();
    // The wait completes only with both the accepted next request and this signal. Its post comes
    // from another thread, so the test waits for it before reading the list.
    status.SignalCommandDone();
    ASSERT_TRUE(host.WaitForPost(CTavikStatus::kWaitCompleted));
    EXPECT_EQ(host.TakePosted(), (Posts{{CTavikStatus::kWaitCompleted, 0}})); // no 0x838 during the wait

    // After the accepted Run Plate2 the next wait takes Run Plate3 and refuses Run Plate4.
    status.BeginUserWait();
    // A refused number does not move the sequence on: after 4 is turned down, 3 is still the one
    // wanted.
    EXPECT_EQ(call(status, 2, {"Run Plate4"}).errorText, "Wrong Prorotcol Sequence");
    EXPECT_EQ(call(status, 2, {"Run Plate3"}).result, S_OK);
    // A scan-controller error now tells the client the drawer was not closed; nothing is posted.
    status.FailWait(TRUE);
    // Code 0 serves here to fetch the notice that the failed wait left for the client.
    reply = call(status, 0);
    ASSERT_EQ(reply.notices.size(), 1u);
    EXPECT_EQ(reply.notices[0].kind, remotelink::NoticeKind::FatalError);
    EXPECT_EQ(reply.notices[0].text, "The drawer was not closed within the timeout period");
    status.ClearRemoteCommand();
    ASSERT_TRUE(waitEnded(status));
    // The stop command releases a wait quietly and is posted.
    status.BeginUserWait();
    EXPECT_EQ(call(status, 3).result, S_OK);
    ASSERT_TRUE(host.WaitForPost(CTavikStatus::kStop));
    // The posts are read after the wait has ended; a completed wait would have added
    // kWaitCompleted to them.
    ASSERT_TRUE(waitEnded(status));
    EXPECT_EQ(host.TakePosted(), (Posts{{CTavikStatus::kStop, 0}}));

    // With remote control off, code 8 ends on the scan controller's answer alone.
    host.remote = FALSE;
    // Code 8 starts a wait without BeginUserWait. The earlier kWaitCompleted has already been
    // taken, so only a new one can satisfy WaitForPost below.
    EXPECT_EQ(call(status, 8).result, S_OK);
    status.SignalCommandDone();
    ASSERT_TRUE(host.WaitForPost(CTavikStatus::kWaitCompleted));
}

TEST(TavikStatusTest, OtherCodesListAnswersAndThreePartCommands)
{
    FakeHost host;
    CTavikStatus status(host);
    EXPECT_EQ(call(status, 0).result, S_OK);
    // These codes answer "Internal Error" with a capital E, unlike the "Internal error" of
    // malformed requests; the comparison is exact.
    for (const int code : {5, 6, 7, 13}) {
        const remotelink::RemoteReply reply = call(status, code);
        EXPECT_EQ(static_cast<std::uint32_t>(reply.result), 0x80040206u) << code;
        EXPECT_EQ(reply.errorText, "Internal Error") << code;
    }
    // The host lists three protocols. Room for two is refused with no partial list, and room for
    // three is just enough.
    remotelink::RemoteReply list = call(status, 4, {}, 2);
    EXPECT_EQ(list.errorText, "Internal error");
    EXPECT_TRUE(list.strings.empty());
    list = call(status, 4, {}, 3);
    EXPECT_EQ(list.strings, (std::vector<std::string>{"Prerun Only", "Run Plate", "Sleep"}));

    // The posted wParam is the code less 6, so 9, 10 and 11 give 3, 4 and 5.
    for (const int code : {9, 10, 11})
        EXPECT_EQ(call(status, code).result, S_OK);
    EXPECT_EQ(host.TakePosted(), (Posts{{CTavikStatus::kRemoteAnswer, 3},
                                        {CTavikStatus::kRemoteAnswer, 4},
                                        {CTavikStatus::kRemoteAnswer, 5}}));

    // An empty part is a plate name error, while two parts instead of three make the request
    // malformed. Accepted parts are joined with a vertical bar.
    EXPECT_EQ(call(status, 12, {"a", "", "c"}).errorText, "Wrong Plate Name");
    EXPECT_EQ(call(status, 12, {"a", "b"}).errorText, "Internal error");
    EXPECT_EQ(call(status, 12, {"a", "b", "c"}).result, S_OK);
    EXPECT_EQ(status.GetRemoteCommand(), "a|b|c");
    EXPECT_EQ(host.TakePosted(), (Posts{{CTavikStatus::kThreePart, 0}}));
}

TEST(TavikStatusTest, SplitProtocolSequence)
{
    struct Case {
        const char* text;
        const char* name;
        int sequence;
    };
    // A missing number gives 0. A digit followed by a letter gives -1 and an empty name, while a
    // number too large for an int gives -1 but keeps the name "Run".
    const Case cases[] = {{"Run Plate", "Run Plate", 0},
                          {"Run Plate12", "Run Plate", 12},
                          {"Run3x", "", -1},
                          {"7", "", 7},
                          {"", "", 0},
                          {"Run99999999999999", "Run", -1}};
    for (const Case& c : cases) {
        // Both outputs start with values that no case expects, so one left unwritten fails the
        // comparison.
        std::string name = "x";
        int sequence = 42;
        CTavikStatus::SplitProtocolSequence(name, c.text, sequence);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(sequence, c.sequence) << c.text;
    }
}
