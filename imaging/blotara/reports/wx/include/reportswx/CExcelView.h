// CExcelView.h -- the view of a spreadsheet report: the report's cells, read-only, in a grid placed
// at (5, 5) inside a tracker frame that moves and resizes it; the keys scroll it, a double click
// opens the report in the spreadsheet program.
#pragma once

#include <reports/CContainerItem.h>
#include <reports/CExcelDoc.h>

#include <ui/View.h>

#include <functional>

#include <wx/timer.h>

class wxGrid;

namespace reports {
/// How a report view hides the Inspector window when it gains the focus or the activation; the
/// program installs it. Returns the one before.
std::function<void()> setInspectorHider(std::function<void()> hider);
} // namespace reports

class CExcelView : public CView {
    DECLARE_DYNCREATE(CExcelView)
public:
    CExcelView() = default;

    CExcelDoc* GetDocument() const { return dynamic_cast<CExcelDoc*>(CView::GetDocument()); }
    /// The selected item, or null.
    CContainerItem* GetSelection() const { return m_pSelection; }
    BOOL IsSelected(const CObject* item) const { return item != nullptr && item == m_pSelection; }
    void SetSelection(CContainerItem* item);
    wxGrid* GetGrid() const { return m_grid; }

    /// Fills the grid from the document's item, fits the frame to it and clears the selection.
    void OnInitialUpdate() override;
    /// Cells that came back from the workbook file (a new cells version of the item) are shown.
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;
    /// Asks the item whether the user saved its workbook file in the spreadsheet program; the view
    /// does so every second while it is open.
    void CheckWorkbookFile();
    /// Page Up and Page Down scroll a page, End to the bottom right, Home to the top left, Left
    /// and Up one line up, Right and Down one line down; other keys do nothing.
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    /// The item under the point becomes the selection; the item is opened in the spreadsheet
    /// program (a failure is told with "Couldn't create Excel Document!").
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    /// The item under the point becomes the selection; pressed on its tracker frame, the frame
    /// follows the mouse until the button is released: a handle resizes it, the rest moves it.
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    /// Where the tracker of the selection is under `point`: a handle (0 to 7: the corners from
    /// top left clockwise, then the middles of top, right, bottom and left), kTrackerMove on the
    /// rest of the frame, kTrackerNone elsewhere or without a selection.
    int TrackerHit(CPoint point) const;
    static constexpr int kTrackerNone = -1;
    static constexpr int kTrackerMove = 8;
    /// Width of the tracker frame and size of its handles, in pixels.
    static constexpr int kTrackerBand = 6;
    /// Becoming active hides the Inspector.
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
    /// The view's bars scroll the grid by the grid's own units.
    void OnHScroll(UINT code, UINT pos, wxScrollBar* bar) override;
    void OnVScroll(UINT code, UINT pos, wxScrollBar* bar) override;

protected:
    void OnDraw(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    /// The item whose position holds the point (view coordinates), or null.
    CContainerItem* hitTest(CPoint point) const;
    /// The item's cells into the grid; the grid's whole size in the tracker's frame becomes the
    /// item's extent, its top left corner at `at`.
    void fillGrid(CPoint at);
    void placeGrid();
    /// Sets the view's bars to where the grid stands.
    void syncBars();
    /// Moves the grid to `position` (its scroll units) along `bar`, within its range.
    void scrollGrid(int bar, UINT code, int position);

    /// The cursor of the tracker under `point` (the arrow off it).
    void trackerCursor(CPoint point);
    void endTracking();

    wxGrid* m_grid = nullptr;
    // A press on the tracker while the mouse follows it: what was hit, where, and the frame.
    int m_trackHit = kTrackerNone;
    CPoint m_trackFrom;
    CRect m_trackStart;
    CRect m_trackNow;
    wxTimer m_watch;
    unsigned m_shownVersion = 0;
    CContainerItem* m_pSelection = nullptr;
};
