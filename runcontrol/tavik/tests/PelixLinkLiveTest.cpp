// PelixLinkLiveTest.cpp -- the Scanlink session against the program pelix and the simulated
// instrument: hello and announcement, an inquiry answered through the host record, and a pelix
// killed outright, then started again.
#include <scanlink/ScanlinkSession.h>

#include <scsi/Port.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

/// A program of the test, ended with SIGKILL or SIGTERM and reaped.
class Child {
public:
    explicit Child(std::vector<std::string> args, bool keepStdinOpen = false)
    {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (keepStdinOpen) {
            // pelix -debug reads console lines: an open, silent standard input keeps it running.
            EXPECT_EQ(::pipe(m_stdin), 0);
            posix_spawn_file_actions_adddup2(&actions, m_stdin[0], 0);
            posix_spawn_file_actions_addclose(&actions, m_stdin[1]);
        }
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        EXPECT_EQ(::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        if (keepStdinOpen)
            ::close(m_stdin[0]);
    }
    ~Child() { end(SIGTERM); }
    void end(int signal)
    {
        if (m_stdin[1] >= 0)
            ::close(m_stdin[1]);
        m_stdin[1] = -1;
        if (m_pid <= 0)
            return;
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_stdin[2] = {-1, -1};
};

class Window : public ScanlinkWindow {
public:
    void Post(ScanlinkPost post) override
    {
        std::lock_guard guard(m_lock);
        m_posts.push_back(std::move(post));
        m_wake.notify_all();
    }
    /// Waits up to two minutes of real time (the programs may be sanitized, the machine loaded)
    /// for `message`, dropping the others before it.
    std::optional<ScanlinkPost> waitFor(unsigned message)
    {
        std::unique_lock guard(m_lock);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (;;) {
            while (!m_posts.empty()) {
                ScanlinkPost post = std::move(m_posts.front());
                m_posts.pop_front();
                if (post.message == message)
                    return post;
            }
            if (m_wake.wait_until(guard, deadline) == std::cv_status::timeout)
                return std::nullopt;
        }
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<ScanlinkPost> m_posts;
};

} // namespace

TEST(ScanlinkWithPelix, AnnouncedAnsweredAndFoundAgainAfterAKill)
{
    testkit::TempRoot root;
    ASSERT_EQ(testkit::runTool(std::string("\"") + ESCSIM_PATH + "\" --setup > /dev/null", nullptr), 0);
    Child instrument({ESCSIM_PATH, "--port", "0"});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!scsi::openPort(0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string pelix = PELIX_PATH;
    auto first = std::make_unique<Child>(std::vector<std::string>{pelix, "-debug"}, true);

    Window window;
    ScanlinkSession session;
    session.SetWindow(&window);
    ASSERT_TRUE(window.waitFor(kScanlinkConnectedMessage)) << "hello accepted, window announced";
    EXPECT_TRUE(session.DoCAECommand1());
    auto answer = window.waitFor(kScanlinkAnswerMessage);
    ASSERT_TRUE(answer && answer->answer);
    session.GetInstrumentParameters(answer->answer.get(), nullptr, nullptr, nullptr);
    EXPECT_TRUE(session.GetCurErrorState(nullptr, nullptr, nullptr, nullptr, 0)) << "pelix runs";

    first->end(SIGKILL);
    EXPECT_TRUE(window.waitFor(kScanlinkGoneMessage)) << "a broken pipe";
    Child second({pelix, "-debug"}, true);
    EXPECT_TRUE(window.waitFor(kScanlinkConnectedMessage)) << "found again";
    session.Stop();
}
