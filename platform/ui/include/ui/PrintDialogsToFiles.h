// PrintDialogsToFiles.h -- window tests that print: every print dialog shown while one of these
// lives is answered as a user who prints to a PostScript file on A4.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <wx/modalhook.h>

namespace ui::testing {

/// Answers each print dialog with the next file in `folder` (report.ps, report-2.ps, ...), so a
/// job that prints several times leaves every page; any other modal dialog is cancelled and its
/// title kept, so a run never waits for a hand.
class PrintDialogsToFiles : public wxModalDialogHook {
public:
    explicit PrintDialogsToFiles(std::filesystem::path folder);
    ~PrintDialogsToFiles() override;
    PrintDialogsToFiles(const PrintDialogsToFiles&) = delete;
    PrintDialogsToFiles& operator=(const PrintDialogsToFiles&) = delete;

    std::vector<std::filesystem::path> files; // the files handed out, in order
    std::vector<std::string> others; // titles of the other dialogs, cancelled

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override { }

private:
    std::filesystem::path m_folder;
};

} // namespace ui::testing
