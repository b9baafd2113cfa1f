// FileDialog.h -- the toolkit's file dialog, telling its chooser a path or a name only once it shows.
#pragma once

#include <wx/filedlg.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <optional>

class wxWindow;

namespace ui {

/// A wxFileDialog whose answer is the path SetPath gave while it was being shown (a dialog hook
/// answers so, as window tests do): the toolkit's chooser does not report a name it was only told,
/// least of all a new one in a save dialog. Otherwise its answer is the toolkit's.
///
/// The toolkit's chooser gets a path, or a save dialog's file name, only once it is on screen.
/// Told a path while hidden, it starts loading that folder and selects the file when the load
/// ends; told a name to save under, its name field starts completing that name from the folder
/// and answers the completion by clearing the file list's selection. A chooser destroyed without
/// ever being shown (a scripted answer) leaves either callback calling its destroyed file list.
/// Until the chooser shows, the dialog keeps them and reports them as its own.
class FileDialog : public wxFileDialog {
public:
    /// As wxFileDialog's; a save dialog's `defaultFile` (given the first filter's extension when
    /// it has none, as the toolkit does) waits for the chooser to show.
    explicit FileDialog(wxWindow* parent, const wxString& message = wxString(wxFileSelectorPromptStr),
                        const wxString& defaultDir = wxString(), const wxString& defaultFile = wxString(),
                        const wxString& wildcard = wxString(wxFileSelectorDefaultWildcardStr),
                        long style = wxFD_DEFAULT_STYLE, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize,
                        const wxString& name = wxString(wxFileDialogNameStr));

    int ShowModal() override;
    bool Show(bool show = true) override;
    void SetPath(const wxString& path) override;
    void SetFilename(const wxString& name) override;
    wxString GetPath() const override;

private:
    wxString m_given;
    std::optional<wxString> m_pending;
    std::optional<wxString> m_pendingName;
    bool m_showing = false;
};

} // namespace ui
