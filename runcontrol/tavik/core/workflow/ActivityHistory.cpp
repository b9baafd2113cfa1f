// ActivityHistory.cpp -- the activity log's rows, their text form and the start-up reading.
#include <tavikcore/ActivityHistory.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TextUtil.h>
#include <tavikcore/WorkflowStrings.h>

#include <charconv>

using namespace tavik;

// Holds the log as rows of fields under titled columns, and works out from them where the workflow
// stood. SetColumns has to come first: it drops the rows held, and AppendRow refuses rows while
// there are no columns. LoadHistory follows that order, looks up the column indices, appends the
// saved rows and then calls ReadState, which scans from the newest row back. FormatActivity builds
// a row's text, and ConvertTime both writes its time and reads it again for ReadState.
void CAppendRows::SetColumns(std::string_view spec)
{
    m_columns.clear();
    m_rows.clear();
    const std::vector<std::string> entries = splitList(spec);
    // Titles and column numbers alternate; the numbers take no part in what the rows hold.
    for (std::size_t i = 0; i < entries.size(); i += 2)
        m_columns.push_back(entries[i]);
}

// A missing title gives -1, which GetItemText answers with an empty text, so a header without that
// column reads as blank cells.
int CAppendRows::FindColumn(std::string_view title) const
{
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == title)
            return int(i);
    return -1;
}

BOOL CAppendRows::AppendRow(std::string_view text)
{
    std::vector<std::string> fields = splitTokens(text, m_csSeparator);
    if (fields.empty() || m_columns.empty())
        return FALSE;
    // Makes each row as wide as the header, which GetItemText needs to index by column. With six
    // columns, a row of five fields gains an empty one and a seventh field is dropped.
    fields.resize(m_columns.size());
    m_rows.push_back(std::move(fields));
    return TRUE;
}

std::string CAppendRows::GetRowText(int row) const
{
    if (row < 0 || row >= GetItemCount())
        return {};
    // The separator goes before each field, the first included, so with "|" the fields a and b
    // give "|a|b".
    std::string text;
    for (const std::string& field : m_rows[std::size_t(row)])
        text += m_csSeparator + field;
    return text;
}

std::string CAppendRows::GetItemText(int row, int column) const
{
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return {};
    return m_rows[std::size_t(row)][std::size_t(column)];
}

// A name with anything after the injection title is cut back to that title, so that it compares
// equal to entries in the task lists.
std::string CActivityHistory::ReduceTaskName(const std::string& name)
{
    return name.starts_with(kStr51401Inject) ? std::string(kStr51401Inject) : name;
}

std::string CActivityHistory::FormatActivity(const std::string& status, BOOL withTime,
                                             const std::string& protocol, const std::string& run,
                                             const std::string& plate, std::time_t when,
                                             const std::string& application)
{
    // Empty fields would vanish when the row is split again and shift the later columns left.
    std::string timeText = "   ";
    // If the conversion fails, the three blanks stay in place and still hold the column.
    if (withTime)
        ConvertTime(timeText, when, TRUE);
    // ReadState trims the protocol cell, so the blank put in here counts as no protocol there.
    auto field = [](const std::string& text) { return text.empty() ? std::string(" ") : text; };
    std::string row = field(protocol) + "|" + field(plate) + "|" + field(run) + "|" + status + "|" + timeText;
    // Rows of other statuses carry no application, which is why ReadState looks for it in the row
    // that sent the protocol and not in the "Done" row.
    if (status == kStr51402)
        row += "|" + application;
    return row;
}

namespace {

// A whole field of digits within [low, high]; anything else fails.
bool parseField(std::string_view text, int low, int high, int& value)
{
    // Four characters cannot overflow an int, and a single digit is accepted as well as two.
    if (text.empty() || text.size() > 4)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The conversion stops at the first character that is no digit, so comparing the end refuses
    // text such as "5x".
    return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// The parts are views into the text, which must outlive them. A separator at the end yields an
// empty last part: "10/05/" has three parts, and parseField then refuses the third.
bool parseParts(std::string_view text, char separator, int count, std::vector<std::string_view>& parts)
{
    parts.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    return int(parts.size()) == count;
}

} // namespace

// With toText the time is the input and the text the output, otherwise the reverse. On failure the
// output keeps its old value.
BOOL CActivityHistory::ConvertTime(std::string& text, std::time_t& when, BOOL toText)
{
    if (toText) {
        std::tm local{};
        if (!localtime_r(&when, &local))
            return FALSE;
        char buffer[32];
        if (std::strftime(buffer, sizeof buffer, "%m/%d/%y %H:%M:%S", &local) == 0)
            return FALSE;
        text = buffer;
        return TRUE;
    }
    const std::string trimmed = trim(text);
    const std::size_t blank = trimmed.find(' ');
    if (blank == std::string::npos)
        return FALSE;
    std::vector<std::string_view> date, time;
    // These two strings must stay alive until the fields are parsed, because date and time only
    // point into them.
    const std::string datePart = trimmed.substr(0, blank), timePart = trim(trimmed.substr(blank + 1));
    if (!parseParts(datePart, '/', 3, date) || !parseParts(timePart, ':', 3, time))
        return FALSE;
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!parseField(date[0], 1, 12, month) || !parseField(date[1], 1, 31, day) ||
        !parseField(date[2], 0, 99, year) || !parseField(time[0], 0, 23, hour) ||
        !parseField(time[1], 0, 59, minute) || !parseField(time[2], 0, 59, second))
        return FALSE;
    std::tm local{};
    // Two-digit years below 70 belong to this century: 69 becomes 2069 and 70 becomes 1970.
    // tm_year counts from 1900.
    local.tm_year = (year < 70 ? 2000 + year : 1900 + year) - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1; // the system knows whether summer time applied on that day
    const std::time_t made = std::mktime(&local);
    // A day past the month's end (02/31) would roll into the next month: not a time of the log.
    if (made == std::time_t(-1) || local.tm_mday != day)
        return FALSE;
    when = made;
    return TRUE;
}

// Null savedRows keeps the present rows and columns and only reads the state again. A row that
// cannot be appended ends the load with a default state, and the rows before it stay in.
BOOL CActivityHistory::LoadHistory(std::string_view headerSpec, const std::vector<std::string>* savedRows,
                                   const std::string& application, CHistoryState& state)
{
    state = {};
    if (savedRows) {
        SetColumns(headerSpec);
        m_nStatus = FindColumn(kStr51409);
        m_nProtocol = FindColumn(kStr51410);
        m_nDateTime = FindColumn(kStr51411);
        m_nPlate = FindColumn(kStr51408);
        m_nRun = FindColumn(kStr51412);
        m_nApplication = FindColumn(kStr51413);
        m_rows.reserve(savedRows->size());
        for (const std::string& row : *savedRows)
            if (!AppendRow(row))
                return FALSE;
    }
    state = ReadState(application);
    return TRUE;
}

CHistoryState CActivityHistory::ReadState(const std::string& application) const
{
    CHistoryState state;
    const int count = GetItemCount();
    if (count == 0)
        return state;
    auto cell = [&](int row, int column) { return trim(GetItemText(row, column)); };
    auto isStatus = [&](int row, const char* status) { return GetItemText(row, m_nStatus) == status; };
    const std::vector<std::string> prerun = splitList(kStr51497), waitEnding = splitList(kStr51499);
    auto among = [](const std::vector<std::string>& tasks, const std::string& name) {
        for (const std::string& task : tasks)
            if (task == name)
                return true;
        return false;
    };

    // The last completed protocol: the protocol sent before the newest "Done", of this application.
    for (int row = count - 1; row >= 0 && state.lastCompleted.empty(); --row) {
        if (!isStatus(row, kStr51603))
            continue;
        // A "Done" row may hold no protocol, so the nearest earlier row that names one is taken as
        // its sender. If there is none, no older "Done" can have one either.
        int sent = row - 1;
        while (sent >= 0 && cell(sent, m_nProtocol).empty())
            --sent;
        if (sent < 0)
            break;
        if (GetItemText(sent, m_nApplication) == application)
            state.lastCompleted = ReduceTaskName(cell(sent, m_nProtocol));
        // With "Done" in row 9 and its sender in row 7, the loop goes on at row 6.
        row = sent; // the search goes on before that row
    }

    // The wait: a prerun done after it was sent, and nothing since that ends the wait.
    std::string doneTime;
    bool doneSeen = false;
    // Newest first, so what is met earliest decides. An expiry entry found before a decision sets
    // both flags and leaves waitedFor empty.
    for (int row = count - 1; row >= 0; --row) {
        if (isStatus(row, kStr51503)) {
            state.waiting = state.expired = TRUE;
            break;
        }
        if (isStatus(row, kStr51603)) {
            doneSeen = true;
            // Each older "Done" overwrites the time, so at a sent row it holds the one that came
            // soonest after it.
            doneTime = GetItemText(row, m_nDateTime);
            continue;
        }
        if (!isStatus(row, kStr51402) || GetItemText(row, m_nApplication) != application)
            continue;
        const std::string protocol = ReduceTaskName(cell(row, m_nProtocol));
        if (protocol.empty())
            continue;
        if (!doneSeen) {
            // A wait-ending task that was sent but has no later "Done" stops the search with no
            // wait; other unfinished tasks are passed over.
            if (among(waitEnding, protocol))
                break;
            continue;
        }
        if (among(prerun, protocol)) {
            state.waiting = TRUE;
            state.waitedFor = protocol;
            std::time_t end = 0;
            // A time that does not parse leaves the wait without an end: it runs in full.
            if (ConvertTime(doneTime, end, FALSE))
                state.endTime = end;
            break;
        }
        doneSeen = false;
    }
    return state;
}
