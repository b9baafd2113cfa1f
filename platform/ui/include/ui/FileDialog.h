// FileDialog.h -- the toolkit's file dialog, keeping a path given to it while it is asked to show.
#pragma once

#include <wx/filedlg.h>
#include <wx/string.h>

#include <optional>

namespace ui {

/// A wxFileDialog whose answer is the path SetPath gave while it was being shown (a dialog hook
/// answers so, as window tests do): the toolkit's chooser does not report a name it was only told,
/// least of all a new one in a save dialog. Otherwise its answer is the toolkit's.
///
/// The toolkit's chooser gets a path only once it is on screen: told a path while hidden, it
/// starts loading that folder and selects the file when the load ends, and a chooser that is
/// destroyed without ever being shown (a scripted answer) leaves that load calling its destroyed
/// file list.
class FileDialog : public wxFileDialog {
public:
    using wxFileDialog::wxFileDialog;

    int ShowModal() override;
    bool Show(bool show = true) override;
    void SetPath(const wxString& path) override;
    wxString GetPath() const override;

private:
    wxString m_given;
    std::optional<wxString> m_pending;
    bool m_showing = false;
};

} // namespace ui
