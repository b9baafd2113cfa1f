// Cellform.cpp -- the plate sample list dialog.
#include <cellform/Cellform.h>

#include <cellform/SetAllCellsDlg.h>
#include <cellform/TavikFileDialog.h>
#include <sampleio/CapNaming.h>
#include <ui/Commands.h>
#include <ui/StringTable.h>
#include <ui/WxDC.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <wx/display.h>

namespace {

// Runs the dialog that edits one name per plate well, in a single eight-column table or in two
// four-column halves. m_names holds the names as the caller knows them, while the tables hold
// working text that CopySampleNames compares with it and stores when the dialog closes. The
// constructor builds the tables, OnShowWindow creates and places them on the first show, and
// SwitchSize then steps between three layouts. The hidden layout is out of date, so CopyState
// brings it up to date before a switch, a name check or an export.
constexpr int kOpenFile = 26550;
constexpr int kSaveAs = 26551;
constexpr int kPlaceholder = 26552;
constexpr int kExpand = 26553;
constexpr int kShrink = 26554;
// The order matters: OnShowWindow fills m_buttonOffsets and OnSize reads it by position in this
// array.
constexpr int kButtons[6] = {kOpenFile, kSaveAs, kShrink, kExpand, IDOK, IDCANCEL};

const ui::DialogTemplate kTemplate{
    26500,
    "Plate Sample List",
    374,
    189,
    {
        {ui::ControlKind::Placeholder, kPlaceholder, "", 7, 7, 360, 150},
        {ui::ControlKind::Button, kOpenFile, "Open File...", 7, 167, 45, 14},
        {ui::ControlKind::Button, kSaveAs, "Save As...", 55, 167, 41, 14},
        {ui::ControlKind::Button, kShrink, "<<", 166, 167, 21, 14, true},
        {ui::ControlKind::Button, kExpand, ">>", 187, 167, 21, 14},
        {ui::ControlKind::DefaultButton, IDOK, "OK", 288, 167, 38, 14},
        {ui::ControlKind::Button, IDCANCEL, "Cancel", 329, 167, 38, 14},
    },
};

// Columns of the full table, the left half and the right half. CopyState maps column c of half h
// to full column 4 * h + c, so these sizes and that formula must change together.
constexpr int kColumns[3] = {8, 4, 4};

// Uses the first display's client area, which leaves out task bars, whichever display the dialog
// is on.
wxSize desktopSize()
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    return area.GetSize();
}

// A table's rectangle in the dialog that owns it, known before the dialog is on the screen.
CRect clientRect(const CTableCtrl& table)
{
    CRect r;
    table.GetRectInOwner(&r);
    return r;
}

} // namespace

// Strings are registered first, so the messages shown later can be loaded by id. The three tables
// share one placeholder, and ShowHideCtrls decides which of them is seen there.
CCellform::CCellform(wxWindow* parent) : CDialog(kTemplate, parent)
{
    cellform::registerStrings();
    for (int t = 0; t < 3; ++t) {
        m_tables[std::size_t(t)] = std::make_unique<CTableCtrl>(kPlaceholder, kColumns[t], 12);
        for (int r = 0; r < 12; ++r)
            m_tables[std::size_t(t)]->SetRowCaption(r, std::to_string(r + 1).c_str());
    }
    // Letters run across and numbers run down. Each letter also goes to one half: c = 5 is F,
    // which lands in m_tables[2] at column 1.
    for (int c = 0; c < 8; ++c) {
        const std::string caption(1, char('A' + c));
        m_tables[0]->SetColumnCaption(c, caption.c_str());
        m_tables[std::size_t(1 + c / 4)]->SetColumnCaption(c % 4, caption.c_str());
    }
    // The toolkit reads the text after the tab as the key's name: the classic menu showed "&Del"
    // as Del, an ampersand there is a name it cannot read.
    m_menu.Append(200, "Clear Selected Cells      \tDel");
    m_menu.Append(201, "&Set Selected Cells ...");
    LOGFONT lf;
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Courier New");
    m_font = CWxDC::toWxFont(lf, lf.lfHeight, 96);
}

CCellform::~CCellform()
{
    for (auto& t : m_tables)
        t.reset();
}

// An index outside the plate is ignored and a null name is stored as empty. Only m_names changes
// here; the cells take it over once, in OnShowWindow, so a call after the first show does not
// reach them.
void CCellform::SetSampleName(int index, const char* name)
{
    if (index >= 0 && index < cellform::kWells)
        m_names[std::size_t(index)] = name ? name : "";
}

// Reads m_names, not the cells, so edits in progress are not seen until the dialog has stored
// them. An index outside the plate gives an empty string.
std::string CCellform::GetSampleName(int index) const
{
    return index >= 0 && index < cellform::kWells ? m_names[std::size_t(index)] : std::string();
}

// The cellform:: qualifier selects the free function; without it this would call itself.
BOOL CCellform::ReadSampleFile(std::string* names, const char* path, BOOL showMessages,
                               std::string* errorText)
{
    return cellform::ReadSampleFile(names, path, showMessages, errorText);
}

// Gives the folder with a trailing slash: "/data/a.txt" becomes "/data/" and "/a.txt" stays "/",
// which already ends in one. A null path or a bare file name gives an empty string.
std::string CCellform::GetDir(const char* path)
{
    if (!path)
        return {};
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        return {};
    std::string out = folder.string();
    if (out.back() != '/')
        out += '/';
    return out;
}

// Import and export share one remembered folder, so the next dialog of either kind starts where
// the last file was.
void CCellform::OnImport(const char* path, const std::string*)
{
    m_loadDir = m_saveDir = GetDir(path);
}

void CCellform::OnExport(const char* path, const std::string*)
{
    m_loadDir = m_saveDir = GetDir(path);
}

// Sets the starting layout and connects the handlers. The tables are not created yet at this
// point; that waits for OnShowWindow.
BOOL CCellform::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTitle(GetTitle() + wxString::FromUTF8(m_titleTail));
    m_sizeState = 0;
    m_oneTable = TRUE;
    for (auto& t : m_tables)
        t->SetEnableEditing(!m_viewOnly);
    if (m_viewOnly)
        GetDlgItem(kOpenFile)->Disable();

    ui::onMessage(this, WM_TABLE_RBUTTON, [this](WPARAM w, LPARAM l) {
        auto* column = reinterpret_cast<CTableControlColumn*>(w);
        const CPoint* point = reinterpret_cast<const CPoint*>(l);
        // Only the visible layout is asked, because hidden tables keep the selection they had when
        // they were last shown.
        const bool selection = m_oneTable
                                   ? GetFullTable()->HasSelection()
                                   : GetHalfTable(0)->HasSelection() || GetHalfTable(1)->HasSelection();
        const bool enable = selection && !m_viewOnly;
        for (std::size_t i = 0; i < m_menu.GetMenuItemCount(); ++i)
            ui::enableMenuItemByPosition(m_menu, i, enable);
        ui::trackPopupMenu(this, m_menu, column->GetScreenPosition() + wxPoint(point->x, point->y));
        return 0;
    });
    // Starting an edit in one table drops the selection in the other two, so a later clear or set
    // does not reach cells selected there.
    ui::onMessage(this, WM_TABLE_BEGIN_EDIT, [this](WPARAM w, LPARAM) {
        for (auto& t : m_tables)
            if (reinterpret_cast<CTableCtrl*>(w) != t.get())
                t->ClearSelection();
        return 0;
    });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnImportSamples(); }, kOpenFile);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnExportSamples(); }, kSaveAs);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnExpand(); }, kExpand);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnShrink(); }, kShrink);
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnCommand(e.GetId()); });
    // The Delete key arrives as a menu event with id 26703, which OnCommand treats like menu item
    // 200.
    ui::installAccelerators(this, {{wxMOD_NONE, WXK_DELETE, 26703}});
    return TRUE;
}

// Needs m_initialWidth and created tables. States 1 and 2 share the wide width and differ in
// height: a 1920 wide desktop with the placeholder 10 from the left gives 1900.
void CCellform::CalcWidths()
{
    const CRect placeholder = GetFullTable()->GetInitialRect();
    m_widths[0] = m_initialWidth;
    m_widths[1] = m_widths[2] = desktopSize().x - 2 * placeholder.left;
}

// Does its work on the first show only. The order counts: template positions are measured before
// anything moves, then the tables are created, and only then are the heights derived from the real
// table rectangle.
void CCellform::OnShowWindow(BOOL show, UINT)
{
    if (!show || !m_firstShow)
        return;
    m_firstShow = FALSE;
    m_modified = FALSE;
    const wxSize size = GetSize();
    m_initialWidth = size.x;
    // Offsets are kept from the window's middle so the buttons stay grouped when it widens: x = 80
    // in a 600 wide window gives -220, and at 1900 wide OnSize puts the button at 950 - 220 = 730.
    for (int i = 0; i < 6; ++i)
        m_buttonOffsets[std::size_t(i)] = GetDlgItem(kButtons[i])->GetPosition().x - size.x / 2;
    wxWindow* placeholder = GetDlgItem(kPlaceholder);
    const wxRect p = placeholder->GetRect();
    m_gap = GetDlgItem(kOpenFile)->GetPosition().y - (p.y + p.height);

    GetHalfTable(0)->Create(this, FALSE);
    GetHalfTable(1)->Create(this, FALSE);
    GetFullTable()->Create(this, TRUE);
    CalcWidths();
    if (m_font.IsOk())
        for (auto& t : m_tables)
            t->SetExternalFont(&m_font);
    ShowHideCtrls(TRUE);
    SetSampleNames(m_names.data());

    // The buttons go below the table's last row, and the dialog shrinks or grows with them.
    const CRect table = clientRect(*GetFullTable());
    // The template's gap is kept under the table's real bottom edge: bottom 260 and gap 10 put the
    // buttons at 270.
    const int buttonTop = table.bottom + m_gap;
    const int shift = buttonTop - GetDlgItem(kOpenFile)->GetPosition().y;
    for (int id : kButtons) {
        wxWindow* b = GetDlgItem(id);
        b->Move(b->GetPosition().x, buttonTop);
    }
    const int height = GetSize().y + shift;
    m_oneTableHeight = height;
    // Adds room for a second table plus a gap above and below it. With table top 10, bottom 260
    // and buttons at 270, that is 260 + 10 more.
    m_twoTableHeight = height + (buttonTop - table.top) + (buttonTop - table.bottom);
    // Moves the right half to one gap below the buttons. With the numbers above and buttons 23
    // high the offset is 293, so its top is at 10 + 293 = 303, and the buttons end at 293.
    m_rightHalfOffset =
        GetDlgItem(kOpenFile)->GetSize().y + (buttonTop - table.top) + (buttonTop - table.bottom);
    // Centred for the taller two-table height from the start, since SwitchSize keeps the y
    // position when it expands. The limit of 0 keeps the title bar on the screen.
    const wxRect placed(GetPosition().x, std::max(0, (desktopSize().y - m_twoTableHeight) / 2), size.x,
                        height);
    SetSize(placed);
    // The toolkit applies the size it was created with once the window is mapped, after this
    // event: place it again then.
    CallAfter([this, placed] { SetSize(placed); });
}

// Ignored until the first show has recorded the offsets and created the full table. Hidden tables
// are moved too, so they are already in place when a switch shows them.
void CCellform::OnSize(UINT, int, int)
{
    if (m_firstShow || !GetFullTable()->IsWindow())
        return;
    const wxSize size = GetSize();
    for (int i = 0; i < 6; ++i) {
        wxWindow* b = GetDlgItem(kButtons[i]);
        b->Move(size.x / 2 + m_buttonOffsets[std::size_t(i)], b->GetPosition().y);
    }
    const CRect full = clientRect(*GetFullTable());
    const int clientWidth = GetClientSize().x;
    // The right margin is made equal to the left one.
    CRect r(full.left, full.top, clientWidth - full.left, full.bottom);
    GetFullTable()->MoveWindow(&r, TRUE);
    GetHalfTable(0)->MoveWindow(&r, TRUE);
    r.OffsetRect(0, m_rightHalfOffset);
    GetHalfTable(1)->MoveWindow(&r, TRUE);
    Refresh();
}

void CCellform::ShowHideCtrls(BOOL full)
{
    GetFullTable()->ShowWindow(full);
    GetHalfTable(0)->ShowWindow(!full);
    GetHalfTable(1)->ShowWindow(!full);
}

// State 0 is the initial width with one table, 1 is wide with one table and 2 is wide with two.
// Each call moves one step and enables or disables the arrow buttons at the ends; a step past an
// end returns without change.
void CCellform::SwitchSize(BOOL expand)
{
    const int from = m_sizeState;
    if (from == 0 && expand) {
        GetDlgItem(kShrink)->Enable();
    } else if (from == 1 && expand) {
        GetDlgItem(kExpand)->Disable();
    } else if (from == 1 && !expand) {
        GetDlgItem(kShrink)->Disable();
    } else if (from == 2 && !expand) {
        GetDlgItem(kExpand)->Enable();
    } else {
        return; // no state beyond the ends
    }
    m_sizeState = from + (expand ? 1 : -1);
    const int width = m_widths[std::size_t(m_sizeState)];
    const wxPoint pos = GetPosition();
    // Centres the new width but never starts left of the screen: (1920 - 1900) / 2 = 10.
    const int x = std::max(0, (desktopSize().x - width) / 2);
    if (from == 1 && expand) {
        // The buttons stay under the left half; the right half goes below them.
        SetSize(x, pos.y, width, m_twoTableHeight);
        // The halves are stale until now, so they are filled before they are shown.
        CopyState(FALSE);
        ShowHideCtrls(FALSE);
        GetHalfTable(0)->BringWindowToTop();
        m_oneTable = FALSE;
    } else if (from == 2) {
        SetSize(x, pos.y, width, m_oneTableHeight);
        CopyState(TRUE);
        ShowHideCtrls(TRUE);
        GetFullTable()->BringWindowToTop();
        m_oneTable = TRUE;
    } else {
        SetSize(x, pos.y, width, GetSize().y);
    }
    // The toolkit may not send a size event for a window it has not shown yet.
    OnSize(0, GetClientSize().x, GetClientSize().y);
}

// Focus goes to OK so it does not stay on a button that SwitchSize has just disabled.
void CCellform::OnExpand()
{
    SwitchSize(TRUE);
    GetDlgItem(IDOK)->SetFocus();
}

void CCellform::OnShrink()
{
    SwitchSize(FALSE);
    GetDlgItem(IDOK)->SetFocus();
}

// Copies text and selection between the full table and the halves. Half 1, column 2 pairs with
// full column 4 * 1 + 2 = 6, the one headed G.
void CCellform::CopyState(BOOL toFull)
{
    CTableCtrl* full = GetFullTable();
    for (int h = 0; h < 2; ++h) {
        CTableCtrl* half = GetHalfTable(h);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 12; ++r) {
                CTableCtrl* from = toFull ? half : full;
                CTableCtrl* to = toFull ? full : half;
                const int fromCol = toFull ? c : 4 * h + c;
                const int toCol = toFull ? 4 * h + c : c;
                to->SetCellText(r, toCol, from->GetCellText(r, fromCol).c_str());
                to->Select(r, toCol, from->IsSelected(r, fromCol));
            }
    }
}

// The table's columns are the plate's lettered rows, which is why c is passed to wellIndex as the
// row and r as the column. Only the full table is filled; with two tables showing,
// CopyState(FALSE) must follow.
void CCellform::SetSampleNames(const std::string* names)
{
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 12; ++r)
            GetFullTable()->SetCellText(r, c, names[cellform::wellIndex(c, r)].c_str());
}

// Sets m_modified if any cell of the full table differs from names, and overwrites names only when
// copy is set. With copy off it is a plain comparison, which OnCancel uses to detect changes.
void CCellform::CopySampleNames(std::string* names, BOOL copy)
{
    m_modified = FALSE;
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 12; ++r) {
            const std::string text = GetFullTable()->GetCellText(r, c);
            std::string& name = names[cellform::wellIndex(c, r)];
            if (text != name) {
                m_modified = TRUE;
                if (copy)
                    name = text;
            }
        }
}

// Checks column by column and stops at the first bad name with a message. FALSE keeps OnOK from
// closing the dialog.
BOOL CCellform::CheckNameSyntax()
{
    if (!m_oneTable)
        CopyState(TRUE);
    const std::string forbidden = CSampleioNaming::GetWrongNonSpaceCharacters();
    CTableCtrl* full = GetFullTable();
    full->ClearSelection();
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 12; ++r) {
            const std::string text = full->GetCellText(r, c);
            // The space is added here because the forbidden list leaves it out; the message text
            // mentions spaces itself.
            if (text.find_first_of(" " + forbidden) != std::string::npos) {
                const std::string message =
                    ui::formatString(ui::loadString(cellform::IDS_WRONG_CHARACTERS), {forbidden});
                AfxMessageBox(message.c_str());
                if (!m_oneTable) {
                    GetHalfTable(0)->ClearSelection();
                    GetHalfTable(1)->ClearSelection();
                    // Full column 6 becomes half 1, column 6 - 4 = 2.
                    GetHalfTable(c / 4)->Edit(r, c - 4 * (c / 4));
                } else {
                    full->Edit(r, c);
                }
                return FALSE;
            }
            if (text.size() > 20) {
                const std::string message =
                    ui::formatString(ui::loadString(cellform::IDS_NAME_TOO_LONG), {text, "20"});
                AfxMessageBox(message.c_str());
                return FALSE;
            }
            // A negative limit counts as 0, so even then empty names pass.
            if (text.size() > std::size_t(std::max(m_maxNameLength, 0))) {
                // A 15 character name with a limit of 12 reports 3. For a negative limit the
                // unsigned subtraction wraps to the right sum: 3 characters with -5 reports 8.
                const std::string excess = std::to_string(text.size() - std::size_t(m_maxNameLength));
                const std::string message =
                    ui::formatString(ui::loadString(cellform::IDS_PATH_TOO_LONG), {text, "260", excess});
                AfxMessageBox(message.c_str());
                return FALSE;
            }
        }
    return TRUE;
}

// SaveEdit comes first so that text still in an open cell editor is checked and stored. After
// closing, m_modified tells whether any name differed from m_names, as CopySampleNames sets it
// afresh.
void CCellform::OnOK()
{
    for (auto& t : m_tables)
        t->SaveEdit();
    if (!CheckNameSyntax())
        return;
    m_modified = FALSE;
    if (!m_oneTable)
        CopyState(TRUE);
    CopySampleNames(m_names.data(), TRUE);
    EndDialog(IDOK);
}

// CopyNamesOnClose decides whether the names are stored or only compared. Any answer other than
// Yes to the question leaves the dialog open.
void CCellform::OnCancel()
{
    for (auto& t : m_tables)
        t->SaveEdit();
    const BOOL copy = CopyNamesOnClose();
    if (copy) {
        if (!m_oneTable)
            CopyState(TRUE);
        m_modified = FALSE;
    }
    CopySampleNames(m_names.data(), copy);
    if (ShowMsgOnClose()) {
        const std::string text = ui::loadString(cellform::IDS_LOSE_CHANGES);
        if (AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    m_modified = FALSE;
    EndDialog(IDCANCEL);
}

void CCellform::ClearCells()
{
    setAllSelected("");
}

// Hidden tables are changed as well, which does no harm because CopyState overwrites them before
// they are shown.
void CCellform::setAllSelected(const std::string& value)
{
    for (auto& t : m_tables)
        for (int c = 0; c < t->GetNumColumns(); ++c)
            for (int r = 0; r < t->GetNumRows(); ++r)
                if (t->IsSelected(r, c))
                    t->SetCellText(r, c, value.c_str());
}

// The view-only test is needed here too, since the Delete key does not pass through the greyed
// menu.
void CCellform::OnCommand(int command)
{
    if (m_viewOnly)
        return;
    if (command == 26703 || command == 200) {
        ClearCells();
    } else if (command == 201) {
        CSetAllCellsDlg dialog(this);
        if (dialog.DoModal() == IDOK)
            setAllSelected(dialog.m_value);
    }
}

// Wells the file does not mention keep what names held on entry. The folder is remembered only
// after a successful read.
BOOL CCellform::ImportSamples(std::string* names)
{
    CTavikFileDialog dialog(TRUE, "Open File", nullptr, "*.txt;*.xls;*.csv",
                            "Text file (*.txt, *.xls, *.csv)|.txt,.xls,.csv||", this);
    dialog.SetInitialDir(m_loadDir);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    const std::string path = dialog.GetPathName();
    if (!ReadSampleFile(names, path.c_str(), TRUE, nullptr))
        return FALSE;
    OnImport(path.c_str(), names);
    return TRUE;
}

BOOL CCellform::ExportSamples(const std::string* names)
{
    CTavikFileDialog dialog(FALSE, "Save As", "txt", "*.txt", "Text file (*.txt)|.txt||", this);
    dialog.SetInitialDir(m_saveDir);
    if (dialog.DoModal() != IDOK || !CheckSyntaxOnExport())
        return FALSE;
    const std::string path = dialog.GetPathName();
    if (!cellform::writeSampleFile(path.c_str(), names))
        return FALSE;
    OnExport(path.c_str(), names);
    return TRUE;
}

// Starts from empty names, so wells missing from the file end up blank. A cancelled or failed
// import leaves the tables untouched.
void CCellform::OnImportSamples()
{
    std::array<std::string, cellform::kWells> fresh;
    if (!ImportSamples(fresh.data()))
        return;
    GetFullTable()->ClearSelection();
    SetSampleNames(fresh.data());
    if (!m_oneTable)
        CopyState(FALSE);
}

void CCellform::OnExportSamples()
{
    for (auto& t : m_tables)
        t->SaveEdit();
    if (!m_oneTable)
        CopyState(TRUE);
    std::array<std::string, cellform::kWells> fresh;
    CopySampleNames(fresh.data(), TRUE);
    // The copy above compared the cells with an empty array, so the flag it set says nothing about
    // the user's changes.
    m_modified = FALSE;
    ExportSamples(fresh.data());
}
