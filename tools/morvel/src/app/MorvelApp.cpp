// MorvelApp.cpp -- the program: one main window watching the scan controller, one per user.
#include <os/RegularFile.h>
#include <morvel/MainFrame.h>
#include <morvel/SingleInstance.h>

#include <ui/WindowProgram.h>

#include <wx/app.h>
#include <wx/weakref.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<morvel::SingleInstance> g_instance = std::make_unique<morvel::SingleInstance>();

} // namespace

class CMorvelApp : public wxApp {
public:
    bool OnInit() override
    {
        // "/Embedding" and "/Automation" start the program as usual: there is no container to
        // embed it in. Other switches are not ours to refuse; a file opens as the document.
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i)
            arguments.push_back(argv[i].utf8_string());
        m_frame = morvel::StartMainWindow(arguments);
        if (!m_frame)
            return false;
        g_instance->Listen([this] {
            CallAfter([this] {
                if (!m_frame)
                    return;
                m_frame->Iconize(false);
                m_frame->Show();
                m_frame->Raise();
            });
        });
        return true;
    }

    int OnExit() override
    {
        // No raise request may reach an application that is going away.
        g_instance.reset();
        return wxApp::OnExit();
    }

private:
    wxWeakRef<CMainFrame> m_frame;
};

wxIMPLEMENT_APP_NO_MAIN(CMorvelApp);

namespace {

// The program itself; main checks what it wrote on standard output.
int runProgram(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs("Usage: morvel [/Embedding | /Automation] [FILE.mac]\n"
                   "  Shows the scan controller's service monitor, one per user: a second start brings\n"
                   "  the first window forward and ends. /Embedding and /Automation start it as usual.\n"
                   "  FILE.mac opens as its macro document.\n"
                   "  Exit status 0 when it ends, 1 without a display or when FILE cannot be opened.\n",
                   stdout);
        return 0;
    }
    // Checked before the single-instance lock, so a start without a display holds nothing.
    if (!ui::requireDisplay("morvel"))
        return 1;
    // A second start brings the first window forward and ends quietly.
    if (!g_instance->Acquire()) {
        morvel::SingleInstance::AskFirstToRaise();
        return 0;
    }
    return ui::runWindowProgram("morvel", std::make_unique<CMorvelApp>(), argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    return os::endProgram("morvel", runProgram(argc, argv));
}
