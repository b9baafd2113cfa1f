// ClassicFileDialog.cpp -- the old-style file chooser: folder navigation, the file list of the
// chosen type, and the answer built from the folder and the name.
#include <ui/ClassicFileDialog.h>

#include <wx/choice.h>
#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/listbox.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// Lets the user walk folders and pick or type a file name, and builds the full path from both.
// OnInitDialog fills the type and drive lists, binds the events and opens the first folder through
// ShowFolder, which rebuilds the folder list and then calls fillFiles. Both work from m_folder,
// the normalised current folder, and m_folderEntries holds the path behind each row of the folder
// list. OnOK either moves into a folder that was named or stores m_path and closes the dialog.
IMPLEMENT_DYNAMIC(CClassicFileDialog, CDialog)

namespace {

// Subfolders stand indented under the chain that leads to the current folder, as the old chooser
// showed its tree.
constexpr const char* kSubfolderIndent = "    ";

// Folds ASCII letters only. Names differing only in case count as equal, so std::sort may leave
// them in either order.
bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) < lower(y);
    });
}

// Makes the path absolute and resolves dots by text alone, without following links: "/a/b/../c/"
// becomes "/a/c/" and then "/a/c". The root keeps its slash because of the size test.
std::string normalFolder(const std::string& folder)
{
    std::error_code ec;
    std::string out = fs::absolute(folder, ec).lexically_normal().string();
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

} // namespace

CClassicFileDialog::CClassicFileDialog(const ui::DialogTemplate& tpl, const char* defaultExt,
                                       const char* fileName, const char* filter, wxWindow* parent)
    : CDialog(tpl, parent), m_defaultExt(defaultExt ? defaultExt : ""),
      m_initialName(fileName ? fileName : ""), m_filter(ui::parseFileFilter(filter ? filter : ""))
{
    // OnOK puts its own dot before the extension, so ".txt" and "txt" must both be stored as
    // "txt".
    if (!m_defaultExt.empty() && m_defaultExt.front() == '.')
        m_defaultExt.erase(0, 1);
}

// Empty until OnOK has accepted a name, as OnInitDialog clears m_path.
std::string CClassicFileDialog::GetFileName() const
{
    return fs::path(m_path).filename().string();
}

BOOL CClassicFileDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A dialog opened a second time must not report the path chosen the first time.
    m_path.clear();
    if (auto* types = dynamic_cast<wxChoice*>(GetDlgItem(kFileTypes))) {
        for (const ui::FileFilterEntry& entry : m_filter)
            types->Append(wxString::FromUTF8(entry.title));
        if (!m_filter.empty())
            types->SetSelection(0);
    }
    // One file system, one root: the only drive there is.
    if (auto* drives = dynamic_cast<wxChoice*>(GetDlgItem(kDrives))) {
        drives->Append("/");
        drives->SetSelection(0);
    }
    // There are no network drives to connect here.
    if (wxWindow* network = GetDlgItem(kNetwork))
        network->Disable();

    Bind(
        wxEVT_LISTBOX, [this](wxCommandEvent& e) { SetDlgItemText(kFileName, e.GetString().utf8_string()); },
        ui::wxIdOf(kFiles));
    // The name is written to the field first because OnOK reads its answer from there, not from
    // the list.
    Bind(
        wxEVT_LISTBOX_DCLICK,
        [this](wxCommandEvent& e) {
            SetDlgItemText(kFileName, e.GetString().utf8_string());
            OnOK();
        },
        ui::wxIdOf(kFiles));
    Bind(
        wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& e) { openFolderEntry(e.GetSelection()); },
        ui::wxIdOf(kFolders));
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { fillFiles(); }, ui::wxIdOf(kFileTypes));
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { ShowFolder("/"); }, ui::wxIdOf(kDrives));

    std::error_code ec;
    std::string folder = fs::current_path(ec).string();
    std::string name = m_initialName;
    const fs::path given(m_initialName);
    // The initial name's folder is followed only if it exists: "/data/a.txt" opens /data with
    // a.txt in the field. Otherwise the current folder opens and the field keeps the whole text as
    // given.
    if (given.has_parent_path() && fs::is_directory(given.parent_path(), ec)) {
        folder = given.parent_path().string();
        name = given.filename().string();
    }
    SetDlgItemText(kFileName, name);
    // Comes after the type list is filled and selected, since the file list it builds is filtered
    // by that selection.
    ShowFolder(folder);
    return TRUE;
}

// m_folderEntries and labels grow in step, one entry per row, because openFolderEntry finds the
// path by row number. Any push to one needs a push to the other.
void CClassicFileDialog::ShowFolder(const std::string& folder)
{
    m_folder = normalFolder(folder);
    m_folderEntries.clear();
    std::vector<std::string> labels;
    fs::path chain = "/";
    m_folderEntries.push_back("/");
    labels.push_back("/");
    // For "/home/data" the rows are "/", "home" and "data" with the paths "/", "/home" and
    // "/home/data", and current becomes 2, the last of the chain.
    for (const fs::path& part : fs::path(m_folder).relative_path()) {
        if (part.empty())
            continue;
        chain /= part;
        m_folderEntries.push_back(chain.string());
        labels.push_back(part.string());
    }
    const int current = static_cast<int>(labels.size()) - 1;
    std::vector<std::string> subfolders;
    std::error_code ec;
    // The error_code forms keep an unreadable folder from throwing; it simply shows no subfolders.
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Kept apart from ec, so one entry whose type cannot be read is skipped without ending the
        // listing.
        std::error_code typeError;
        if (!name.empty() && name.front() != '.' && it->is_directory(typeError))
            subfolders.push_back(name);
    }
    std::sort(subfolders.begin(), subfolders.end(), lessIgnoringCase);
    for (const std::string& name : subfolders) {
        m_folderEntries.push_back((fs::path(m_folder) / name).string());
        labels.push_back(kSubfolderIndent + name);
    }
    if (auto* folders = dynamic_cast<wxListBox*>(GetDlgItem(kFolders))) {
        folders->Clear();
        for (const std::string& label : labels)
            folders->Append(wxString::FromUTF8(label));
        folders->SetSelection(current);
    }
    if (auto* path = dynamic_cast<wxControl*>(GetDlgItem(kFolderPath))) {
        // A long path keeps its end, the part that tells folders apart, within the label.
        wxClientDC dc(path);
        // The context must carry the label's font, or Ellipsize would measure with other widths
        // than the label draws. Escaping keeps an ampersand in a folder name from turning into a
        // mnemonic.
        dc.SetFont(path->GetFont());
        path->SetLabel(wxControl::Ellipsize(wxControl::EscapeMnemonics(wxString::FromUTF8(m_folder)), dc,
                                            wxELLIPSIZE_START, path->GetClientSize().x));
        path->SetToolTip(wxString::FromUTF8(m_folder));
    }
    fillFiles();
}

void CClassicFileDialog::openFolderEntry(int index)
{
    // Also turns away the -1 a list box reports when nothing is selected.
    if (index < 0 || static_cast<std::size_t>(index) >= m_folderEntries.size())
        return;
    // A copy: showing the folder replaces the entries.
    const std::string folder = m_folderEntries[static_cast<std::size_t>(index)];
    ShowFolder(folder);
}

// Lists the regular, non-hidden files of m_folder that match the chosen type. With no type chosen,
// or a filter without entries, all of them are listed.
void CClassicFileDialog::fillFiles()
{
    auto* files = dynamic_cast<wxListBox*>(GetDlgItem(kFiles));
    if (files == nullptr)
        return;
    const auto* types = dynamic_cast<wxChoice*>(GetDlgItem(kFileTypes));
    const int type = types ? types->GetSelection() : wxNOT_FOUND;
    const ui::FileFilterEntry* entry = type >= 0 && static_cast<std::size_t>(type) < m_filter.size()
                                           ? &m_filter[static_cast<std::size_t>(type)]
                                           : nullptr;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || name.empty() || name.front() == '.')
            continue;
        if (entry == nullptr || ui::matchesFileFilter(name, *entry))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    files->Clear();
    for (const std::string& name : names)
        files->Append(wxString::FromUTF8(name));
}

std::vector<std::string> CClassicFileDialog::ListedFiles() const
{
    std::vector<std::string> names;
    if (const auto* files = dynamic_cast<const wxListBox*>(GetDlgItem(kFiles)))
        for (unsigned i = 0; i < files->GetCount(); ++i)
            names.push_back(files->GetString(i).utf8_string());
    return names;
}

void CClassicFileDialog::OnOK()
{
    std::string name = GetDlgItemText(kFileName);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!name.empty() && blank(name.back()))
        name.pop_back();
    name.erase(name.begin(), std::find_if_not(name.begin(), name.end(), blank));
    // A blank name is no answer, so the dialog stays open.
    if (name.empty())
        return;
    // Joining with an absolute name drops the folder: "/tmp/x" typed in /data gives "/tmp/x",
    // while "x" gives "/data/x".
    const fs::path chosen = fs::path(m_folder) / name;
    std::error_code ec;
    // Typing a folder's name, or "..", moves there instead of closing, and the field is emptied
    // for the file name.
    if (fs::is_directory(chosen, ec)) {
        ShowFolder(chosen.string());
        SetDlgItemText(kFileName, "");
        return;
    }
    fs::path path = chosen;
    // With the default "txt", "report" becomes "report.txt" while "report.dat" stays. The file
    // need not exist, as nothing here looks for it.
    if (!path.has_extension() && !m_defaultExt.empty())
        path += "." + m_defaultExt;
    m_path = path.lexically_normal().string();
    EndDialog(IDOK);
}
