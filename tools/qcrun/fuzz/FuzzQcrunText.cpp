// FuzzQcrunText.cpp -- arbitrary bytes read as a text trace and as a reference sequence.
#include <qcrun/Readers.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const qcrun::ReadContext ctx{"qcrun", "fuzz.txt", nullptr};
    std::string lanes;
    std::vector<qcrun::DataRow> rows;
    qcrun::readTextTrace(bytes, ctx, lanes, rows);
    if (qcrun::readReference(bytes, ctx).size() > 4095)
        std::abort();
    return 0;
}
