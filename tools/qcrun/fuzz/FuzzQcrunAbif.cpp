// FuzzQcrunAbif.cpp -- arbitrary bytes read as an ABIF trace and for its stored bases.
#include <qcrun/Abif.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const qcrun::ReadContext ctx{"qcrun", "fuzz.ab1", nullptr};
    std::string lanes;
    std::vector<qcrun::DataRow> rows;
    qcrun::readAbifTrace(bytes, ctx, lanes, rows);
    qcrun::abifCalledBases(bytes, ctx);
    return 0;
}
