// HoldingChild.h -- a child process that takes something shared and dies holding it, for the tests
// of what a crashed writer leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace testhold {

class HoldingChild {
public:
    HoldingChild() = default;
    HoldingChild(const HoldingChild&) = delete;
    HoldingChild& operator=(const HoldingChild&) = delete;
    ~HoldingChild() { kill(); }

    // Forks a child that runs `hold`, reports 'y' (it worked) or 'n' into `got` and then waits to
    // be killed. Use under ASSERT_NO_FATAL_FAILURE.
    void start(const std::function<bool()>& hold, char& got)
    {
        ASSERT_EQ(::pipe(m_ready), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            char ok = hold() ? 'y' : 'n';
            if (::write(m_ready[1], &ok, 1) != 1)
                ::_exit(2);
            for (;;)
                ::pause();
        }
        ASSERT_EQ(::read(m_ready[0], &got, 1), 1);
    }

    // Kills the child, as a crash would, and waits for it.
    void kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        for (int& fd : m_ready) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }

private:
    int m_ready[2] = {-1, -1};
    pid_t m_pid = -1;
};

} // namespace testhold
