// main.cpp -- blotara: the gel image quantitation program. The arguments, joined by single blanks,
// are the one path to open (the shell has already removed quotes); there are no options.
#include <program/BlotaraProgram.h>

#include <wx/app.h>
#include <wx/init.h>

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

} // namespace

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    wxApp::SetInstance(new BlotaraWxApp(commandLine)); // the toolkit owns and deletes it
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    return wxEntry(wxArgc, wxArgv);
}
