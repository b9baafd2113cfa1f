// FuzzActivityHistory.cpp -- any lines as the saved activity log rows: loaded, read backwards for
// the workflow state, each time text converted, and every row written out again.
#include <tavikcore/ActivityHistory.h>
#include <tavikcore/WorkflowStrings.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        rows.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    CActivityHistory log;
    CHistoryState state;
    log.LoadHistory(tavik::kStr51400, &rows, "Sequencing", state);
    for (int row = 0; row < log.GetItemCount(); ++row) {
        std::string when = log.GetItemText(row, 4);
        std::time_t time = 0;
        if (CActivityHistory::ConvertTime(when, time, FALSE))
            CActivityHistory::ConvertTime(when, time, TRUE);
        (void)log.GetRowText(row);
    }
    for (std::string& row : rows) {
        std::time_t time = 0;
        CActivityHistory::ConvertTime(row, time, FALSE);
    }
    return 0;
}
