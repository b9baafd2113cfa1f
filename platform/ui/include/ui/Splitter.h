// Splitter.h -- CSplitterWnd: a static split window of one row of panes side by side, each pane a
// view made from a runtime class. The panes keep their column widths; the last one takes what is
// left. Drag bars are not offered: a static split is laid out by its owner.
#pragma once

#include <wx/window.h>

#include <ui/Object.h>
#include <ui/Types.h>

#include <vector>

class CDocument;
class CView;

class CSplitterWnd : public wxWindow, public CObject {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    /// The identifier of the first pane; pane (row, col) has kFirstPaneId + 16 row + col.
    static constexpr int kFirstPaneId = 0xE900;
    /// Pixels between two panes.
    static constexpr int kGap = 3;

    CSplitterWnd() = default;
    ~CSplitterWnd() override;

    using CObject::IsKindOf;
    using wxWindow::IsKindOf;

    /// Creates the window (hidden unless `visible`) with `rows` x `cols` pane places. Only one row
    /// is offered; other row counts, no columns or a missing parent fail.
    BOOL CreateStatic(wxWindow* parent, int rows, int cols, bool visible = true, int id = kFirstPaneId);
    /// Creates the pane at (row, col) as a new object of `viewClass` (a view class), attaches it
    /// to `doc` (when given) and gives its column the initial width when it had none. Fails when
    /// the place is taken or out of range, or the class makes no view.
    BOOL CreateView(int row, int col, const CRuntimeClass* viewClass, CSize initialSize, CDocument* doc);

    int GetRowCount() const { return m_cols > 0 ? 1 : 0; }
    int GetColumnCount() const { return m_cols; }
    /// The pane at (row, col), or null.
    wxWindow* GetPane(int row, int col) const;
    /// The identifier of the pane at (row, col).
    static int IdFromRowCol(int row, int col) { return kFirstPaneId + 16 * row + col; }
    /// True when `window` is one of the panes; its place goes to `row` and `col` when given.
    bool IsChildPane(const wxWindow* window, int* row = nullptr, int* col = nullptr) const;

    /// The width a column should have and the least width at which it is still shown (a column
    /// narrower than that gets none). Widths of 0 share the room equally among such columns.
    void SetColumnInfo(int col, int ideal, int minimum);
    void GetColumnInfo(int col, int& ideal, int& minimum) const;

    /// The pane that commands and the focus go to.
    void SetActivePane(int row, int col);
    wxWindow* GetActivePane(int* row = nullptr, int* col = nullptr) const;

    /// Places the panes over the client area.
    void RecalcLayout();

private:
    struct Column {
        wxWindow* pane = nullptr;
        int ideal = 0;
        int minimum = 0;
    };
    void onSize(wxSizeEvent& event);
    void onPaneDestroyed(wxWindowDestroyEvent& event);

    int m_cols = 0;
    std::vector<Column> m_columns;
    int m_active = -1;
};
