// Splitter.h -- CSplitterWnd: a static split window of rows x columns of panes, each pane a view
// made from a runtime class. Rows and columns keep the sizes they were given; the last row and
// the last column take what is left. The bars between them are dragged with the left button:
// a drag gives the row or column above or left of the bar the size it was dragged to.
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
    /// Pixels between two panes: the bar the operator drags.
    static constexpr int kGap = 6;
    /// At most this many rows and columns (the pane identifiers hold 16 of each).
    static constexpr int kMaxPanes = 16;

    CSplitterWnd() = default;
    ~CSplitterWnd() override;

    using CObject::IsKindOf;
    using wxWindow::IsKindOf;

    /// Creates the window (hidden unless `visible`) with `rows` x `cols` pane places. Fails without
    /// a parent, with no rows or columns or more than kMaxPanes of either, or when made already.
    BOOL CreateStatic(wxWindow* parent, int rows, int cols, bool visible = true, int id = kFirstPaneId);
    /// Creates the pane at (row, col) as a new object of `viewClass` (a view class), attaches it
    /// to `doc` (when given) and gives its row and column the initial height and width when they
    /// had none. Fails when the place is taken or out of range, or the class makes no view.
    BOOL CreateView(int row, int col, const CRuntimeClass* viewClass, CSize initialSize, CDocument* doc);

    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_cols; }
    /// The pane at (row, col), or null.
    wxWindow* GetPane(int row, int col) const;
    /// The identifier of the pane at (row, col).
    static int IdFromRowCol(int row, int col) { return kFirstPaneId + 16 * row + col; }
    /// True when `window` is one of the panes; its place goes to `row` and `col` when given.
    bool IsChildPane(const wxWindow* window, int* row = nullptr, int* col = nullptr) const;

    /// The height a row should have and the least height at which it is still shown (a row
    /// lower than that gets none). Heights of 0 share the room equally among such rows.
    void SetRowInfo(int row, int ideal, int minimum);
    /// The height the row was given or dragged to, and its least height.
    void GetRowInfo(int row, int& ideal, int& minimum) const;
    /// The same for the widths of columns.
    void SetColumnInfo(int col, int ideal, int minimum);
    void GetColumnInfo(int col, int& ideal, int& minimum) const;

    /// The pane that commands and the focus go to.
    void SetActivePane(int row, int col);
    wxWindow* GetActivePane(int* row = nullptr, int* col = nullptr) const;

    /// Places the panes over the client area.
    void RecalcLayout();

private:
    struct Track {
        int ideal = 0;
        int minimum = 0;
    };
    /// Where each track starts and how long it is along a side of `length` pixels.
    struct Span {
        int start = 0;
        int size = 0;
    };
    static std::vector<Span> lay(const std::vector<Track>& tracks, int length);
    /// The bar under `point`: the index of the row or column before it, or -1.
    int barAt(wxPoint point, bool& rows) const;

    void onSize(wxSizeEvent& event);
    void onPaint(wxPaintEvent& event);
    void onPaneDestroyed(wxWindowDestroyEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void endDrag();

    int m_rows = 0;
    int m_cols = 0;
    std::vector<Track> m_rowInfo;
    std::vector<Track> m_colInfo;
    std::vector<wxWindow*> m_panes; // row by row
    int m_active = -1; // index into m_panes
    // The bar being dragged: its index, its direction, and where in the bar it was taken.
    int m_dragBar = -1;
    bool m_dragRows = false;
    int m_dragOffset = 0;
};
