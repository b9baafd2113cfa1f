// main.cpp -- blotara: the gel image quantitation program. The arguments, joined by single blanks,
// are the one path to open (the shell has already removed quotes); there are no options.
#include <graphswx/GraphPanes.h>
#include <graphswx/GraphWindows.h>
#include <shellwx/CBlotaraApp.h>
#include <shellwx/ZQFileDialog.h>

#include <ui/WaitCursor.h>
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

    bool OnInit() override
    {
        ui::useToolkitWaitCursor();
        m_app = std::make_unique<CBlotaraApp>();
        m_graphWindows = blotara::registerGraphWindows(*m_app);
        // The main window registers the graph panes from its table, by class name.
        blotara::registerGraphPaneClasses();
        ZQFileDialog::setOpenFileCheck([](const std::string& path) {
            CBlotaraApp* app = CBlotaraApp::Instance();
            return app && app->FindOpenDocument(path.c_str(), FALSE) != nullptr;
        });
        Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
            if (m_app && m_app->OnIdle(0))
                event.RequestMore();
            event.Skip();
        });
        if (!m_app->InitInstance(m_commandLine))
            return false;
        return true;
    }

    int FilterEvent(wxEvent& event) override
    {
        if (m_app)
            m_app->PreTranslateMessage(event);
        return Event_Skip;
    }

    int OnExit() override
    {
        ZQFileDialog::setOpenFileCheck(nullptr);
        m_graphWindows.reset();
        m_app.reset();
        return wxApp::OnExit();
    }

private:
    std::string m_commandLine;
    std::unique_ptr<CBlotaraApp> m_app;
    std::unique_ptr<blotara::GraphDocHostWx> m_graphWindows;
};

} // namespace

int main(int argc, char** argv)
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
