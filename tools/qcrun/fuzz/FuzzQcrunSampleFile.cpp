// FuzzQcrunSampleFile.cpp -- arbitrary bytes read as an ESD and an RSD file and for stored bases.
#include <qcrun/Readers.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const qcrun::ReadContext ctx{"qcrun", "fuzz.esd", nullptr};
    for (const auto kind : {qcrun::InputKind::esd, qcrun::InputKind::rsd}) {
        std::string lanes;
        std::vector<qcrun::DataRow> rows;
        qcrun::readSampleTrace(bytes, kind, ctx, lanes, rows);
    }
    qcrun::sampleCalledBases(bytes);
    return 0;
}
