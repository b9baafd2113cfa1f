// StdHeaderDlg.cpp -- the standard header window: its list, layout, context menu and copy.
#include <tagedit/StdHeaderDlg.h>

#include <ui/ClipboardSession.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>
#include <ui/MessageBox.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

// Shows the standard header in a resizable two-column list and copies selected rows to the
// clipboard. OnInitDialog builds the list, fills it from m_rows and routes both the context menu
// and Ctrl+C to CopySelection, which uses list positions as indexes into m_rows, so the two must
// keep the same order. OnOK ends the window with Destroy and empties the opener's slot, through
// which the opener can see whether the window is still open.
IMPLEMENT_DYNAMIC(CStdHeaderDlg, CDialog)

namespace {

constexpr int kListId = 1066;
// The toolkit takes command numbers below 0x8000 only: its own Copy stands for the class library's.
constexpr int kCopyCommand = wxID_COPY;

const ui::DialogTemplate kTemplate{
    140,
    "Standard Header",
    334,
    181,
    {
        {ui::ControlKind::Placeholder, kListId, "", 7, 7, 320, 146},
        {ui::ControlKind::DefaultButton, IDOK, "Close", 145, 160, 44, 14},
    },
};

} // namespace

CStdHeaderDlg::CStdHeaderDlg(const std::array<std::uint8_t, 632>* header, CStdHeaderDlg** ownerSlot,
                             wxWindow* parent)
    : CDialog(kTemplate, parent), m_header(header), m_ownerSlot(ownerSlot)
{ }

CStdHeaderDlg::~CStdHeaderDlg()
{
    // Covers a window destroyed without OnOK. The slot is cleared only while it still points here,
    // so another window stored there since is left alone.
    if (m_ownerSlot && *m_ownerSlot == this)
        *m_ownerSlot = nullptr;
}

BOOL CStdHeaderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER);
    // The list takes the place the template keeps for it.
    wxWindow* placeholder = GetDlgItem(kListId);
    // The area must be read before the placeholder is destroyed; the list then takes over both its
    // place and its control id.
    const wxRect area = placeholder->GetRect();
    placeholder->Destroy();
    m_list = new wxListCtrl(this, kListId, area.GetPosition(), area.GetSize(),
                            wxLC_REPORT | wxLC_NO_SORT_HEADER | wxBORDER_SUNKEN);
    // Created last, the list would otherwise come after the Close button in the tab order.
    m_list->MoveBeforeInTabOrder(GetDlgItem(IDOK));
    const int half = m_list->GetClientSize().x / 2;
    m_list->AppendColumn("Variable", wxLIST_FORMAT_LEFT, half);
    m_list->AppendColumn("Value", wxLIST_FORMAT_LEFT, half);
    m_margin = area.x;
    m_closeButton = GetDlgItem(IDOK)->GetRect();

    if (m_header)
        m_rows = tagedit::StandardHeaderRows(*m_header);
    for (const tagedit::HeaderRow& row : m_rows) {
        const long item = m_list->InsertItem(m_list->GetItemCount(), wxString::FromUTF8(row.name));
        m_list->SetItem(item, 1, wxString::FromUTF8(row.value));
    }

    // Leaves the list 100 by 100 pixels at the smallest size: with a margin of 10 and a button 25
    // high the minimum is 120 by 155, and OnSize computes 155 - 30 - 25 = 100.
    SetMinClientSize(wxSize(2 * m_margin + 100, m_closeButton.height + 3 * m_margin + 100));
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnOK(); });
    m_list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        wxMenu menu;
        menu.Append(kCopyCommand, "&Copy");
        menu.AppendSeparator();
        menu.Append(wxID_CANCEL, "Ca&ncel");
        wxPoint at = event.GetPosition();
        // A menu opened from the keyboard has no mouse position, so it appears at the list's top
        // left corner.
        if (at == wxDefaultPosition)
            at = m_list->ClientToScreen(wxPoint(0, 0));
        ui::trackPopupMenu(this, menu, at);
    });
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { CopySelection(); }, kCopyCommand);
    m_list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == 'C' && event.GetModifiers() == wxMOD_CONTROL)
            CopySelection();
        else
            event.Skip();
    });
    return 1;
}

void CStdHeaderDlg::CopySelection()
{
    std::vector<long> selected;
    for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
         i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        selected.push_back(i);
    const std::string text = tagedit::StandardHeaderCopyText(m_rows, selected);
    if (text.empty())
        return;
    const ui::ClipboardSession clipboard;
    if (!clipboard.IsOpen())
        return;
    wxTheClipboard->Clear();
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Flush();
}

void CStdHeaderDlg::OnOK()
{
    // The slot is emptied before Destroy, because a top-level window may be deleted only later;
    // dropping m_ownerSlot then keeps the destructor from touching a slot that may be gone.
    if (m_ownerSlot && *m_ownerSlot == this)
        *m_ownerSlot = nullptr;
    m_ownerSlot = nullptr;
    Destroy();
}

void CStdHeaderDlg::OnSize(UINT, int cx, int cy)
{
    // Size events can arrive before OnInitDialog has created the list and measured the margin and
    // button.
    if (!m_list || m_margin < 1 || m_closeButton.width <= 0)
        return;
    const int listHeight = cy - 3 * m_margin - m_closeButton.height;
    m_list->SetSize(m_margin, m_margin, cx - 2 * m_margin, listHeight);
    GetDlgItem(IDOK)->SetSize((cx - m_closeButton.width) / 2, listHeight + 2 * m_margin, m_closeButton.width,
                              m_closeButton.height);
}
