// FuzzQcrunSeparation.cpp -- arbitrary bytes read as a spectral-separation seed or matrix file.
#include <qcrun/CommandLine.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::array<qcrun::DataRow, 4> rows{};
    (void)qcrun::readSeparationRows(std::span(data, size), rows);
    return 0;
}
