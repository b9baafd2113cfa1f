// TableCtrl.h -- CTableCtrl, the grid of text cells the sample windows show: one list column
// window per column, header buttons for columns and rows, and one in-place edit lent to the cell
// being edited. The owner window learns what happens through four messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/control.h>
#include <wx/font.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <ui/Dialog.h>
#include <ui/Gdi.h>
#include <ui/Message.h>
#include <ui/Types.h>

class CTableCtrl;

/// Messages to the owner (see CTableCtrl).
inline constexpr UINT WM_TABLE_RBUTTON = WM_USER + 1;
inline constexpr UINT WM_TABLE_BEGIN_EDIT = WM_USER + 2;
inline constexpr UINT WM_TABLE_FOCUS = WM_USER + 3;
inline constexpr UINT WM_TABLE_TEXT_CHANGED = WM_USER + 4;

/// One column of the table: a list of one-line items (one per row) with multiple selection, hit
/// testing and label editing, drawn by the table's rules.
class CTableControlColumn : public wxWindow {
public:
    CTableControlColumn(CTableCtrl* table, int index);
    bool CreateColumn(wxWindow* owner);

    // The list behaviour the table uses.
    int GetItemCount() const { return int(m_items.size()); }
    void SetItemCount(int rows);
    std::string GetItemText(int row) const;
    void SetItemText(int row, const std::string& text);
    bool IsItemSelected(int row) const;
    void SetItemSelected(int row, bool selected);
    void ClearItems(); // deselects and unfocuses every item
    int GetFirstSelected() const;
    bool HasSelected() const { return GetFirstSelected() >= 0; }
    /// The row under `point` (client coordinates); -1 below the last row or outside.
    int HitTest(wxPoint point) const;
    /// Bounds of item `row` in client coordinates.
    CRect GetItemRect(int row) const;
    int ItemHeight() const;
    /// Starts the label edit of `row` (when the column allows it).
    void EditLabel(int row);

    int GetIndex() const { return m_index; }
    int GetEditingRow() const { return m_editingRow; }
    void SetEnableEditing(BOOL enable) { m_enableEditing = enable; }
    void SetEnableHighlight(BOOL enable) { m_enableHighlight = enable; }
    void SetNotCommitted(BOOL notCommitted) { m_notCommitted = notCommitted; }
    void SetExternalFont(const wxFont* font);
    void SetRowColour(int row, COLORREF colour);

    /// The left button at `point` with the key states: the table's click rules.
    void OnLButtonDown(bool shift, bool ctrl, wxPoint point);
    /// The end of this column's label edit; `cancelled` for Escape.
    void OnEndLabelEdit(bool cancelled, bool enterDown, const std::string& editText, bool modified);

private:
    struct Item {
        std::string text;
        bool selected = false;
    };

    bool OnBeginLabelEdit(int row);
    void listClick(int row);
    void onPaint();
    void onKeyDown(wxKeyEvent& event);

    CTableCtrl* m_table;
    int m_index;
    int m_editingRow = -1;
    BOOL m_enableEditing = TRUE;
    BOOL m_enableHighlight = TRUE;
    std::string m_savedText;
    BOOL m_notCommitted = TRUE;
    const wxFont* m_font = nullptr;
    std::vector<COLORREF> m_colours;
    std::vector<Item> m_items;
};

/// The in-place edit the table lends to the column being edited. The window exists only while
/// an edit runs.
class CTableControlEdit {
public:
    explicit CTableControlEdit(CTableCtrl* table);
    ~CTableControlEdit();

    bool IsOpen() const { return m_window != nullptr; }
    wxTextCtrl* GetWindow() const { return m_window; }
    CTableControlColumn* GetColumn() const { return m_column; }
    int GetRow() const { return m_row; }
    /// Opens the edit over `row` of `column`, whole column wide, with the cell's text.
    void Attach(CTableControlColumn* column, int row, const std::string& text, const wxFont* font);
    /// Ends the edit (Escape: `cancelled`) and closes the window; a pending move then runs.
    void End(bool cancelled, bool enterDown = false);
    void SetPendingMove(CPoint move) { m_pendingMove = move; }

private:
    void onKey(wxKeyEvent& event);

    CTableCtrl* m_table;
    CTableControlColumn* m_column = nullptr;
    CPoint m_pendingMove;
    BOOL m_firstSize = TRUE;
    int m_columnWidth = 0;
    int m_row = -1;
    wxTextCtrl* m_window = nullptr;
    unsigned m_generation = 0;
};

/// A caption button: above a column (kind 0), left of a row (kind 1) or the corner (kind 2).
class CTableHeaderButton : public wxControl {
public:
    CTableHeaderButton(CTableCtrl* table, int kind, int index);
    bool CreateButton(wxWindow* owner, const std::string& caption);
    int GetKind() const { return m_kind; }
    int GetIndex() const { return m_index; }

private:
    void onPaint();
    wxSize DoGetBestSize() const override { return {10, 10}; }

    int m_kind;
    int m_index;
    CTableCtrl* m_table;
};

class CTableCtrl {
public:
    /// No window yet: columns, header buttons, empty captions and the edit are made; the
    /// selection state is reset. A table has at least one row and one column.
    CTableCtrl(UINT firstCtrlID, int nColumns, int nRows);
    virtual ~CTableCtrl();
    CTableCtrl(const CTableCtrl&) = delete;
    CTableCtrl& operator=(const CTableCtrl&) = delete;

    /// Builds the windows as children of `owner` in the rectangle of its placeholder control
    /// (the first control ID), destroying the placeholder when asked. FALSE when the owner has
    /// no such control.
    BOOL Create(wxWindow* owner, BOOL destroyPlaceholder);
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    void GetWindowRect(RECT* rect) const;
    // The table's rectangle in its owner's client coordinates. The owner places the table's
    // pieces, so this is known before the owner is on the screen, where screen coordinates are not.
    void GetRectInOwner(RECT* rect) const;
    BOOL IsWindow() const;
    BOOL ShowWindow(int nCmdShow);
    void BringWindowToTop();

    int GetNumColumns() const { return m_nColumns; }
    int GetNumRows() const { return m_nRows; }
    wxWindow* GetParent() const { return m_owner; }
    CRect GetInitialRect() const { return m_initialRect; }
    CTableControlEdit* GetEditCtrl() const { return m_edit.get(); }
    CTableControlColumn* GetColumn(int col) const;
    CTableHeaderButton* GetColumnHeader(int col) const;
    CTableHeaderButton* GetRowHeader(int row) const;
    CTableHeaderButton* GetCorner() const { return m_corner; }

    void SetColumnCaption(int col, const char* caption);
    void SetRowCaption(int row, const char* caption);
    std::string GetColumnCaption(int col) const;
    std::string GetRowCaption(int row) const;
    std::string GetCellText(int row, int col) const;
    void SetCellText(int row, int col, const char* text);
    /// Colour 0 means the list's own background (so black cannot be set).
    void SetBckgrColor(int row, int col, COLORREF colour);
    /// Every column draws with `font` and the edit takes it; the caller keeps it alive.
    void SetExternalFont(const wxFont* font);
    void SetEnableEditing(BOOL enable);

    void ClearSelection();
    void ClearSelection(CTableControlColumn* except);
    void InitializeSelectState();
    BOOL HasSelection() const;
    BOOL IsSelected(int row, int col) const;
    /// One cell; with -1 for the row or column the whole column, row or table.
    void Select(int row, int col, BOOL select);
    /// The selection rules of a click on `cell` (column, row; -1 for a header).
    BOOL OnClick(BOOL shift, BOOL ctrl, CPoint cell);
    void SetCurVertexIfNull(CPoint cell);

    void SetEditCell(int row, int col);
    CPoint GetEditCell() const { return m_editCell; }
    CPoint GetAnchor() const { return m_anchor; }
    CRect GetRegion() const { return m_region; }
    void Edit(int row, int col);
    void Move(CPoint delta, BOOL endEdit);
    void HorMoveSel(CPoint cell, int dx, BOOL shift, BOOL ctrl);
    void SaveEdit();

    /// A column or header button got the focus: posts WM_USER+3 to the owner.
    virtual void OnSetFocus(wxWindow* oldWindow);

    /// Header heights and widths: the system's scroll-bar sizes, at least a caption's height.
    int HeaderHeight() const;
    int HeaderWidth() const;
    /// The narrowest table whose every cell shows `text` whole in the cells' font.
    int WidthToShow(const std::string& text) const;

private:
    CRect GetRegion(CPoint anchor, CPoint cell) const;
    CPoint GetDownRight(CPoint cell) const;
    void Select(CRect range, BOOL select, const CRect* exclude);
    int IsUnselected(CPoint cell) const;
    void CalcRectangles(CRect rect, CRect& corner);

    int m_nColumns;
    int m_nRows;
    UINT m_firstCtrlID;
    std::vector<CTableControlColumn*> m_columns;
    std::vector<CTableHeaderButton*> m_columnHeaders;
    std::vector<std::string> m_columnCaptions;
    std::vector<CTableHeaderButton*> m_rowHeaders;
    std::vector<std::string> m_rowCaptions;
    CTableHeaderButton* m_corner;
    std::unique_ptr<CTableControlEdit> m_edit;
    CRect m_initialRect;
    wxWindow* m_owner = nullptr;
    CPoint m_editCell{-2, -2};
    CPoint m_anchor{-2, -2};
    CRect m_region;
    std::vector<CPoint> m_unselected;
    std::vector<CRect> m_columnRects;
    std::vector<CRect> m_columnHeaderRects;
    std::vector<CRect> m_rowHeaderRects;
    bool m_created = false;
    std::vector<wxWeakRef<wxWindow>> m_windows; // what Create made, for the destructor
};
