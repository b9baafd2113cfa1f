// ZQFileDialog.cpp -- the file-kind save dialog: filter, checks and the reopening loop.
#include <shellwx/ZQFileDialog.h>

#include <ui/MessageBox.h>

#include <filesystem>

// Runs a file dialog that accepts OK only for a name that passes its checks. BuildFilter belongs
// before DoModal, since the wildcard is a plain "*" until applyFilter has replaced it. DoModal
// then shows the dialog and asks IsFileValid, which tests the name as GetPathName completes it and
// tells the user itself why a name is refused. The check for files already open is a single
// function shared by all these dialogs and installed through setOpenFileCheck.
IMPLEMENT_DYNAMIC(ZQFileDialog, CObject)

namespace {

ZQFileDialog::OpenFileCheck& openFileCheck()
{
    // A local static is built on first use, so a check can be installed even while other files'
    // globals are still being set up.
    static ZQFileDialog::OpenFileCheck check;
    return check;
}

long styleOf(BOOL openFileDialog, DWORD flags)
{
    if (openFileDialog)
        return wxFD_OPEN;
    return wxFD_SAVE | ((flags & OFN_OVERWRITEPROMPT) ? wxFD_OVERWRITE_PROMPT : 0);
}

} // namespace

ZQFileDialog::ZQFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* /*fileName*/,
                           DWORD flags, wxWindow* parent, int /*unused*/)
    : ui::FileDialog(parent, wxFileSelectorPromptStr, wxString(), wxString(), "*",
                     styleOf(openFileDialog, flags)),
      m_defaultExtension(defaultExtension ? defaultExtension : "")
{ }

void ZQFileDialog::BuildFilter(ZQFileDialog* dialog, const char* titles, const std::uint32_t* masks)
{
    if (!dialog)
        return;
    // The base class must fill the list first, because applyFilter reads it back through filter().
    dialog->ZQFileTypes::BuildFilter(titles, masks);
    dialog->applyFilter();
}

void ZQFileDialog::applyFilter()
{
    // The toolkit takes "display|pattern|..." with ';' between patterns and none at the end.
    wxString wildcard;
    for (const auto& [display, pattern] : filter()) {
        // A pattern "*.tif;*.tiff;" becomes "*.tif;*.tiff", and one that is empty or only
        // semicolons becomes "*", so each display text keeps a pattern beside it.
        std::string patterns = pattern;
        while (!patterns.empty() && patterns.back() == ';')
            patterns.pop_back();
        if (!wildcard.empty())
            wildcard += '|';
        wildcard += wxString::FromUTF8(display) + '|' + wxString::FromUTF8(patterns.empty() ? "*" : patterns);
    }
    SetWildcard(wildcard.empty() ? wxString("*") : wildcard);
}

int ZQFileDialog::DoModal()
{
    for (;;) {
        const int result = ShowModal() == wxID_OK ? IDOK : IDCANCEL;
        if (result == IDCANCEL || IsFileValid())
            return result;
        // Shown again with the refused name and the same filter.
        SetPath(m_path.empty() ? GetPath() : m_path);
    }
}

BOOL ZQFileDialog::IsFileValid()
{
    const std::string path = GetPathName();
    if (!HasValidExtension(path)) {
        AfxMessageBox(kBadExtension, MB_ICONEXCLAMATION);
        return FALSE;
    }
    // With no check installed this test is skipped and the name passes.
    if (openFileCheck() && openFileCheck()(path)) {
        AfxMessageBox(kDestinationOpen, MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

std::string ZQFileDialog::GetPathName() const
{
    wxString chosen = m_path.empty() ? GetPath() : m_path;
    std::string path = chosen.utf8_string();
    // "blot" with the default extension "tif" gives "blot.tif", while "blot.v2" already counts as
    // having an extension and stays. An empty path stays empty.
    if (!m_defaultExtension.empty() && !path.empty() && std::filesystem::path(path).extension().empty())
        path += "." + m_defaultExtension;
    return path;
}

void ZQFileDialog::SetPath(const wxString& path)
{
    m_path = path;
    ui::FileDialog::SetPath(path);
}

ZQFileDialog::OpenFileCheck ZQFileDialog::setOpenFileCheck(OpenFileCheck check)
{
    // The previous check is returned so that a caller can put it back afterwards.
    OpenFileCheck old = std::move(openFileCheck());
    openFileCheck() = std::move(check);
    return old;
}
