// TavikMain.cpp -- the run-control program.
#include <os/RegularFile.h>
#include <tavikshell/TavikApp.h>
#include <tavikui/ShownMessageBoxes.h>

#include <ui/WindowProgram.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kUsage =
    "Usage: tavik [/A]\n"
    "  Starts the run-control program (one running copy per user: a later start brings it forward\n"
    "  and ends). The scan controller must have run once.\n"
    "  /A  starts it under remote control (remoteclient talks to it).\n"
    "  Exit status 0 when it ends, 1 without a display or when it cannot start, 2 for an unknown\n"
    "  option (after its message box).\n";

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CTavikApp);

namespace {

// The program itself; main checks what it wrote on standard output.
int runProgram(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The run-control logic's boxes, from its first one on, are the platform's.
    static CShownMessageBoxes boxes;
    tavik::SetMessageBoxes(&boxes);
    const int status = ui::runWindowProgram("tavik", std::make_unique<CTavikApp>(), argc, argv);
    if (CTavikApp::m_static_bBadCommandLine)
        return 2;
    if (CTavikApp::s_startedElsewhere)
        return 0;
    return status == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return os::endProgram("tavik", runProgram(argc, argv));
}
