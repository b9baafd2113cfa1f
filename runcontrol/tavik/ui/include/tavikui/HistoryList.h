// HistoryList.h -- the workflow activity log window: a report list of the activity rows, kept in
// Tavik.ini by the run document.
#pragma once

#include <tavikcore/ActivityHistory.h>
#include <tavikcore/ActivityLogView.h>
#include <tavikui/SzListCtrl.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

class CZQ_HistoryList : public CSzListCtrl, public CActivityLogView {
public:
    CZQ_HistoryList(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);

    /// Shows the saved rows under the columns of `headerSpec` and reads the workflow state from
    /// them; FALSE when a row cannot be taken (nothing is then to be restored).
    BOOL LoadHistory(const std::string& headerSpec, const std::vector<std::string>* savedRows,
                     CHistoryState& state);
    /// Adds one activity (`when` null: now) and has the run document save the new rows. FALSE after
    /// "Could not add row to the Activity Log.".
    BOOL AddActivity(const std::string& status, BOOL withTime, const std::string& protocol,
                     const std::string& run, const std::string& plate, const std::time_t* when);
    /// Each column's text preceded by "|"; "" for a row that does not exist.
    std::string GetRowText(int row) const { return m_rows.GetRowText(row); }
    int GetRowCount() const { return m_rows.GetItemCount(); }

    // The run document's rows (a step's "Done", an error's lines): blanks for protocol, plate
    // and run; only a first line carries the time.
    int GetActivityLogCount() override { return GetRowCount(); }
    std::string GetActivityLogRow(int row) override { return GetRowText(row); }
    void AddActivity(const std::string& text) override { AddActivity(text, TRUE, "", "", "", nullptr); }
    void AddActivityLine(const std::string& text) override { AddActivity(text, FALSE, "", "", "", nullptr); }
    /// Scrolls the last row into view once rows are shown.
    void EnsureLastVisible();
    /// The wall time of a row added without one.
    std::function<std::time_t()> m_now = [] { return std::time(nullptr); };
    /// Told when a row was added, so the view scrolls the log when it next shows it.
    std::function<void()> m_rowAdded;

private:
    BOOL AppendRow(const std::string& text, BOOL scroll);
    /// The columns' first shares: each column's title or usual longest text, measured.
    std::vector<double> firstShares() const;

    CActivityHistory m_rows;
    BOOL m_bAutoScroll = FALSE;
};
