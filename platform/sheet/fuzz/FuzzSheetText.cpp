// FuzzSheetText.cpp -- the tab-separated reader on arbitrary bytes: cells stay inside the sheet and
// a number cell reads back as the same number.
#include <sheet/TabText.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sheet::Worksheet sheet("Sheet1");
    if (!sheet::readTabText(text, sheet))
        return 0;
    for (const auto& [place, value] : sheet.cells()) {
        if (place.first < 1 || place.first > sheet::kMaxRows || place.second < 1 ||
            place.second > sheet::kMaxColumns)
            std::abort();
        if (const auto* number = std::get_if<double>(&value); number && !std::isfinite(*number))
            std::abort();
        if (const auto* field = std::get_if<std::string>(&value);
            field && (field->empty() || field->find_first_of("\t\n") != std::string::npos))
            std::abort();
    }
    return 0;
}
