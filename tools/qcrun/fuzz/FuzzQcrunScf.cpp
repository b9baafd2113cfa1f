// FuzzQcrunScf.cpp -- arbitrary bytes read as an SCF trace and for its stored bases, through the
// header check and the outside trace library as the program reads them.
#include <qcrun/Scf.h>

#include <testkit/MemoryFile.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testkit::MemoryFile file("trace.scf", std::as_bytes(std::span(data, size)));
    if (!file.ok())
        return 0;
    const qcrun::ReadContext ctx{"qcrun", file.path(), nullptr};
    std::string lanes;
    std::vector<qcrun::DataRow> rows;
    std::vector<float> quality;
    qcrun::readScfTrace(ctx, lanes, rows);
    qcrun::scfCalledBases(ctx, &quality);
    return 0;
}
