// main.cpp -- arrayset on the process's console. On a terminal keys typed ahead of the prompt are
// dropped and the closing key press is read raw; piped input is read line by line, all of it.
#include "arrayset/ArraySetter.h"

#include <os/FileIo.h>
#include <os/RegularFile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <termios.h>
#include <unistd.h>

namespace {

class StandardConsole final : public arrayset::Console {
public:
    // A console nobody can read (a full disk, a closed pipe) ends the dialogue: the prompt and the
    // key press are left out, and main ends with 1 after the one line that says so.
    void write(std::string_view text) override
    {
        if (m_failed)
            return;
        std::fwrite(text.data(), 1, text.size(), stdout);
        m_failed = !os::flushStandardOutput("arrayset");
    }
    bool failed() const { return m_failed; }

    void discardTypeAhead() override
    {
        if (m_terminal)
            ::tcflush(STDIN_FILENO, TCIFLUSH);
    }

    std::optional<std::string> readLine() override
    {
        if (m_failed)
            return std::nullopt;
        std::string line;
        char c = 0;
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != 1)
                return line.empty() ? std::nullopt : std::optional<std::string>(line);
            if (c == '\n')
                break;
            // Input that never ends a line (a stream of zeros, say) is no answer: it is read up to
            // the longest line taken and no further.
            if (c != '\r')
                line += c;
            if (line.size() > arrayset::kLongestLine)
                return line;
        }
        return line;
    }

    void waitForKey() override
    {
        if (m_failed)
            return;
        termios saved{};
        const bool raw = m_terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0;
        if (raw) {
            termios keys = saved;
            keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
            keys.c_cc[VMIN] = 1;
            keys.c_cc[VTIME] = 0;
            ::tcflush(STDIN_FILENO, TCIFLUSH);
            ::tcsetattr(STDIN_FILENO, TCSANOW, &keys);
        }
        char c = 0;
        while (::read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) { }
        if (raw)
            ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    }

private:
    bool m_terminal = ::isatty(STDIN_FILENO) != 0;
    bool m_failed = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "usage: arrayset\n"
                     "Sets the number of capillary arrays installed in the instrument (the INSTALLED\n"
                     "ARRAYS entry of Corvex.ini in the data-system folder), asking for the number.\n";
        return os::flushStandardOutput("arrayset") ? 0 : 1;
    }
    // Other arguments are ignored: the program has always taken none.
    StandardConsole console;
    const int status = arrayset::RunArrayset(console);
    return console.failed() ? 1 : status;
}
