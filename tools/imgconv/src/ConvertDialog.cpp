// ConvertDialog.cpp -- the conversion dialog: its own file chooser over the folder tree, the
// conversion run from the Convert button, and progress lines that a Cancel click stops.
#include <imgconv/ConvertDialog.h>

#include <ui/DialogTemplate.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>
#include <os/TextCase.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

// Runs a file chooser and, on the same thread, the conversion started from it. OnConvert hands the
// dialog itself to imgconv::ConvertRawFile as its ConvertUi, and each ShowProgress call pumps
// pending events, which is how a Cancel click gets in while the conversion is busy. Meanwhile
// m_converting turns the other handlers away, and m_cancelRequested carries the click to
// ShowProgress, whose 0 ends the conversion. ShowFolder sets m_folder and refills both lists from
// it, and OnConvert joins that folder with the name field.
IMPLEMENT_DYNAMIC(CConvertDialog, CDialog)

namespace {

const ui::DialogTemplate kTemplate{
    130,
    "RAW -> GEL",
    282,
    178,
    {
        {ui::ControlKind::GroupBox, CConvertDialog::kSource, "Source", 6, 4, 212, 138},
        {ui::ControlKind::Static, -1, "File &Name:", 12, 16, 94, 9},
        {ui::ControlKind::Edit, CConvertDialog::kFileName, "", 12, 26, 94, 12},
        {ui::ControlKind::ListBox, CConvertDialog::kFiles, "", 12, 42, 94, 66},
        {ui::ControlKind::Static, -1, "&Directory:", 114, 16, 98, 9},
        {ui::ControlKind::Static, CConvertDialog::kCurrentFolder, "", 114, 26, 98, 10},
        {ui::ControlKind::ListBox, CConvertDialog::kFolders, "", 114, 42, 98, 66},
        {ui::ControlKind::Static, -1, "List Files of &Type:", 12, 112, 94, 9},
        {ui::ControlKind::DropList, CConvertDialog::kFilter, "", 12, 122, 200, 14},
        {ui::ControlKind::DefaultButton, CConvertDialog::kConvert, "Con&vert", 224, 8, 52, 14},
        {ui::ControlKind::Button, CConvertDialog::kCancel, "&Cancel", 224, 26, 52, 14},
        {ui::ControlKind::Button, CConvertDialog::kExit, "&Exit", 224, 44, 52, 14},
        {ui::ControlKind::Static, -1, "Status", 6, 148, 60, 9},
        {ui::ControlKind::Placeholder, CConvertDialog::kProgress, "", 6, 158, 270, 14},
    },
};

// The progress frame: a black outline and the vertical lines drawn so far.
class ProgressFrame : public wxWindow {
public:
    // Holds a reference to the dialog's own vector, so ShowProgress only has to change the vector
    // and refresh the frame. The size is taken from the parent once, at creation.
    ProgressFrame(wxWindow* parent, const std::vector<int>& lines)
        : wxWindow(parent, wxID_ANY, wxPoint(0, 0), parent->GetClientSize(), wxBORDER_NONE), m_lines(lines)
    {
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            const wxSize s = GetClientSize();
            dc.SetPen(*wxBLACK_PEN);
            for (int x : m_lines)
                dc.DrawLine(x, 1, x, s.y - 1);
            // Without the transparent brush the rectangle would be filled and would wipe out the
            // lines drawn just before.
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(0, 0, s.x, s.y);
        });
    }

private:
    const std::vector<int>& m_lines;
};

bool hasRawExtension(const fs::path& name)
{
    // Ignoring case lets SCAN.RAW through as well as scan.raw, as ConvertRawFile does.
    return os::equalNoCase(name.extension().string(), ".raw");
}

} // namespace

CConvertDialog::CConvertDialog(wxWindow* parent) : CDialog(kTemplate, parent) { }

// Defined here, where ui::CWaitCursor is a complete type; the header only declares it, and the
// unique_ptr member needs the full type to delete it.
CConvertDialog::~CConvertDialog() = default;

BOOL CConvertDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_converting = false;
    auto* filter = static_cast<wxChoice*>(GetDlgItem(kFilter));
    filter->Append("Raw Data Files (*.raw)");
    filter->Append("All Files (*.*)");
    // Must be set before ShowFolder below, because FillFiles reads this selection; index 0 is the
    // one it takes as "raw files only".
    filter->SetSelection(0);
    // A placeholder without an extension: converting it unchanged ends in the "Type of file
    // Unknown" message.
    SetDlgItemText(kFileName, "NoFile");
    m_progressFrame = new ProgressFrame(GetDlgItem(kProgress), m_lines);

    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (!m_converting)
                OnConvert();
        },
        kConvert);
    // The button reports the release of the mouse over it: that is what cancels.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (m_converting)
                m_cancelRequested = true;
        },
        kCancel);
    Bind(
        wxEVT_LISTBOX,
        [this](wxCommandEvent& e) {
            if (!m_converting)
                SetDlgItemText(kFileName, e.GetString().ToStdString());
        },
        kFiles);
    Bind(
        wxEVT_LISTBOX_DCLICK,
        [this](wxCommandEvent& e) {
            if (m_converting)
                return;
            // Sets the name itself, since OnConvert reads the field and not the list.
            SetDlgItemText(kFileName, e.GetString().ToStdString());
            OnConvert();
        },
        kFiles);
    Bind(
        wxEVT_LISTBOX_DCLICK,
        [this](wxCommandEvent&) {
            if (!m_converting)
                FolderChosen();
        },
        kFolders);
    Bind(
        wxEVT_CHOICE,
        [this](wxCommandEvent&) {
            if (!m_converting)
                FillFiles();
        },
        kFilter);
    // Exit and the close box wait for a running conversion to end.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        if (m_converting && e.CanVeto())
            e.Veto();
        else
            e.Skip();
    });

    std::error_code ec;
    ShowFolder(fs::current_path(ec).string());
    return TRUE;
}

void CConvertDialog::ShowFolder(const std::string& folder)
{
    m_folder = fs::absolute(folder).lexically_normal().string();
    // A trailing slash survives normalising, so "/data/scans/" is cut to "/data/scans"; the size
    // test keeps the root "/" from becoming empty.
    if (m_folder.size() > 1 && m_folder.back() == '/')
        m_folder.pop_back();
    auto* folders = static_cast<wxListBox*>(GetDlgItem(kFolders));
    folders->Clear();
    // The list holds the path's own parts, one per row: "/data/scans" gives "/", "data", "scans",
    // with the last selected. FolderChosen relies on row 0 being the root and on this order.
    folders->Append("/");
    for (const fs::path& part : fs::path(m_folder).relative_path())
        if (!part.empty())
            folders->Append(part.string());
    folders->SetSelection(static_cast<int>(folders->GetCount()) - 1);
    SetDlgItemText(kCurrentFolder, m_folder);
    FillFiles();
}

void CConvertDialog::FolderChosen()
{
    auto* folders = static_cast<wxListBox*>(GetDlgItem(kFolders));
    const int selected = folders->GetSelection();
    if (selected < 0)
        return;
    fs::path folder = "/";
    // Joins the rows down to the selected one: with "/", "data", "scans" listed, row 1 gives
    // "/data" and row 0 leaves the root.
    for (int i = 1; i <= selected; ++i)
        folder /= folders->GetString(static_cast<unsigned>(i)).ToStdString();
    ShowFolder(folder.string());
}

void CConvertDialog::FillFiles()
{
    auto* files = static_cast<wxListBox*>(GetDlgItem(kFiles));
    const bool rawOnly = static_cast<wxChoice*>(GetDlgItem(kFilter))->GetSelection() == 0;
    std::vector<std::string> names;
    std::error_code ec;
    // An unreadable folder sets ec and ends the loop, so the list is left empty or short and
    // nothing is thrown.
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so that an entry whose type cannot be read is skipped without ending
        // the listing.
        std::error_code typeError;
        if (it->is_regular_file(typeError) && (!rawOnly || hasRawExtension(it->path())))
            names.push_back(it->path().filename().string());
    }
    // A directory iterator returns names in no set order.
    std::sort(names.begin(), names.end());
    files->Clear();
    for (const std::string& name : names)
        files->Append(name);
}

void CConvertDialog::OnConvert()
{
    m_converting = true;
    m_cancelRequested = false;
    std::string name = GetDlgItemText(kFileName).substr(0, 255);
    // A name typed as an absolute path replaces m_folder in this join; a relative one is taken
    // below it.
    const std::string path = (fs::path(m_folder) / name).string();
    (void)imgconv::ConvertRawFile(path, *this);
    // Clears the lines while m_converting is still true, because this call pumps events too and a
    // Convert click handled in it must not start a second conversion.
    ShowProgress(0, 0);
    m_converting = false;
    // The ShowProgress call above may have made the wait cursor anew, so it is released last.
    m_waitCursor.reset();
}

int CConvertDialog::ShowProgress(std::uint64_t done, std::uint64_t total)
{
    if (IsCancelRequested()) {
        m_cancelRequested = false; // told once
        ShowMessage("Converting canceled by user ");
        m_lines.clear();
        Refresh();
        return 0;
    }
    // Besides clearing the frame, this return keeps a zero total away from the division below.
    if (total == 0) {
        m_lines.clear();
        Refresh();
        Update();
        return 1;
    }
    const int width = m_progressFrame->GetClientSize().x;
    const int x =
        static_cast<int>(static_cast<double>(width) * static_cast<double>(done) / static_cast<double>(total));
    // Packets that land on the same pixel add one line between them. In a frame 400 wide, 1000 of
    // 4000 bytes gives x = 100, and so does 1005, which draws nothing new.
    if (m_lines.empty() || m_lines.back() != x) {
        m_lines.push_back(x);
        m_progressFrame->Refresh();
        m_progressFrame->Update();
    }
    return 1;
}

bool CConvertDialog::IsCancelRequested()
{
    UpdateWaitCursor(wxGetMousePosition());
    // Lets the Cancel button see its press and release; the other controls ignore their input
    // while the conversion runs.
    if (wxTheApp)
        wxTheApp->Yield(true);
    return m_cancelRequested;
}

// Shows the wait cursor everywhere but over the Cancel button, the one control that still works
// during a conversion. It follows the mouse only as often as ShowProgress is called.
void CConvertDialog::UpdateWaitCursor(wxPoint screenPoint)
{
    if (!m_converting)
        return;
    wxRect cancel = GetDlgItem(kCancel)->GetScreenRect();
    // Leaves the button's outermost pixels outside the area with the normal cursor.
    cancel.Deflate(1);
    if (cancel.Contains(screenPoint))
        m_waitCursor.reset();
    else if (!m_waitCursor)
        m_waitCursor = std::make_unique<ui::CWaitCursor>();
}

void CConvertDialog::ShowMessage(const std::string& text)
{
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void CConvertDialog::ShowError(const CErrorCode& error)
{
    AfxMessageBox(error.ComposeText().c_str(), MB_OK | MB_ICONEXCLAMATION);
}
