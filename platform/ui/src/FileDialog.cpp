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

void FileDialog::SetPath(const wxString& path)
{
    if (m_showing)
        m_given = path;
    wxFileDialog::SetPath(path);
}

wxString FileDialog::GetPath() const
{
    return m_given.empty() ? wxFileDialog::GetPath() : m_given;
}

} // namespace ui
