// TableCtrl.cpp -- the table's windows, layout, selection model and in-place editing.
#include <cellform/TableCtrl.h>

#include <algorithm>
#include <cmath>

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace {

wxColour toWx(COLORREF c)
{
    return wxColour(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Any overshoot lands on the opposite end rather than being carried round: with a count of 5, -1
// gives 4, and both 5 and 7 give 0. That is enough for the single steps Move gets from the keys.
int wrap(int value, int count)
{
    if (value < 0)
        return count - 1;
    if (value >= count)
        return 0;
    return value;
}

} // namespace

// ---- CTableControlColumn ----------------------------------------------------------------------

CTableControlColumn::CTableControlColumn(CTableCtrl* table, int index) : m_table(table), m_index(index) { }

bool CTableControlColumn::CreateColumn(wxWindow* owner)
{
    // wxWANTS_CHARS lets Tab and the arrow keys reach onKeyDown; without it a dialog would use
    // them to move between its controls.
    if (!wxWindow::Create(owner, wxID_ANY, wxDefaultPosition, wxSize(1, 1), wxWANTS_CHARS | wxBORDER_NONE))
        return false;
    // wxAutoBufferedPaintDC in onPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { onPaint(); });
    // The event is not skipped, so the default handling that would give the window the focus does
    // not run and the focus is set by hand.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        SetFocus();
        OnLButtonDown(e.ShiftDown(), e.ControlDown(), e.GetPosition());
    });
    // The second press of a fast pair arrives as a double click instead of a button down, so it
    // takes the same path; otherwise quick repeated clicks would be lost.
    Bind(wxEVT_LEFT_DCLICK,
         [this](wxMouseEvent& e) { OnLButtonDown(e.ShiftDown(), e.ControlDown(), e.GetPosition()); });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
        // The message carries the address of this local, so the receiver may use it only while the
        // handler runs. The coordinates are relative to the column.
        CPoint point(e.GetPosition().x, e.GetPosition().y);
        ui::sendMessage(m_table->GetParent(), WM_TABLE_RBUTTON, WPARAM(this), LPARAM(&point));
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { onKeyDown(e); });
    Bind(wxEVT_CHAR, [](wxKeyEvent&) {}); // typed characters do nothing in a column
    // For a focus-gained event GetWindow is the window that lost the focus, which is what the
    // table passes on.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        m_table->OnSetFocus(e.GetWindow());
        e.Skip();
    });
    return true;
}

void CTableControlColumn::SetItemCount(int rows)
{
    // All items are replaced, so texts and selection are lost even when the count stays the same.
    // Row colours live in m_colours and survive. A negative count gives an empty column.
    m_items.assign(std::size_t(std::max(rows, 0)), Item{});
}

std::string CTableControlColumn::GetItemText(int row) const
{
    return row >= 0 && row < GetItemCount() ? m_items[std::size_t(row)].text : std::string();
}

void CTableControlColumn::SetItemText(int row, const std::string& text)
{
    // Rows out of range are ignored, and an unchanged text causes no repaint. Before the window
    // exists the text is only stored.
    if (row < 0 || row >= GetItemCount() || m_items[std::size_t(row)].text == text)
        return;
    m_items[std::size_t(row)].text = text;
    if (GetHandle())
        RefreshRect(wxRect(0, row * ItemHeight(), GetClientSize().x, ItemHeight()));
}

bool CTableControlColumn::IsItemSelected(int row) const
{
    return row >= 0 && row < GetItemCount() && m_items[std::size_t(row)].selected;
}

void CTableControlColumn::SetItemSelected(int row, bool selected)
{
    if (row < 0 || row >= GetItemCount() || m_items[std::size_t(row)].selected == selected)
        return;
    m_items[std::size_t(row)].selected = selected;
    if (GetHandle())
        RefreshRect(wxRect(0, row * ItemHeight(), GetClientSize().x, ItemHeight()));
}

void CTableControlColumn::ClearItems()
{
    for (int r = 0; r < GetItemCount(); ++r)
        SetItemSelected(r, false);
}

// Gives the topmost selected row, or -1 if there is none; onKeyDown takes this row as the current
// one.
int CTableControlColumn::GetFirstSelected() const
{
    for (int r = 0; r < GetItemCount(); ++r)
        if (m_items[std::size_t(r)].selected)
            return r;
    return -1;
}

int CTableControlColumn::ItemHeight() const
{
    // One text line with a pixel above and below it and the grid line.
    return GetHandle() ? GetCharHeight() + 3 : 17;
}

// Rows have equal height, so a division finds the row: with 19-pixel rows, y = 40 gives row 2.
// Points left of, above or right of the client area, or below the last row, give -1.
int CTableControlColumn::HitTest(wxPoint point) const
{
    if (point.x < 0 || point.y < 0 || point.x >= GetClientSize().x)
        return -1;
    const int row = point.y / ItemHeight();
    return row < GetItemCount() ? row : -1;
}

// Right and bottom are exclusive, so row 2 of 19-pixel rows spans 38 to 57. The row is not checked
// against the item count, and the width is 0 until the window exists.
CRect CTableControlColumn::GetItemRect(int row) const
{
    const int h = ItemHeight();
    return {0, row * h, GetHandle() ? GetClientSize().x : 0, (row + 1) * h};
}

void CTableControlColumn::SetExternalFont(const wxFont* font)
{
    // Only the pointer is kept, and painting and later edits read through it, so the font must
    // outlive its use here. It is also set on the window because ItemHeight measures the window's
    // own font.
    m_font = font;
    if (font && GetHandle())
        SetFont(*font);
    Refresh();
}

void CTableControlColumn::SetRowColour(int row, COLORREF colour)
{
    if (row < 0)
        return;
    // The list grows on demand, independently of the item count. The filler 0 means that a row has
    // no colour of its own, and onPaint then uses the background.
    if (std::size_t(row) >= m_colours.size())
        m_colours.resize(std::size_t(row) + 1, 0);
    m_colours[std::size_t(row)] = colour;
    Refresh();
}

void CTableControlColumn::onPaint()
{
    wxAutoBufferedPaintDC dc(this);
    const wxColour background = GetBackgroundColour();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    dc.SetFont(m_font ? *m_font : GetFont());
    // m_editingRow belongs to this column, so an edit open in another column does not suppress the
    // highlight here.
    const bool editOpen = m_editingRow >= 0 && m_table->GetEditCtrl()->IsOpen();
    const wxColour grid = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    for (int r = 0; r < GetItemCount(); ++r) {
        const CRect item = GetItemRect(r);
        const wxRect box(item.left, item.top, item.Width(), item.Height());
        const Item& it = m_items[std::size_t(r)];
        wxColour fill = background;
        if (std::size_t(r) < m_colours.size() && m_colours[std::size_t(r)] != 0)
            fill = toWx(m_colours[std::size_t(r)]);
        // The highlight is tested after the row colour, so it wins over it on a selected row.
        if (it.selected && m_enableHighlight && !editOpen)
            fill = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(box);
        dc.SetTextForeground(
            wxSystemSettings::GetColour(it.selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
        // Without the clip a text taller than its row would run into the next one.
        dc.SetClippingRegion(box);
        dc.DrawText(wxString::FromUTF8(it.text), item.left + 3, item.top + 1);
        dc.DestroyClippingRegion();
        dc.SetPen(wxPen(grid));
        // Each cell draws only its top and left grid lines; the bottom line comes from the next
        // row and the right one from the next column.
        dc.DrawLine(item.left, item.top, item.right - 1, item.top);
        dc.DrawLine(item.left, item.top, item.left, item.bottom - 1);
    }
}

void CTableControlColumn::onKeyDown(wxKeyEvent& e)
{
    const int row = GetFirstSelected();
    int dx = 0;
    switch (e.GetKeyCode()) {
    case WXK_TAB:
        dx = e.ShiftDown() ? -1 : 1;
        break;
    case WXK_LEFT:
        dx = -1;
        break;
    case WXK_RIGHT:
        dx = 1;
        break;
    case WXK_UP:
    case WXK_DOWN: {
        // The list's own keys: the selection moves one row.
        if (row < 0)
            return;
        // Unlike the sideways keys, Up and Down stop at the first and last row. They change only
        // this column's selection and leave the table's anchor and region alone.
        const int next = row + (e.GetKeyCode() == WXK_UP ? -1 : 1);
        if (next >= 0 && next < GetItemCount()) {
            ClearItems();
            SetItemSelected(next, true);
        }
        return;
    }
    default:
        e.Skip();
        return;
    }
    // Sideways moves start from the selected row, so with nothing selected the key does nothing.
    if (row >= 0)
        m_table->HorMoveSel(CPoint(m_index, row), dx, e.ShiftDown(), e.ControlDown());
}

void CTableControlColumn::listClick(int row)
{
    // What the list does with a plain click: the clicked item becomes the only selected one.
    ClearItems();
    SetItemSelected(row, true);
}

// A plain click with editing off selects one cell. Shift and Ctrl clicks go to the table's
// OnClick, which keeps the anchor and region. With editing on, a plain click opens the in-place
// edit, and so does a Shift click that has no anchor to extend from.
void CTableControlColumn::OnLButtonDown(bool shift, bool ctrl, wxPoint point)
{
    const int row = HitTest(point);
    if (row < 0)
        return;
    const CPoint cell(m_index, row);
    auto plainClick = [&] {
        m_table->InitializeSelectState();
        m_enableHighlight = !m_enableEditing;
        // This leaves the clicked row as the only selected one in this column; the other columns
        // are cleared at the end through ClearSelection(this).
        listClick(row);
        m_enableHighlight = TRUE;
        if (m_enableEditing) {
            // The cell about to be edited is not left selected; if a later Shift or Ctrl click
            // needs it, the table's OnClick selects it through the edit cell.
            SetItemSelected(row, false);
            m_table->SetEditCell(row, m_index);
            ui::sendMessage(m_table->GetParent(), WM_TABLE_BEGIN_EDIT, WPARAM(m_table), 0);
            EditLabel(row);
        }
        m_table->ClearSelection(this);
    };
    if (!m_enableEditing && !shift && !ctrl) {
        if (m_table->HasSelection())
            plainClick();
        // The call passes Ctrl as set, so OnClick records the anchor and region but does not clear
        // first. It also toggles the cell: one that plainClick has just selected is switched off
        // here, and the listClick below switches it on again.
        m_table->OnClick(FALSE, TRUE, cell);
        listClick(row);
        return;
    }
    // OnClick returns FALSE only for a Shift click without an anchor; that click then continues as
    // a plain one.
    if ((shift || ctrl) && m_table->OnClick(shift, ctrl, cell))
        return;
    plainClick();
}

void CTableControlColumn::EditLabel(int row)
{
    if (row < 0 || row >= GetItemCount() || !OnBeginLabelEdit(row))
        return;
}

bool CTableControlColumn::OnBeginLabelEdit(int row)
{
    if (!m_enableEditing)
        return false;
    // The table has a single edit, so one still open is ended first. It is not cancelled, which
    // means its text is kept.
    CTableControlEdit* edit = m_table->GetEditCtrl();
    if (edit->IsOpen())
        edit->End(false);
    m_editingRow = row;
    // The text must be read after the old edit has ended, as that may have been on this same row,
    // and before Attach, which blanks the cell.
    m_savedText = GetItemText(row);
    edit->Attach(this, row, m_savedText, m_font);
    // Ending a previous edit resets the table's edit cell, so it has to be set again here even if
    // the caller has already done so.
    m_table->SetEditCell(row, m_index);
    return true;
}

// CTableControlEdit::End calls this while the edit's window still exists but no longer counts as
// open. For a cell holding 5 in which 7 was typed, Escape leaves 5, while Enter or losing the
// focus leaves 7.
void CTableControlColumn::OnEndLabelEdit(bool cancelled, bool enterDown, const std::string& editText,
                                         bool modified)
{
    const int row = m_editingRow;
    const bool committed = enterDown || !m_notCommitted;
    // After Enter the edit cell is kept, because the pending move down starts from it once End has
    // destroyed the window. Any other ending clears it.
    if (enterDown)
        m_table->GetEditCtrl()->SetPendingMove(CPoint(0, 1));
    else
        m_table->SetEditCell(-1, -1);
    // The handler puts the saved text back unless a committed edit changed it; the list then
    // takes the edit's text anyway unless the edit was cancelled.
    SetItemText(row, committed && modified ? editText : m_savedText);
    if (!cancelled)
        SetItemText(row, editText);
    // A commit mark set by Move or SaveEdit counts for one edit only, so it is reset for the next.
    m_notCommitted = TRUE;
    m_editingRow = -1;
    Refresh();
}

// ---- CTableControlEdit ------------------------------------------------------------------------

CTableControlEdit::CTableControlEdit(CTableCtrl* table) : m_table(table) { }

CTableControlEdit::~CTableControlEdit()
{
    // The window belongs to its column, which the toolkit destroys with the owner.
    m_window = nullptr;
}

// The edit is a child window of the column laid exactly over the row, so its coordinates are the
// column's own and the toolkit destroys it along with the column. An edit already open must have
// been ended before, since m_window is overwritten.
void CTableControlEdit::Attach(CTableControlColumn* column, int row, const std::string& text,
                               const wxFont* font)
{
    m_column = column;
    m_row = row;
    m_pendingMove = {};
    m_firstSize = TRUE;
    m_columnWidth = column->GetClientSize().x;
    const CRect item = column->GetItemRect(row);
    m_window = new wxTextCtrl(column, wxID_ANY, wxString::FromUTF8(text), wxPoint(0, item.top),
                              wxSize(m_columnWidth, item.Height()),
                              wxTE_PROCESS_TAB | wxTE_PROCESS_ENTER | wxBORDER_NONE);
    if (font)
        m_window->SetFont(*font);
    // The cell's own text would show through while it is being edited.
    column->SetItemText(row, "");
    m_firstSize = FALSE;
    // Every start and end of an edit changes m_generation. Postponed actions keep the number they
    // were made under and do nothing if it has moved on, so a late focus event cannot end the next
    // edit.
    const unsigned generation = ++m_generation;
    // Keys are taken before the dialog sees them, so Enter and Escape end the edit, not the
    // dialog.
    m_window->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) { onKey(e); });
    // Bound after the control has received its initial text, so only later changes are posted to
    // the parent.
    m_window->Bind(wxEVT_TEXT, [this, column, row](wxCommandEvent&) {
        ui::postMessage(m_table->GetParent(), WM_TABLE_TEXT_CHANGED, WPARAM(row), LPARAM(column->GetIndex()));
    });
    m_window->Bind(wxEVT_KILL_FOCUS, [this, generation](wxFocusEvent& e) {
        e.Skip();
        // Leaving the edit ends it, after the event that moved the focus.
        wxTheApp->CallAfter([this, generation] {
            if (IsOpen() && generation == m_generation)
                End(false);
        });
    });
    m_window->SetFocus();
    // With everything selected, typing replaces the old value, and the first Left or Right only
    // drops the selection instead of leaving the cell.
    m_window->SelectAll();
}

void CTableControlEdit::onKey(wxKeyEvent& e)
{
    CPoint delta;
    const unsigned generation = m_generation;
    // The actions end the edit and destroy the very window whose key event is being handled, so
    // they run after the event has finished.
    auto later = [this, generation](auto action) {
        wxTheApp->CallAfter([this, generation, action] {
            if (IsOpen() && generation == m_generation)
                action();
        });
    };
    long from = 0;
    long to = 0;
    m_window->GetSelection(&from, &to);
    const bool noSelection = from == to;
    switch (e.GetKeyCode()) {
    case WXK_TAB:
        delta = {e.ShiftDown() ? -1 : 1, 0};
        break;
    case WXK_UP:
        delta = {0, -1};
        break;
    case WXK_DOWN:
        delta = {0, 1};
        break;
    case WXK_LEFT:
        // Left leaves the cell only when the caret is at the start with nothing selected;
        // otherwise it moves the caret as usual. Right mirrors this at the end of the text.
        if (m_window->GetInsertionPoint() == 0 && noSelection)
            delta = {-1, 0};
        break;
    case WXK_RIGHT:
        if (m_window->GetInsertionPoint() == m_window->GetLastPosition() && noSelection)
            delta = {1, 0};
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // The step to the row below is not made here: OnEndLabelEdit sets it as the pending move
        // and End carries it out.
        later([this] { End(false, true); });
        return;
    case WXK_ESCAPE:
        later([this] { End(true); });
        return;
    default:
        break;
    }
    if (delta.x || delta.y) {
        later([this, delta] { m_table->Move(delta, TRUE); });
        // Tab, Up and Down are swallowed so that neither the control nor the dialog acts on them
        // too. Left and Right still go on to the control, where the caret is already at its limit.
        if (e.GetKeyCode() == WXK_TAB || e.GetKeyCode() == WXK_UP || e.GetKeyCode() == WXK_DOWN)
            return;
    }
    e.Skip();
}

// Takes the text out of the window, lets the column store it, destroys the window and only then
// makes a pending move, which may open the next edit. Does nothing if no edit is open.
void CTableControlEdit::End(bool cancelled, bool enterDown)
{
    if (!m_window)
        return;
    // The member is cleared before the callback, so a nested call to End returns at once instead
    // of ending the same edit twice.
    wxTextCtrl* window = std::exchange(m_window, nullptr);
    ++m_generation;
    const std::string text = window->GetValue().utf8_string();
    const bool modified = window->IsModified();
    CTableControlColumn* column = m_column;
    column->OnEndLabelEdit(cancelled, enterDown, text, modified);
    window->Destroy();
    if (m_pendingMove.x || m_pendingMove.y) {
        // The move is taken out of the member before it runs, because Move can attach a new edit
        // to this same object.
        const CPoint move = std::exchange(m_pendingMove, CPoint());
        m_table->Move(move, FALSE);
    }
}

// ---- CTableHeaderButton -----------------------------------------------------------------------

CTableHeaderButton::CTableHeaderButton(CTableCtrl* table, int kind, int index)
    : m_kind(kind), m_index(index), m_table(table)
{ }

bool CTableHeaderButton::CreateButton(wxWindow* owner, const std::string& caption)
{
    if (!wxControl::Create(owner, wxID_ANY, wxDefaultPosition, wxSize(1, 1), wxBORDER_NONE))
        return false;
    SetLabel(wxString::FromUTF8(caption));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { onPaint(); });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        SetFocus();
        // x is the column and y the row, with -1 standing for all of them: a column header gives
        // (index, -1), a row header (-1, index) and the corner (-1, -1).
        const CPoint cell = m_kind == 0   ? CPoint(m_index, -1)
                            : m_kind == 1 ? CPoint(-1, m_index)
                                          : CPoint(-1, -1);
        m_table->OnClick(e.ShiftDown(), e.ControlDown(), cell);
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        m_table->OnSetFocus(e.GetWindow());
        e.Skip();
    });
    return true;
}

void CTableHeaderButton::onPaint()
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    // A raised push button face drawn by hand: the toolkit's buttons cannot be made as low as a
    // table row.
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
    dc.DrawLine(0, 0, size.x - 1, 0);
    dc.DrawLine(0, 0, 0, size.y - 1);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);
    dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.DrawLabel(GetLabel(), wxRect(size), wxALIGN_CENTER);
}

// ---- CTableCtrl -------------------------------------------------------------------------------

CTableCtrl::CTableCtrl(UINT firstCtrlID, int nColumns, int nRows)
    : m_nColumns(std::max(nColumns, 1)), m_nRows(std::max(nRows, 1)), m_firstCtrlID(firstCtrlID)
{
    // The counts are at least 1, which the uses of m_columns[0], front() and back() elsewhere rely
    // on. The objects have no windows until Create.
    for (int i = 0; i < m_nColumns; ++i) {
        m_columns.push_back(new CTableControlColumn(this, i));
        m_columnHeaders.push_back(new CTableHeaderButton(this, 0, i));
    }
    m_columnCaptions.resize(std::size_t(m_nColumns));
    for (int r = 0; r < m_nRows; ++r)
        m_rowHeaders.push_back(new CTableHeaderButton(this, 1, r));
    m_rowCaptions.resize(std::size_t(m_nRows));
    m_corner = new CTableHeaderButton(this, 2, -1);
    m_edit = std::make_unique<CTableControlEdit>(this);
    for (CTableControlColumn* c : m_columns)
        c->SetItemCount(m_nRows);
    InitializeSelectState();
}

CTableCtrl::~CTableCtrl()
{
    // Before Create no window has an owner, so the table deletes the objects itself. Afterwards
    // the owner destroys them, and the weak references turn null for those already gone, which
    // prevents a double delete.
    if (!m_created) {
        for (CTableControlColumn* c : m_columns)
            delete c;
        for (CTableHeaderButton* b : m_columnHeaders)
            delete b;
        for (CTableHeaderButton* b : m_rowHeaders)
            delete b;
        delete m_corner;
        return;
    }
    // Windows the owner has not destroyed yet go now; the rest went with it.
    for (wxWeakRef<wxWindow>& w : m_windows)
        if (w)
            delete w.get();
}

CTableControlColumn* CTableCtrl::GetColumn(int col) const
{
    return col >= 0 && col < m_nColumns ? m_columns[std::size_t(col)] : nullptr;
}
CTableHeaderButton* CTableCtrl::GetColumnHeader(int col) const
{
    return col >= 0 && col < m_nColumns ? m_columnHeaders[std::size_t(col)] : nullptr;
}
CTableHeaderButton* CTableCtrl::GetRowHeader(int row) const
{
    return row >= 0 && row < m_nRows ? m_rowHeaders[std::size_t(row)] : nullptr;
}

// At least the height of a horizontal scroll bar, or more if a caption needs it: with a metric of
// 17 and 16-pixel characters the result is 20.
int CTableCtrl::HeaderHeight() const
{
    const int metric = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y);
    const int caption = m_owner ? m_owner->GetCharHeight() + 4 : 0;
    return std::max(metric, caption);
}

int CTableCtrl::HeaderWidth() const
{
    const int metric = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
    int caption = 0;
    if (m_owner)
        for (const std::string& c : m_rowCaptions)
            caption = std::max(caption, m_owner->GetTextExtent(wxString::FromUTF8(c)).x + 6);
    return std::max(metric, caption);
}

// Gives 0 until the windows exist, since text cannot be measured before. With a 40-pixel header, 3
// columns and a text 50 wide, each cell takes 56 and the result is 40 + 3 * 57 = 211.
int CTableCtrl::WidthToShow(const std::string& text) const
{
    const CTableControlColumn* column = m_columns.front();
    if (!m_created || !column->GetHandle())
        return 0;
    // The cell's grid line and the text's inset on its left, as much room again on its right.
    // One pixel more a column: the table shares its width out whole pixels at a time, after its
    // frame, so some columns come out a pixel narrower than the rest.
    const int cell = column->GetTextExtent(wxString::FromUTF8(text)).x + 6;
    return HeaderWidth() + m_nColumns * (cell + 1);
}

BOOL CTableCtrl::Create(wxWindow* owner, BOOL destroyPlaceholder)
{
    if (!owner)
        return FALSE;
    if (m_owner)
        InitializeSelectState();
    // The owner must already hold a control with the table's first ID; the table takes over its
    // position and size. The rectangle is read before that control may be destroyed.
    wxWindow* placeholder = owner->FindWindow(int(m_firstCtrlID));
    if (!placeholder || m_created)
        return FALSE;
    m_owner = owner;
    const wxRect r = placeholder->GetRect();
    m_initialRect = CRect(r.x, r.y, r.x + r.width, r.y + r.height);
    if (destroyPlaceholder)
        placeholder->Destroy();
    // From here on the destructor goes by the weak references, and MoveWindow below needs the flag
    // to do anything.
    m_created = true;
    for (int i = 0; i < m_nColumns; ++i) {
        CTableControlColumn* column = m_columns[std::size_t(i)];
        column->CreateColumn(owner);
        // This empties the rows, so cell texts have to be set after Create. Captions work the
        // other way round: the buttons take them here, and the caption setters do not change a
        // button's label later.
        column->SetItemCount(m_nRows);
        m_windows.emplace_back(column);
        CTableHeaderButton* header = m_columnHeaders[std::size_t(i)];
        header->CreateButton(owner, m_columnCaptions[std::size_t(i)]);
        header->SetFont(column->GetFont());
        m_windows.emplace_back(header);
    }
    for (int r = 0; r < m_nRows; ++r) {
        m_rowHeaders[std::size_t(r)]->CreateButton(owner, m_rowCaptions[std::size_t(r)]);
        m_rowHeaders[std::size_t(r)]->SetFont(m_columns[0]->GetFont());
        m_windows.emplace_back(m_rowHeaders[std::size_t(r)]);
    }
    m_corner->CreateButton(owner, "");
    m_windows.emplace_back(m_corner);
    MoveWindow(&m_initialRect, TRUE);
    return TRUE;
}

// Only the left, top and right of the rectangle count; the height follows from the rows. Item
// rectangles are relative to the column, so they are shifted down by the top plus the header
// height.
void CTableCtrl::CalcRectangles(CRect rect, CRect& corner)
{
    const int cx = HeaderWidth();
    const int cy = HeaderHeight();
    corner = CRect(rect.left, rect.top, rect.left + cx, rect.top + cy);
    m_rowHeaderRects.clear();
    for (int r = 0; r < m_nRows; ++r) {
        CRect item = m_columns[0]->GetItemRect(r);
        m_rowHeaderRects.emplace_back(rect.left, item.top + rect.top + cy, rect.left + cx,
                                      item.bottom + rect.top + cy);
    }
    const int bottom = m_rowHeaderRects.back().bottom;
    m_columnRects.clear();
    m_columnHeaderRects.clear();
    int remaining = rect.right - (rect.left + cx);
    int x = rect.left + cx;
    for (int i = 0; i < m_nColumns; ++i) {
        // Rounding differences spread over the columns from left to right.
        const int w = int(std::lround(double(remaining) / (m_nColumns - i)));
        m_columnHeaderRects.emplace_back(x, rect.top, x + w, rect.top + cy);
        m_columnRects.emplace_back(x, rect.top + cy, x + w, bottom);
        x += w;
        remaining -= w;
    }
}

// The rectangle is in the owner's coordinates and is not remembered; SetExternalFont lays the
// table out from the one found in Create.
void CTableCtrl::MoveWindow(const RECT* rect, BOOL repaint)
{
    if (!m_created || !rect)
        return;
    CRect corner;
    CalcRectangles(*rect, corner);
    auto place = [](wxWindow* w, const CRect& r) { w->SetSize(r.left, r.top, r.Width(), r.Height()); };
    place(m_corner, corner);
    for (int r = 0; r < m_nRows; ++r)
        place(m_rowHeaders[std::size_t(r)], m_rowHeaderRects[std::size_t(r)]);
    for (int i = 0; i < m_nColumns; ++i) {
        place(m_columnHeaders[std::size_t(i)], m_columnHeaderRects[std::size_t(i)]);
        place(m_columns[std::size_t(i)], m_columnRects[std::size_t(i)]);
        if (repaint)
            m_columns[std::size_t(i)]->Refresh();
    }
}

void CTableCtrl::GetWindowRect(RECT* rect) const
{
    if (!rect || !m_created)
        return;
    // The corner and the last column are opposite ends of the table, so together they give its
    // bounds. The caller's rectangle is left untouched before Create.
    const wxRect first = m_corner->GetScreenRect();
    const wxRect last = m_columns.back()->GetScreenRect();
    *rect = CRect(first.x, first.y, last.x + last.width, last.y + last.height);
}

void CTableCtrl::GetRectInOwner(RECT* rect) const
{
    if (!rect || !m_created)
        return;
    const wxRect first = m_corner->GetRect();
    const wxRect last = m_columns.back()->GetRect();
    *rect = CRect(first.x, first.y, last.x + last.width, last.y + last.height);
}

BOOL CTableCtrl::IsWindow() const
{
    return m_created && m_columns[0]->GetHandle() != nullptr;
}

BOOL CTableCtrl::ShowWindow(int nCmdShow)
{
    if (!m_created)
        return FALSE;
    // The windows are shown and hidden together, so the corner answers for all of them. As in
    // Win32, the result is the earlier visibility and not success.
    const bool was = m_corner->IsShown();
    const bool show = nCmdShow != 0;
    m_corner->Show(show);
    for (int i = 0; i < m_nColumns; ++i) {
        m_columns[std::size_t(i)]->Show(show);
        m_columnHeaders[std::size_t(i)]->Show(show);
    }
    for (CTableHeaderButton* b : m_rowHeaders)
        b->Show(show);
    return was;
}

void CTableCtrl::BringWindowToTop()
{
    if (!m_created)
        return;
    m_corner->Raise();
    for (int i = 0; i < m_nColumns; ++i) {
        m_columns[std::size_t(i)]->Raise();
        m_columnHeaders[std::size_t(i)]->Raise();
    }
    for (CTableHeaderButton* b : m_rowHeaders)
        b->Raise();
}

void CTableCtrl::SetColumnCaption(int col, const char* caption)
{
    if (col >= 0 && col < m_nColumns)
        m_columnCaptions[std::size_t(col)] = caption ? caption : "";
}

void CTableCtrl::SetRowCaption(int row, const char* caption)
{
    if (row >= 0 && row < m_nRows)
        m_rowCaptions[std::size_t(row)] = caption ? caption : "";
}

std::string CTableCtrl::GetColumnCaption(int col) const
{
    return col >= 0 && col < m_nColumns ? m_columnCaptions[std::size_t(col)] : std::string();
}

std::string CTableCtrl::GetRowCaption(int row) const
{
    return row >= 0 && row < m_nRows ? m_rowCaptions[std::size_t(row)] : std::string();
}

std::string CTableCtrl::GetCellText(int row, int col) const
{
    const CTableControlColumn* c = GetColumn(col);
    return c ? c->GetItemText(row) : std::string();
}

void CTableCtrl::SetCellText(int row, int col, const char* text)
{
    if (CTableControlColumn* c = GetColumn(col))
        c->SetItemText(row, text ? text : "");
}

void CTableCtrl::SetBckgrColor(int row, int col, COLORREF colour)
{
    if (CTableControlColumn* c = GetColumn(col))
        c->SetRowColour(row, colour);
}

void CTableCtrl::SetExternalFont(const wxFont* font)
{
    for (CTableControlColumn* c : m_columns)
        c->SetExternalFont(font);
    // A font changes the row height and so every rectangle, which makes a new layout necessary.
    if (m_created)
        MoveWindow(&m_initialRect, TRUE);
}

void CTableCtrl::SetEnableEditing(BOOL enable)
{
    for (CTableControlColumn* c : m_columns)
        c->SetEnableEditing(enable);
}

void CTableCtrl::ClearSelection()
{
    ClearSelection(nullptr);
}

void CTableCtrl::ClearSelection(CTableControlColumn* except)
{
    for (CTableControlColumn* c : m_columns)
        if (c != except)
            c->ClearItems();
}

// -2 means none, because -1 already stands for a whole row or column. m_unselected holds the cells
// that Ctrl clicks took out of the current region.
void CTableCtrl::InitializeSelectState()
{
    m_editCell = {-2, -2};
    m_anchor = {-2, -2};
    m_region = CRect(0, 0, 0, 0);
    m_unselected.clear();
}

BOOL CTableCtrl::HasSelection() const
{
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [](const CTableControlColumn* c) { return c->HasSelected(); });
}

BOOL CTableCtrl::IsSelected(int row, int col) const
{
    const CTableControlColumn* c = GetColumn(col);
    return c && c->IsItemSelected(row);
}

// A row or column of -1 selects all of them: in a table of 5 rows, Select(-1, 2, TRUE) covers
// column 2, rows 0 to 4. A single cell is set directly, without regard to m_unselected.
void CTableCtrl::Select(int row, int col, BOOL select)
{
    if (row >= 0 && col >= 0) {
        if (CTableControlColumn* c = GetColumn(col))
            c->SetItemSelected(row, select);
        return;
    }
    const CPoint cell(col, row);
    const CPoint end = GetDownRight(cell);
    Select(CRect(std::max(col, 0), std::max(row, 0), end.x, end.y), select, nullptr);
}

CPoint CTableCtrl::GetDownRight(CPoint cell) const
{
    return {cell.x == -1 ? m_nColumns : cell.x + 1, cell.y == -1 ? m_nRows : cell.y + 1};
}

// Spans anchor and cell in either order and returns exclusive right and bottom bounds: anchor (1,
// 1) and cell (3, 0) give columns 1 to 3 and rows 0 to 1, returned as {1, 0, 4, 2}. A clicked
// header widens the region to full rows or columns.
CRect CTableCtrl::GetRegion(CPoint anchor, CPoint cell) const
{
    const int lastCol = m_nColumns - 1;
    const int lastRow = m_nRows - 1;
    CRect r; // inclusive bounds first
    if (cell.x >= 0 && cell.y >= 0)
        r = {std::min(anchor.x, cell.x), std::min(anchor.y, cell.y), std::max(anchor.x, cell.x),
             std::max(anchor.y, cell.y)};
    else if (cell.x == -1 && cell.y >= 0)
        r = {0, std::min(anchor.y, cell.y), lastCol, std::max(anchor.y, cell.y)};
    else if (cell.y == -1 && cell.x >= 0)
        r = {std::min(anchor.x, cell.x), 0, std::max(anchor.x, cell.x), lastRow};
    else
        r = {0, 0, std::max(anchor.x, -1), lastRow};
    // A bound of -1 selects from 0.
    r.left = std::max<int>(r.left, 0);
    r.top = std::max<int>(r.top, 0);
    // Reached for a corner click when the anchor has no column of its own; the region then covers
    // the full width.
    if (r.right < 0)
        r.right = lastCol;
    if (r.bottom < 0)
        r.bottom = lastRow;
    return {r.left, r.top, r.right + 1, r.bottom + 1};
}

// Returns the position in m_unselected, so that callers can erase the entry, or -1.
int CTableCtrl::IsUnselected(CPoint cell) const
{
    auto it = std::find(m_unselected.begin(), m_unselected.end(), cell);
    return it == m_unselected.end() ? -1 : int(it - m_unselected.begin());
}

void CTableCtrl::Select(CRect range, BOOL select, const CRect* exclude)
{
    for (int r = std::max<int>(range.top, 0); r < std::min<int>(range.bottom, m_nRows); ++r) {
        for (int c = std::max<int>(range.left, 0); c < std::min<int>(range.right, m_nColumns); ++c) {
            const CPoint cell(c, r);
            // The excluded cells belong to the region about to be selected; skipping them avoids
            // switching them off and on again.
            if (exclude && exclude->PtInRect(cell))
                continue;
            const int unselected = IsUnselected(cell);
            // Selecting passes over cells taken out by Ctrl clicks, while deselecting forgets
            // them. If column 2 was taken out of 0 to 3, extending to 5 leaves it out, but
            // shrinking to 0 to 1 and extending again selects it.
            if (select) {
                if (unselected >= 0)
                    continue;
            } else if (unselected >= 0) {
                m_unselected.erase(m_unselected.begin() + unselected);
            }
            m_columns[std::size_t(c)]->SetItemSelected(r, select);
        }
    }
}

// Returns FALSE only when Shift has no anchor to extend from, and changes no region in that case.
// A click with neither key clears everything and then acts as a Ctrl click on an empty selection.
BOOL CTableCtrl::OnClick(BOOL shift, BOOL ctrl, CPoint cell)
{
    CPoint remembered(-2, -2);
    if (m_editCell.x >= 0 && m_editCell.y >= 0) {
        // A copy is needed because ending the edit resets m_editCell through OnEndLabelEdit.
        const CPoint editCell = m_editCell;
        if (m_edit->IsOpen() && m_edit->GetColumn() == GetColumn(editCell.x))
            m_edit->End(false);
        Select(editCell.y, editCell.x, TRUE);
        // The edited cell becomes the anchor if this is a Shift click, so a region can be drawn
        // from the cell being edited.
        remembered = editCell;
    }
    auto ctrlClick = [&] {
        // A header click selects its whole row, column or table and does not toggle it.
        if (cell.x == -1 || cell.y == -1) {
            m_anchor = cell;
            const CPoint end = GetDownRight(cell);
            m_region = CRect(std::max<int>(cell.x, 0), std::max<int>(cell.y, 0), end.x, end.y);
            Select(m_region, TRUE, nullptr);
            return TRUE;
        }
        const bool wasSelected = IsSelected(cell.y, cell.x);
        // A cell outside the region starts a new region of one cell, while cells selected earlier
        // stay selected. Inside the region only the list of exceptions changes, so the anchor
        // remains for the next Shift click.
        if (!m_region.PtInRect(cell)) {
            m_anchor = cell;
            m_region = CRect(cell.x, cell.y, cell.x + 1, cell.y + 1);
        } else if (wasSelected) {
            m_unselected.push_back(cell);
        } else if (const int at = IsUnselected(cell); at >= 0) {
            m_unselected.erase(m_unselected.begin() + at);
        }
        GetColumn(cell.x)->SetItemSelected(cell.y, !wasSelected);
        return TRUE;
    };
    if (shift) {
        if (remembered.x >= 0)
            m_anchor = remembered;
        if (m_anchor.x == -2 || m_anchor.y == -2)
            return FALSE;
        const CRect next = GetRegion(m_anchor, cell);
        // Cells that leave the region are switched off first, then the new region is switched on.
        // The anchor stays, so repeated Shift clicks pivot around it.
        Select(m_region, FALSE, &next);
        Select(next, TRUE, nullptr);
        m_region = next;
        return TRUE;
    }
    if (ctrl)
        return ctrlClick();
    InitializeSelectState();
    ClearSelection();
    return ctrlClick();
}

// Gives a later Shift click a starting cell, but leaves an anchor already set alone.
void CTableCtrl::SetCurVertexIfNull(CPoint cell)
{
    if (m_anchor.x == -2 || m_anchor.y == -2)
        m_anchor = cell;
}

void CTableCtrl::SetEditCell(int row, int col)
{
    // Callers pass (-1, -1) for no cell, which is stored as -2. The order also changes here, from
    // row and column to x = column and y = row.
    m_editCell = (row == -1 && col == -1) ? CPoint(-2, -2) : CPoint(col, row);
}

void CTableCtrl::Edit(int row, int col)
{
    CTableControlColumn* column = GetColumn(col);
    if (!column || row < 0 || row >= m_nRows)
        return;
    SetEditCell(row, col);
    // The focus goes to the column before the edit opens; taking it afterwards would make the edit
    // lose it and end.
    column->SetFocus();
    column->EditLabel(row);
}

void CTableCtrl::Move(CPoint delta, BOOL endEdit)
{
    if (m_editCell.x < 0 || m_editCell.y < 0)
        return;
    // The old cell is copied first because ending the edit below clears m_editCell.
    const CPoint old = m_editCell;
    // Column and row wrap separately: Tab in the last of 4 columns goes from 3 to 4 and so to 0,
    // in the same row.
    const int col = wrap(old.x + delta.x, m_nColumns);
    const int row = wrap(old.y + delta.y, m_nRows);
    if (endEdit && m_edit->IsOpen()) {
        // The mark must be set before End, because OnEndLabelEdit reads it and then resets it.
        m_edit->GetColumn()->SetNotCommitted(FALSE);
        m_edit->End(false);
    }
    Select(old.y, old.x, FALSE);
    Select(row, col, TRUE);
    SetEditCell(row, col);
    CTableControlColumn* column = GetColumn(col);
    column->SetFocus();
    column->EditLabel(row);
}

void CTableCtrl::HorMoveSel(CPoint cell, int dx, BOOL, BOOL)
{
    // The extra m_nColumns is there because % keeps the sign in C++: with 4 columns, going left
    // from 0 gives -1, then 3.
    const int col = ((cell.x + dx) % m_nColumns + m_nColumns) % m_nColumns;
    CTableControlColumn* column = GetColumn(col);
    column->SetFocus();
    const CRect item = column->GetItemRect(cell.y);
    // The move is made as a plain click just inside the target cell, so it updates the selection
    // as the mouse would and opens an edit if editing is on.
    column->OnLButtonDown(false, false, wxPoint(item.left + 1, item.top + 1));
}

// Stores the text of an open edit and closes it without moving to another cell; does nothing if
// none is open.
void CTableCtrl::SaveEdit()
{
    if (!m_edit->IsOpen())
        return;
    CTableControlColumn* column = m_edit->GetColumn();
    column->SetNotCommitted(FALSE);
    m_edit->End(false);
}

void CTableCtrl::OnSetFocus(wxWindow* oldWindow)
{
    // The message carries the window that had the focus before, not the table's own window that
    // gained it.
    ui::postMessage(m_owner, WM_TABLE_FOCUS, WPARAM(oldWindow), 0);
}
