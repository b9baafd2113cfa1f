// SzListCtrl.h -- a report list whose columns keep their proportions when it is resized; the base
// of the activity log.
#pragma once

#include <tavikcore/ColumnProportions.h>

#include <ui/Types.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/timer.h>

class CSzListCtrl : public wxListCtrl {
public:
    enum { kTrackTimer = 1 };

    /// Makes the list (report style) with room for `maxColumns` columns.
    CSzListCtrl(wxWindow* parent, int id, int maxColumns, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);
    ~CSzListCtrl() override;

    /// `spec` is "Title\number\Title\number..."; each title becomes a left-aligned column, its
    /// number is kept (`m_naColumns`) and plays no part in the widths. Starts the 100 ms timer
    /// that learns widths the user dragged. `windowRect` measures the outer width instead of the
    /// client width; below `minWidth` the widths are left alone.
    void SetColumns(const std::string& spec, BOOL windowRect, int minWidth);
    /// The shares of the columns' first layout (see `CColumnProportions::SetFirstShares`).
    void SetFirstShares(std::span<const double> shares) { m_proportions.SetFirstShares(shares); }
    /// As the list's own, also counting the column; -1 when the control is full.
    long InsertColumn(long col, const wxString& heading, int format = wxLIST_FORMAT_LEFT, int width = -1);
    /// Moves and sizes the control; only a size that comes through here re-shares the columns.
    void SetWindowPos(int x, int y, int cx, int cy);
    /// Size handler: re-shares the columns while `SetWindowPos` runs.
    void ResizeColumns(UINT type, int cx, int cy);
    /// Timer handler: for the tracking timer, learns the columns' present widths.
    void OnTimer(UINT id);

    std::vector<std::string> m_csaColumns;
    std::vector<int> m_naColumns;

private:
    int measuredWidth() const;

    CColumnProportions m_proportions;
    BOOL m_bLayout = FALSE;
    BOOL m_bWindowRect = FALSE;
    BOOL m_bTracking = TRUE;
    int m_nMinWidth = 0;
    std::unique_ptr<wxTimer> m_timer;
};
