// CallBases.h -- the called bases of one input: those stored in the file, or a fresh calling of its
// trace through the base caller.
#pragma once
#include <qcrun/CommandLine.h>
#include <qcrun/Report.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qcrun {

struct SeparationRows {
    std::optional<std::array<DataRow, 4>> seed;
    std::optional<std::array<DataRow, 4>> matrix;
};

/// The called bases, empty after a message when there are none. Fills the result record; SCF
/// qualities go into `quality` when the listing is on. `waveFailed` is set when the wave output
/// file was asked for and could not be written (after its message); the bases are still given.
std::string obtainCalledBases(const RunSettings& settings, const SeparationRows& separation,
                              const ReadContext& ctx, ReadResult& result, std::vector<float>& quality,
                              bool& waveFailed);

} // namespace qcrun
