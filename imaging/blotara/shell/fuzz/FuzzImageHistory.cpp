// FuzzImageHistory.cpp -- a history file of any content read by CImageHistory, and every line of it
// split as a history record and as a scan date and time.
#include "shell/CImageHistory.h"
#include "shell/ImageInfoText.h"

#include <testkit/MemoryFile.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    testkit::MemoryFile file("history.log", std::as_bytes(std::span(text)));
    if (file.ok()) {
        CImageHistory history;
        history.LoadFile(file.path());
        for (int i = 0; i < history.GetSize(); ++i)
            (void)history.GetTime(i);
    }

    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);

        // A split record holds no "+", so joining and splitting again gives the same fields.
        const CImageHistoryEntry entry = CImageHistory::Split(line);
        const CImageHistoryEntry again = CImageHistory::Split(CImageHistory::Join(entry));
        if (again.fileName != entry.fileName || again.operation != entry.operation ||
            again.parameter != entry.parameter || again.date != entry.date || again.time != entry.time)
            __builtin_trap();

        // Text that does not parse is split, losing nothing; a parsed date and time shows in a form
        // that parses to itself.
        const blotara::ScanDateTime t = blotara::SplitScanDateTime(line);
        if (t.date + t.time != line) {
            const blotara::ScanDateTime shown = blotara::SplitScanDateTime(t.date + " " + t.time);
            if (line.find(' ') == std::string_view::npos ? !t.date.empty() || !t.time.empty()
                                                         : shown.date != t.date || shown.time != t.time)
                __builtin_trap();
        }
        start = end + 1;
    }
    return 0;
}
