// StandardConsole.cpp -- keys from standard input and text to standard output. On a terminal the
// keys come raw and without echo; the terminal's own settings come back at every way out.
#include "scsidiag/Console.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <termios.h>
#include <unistd.h>

namespace scsidiag {

namespace {

termios g_saved{};
std::atomic<bool> g_raw{false};

void restoreTerminal()
{
    if (g_raw.exchange(false))
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
}

extern "C" void onSignal(int signal)
{
    restoreTerminal();
    // The default action ends the process as the signal would have.
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

class StandardConsole final : public Console {
public:
    StandardConsole()
    {
        if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &g_saved) == 0) {
            termios raw = g_saved;
            // Keys one at a time without echo; Enter comes as a carriage return. Output keeps its
            // processing, so a line end still returns the carriage.
            raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
            raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR);
            raw.c_cc[VMIN] = 1;
            raw.c_cc[VTIME] = 0;
            std::atexit(restoreTerminal);
            std::signal(SIGINT, onSignal);
            std::signal(SIGTERM, onSignal);
            if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0)
                g_raw = true;
        }
    }
    ~StandardConsole() override { restoreTerminal(); }

    // Through the C stream, flushed at once: the text shows before a key is waited for, and a
    // write that failed (a full device) is remembered for the check of standard output at the end.
    void write(std::string_view text) override
    {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }

    std::optional<char> key() override
    {
        char c = 0;
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n == 1)
                return c;
            if (n < 0 && errno == EINTR)
                continue;
            return std::nullopt;
        }
    }

    bool echoLines() const override { return g_raw; }
};

} // namespace

std::unique_ptr<Console> makeStandardConsole()
{
    return std::make_unique<StandardConsole>();
}

} // namespace scsidiag
