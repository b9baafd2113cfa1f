// FileDialog.cpp -- the file dialog's answer, and what its chooser is told once it shows.
#include <ui/FileDialog.h>

#include <ui/FileFilter.h>

#include <wx/arrstr.h>
#include <wx/filefn.h>
#include <wx/filename.h>

namespace ui {
namespace {

bool isSave(long style)
{
    return (style & wxFD_SAVE) != 0;
}

/// A save dialog's first name as the toolkit's dialog makes it: a name without extension takes
/// the first filter's, unless that is itself a pattern.
wxString nameToSave(const wxString& name, const wxString& wildcard)
{
    if (name.empty() || wildcard.empty() || wxFileName(name).HasExt())
        return name;
    wxArrayString descriptions;
    wxArrayString filters;
    if (wxParseCommonDialogsFilter(wildcard, descriptions, filters) < 1)
        return name;
    const wxString extension = wxFileName(filters[0]).GetExt();
    if (extension.empty() || extension.find_first_of("?*") != wxString::npos)
        return name;
    return name + "." + extension;
}

} // namespace

FileDialog::FileDialog(wxWindow* parent, const wxString& message, const wxString& defaultDir,
                       const wxString& defaultFile, const wxString& wildcard, long style, const wxPoint& pos,
                       const wxSize& size, const wxString& name)
    : wxFileDialog(parent, message, defaultDir, isSave(style) ? wxString() : defaultFile, wildcard, style,
                   pos, size, name)
{
    // The chooser matches patterns with regard to case, the files it lists were named without:
    // an open dialog hands it patterns of both cases, so it lists them all, while the dialog still
    // answers its caller's filter. A save dialog keeps its patterns, whose extension it adds.
    if (!isSave(style)) {
        SetWildcard(wxString::FromUTF8(ui::caseBlindFileFilter(wildcard.utf8_string())));
        m_wildCard = wildcard;
    }
    if (isSave(style) && !defaultFile.empty()) {
        m_pendingName = nameToSave(defaultFile, wildcard);
        wxFileDialogBase::SetFilename(*m_pendingName);
    }
}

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
    if (show && m_pendingName) {
        wxFileDialog::SetFilename(*m_pendingName);
        m_pendingName.reset();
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
    if (!m_showing) {
        m_pending = path;
        m_pendingName.reset();
    }
}

void FileDialog::SetFilename(const wxString& name)
{
    if (IsShown() || !isSave(GetWindowStyle())) {
        wxFileDialog::SetFilename(name);
        return;
    }
    wxFileDialogBase::SetFilename(name);
    if (m_pending) {
        wxFileName path(*m_pending);
        path.SetFullName(name);
        m_pending = path.GetFullPath();
    } else {
        m_pendingName = name;
    }
}

wxString FileDialog::GetPath() const
{
    if (!m_given.empty())
        return m_given;
    if (m_pending)
        return *m_pending;
    if (m_pendingName) {
        // What the chooser would answer: the name in the folder it starts in.
        wxFileName path(GetDirectory(), *m_pendingName);
        path.MakeAbsolute();
        return path.GetFullPath();
    }
    return wxFileDialog::GetPath();
}

} // namespace ui
