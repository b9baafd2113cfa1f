// FuzzParamTemplateFile.cpp -- a template file from disk, read by the loader that plate and
// instrument templates share, then applied to a window.
#include <platewise/ParamTemplate.h>

#include <sampleio/Sampleio.h>
#include <testkit/MemoryFile.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace {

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
    testkit::MemoryFile file("plate.tpl", std::as_bytes(std::span(data, size)));
    if (!file.ok())
        return 0;
    CPlateParamTemplate tpl;
    if (!tpl.Load(file.path().c_str()))
        return 0;
    Sink sink;
    std::map<std::string, std::string> leftovers;
    tpl.SetScreenStrings(&sink, &leftovers);
    return 0;
}
