// FuzzParamTemplate.cpp -- template lines split and their keys read as plate keys, then applied
// and written back.
#include <platewise/ParamTemplate.h>

#include <sampleio/Sampleio.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct Template : CPlateParamTemplate {
    using CPlateParamTemplate::ParseKey;
    void add(const std::string& key, const std::string& value) { AddEntry(key, value); }
};

// Stands in for a window: texts set are dropped, and every control reads as 1.
struct Sink : CTemplateWindow {
    void SetDlgItemText(UINT, const std::string&) override { }
    std::string GetDlgItemText(UINT) const override { return "1"; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool once = [] {
        Sampleio::SetInstrumentType(kInstrument384);
        return true;
    }();
    (void)once;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Template tpl;
    std::size_t start = 0;
    // Ends because the last piece sets start to size + 1. For "a\r\nb", of size 4, the lines are
    // "a" and "b" with start going 0, 3, 5; empty input still gives one empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string key, value;
        if (CParamTemplate::SplitLine(line, key, value))
            tpl.add(key, value);
        start = end + 1;
    }
    Sink sink;
    std::map<std::string, std::string> leftovers;
    // Runs after all lines are added, so the whole template is applied at once.
    tpl.SetScreenStrings(&sink, &leftovers);
    return 0;
}
