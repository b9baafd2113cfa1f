// FileDialog.cpp -- the file dialog's answer.
#include <ui/FileDialog.h>

namespace ui {

int FileDialog::ShowModal()
{
    m_given.clear();
    m_showing = true;
    const int result = wxFileDialog::ShowModal();
    m_showing = false;
    return result;
}

bool FileDialog::Show(bool show)
{
    if (show && m_pending) {
        wxFileDialog::SetPath(*m_pending);
        m_pending.reset();
    }
    return wxFileDialog::Show(show);
}

void FileDialog::SetPath(const wxString& path)
{
    if (m_showing)
        m_given = path;
    if (IsShown()) {
        wxFileDialog::SetPath(path);
        return;
    }
    // A hook's answer is only kept; a path given before showing waits for the chooser to show.
    if (!m_showing)
        m_pending = path;
}

wxString FileDialog::GetPath() const
{
    if (!m_given.empty())
        return m_given;
    if (m_pending)
        return *m_pending;
    return wxFileDialog::GetPath();
}

} // namespace ui
