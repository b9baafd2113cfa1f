// ZQDetectApp.cpp -- finds running programs by name in the process table, and the suite's check.
#include <sclutil/ZQDetectApp.h>

#include "SclPlatform.h"
#include "SclText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Finds running programs by walking the numbered folders of a process table and comparing the
// start of their names without regard to case. NoZQAppsRun ties the steps together: it connects a
// detector, lets the user decide whether to go on when the table is not there, reports a table
// that cannot be opened, then asks for each program in this list and returns 0 at the first one
// found. Each Running call walks the table again, so an answer holds only for the moment of the
// scan.
const char* const kSuitePrograms[] = {"Dbagent", "sampleqc", "pelix",    "tavik",    "morvel",
                                      "blotq",   "imgconv",  "qcverify", "regsvr32", "tracelook"};

// Process folders are named by their number, so only all-digit names count; entries such as "self"
// or "meminfo" are passed over.
bool isProcessFolder(const std::filesystem::directory_entry& entry)
{
    std::string name = entry.path().filename().string();
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

std::string readFirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // Reading stops at the first zero byte because cmdline separates its arguments with them; this
    // yields the program alone. A file that cannot be opened gives an empty string.
    std::getline(in, line, '\0');
    if (auto nl = line.find('\n'); nl != std::string::npos)
        line.resize(nl);
    return line;
}

/// The names a process goes by: its short name and the file name of the program it was started as.
bool nameBeginsWith(const std::filesystem::path& processFolder, const std::string& upperName)
{
    std::string comm = readFirstLine(processFolder / "comm");
    // A match at position 0 is enough, so "PELIX" also finds "pelix2". The kernel cuts comm to 15
    // characters, which is why the start command is tried next.
    if (sclutil::detail::upperCopy(comm).rfind(upperName, 0) == 0)
        return true;
    std::string argv0 = readFirstLine(processFolder / "cmdline");
    if (auto slash = argv0.find_last_of('/'); slash != std::string::npos)
        argv0 = argv0.substr(slash + 1);
    // Kernel threads have an empty cmdline, hence the test for an empty argv0.
    return !argv0.empty() && sclutil::detail::upperCopy(argv0).rfind(upperName, 0) == 0;
}

/// One key from the console without echo.
int readKeyNoEcho()
{
    termios saved{};
    bool tty = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios raw = saved;
        // Without ICANON the key arrives at once, with no Enter needed. The saved settings must go
        // back afterwards, or the user's shell would be left without echo.
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    int c = std::getchar();
    if (tty)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return c;
}

} // namespace

ZQDetectApp::ZQDetectApp()
{
    std::memset(m_computerName, 0, sizeof m_computerName);
}

int ZQDetectApp::ConnectComputer(const char* name)
{
    if (!name || !*name) {
        char host[256] = {};
        // The copy is at most one byte shorter than the field, and the constructor zeroed the
        // field, so the name stays terminated.
        if (gethostname(host, sizeof host - 1) == 0)
            std::memcpy(m_computerName, host, std::min(std::strlen(host), sizeof m_computerName - 1));
    }
    std::error_code ec;
    m_connected = std::filesystem::is_directory(m_procRoot, ec);
    return m_connected ? 1 : 0;
}

void ZQDetectApp::GetProcState(void* owner)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(m_procRoot, ec);
    if (!ec)
        return;
    if (owner) {
        char text[80];
        std::snprintf(text, sizeof text, "Unable to retrieve counter indexes, ERROR -> %#x",
                      static_cast<unsigned>(ec.value()));
        sclutil::detail::sclMessageBox(text, "Ruvodad", sclutil::detail::SclBox::ExclamationOk);
    }
}

int ZQDetectApp::Running(const char* name)
{
    std::string upperName = sclutil::detail::upperCopy(name ? name : "");
    std::error_code ec;
    std::filesystem::directory_iterator it(m_procRoot, ec), end;
    // A failed step sets ec and ends the loop, which then answers 0 like a table without a match.
    for (; !ec && it != end; it.increment(ec)) {
        if (!isProcessFolder(*it))
            continue;
        // A process that ended while the table was read has no name left to match.
        if (nameBeginsWith(it->path(), upperName))
            return 1;
    }
    return 0;
}

int NoZQAppsRun(void* owner, int, int, int, int)
{
    ZQDetectApp detector;
    if (!detector.ConnectComputer(nullptr)) {
        if (!owner) {
            std::printf(
                "WARNING!  Fail retrieving system registry.  Press 'y' to continue or other to abort.\n");
            std::fflush(stdout);
            int c = readKeyNoEcho();
            return c == 'y' || c == 'Y';
        }
        return sclutil::detail::sclMessageBox("Fail retrieving system registry.  Continue?", "",
                                              sclutil::detail::SclBox::OkCancel)
                   ? 1
                   : 0;
    }
    detector.GetProcState(owner);
    for (const char* program : kSuitePrograms)
        if (detector.Running(program))
            return 0;
    return 1;
}
