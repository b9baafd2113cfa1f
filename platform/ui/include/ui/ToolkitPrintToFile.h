// ToolkitPrintToFile.h -- window tests of the toolkit's own print job: its print dialog answered
// as a user who picks the dialog's Print to File printer and a file, and presses Print.
#pragma once

#include <filesystem>
#include <string>

#include <wx/modalhook.h>
#include <wx/timer.h>

namespace ui::testing {

/// While one lives, each print dialog of the toolkit's job opens on the Print to File printer,
/// writing `path` (an empty `path` leaves the printer and file the dialog opens on); once the
/// dialog shows that printer's format buttons, the one of `format` is clicked (asOffered clicks
/// none and keeps the format the dialog offered) and then its Print button; other modal dialogs
/// are cancelled.
class ToolkitPrintToFile : public wxModalDialogHook {
public:
    enum class Format { pdf, postScript, asOffered };
    explicit ToolkitPrintToFile(std::filesystem::path path, Format format = Format::pdf);
    ~ToolkitPrintToFile() override;
    ToolkitPrintToFile(const ToolkitPrintToFile&) = delete;
    ToolkitPrintToFile& operator=(const ToolkitPrintToFile&) = delete;

    int dialogs = 0; // print dialogs shown
    int printed = 0; // Print buttons clicked
    bool answered = true; // false when the toolkit's print dialog or its format could not be reached
    std::string offered; // the format selected as the dialog was answered ("Postscript", "PDF")

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override { }

private:
    /// Clicks Print of the shown print dialog once it has its printer; a dialog that does not get
    /// there in time is cancelled, so no test waits for a hand.
    void poll();

    std::filesystem::path m_path;
    Format m_format;
    wxTimer m_timer;
    int m_polls = 0;
    int m_formatPolls = 0; // polls in a row that found the format buttons
};

} // namespace ui::testing
