// HistoryList.cpp -- the activity rows shown, added and saved.
#include <tavikui/HistoryList.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>
#include <tavikcore/WorkflowStrings.h>

#include <ui/MessageBox.h>

#include <algorithm>
#include <initializer_list>

namespace {
constexpr int kMaxColumns = 20;
// The room a report list's cell leaves around its text, pixels.
constexpr int kCellPadding = 16;
} // namespace

CZQ_HistoryList::CZQ_HistoryList(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : CSzListCtrl(parent, id, kMaxColumns, pos, size, wxLC_REPORT)
{ }

std::vector<double> CZQ_HistoryList::firstShares() const
{
    // Each column starts as wide as its title or the longest text it usually holds, so the
    // injection task's name, a failed step's status and a whole date and time are not cut in a list
    // of room.
    const auto widest = [this](std::initializer_list<const char*> texts) {
        int width = 0;
        for (const char* text : texts)
            width = std::max(width, GetTextExtent(wxString::FromUTF8(text)).x);
        return double(width + kCellPadding);
    };
    std::vector<double> shares;
    for (const std::string& title : m_csaColumns) {
        const char* t = title.c_str();
        if (title == "Protocol")
            shares.push_back(widest({t, "Inject Samples and Run"}));
        else if (title == "Date/Time")
            shares.push_back(widest({t, "12/31/26 12:59:59"}));
        else if (title == "Status")
            // A failed step's status names the answer and where it failed.
            shares.push_back(widest({t, "Error /Abort/ on node 3"}));
        else if (title == "Plate ID" || title == "Run ID")
            // Short names as a rule ("P1", "P1Run01"): the room goes to the columns above.
            shares.push_back(widest({t, "P1Run01"}));
        else
            shares.push_back(widest({t, "Sequencing"}));
    }
    return shares;
}

BOOL CZQ_HistoryList::AppendRow(const std::string& text, BOOL scroll)
{
    if (!m_rows.AppendRow(text))
        return FALSE;
    const int row = m_rows.GetItemCount() - 1;
    const long item = InsertItem(row, wxString::FromUTF8(m_rows.GetItemText(row, 0)));
    if (item < 0)
        return FALSE;
    for (int column = 1; column < m_rows.GetColumnCount(); ++column)
        SetItem(item, column, wxString::FromUTF8(m_rows.GetItemText(row, column)));
    if (scroll)
        EnsureLastVisible();
    return TRUE;
}

void CZQ_HistoryList::EnsureLastVisible()
{
    if (m_bAutoScroll && GetItemCount() > 0)
        EnsureVisible(GetItemCount() - 1);
}

BOOL CZQ_HistoryList::LoadHistory(const std::string& headerSpec, const std::vector<std::string>* savedRows,
                                  CHistoryState& state)
{
    if (savedRows) {
        DeleteAllItems();
        // A reload (an application switch) keeps the columns and their learnt widths: setting
        // them again would add a second row of columns at the toolkit's default width.
        if (GetColumnCount() == 0) {
            SetColumns(headerSpec, FALSE, 0);
            SetFirstShares(firstShares());
        }
    }
    // The model checks and keeps the rows first; the list then shows them all.
    if (!m_rows.LoadHistory(headerSpec, savedRows, CMacrosAndApps::GetApplicationName(), state))
        return FALSE;
    if (savedRows) {
        for (int row = 0; row < m_rows.GetItemCount(); ++row) {
            const long item = InsertItem(row, wxString::FromUTF8(m_rows.GetItemText(row, 0)));
            if (item < 0)
                return FALSE;
            for (int column = 1; column < m_rows.GetColumnCount(); ++column)
                SetItem(item, column, wxString::FromUTF8(m_rows.GetItemText(row, column)));
        }
        m_bAutoScroll = TRUE;
    }
    return TRUE;
}

BOOL CZQ_HistoryList::AddActivity(const std::string& status, BOOL withTime, const std::string& protocol,
                                  const std::string& run, const std::string& plate, const std::time_t* when)
{
    const std::string row = CActivityHistory::FormatActivity(
        status, withTime, protocol, run, plate, when ? *when : m_now(), CMacrosAndApps::GetApplicationName());
    if (!AppendRow(row, TRUE)) {
        if (CTavikViews* views = CTavikDoc::GetTaskView())
            views->FrameMessages().ShowMessage(tavik::kStr53210, MB_OK | MB_ICONEXCLAMATION, 0);
        else
            AfxMessageBox(tavik::kStr53210, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (m_rowAdded)
        m_rowAdded();
    CTavikDoc* doc = CTavikDoc::GetDocument();
    return doc ? doc->SaveHistoryList() : TRUE;
}
