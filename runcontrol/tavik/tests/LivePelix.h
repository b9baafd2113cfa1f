// LivePelix.h -- what the live tests of the scan controller link share: the programs they start
// (the simulated instrument, pelix) and a window that queues Scanlink's posts for the test's thread.
#pragma once

#include <scanlink/ScanlinkSession.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace livepelix {

/// A program of the test, ended with SIGKILL or SIGTERM and reaped.
class Child {
public:
    /// `output`: the file that takes the program's standard output; none: /dev/null.
    explicit Child(std::vector<std::string> args, bool keepStdinOpen = false, const std::string& output = {})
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
        posix_spawn_file_actions_addopen(&actions, 1, output.empty() ? "/dev/null" : output.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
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
    /// The next post, waiting up to `wait`; none when nothing came.
    std::optional<ScanlinkPost> next(std::chrono::milliseconds wait)
    {
        std::unique_lock guard(m_lock);
        if (!m_wake.wait_for(guard, wait, [this] { return !m_posts.empty(); }))
            return std::nullopt;
        ScanlinkPost post = std::move(m_posts.front());
        m_posts.pop_front();
        return post;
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

} // namespace livepelix
