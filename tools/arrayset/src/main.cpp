// main.cpp -- arrayset on the process's console. On a terminal keys typed ahead of the prompt are
// dropped and the closing key press is read raw; piped input is read line by line, all of it.
#include "arrayset/ArraySetter.h"

#include <os/FileIo.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include <termios.h>
#include <unistd.h>

namespace {

class StandardConsole final : public arrayset::Console {
public:
    void write(std::string_view text) override { (void)os::writeAll(STDOUT_FILENO, text); }

    void discardTypeAhead() override
    {
        if (m_terminal)
            ::tcflush(STDIN_FILENO, TCIFLUSH);
    }

    std::optional<std::string> readLine() override
    {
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
            if (c != '\r' && line.size() < 4096)
                line += c;
        }
        return line;
    }

    void waitForKey() override
    {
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
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "usage: arrayset\n"
                     "Sets the number of capillary arrays installed in the instrument (the INSTALLED\n"
                     "ARRAYS entry of Corvex.ini in the data-system folder), asking for the number.\n";
        return 0;
    }
    StandardConsole console;
    return arrayset::RunArrayset(console);
}
