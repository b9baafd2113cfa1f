// FileDialog.h -- the toolkit's file dialog, keeping a path given to it while it is asked to show.
#pragma once

#include <wx/filedlg.h>

namespace ui {

/// A wxFileDialog whose answer is the path SetPath gave while it was being shown (a dialog hook
/// answers so, as window tests do): the toolkit's chooser does not report a name it was only told,
/// least of all a new one in a save dialog. Otherwise its answer is the toolkit's.
class FileDialog : public wxFileDialog {
public:
    using wxFileDialog::wxFileDialog;

    int ShowModal() override;
    void SetPath(const wxString& path) override;
    wxString GetPath() const override;

private:
    wxString m_given;
    bool m_showing = false;
};

} // namespace ui
