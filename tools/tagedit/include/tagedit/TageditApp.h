// TageditApp.h -- CTageditApp: starts the Tagedit program on its command line, with the edit
// permission, the start folder and the main window's saved placement.
#pragma once

#include <tagedit/HeaderEditor.h>
#include <tagedit/TageditDoc.h>

#include <wx/app.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

/// What the command line asks: a file to open, help, or a fault (with its message).
struct TageditCommandLine {
    std::optional<std::string> file;
    bool help = false;
    std::string error;
};
/// Reads the arguments after the program's name. "/Embedding" and "/Automation" are accepted and
/// change nothing; one file name at most.
TageditCommandLine ParseTageditCommandLine(const std::vector<std::string>& args);
/// The usage text of `tagedit --help`.
const char* TageditUsage();

class CMainFrame;

/// The start of the program's window over `document`: the edit permission `editAllowed`, the
/// start folder (only when no file is named), the main window at its saved placement, then the
/// named file opened or a new document. Null (the window gone) when the file did not open.
CMainFrame* StartTageditWindow(CTageditDoc& document, tagedit::ElementDialogs& dialogs,
                               const TageditCommandLine& commandLine, bool editAllowed);

class CTageditApp : public wxApp {
public:
    explicit CTageditApp(TageditCommandLine commandLine);
    ~CTageditApp() override;

    bool OnInit() override;

    /// The edit permission, decided at the first call and kept for the run.
    bool CanEdit();

private:
    TageditCommandLine m_commandLine;
    std::unique_ptr<CTageditDoc> m_doc;
    std::unique_ptr<tagedit::ElementDialogs> m_dialogs;
    std::optional<bool> m_editAllowed;
};

/// The program: answers --help and faulty command lines before the toolkit starts, then runs the
/// windows. Returns the process's exit status.
int TageditMain(int argc, char** argv);
