// main.cpp -- blotara: the gel image quantitation program. The arguments, joined by single blanks,
// are the one path to open (the shell has already removed quotes); there are no options.
#include <os/RegularFile.h>
#include <program/BlotaraProgram.h>

#include <ui/WindowProgram.h>

#include <wx/app.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

class BlotaraWxApp : public wxApp {
public:
    explicit BlotaraWxApp(std::string commandLine) : m_commandLine(std::move(commandLine)) { }

    bool OnInit() override { return m_program.start(m_commandLine); }

    int FilterEvent(wxEvent& event) override
    {
        m_program.filterEvent(event);
        return Event_Skip;
    }

    int OnExit() override
    {
        m_program.shutdown();
        return wxApp::OnExit();
    }

private:
    std::string m_commandLine;
    blotara::BlotaraProgram m_program;
};

// The program itself; main checks what it wrote on standard output.
int runProgram(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs("Usage: blotara [PATH]\n"
                   "  Opens the gel image quantitation program; the arguments, joined by blanks, are\n"
                   "  the one image or graph file it opens.\n"
                   "  Exit status 0 when the program ends, 1 without a display.\n",
                   stdout);
        return 0;
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    char* wxArgv[] = {argv[0], nullptr};
    return ui::runWindowProgram("blotara", std::make_unique<BlotaraWxApp>(commandLine), 1, wxArgv);
}

} // namespace

int main(int argc, char** argv)
{
    return os::endProgram("blotara", runProgram(argc, argv));
}
