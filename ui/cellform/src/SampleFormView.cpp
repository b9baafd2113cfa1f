// SampleFormView.cpp -- the plate form view: table, frame, capillary map and cell commands.
#include <cellform/SampleFormView.h>

#include <cellform/SetAllCellsDlg.h>
#include <sampleio/CapNaming.h>
#include <ui/Commands.h>
#include <ui/WxDC.h>

#include <cstdio>

#include <wx/settings.h>
#include <cstdlib>

// Shows the plate as an editable table inside a form, with a frame around it and a menu to clear
// or set the selected cells. The constructor sizes the table from the instrument layout or from
// the static capillary count, so that count must be set before a view is built. Create makes the
// windows, measures the margins that OnSize and PosFrame later keep, and fills the map from
// capillary index to cell. Focus and text changes are passed on to the parent window.
IMPLEMENT_DYNCREATE(CSampleFormView, CFormView)

int CSampleFormView::m_static_nNumSparvexCapillaries = -1;

namespace {

const ui::DialogTemplate kForm{
    26711,
    "",
    249,
    124,
    {
        {ui::ControlKind::BlackFrame, 26712, "", 7, 23, 235, 86},
        {ui::ControlKind::BlackFrame, 26713, "", 7, 46, 4, 21},
        {ui::ControlKind::Placeholder, 26552, "", 14, 29, 217, 73},
    },
};

// Gives a minus b, so the result is positive when a lies right of and below b.
CSize offsetBetween(const CPoint& a, const wxPoint& b)
{
    return {a.x - b.x, a.y - b.y};
}

} // namespace

CSampleFormView::CSampleFormView() : CFormView(kForm)
{
    int wells = 0;
    int capRows = 0;
    int wellRows = 0;
    CSampleioNaming::GetInstrumentType(nullptr, &wells, &capRows, &wellRows);
    // Each entry starts at (-1, -1), which remains the answer for a capillary that Create finds no
    // cell for.
    m_capMap.assign(std::size_t(std::max(wells, 0)), CPoint(-1, -1));
    // The count replaces the number of wells: 16 cells in 8 rows make 2 columns. Rows stay as the
    // instrument gives them.
    const int cells = m_static_nNumSparvexCapillaries != -1 ? m_static_nNumSparvexCapillaries : wells;
    m_table = std::make_unique<CTableCtrl>(26552, cells / std::max(wellRows, 1), wellRows);
    for (int c = 0; c < m_table->GetNumColumns(); ++c)
        m_table->SetColumnCaption(c, std::to_string(c + 1).c_str());
    for (int r = 0; r < m_table->GetNumRows(); ++r)
        m_table->SetRowCaption(r, std::string(1, char('A' + r)).c_str());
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

CSampleFormView::~CSampleFormView()
{
    m_table.reset();
}

// Accepts -1, which removes the limit, or 1 up to the number of wells; anything else returns FALSE
// and keeps the old count. Views that already exist keep their table size.
BOOL CSampleFormView::SetNumSparvexCapillaries(int count)
{
    int wells = 0;
    CSampleioNaming::GetInstrumentType(nullptr, &wells);
    // A larger count would ask for cells, and map entries, the plate does not have.
    if (count != -1 && (count < 1 || count > wells))
        return FALSE;
    m_static_nNumSparvexCapillaries = count;
    return TRUE;
}

// The capillaries in use are the last ones: a count of 16 starts at 96 - 16 = 80.
int CSampleFormView::GetStartCap()
{
    return m_static_nNumSparvexCapillaries == -1 ? 0 : 96 - m_static_nNumSparvexCapillaries;
}

// The margins can be measured only after the table is created, and the map needs the labels
// collected before it. FALSE means the form itself could not be created and nothing else was done.
BOOL CSampleFormView::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!CFormView::Create(parent, id, rect))
        return FALSE;
    m_table->Create(this, TRUE);
    CRect table;
    // The view's client area starts at its window's corner (it has no border), and the frame
    // around the table is the view's child as the table's pieces are.
    m_table->GetRectInOwner(&table);
    m_listMargins = offsetBetween(table.TopLeft(), wxPoint(0, 0));
    // Distance from the frame's corner to the table's. A frame 7 left of and 6 above the table
    // gives (7, 6), which PosFrame adds back on each side.
    m_frameMargins = offsetBetween(table.TopLeft(), GetFrame()->GetPosition());
    if (m_font.IsOk())
        m_table->SetExternalFont(&m_font);
    for (int r = 0; r < m_table->GetNumRows(); ++r)
        m_rowLabels.push_back(m_table->GetRowCaption(r));
    for (int c = 0; c < m_table->GetNumColumns(); ++c) {
        std::string label = m_table->GetColumnCaption(c);
        // Numbers are padded to two digits for the lookup below: "3" becomes "003" and then "03",
        // while "12" becomes "0012" and then "12". Labels that are not numbers stay as they are.
        if (std::atoi(label.c_str()) != 0) {
            label = "00" + label;
            label = label.substr(label.size() - 2);
        }
        m_colLabels.push_back(label);
    }
    for (std::size_t r = 0; r < m_rowLabels.size(); ++r)
        for (std::size_t c = 0; c < m_colLabels.size(); ++c) {
            // Asks for names such as "A03". A negative or too large index is skipped, so a cell
            // without a capillary leaves the map alone.
            const int index = CSampleioNaming::GetCapIndex((m_rowLabels[r] + m_colLabels[c]).c_str(), false);
            if (index >= 0 && std::size_t(index) < m_capMap.size())
                m_capMap[std::size_t(index)] = CPoint(int(c), int(r));
        }

    ui::onMessage(this, WM_TABLE_RBUTTON, [this](WPARAM w, LPARAM l) {
        auto* column = reinterpret_cast<CTableControlColumn*>(w);
        const CPoint* point = reinterpret_cast<const CPoint*>(l);
        const bool enable = m_table->HasSelection() && !m_viewOnly;
        for (std::size_t i = 0; i < m_menu.GetMenuItemCount(); ++i)
            ui::enableMenuItemByPosition(m_menu, i, enable);
        const wxPoint at = column->GetScreenPosition() + wxPoint(point->x, point->y);
        ui::trackPopupMenu(this, m_menu, at);
        return 0;
    });
    for (UINT message : {WM_TABLE_FOCUS, WM_TABLE_TEXT_CHANGED})
        ui::onMessage(this, message, [this, message](WPARAM w, LPARAM l) {
            // The parent is looked up for each message, and its result is handed back to the
            // table.
            return ui::sendMessage(wxWindow::GetParent(), message, w, l);
        });
    // A click on the form outside the table drops the selection; Skip lets the normal handling go
    // on.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        m_table->ClearSelection();
        e.Skip();
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnCommand(e.GetId()); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        OnSize();
    });
    ui::installAccelerators(this, {{wxMOD_NONE, WXK_DELETE, 26703}});
    return TRUE;
}

void CSampleFormView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    // m_viewOnly reaches the table only here, so it must be set before the initial update. The
    // menu and OnCommand read it afresh each time.
    m_table->SetEnableEditing(!m_viewOnly);
}

int CSampleFormView::GetMinTableWidth() const
{
    // Twelve such cells fit a screen beside the plate catalog; the 24 of a 384-well table do not,
    // and its wider width steps serve instead.
    return m_table->GetNumColumns() <= 12 ? m_table->WidthToShow("NOT USED") : 0;
}

// The margins measured at the top left are applied on all four sides: an 800 by 400 client area
// with margins 20 and 30 gives a table from (20, 30) to (780, 370). The frame follows last because
// it is placed from the table's new rectangle.
void CSampleFormView::OnSize()
{
    if (m_skipOnSize || !m_table->IsWindow())
        return;
    const wxSize size = GetClientSize();
    CRect r(0, 0, size.x, size.y);
    r.DeflateRect(m_listMargins.cx, m_listMargins.cy);
    m_table->MoveWindow(&r, TRUE);
    PosFrame();
}

// Uses the rectangle the table really took, not the one OnSize asked for. The frame is hidden
// while it changes size.
void CSampleFormView::PosFrame()
{
    CRect table;
    m_table->GetRectInOwner(&table);
    table.InflateRect(m_frameMargins.cx, m_frameMargins.cy);
    wxWindow* frame = GetFrame();
    frame->Hide();
    frame->SetSize(table.left, table.top, table.Width(), table.Height());
    frame->Show();
    if (wxWindow* marker = GetDlgItem(26713)) {
        const wxSize m = marker->GetSize();
        // Centres the marker's height on the frame's left edge: top 20, bottom 320 and a marker 40
        // high give 170 - 20 = 150.
        marker->Move(table.left, (table.top + table.bottom) / 2 - m.y / 2);
    }
}

// Leaves room below the table for the frame margin twice and a horizontal scroll bar: bottom 320,
// margin 6 and bar 17 give 349.
int CSampleFormView::CalcHight() const
{
    CRect table;
    m_table->GetRectInOwner(&table);
    return table.bottom + 2 * m_frameMargins.cy + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y);
}

// The point holds the column in x and the row in y, the reverse of the order in the method's name.
// An index outside the map gives (-1, -1), as does one without a cell.
CPoint CSampleFormView::GetTableRowColFromCapID(int capIndex) const
{
    if (capIndex < 0 || std::size_t(capIndex) >= m_capMap.size())
        return {-1, -1};
    return m_capMap[std::size_t(capIndex)];
}

// Commands 26703 and 200 leave value empty, so the same loop both clears and sets cells.
// Cancelling the dialog returns before the parent is told of a change.
void CSampleFormView::OnCommand(int command)
{
    if (m_viewOnly || (command != 26703 && command != 200 && command != 201))
        return;
    std::string value;
    if (command == 201) {
        CSetAllCellsDlg dialog(this);
        if (dialog.DoModal() != IDOK)
            return;
        value = dialog.m_value;
    }
    // The parent hears of the change before the cells change.
    ui::sendMessage(wxWindow::GetParent(), WM_TABLE_TEXT_CHANGED, 0, 0);
    for (int c = 0; c < m_table->GetNumColumns(); ++c)
        for (int r = 0; r < m_table->GetNumRows(); ++r)
            if (m_table->IsSelected(r, c))
                m_table->SetCellText(r, c, value.c_str());
}
