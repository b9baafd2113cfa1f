// FuzzXlexportFile.cpp -- arbitrary bytes as a sample file through every export, the results kept
// in memory.
#include <xlexport/Xlexport.h>

#include <testkit/MemoryFile.h>

#include <sstream>

// Runs one input through the header readers, both text exports, the worksheet and the scan data
// export, ignoring their results, since only a crash or sanitizer report counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testkit::MemoryFile file("fuzz.rsd");
    if (!file.assign(std::as_bytes(std::span(data, size))))
        return 0;
    std::ostringstream err;
    std::vector<std::uint8_t> header;
    // The fixed-size span requires exactly 632 bytes, so the size is tested before it is built.
    if (xlexport::ReadHeaders(file.path(), true, header, err) && header.size() == 632)
        (void)xlexport::StandardHeaderText(std::span<const std::uint8_t, 632>(header.data(), 632));
    if (xlexport::ReadHeaders(file.path(), false, header, err) && !header.empty()) {
        std::string text;
        for (bool noXml : {false, true}) {
            (void)xlexport::ExtendedHeaderText(header, noXml, text, err);
            // A fresh workbook per pass keeps the two noXml settings apart.
            sheet::Workbook book;
            (void)xlexport::FillWorksheet(header, noXml, book.addWorksheet(), err);
        }
    }
    std::string lines;
    (void)xlexport::ScanDataText(file.path(), true, lines, err);
    (void)xlexport::ScanDataText(file.path(), false, lines, err);
    return 0;
}
