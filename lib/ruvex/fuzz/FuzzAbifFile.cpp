// FuzzAbifFile.cpp -- feeds arbitrary bytes to the ABIF directory reader, reads every tag's data
// and dumps the file, as opening, GetTagData and RuvexDumpFile do.
#include "AbifFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> file(data, size);
    ruvex::AbifDirectory directory;
    std::string error;
    if (!ruvex::readDirectory(file, &directory, &error))
        return 0;
    for (const ruvex::AbifEntry& entry : directory.entries) {
        std::span<const std::uint8_t> bytes;
        if (!ruvex::entryData(file, entry, &bytes, &error))
            continue;
        VARIANT value;
        VariantInit(&value);
        ruvex::decodeTagData(entry, bytes, &value, &error);
        VariantClear(&value);
    }
    std::string text = ruvex::dumpText(file, directory);
    (void)text;
    return 0;
}
