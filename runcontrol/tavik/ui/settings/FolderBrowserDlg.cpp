// FolderBrowserDlg.cpp -- the folder chooser.
#include <tavikui/FolderBrowserDlg.h>

#include <os/FileSystems.h>
#include <os/Root.h>

#include <ui/DialogTemplate.h>

#include <wx/dcclient.h>
#include <wx/dirctrl.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

namespace {

using ui::ControlKind;

// Lets the operator pick a folder from a directory tree, on request only from fixed disks. Each
// change of selection runs onSelectionChanged, which enables OK by CanChoose and shows the path
// below the tree. The result, m_folder, is filled only by OnOK, so it is empty after a cancel.
const ui::DialogTemplate kFolderBrowserTemplate{
    0,
    "Browse for Folder",
    220,
    200,
    {
        {ControlKind::Placeholder, CFolderBrowserDlg::IDC_TREE, "", 7, 7, 206, 150},
        {ControlKind::Static, CFolderBrowserDlg::IDC_STATUS, "", 7, 161, 206, 10},
        {ControlKind::DefaultButton, IDOK, "OK", 98, 178, 54, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 159, 178, 54, 14},
    }};

} // namespace

CFolderBrowserDlg::CFolderBrowserDlg(const std::string& title, const std::string& initial,
                                     BOOL fixedDisksOnly, wxWindow* parent)
    : CDialog(kFolderBrowserTemplate, parent), m_title(title), m_initial(initial),
      m_bFixedDisksOnly(fixedDisksOnly)
{ }

// An empty path, as when nothing is selected, is refused even without the fixed-disk limit.
BOOL CFolderBrowserDlg::CanChoose(const std::string& folder) const
{
    if (folder.empty())
        return FALSE;
    return !m_bFixedDisksOnly || os::isFixedDisk(folder) ? TRUE : FALSE;
}

BOOL CFolderBrowserDlg::OnInitDialog()
{
    SetTitle(wxString::FromUTF8(m_title));
    // The tree has to exist before SelectFolder runs, which otherwise has nothing to set the path
    // on.
    ui::replacePlaceholder(GetDlgItem(IDC_TREE), [this](const wxPoint& pos, const wxSize& size) {
        m_pTree =
            new wxGenericDirCtrl(this, IDC_TREE, "/", pos, size, wxDIRCTRL_DIR_ONLY | wxDIRCTRL_3D_INTERNAL);
        return m_pTree;
    });
    m_pTree->Bind(wxEVT_DIRCTRL_SELECTIONCHANGED, [this](wxTreeEvent& e) {
        onSelectionChanged();
        e.Skip();
    });
    m_folder.clear();
    if (!m_initial.empty())
        SelectFolder(os::hostPath(m_initial).string());
    // Needed without an initial folder, when SelectFolder has not set the OK button and the path
    // line.
    onSelectionChanged();
    return CDialog::OnInitDialog();
}

void CFolderBrowserDlg::SelectFolder(const std::string& folder)
{
    if (m_pTree)
        m_pTree->SetPath(wxString::FromUTF8(folder));
    // Called directly, so the button and the path line do not depend on SetPath sending a
    // selection event.
    onSelectionChanged();
}

void CFolderBrowserDlg::onSelectionChanged()
{
    if (!m_pTree)
        return;
    const std::string folder = m_pTree->GetPath().utf8_string();
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->Enable(CanChoose(folder));
    if (auto* status = dynamic_cast<wxStaticText*>(GetDlgItem(IDC_STATUS))) {
        // A long path keeps its start and its end, shortened in the middle to the line's width.
        status->SetLabel(wxControl::Ellipsize(wxString::FromUTF8(folder), wxClientDC(status),
                                              wxELLIPSIZE_MIDDLE, status->GetClientSize().x));
    }
}

void CFolderBrowserDlg::OnOK()
{
    const std::string folder = m_pTree ? m_pTree->GetPath().utf8_string() : std::string();
    // Repeats the button's test, so m_folder never takes a refused folder, however OnOK was
    // reached.
    if (!CanChoose(folder))
        return;
    m_folder = folder;
    EndDialog(IDOK);
}
