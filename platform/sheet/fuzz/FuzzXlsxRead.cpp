// FuzzXlsxRead.cpp -- the workbook reader on arbitrary bytes: it refuses or reads, and what it reads
// stays inside the sheet with finite numbers.
#include <sheet/XlsxRead.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sheet::Workbook book;
    // A refusal leaves the workbook as it was.
    if (!sheet::readXlsxBytes(std::string(reinterpret_cast<const char*>(data), size), book)) {
        if (book.worksheetCount() != 0)
            std::abort();
        return 0;
    }
    if (book.worksheetCount() != 1)
        std::abort();
    for (const auto& [place, value] : book.worksheet(0).cells()) {
        if (place.first < 1 || place.first > sheet::kMaxRows || place.second < 1 ||
            place.second > sheet::kMaxColumns)
            std::abort();
        if (const auto* number = std::get_if<double>(&value); number && !std::isfinite(*number))
            std::abort();
    }
    return 0;
}
