// ActivityHistory.h -- the rows of the workflow activity log and what they tell at start-up.
//
// The log list shows these rows; they persist in Tavik.ini, and read backwards they restore which
// task finished last and whether a post-prerun wait was running or had run out.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <ui/Types.h>

/// What the saved activity says about the workflow when the program starts.
struct CHistoryState {
    std::string lastCompleted; ///< the last completed protocol of the current application (reduced)
    BOOL waiting = FALSE; ///< a post-prerun wait was running (or had run out)
    BOOL expired = FALSE; ///< it had run out
    std::string waitedFor; ///< the prerun protocol the wait follows
    std::optional<std::time_t> endTime; ///< when that prerun was done; none when its time is unreadable
};

/// Rows taken as one text of fields joined by a separator, as the log list takes them.
class CAppendRows {
public:
    virtual ~CAppendRows() = default;

    /// Columns from a list of titles and column numbers, all separated by backslashes.
    void SetColumns(std::string_view spec);
    int GetColumnCount() const { return int(m_columns.size()); }
    const std::string& GetColumnTitle(int column) const { return m_columns.at(std::size_t(column)); }
    /// The column with this title, -1 when there is none.
    int FindColumn(std::string_view title) const;

    /// Splits `text` at the separator (empty fields skipped): the first field begins a new row, the
    /// others fill its following columns as far as there are columns. FALSE without any field.
    BOOL AppendRow(std::string_view text);
    /// Each column's text preceded by the separator; "" for a row that does not exist.
    std::string GetRowText(int row) const;
    int GetItemCount() const { return int(m_rows.size()); }
    /// The text of a cell; "" outside the table.
    std::string GetItemText(int row, int column) const;
    void DeleteAllItems() { m_rows.clear(); }

    std::string m_csSeparator = "|";

protected:
    std::vector<std::string> m_columns;
    std::vector<std::vector<std::string>> m_rows;
};

/// The activity log's rows: protocol, plate, run, status, date and time, application.
class CActivityHistory : public CAppendRows {
public:
    /// Loads the saved rows (oldest first) under the columns of `headerSpec` and reads the workflow
    /// state from them for application `application`. FALSE when a row cannot be taken (the state
    /// is then not to be restored).
    BOOL LoadHistory(std::string_view headerSpec, const std::vector<std::string>* savedRows,
                     const std::string& application, CHistoryState& state);
    /// Reads the workflow state from the rows now held.
    CHistoryState ReadState(const std::string& application) const;

    /// The row text of one activity: empty plate and run become one blank, no time three blanks,
    /// and only a "Sent" row names the application.
    static std::string FormatActivity(const std::string& status, BOOL withTime, const std::string& protocol,
                                      const std::string& run, const std::string& plate, std::time_t when,
                                      const std::string& application);
    /// To text: `when` as "%m/%d/%y %H:%M:%S" in local time. From text: parses that form back
    /// (years below 70 are 20xx); FALSE when the text is not such a time.
    static BOOL ConvertTime(std::string& text, std::time_t& when, BOOL toText);
    /// A task text beginning with the injection task's name is that name alone.
    static std::string ReduceTaskName(const std::string& name);

private:
    int m_nStatus = -1, m_nProtocol = -1, m_nDateTime = -1, m_nPlate = -1, m_nRun = -1, m_nApplication = -1;
};
