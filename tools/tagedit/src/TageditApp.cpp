// TageditApp.cpp -- the program's start: command line, edit permission, start folder, main window.
#include <tagedit/TageditApp.h>

#include <tagedit/ElementDialogs.h>
#include <tagedit/MainFrame.h>
#include <tagedit/TageditSettings.h>

#include <ui/WindowProgram.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// Takes the program from its arguments to a shown main window. TageditMain parses the command
// line, answers help and argument errors without starting the window system, and otherwise passes
// a CTageditApp to ui::runWindowProgram. OnInit then creates the document and the dialogs, which
// must exist before the frame that refers to them, and StartTageditWindow opens the given file or
// a new document.
bool sameOption(const std::string& arg, const char* option)
{
    if (arg.size() != std::char_traits<char>::length(option))
        return false;
    for (std::size_t i = 0; i < arg.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(arg[i])) !=
            std::tolower(static_cast<unsigned char>(option[i])))
            return false;
    return true;
}

} // namespace

TageditCommandLine ParseTageditCommandLine(const std::vector<std::string>& args)
{
    TageditCommandLine line;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (sameOption(arg, "/Embedding") || sameOption(arg, "-Embedding") ||
                   sameOption(arg, "/Automation") || sameOption(arg, "-Automation")) {
            // Nothing serves documents to other programs here: these start the program as usual.
        } else if (!arg.empty() && arg[0] == '-') {
            // Only a leading '-' marks an option, so an absolute path such as /data/a.esd reaches
            // the file branch. Parsing goes on after an error, and the last error is the one
            // reported.
            line.error = "unknown option " + arg;
        } else if (line.file) {
            line.error = "only one file can be opened";
        } else {
            line.file = arg;
        }
    }
    return line;
}

const char* TageditUsage()
{
    return "Usage: tagedit [FILE]\n"
           "Views and edits the standard and extended headers of a sample file (.esd, .rsd).\n"
           "  FILE    the sample file to open; without it the program starts with a new document\n"
           "  --help  shows this text\n"
           "Exit status 0 when it ends, 1 without a display or when FILE cannot be opened, 2 for a\n"
           "wrong argument.\n";
}

CTageditApp::CTageditApp(TageditCommandLine commandLine) : m_commandLine(std::move(commandLine)) { }

CTageditApp::~CTageditApp() = default;

bool CTageditApp::CanEdit()
{
    // The permission is decided on the first call and kept, so it cannot change while the program
    // runs.
    if (!m_editAllowed)
        m_editAllowed = tagedit::DecideEditPermission();
    return *m_editAllowed;
}

CMainFrame* StartTageditWindow(CTageditDoc& document, tagedit::ElementDialogs& dialogs,
                               const TageditCommandLine& commandLine, bool editAllowed)
{
    document.SetEditAllowed(editAllowed);
    // The start folder is used only without a file argument: changing the current directory first
    // would make a relative file name point elsewhere.
    if (!commandLine.file) {
        if (const auto folder = tagedit::StartFolder()) {
            std::error_code ec;
            std::filesystem::current_path(*folder, ec); // a folder that went stays unused
        }
    }
    auto* frame = new CMainFrame(document, dialogs, tagedit::ReadWindowPlacement());
    if (commandLine.file) {
        // A file that cannot be opened ends the program once its message was read.
        if (!frame->OpenFile(*commandLine.file)) {
            frame->Destroy();
            return nullptr;
        }
    } else {
        document.OnNewDocument();
        document.SetTitle("Untitled");
    }
    // Shown only once the document is ready; a file that fails to open returns null above, and
    // OnInit then ends the start.
    frame->Show();
    return frame;
}

bool CTageditApp::OnInit()
{
    SetAppName("Tagedit");
    m_doc = std::make_unique<CTageditDoc>();
    m_dialogs = tagedit::MakeElementDialogs();
    CMainFrame* frame = StartTageditWindow(*m_doc, *m_dialogs, m_commandLine, CanEdit());
    if (!frame)
        return false;
    SetTopWindow(frame);
    return true;
}

int TageditMain(int argc, char** argv)
{
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const TageditCommandLine line = ParseTageditCommandLine(args);
    // Help is tested before errors, so "--help -x" prints the usage and returns 0.
    if (line.help) {
        std::fputs(TageditUsage(), stdout);
        return 0;
    }
    if (!line.error.empty()) {
        std::fprintf(stderr, "tagedit: %s\n%s", line.error.c_str(), TageditUsage());
        return 2;
    }
    // The window system gets the program name alone, so it never interprets arguments already
    // parsed here.
    char* wxArgv[] = {argv[0], nullptr};
    return ui::runWindowProgram("tagedit", std::make_unique<CTageditApp>(line), 1, wxArgv);
}
