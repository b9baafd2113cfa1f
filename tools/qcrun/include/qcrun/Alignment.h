// Alignment.h -- the called bases aligned with the reference, shortened when a long read aligns
// over a short stretch only.
#pragma once
#include <qkcore/SW.h>

#include <memory>
#include <string>
#include <vector>

namespace qcrun {

struct AlignedRead {
    std::unique_ptr<qkcore::SW> sw; ///< null when no try was accepted
    std::vector<int> lengthsTried; ///< the called lengths aligned, in order
};

/// Aligns `called` with `reference` up to three times. A try is accepted when the read is shorter
/// than 800 bases or the alignment spans more than 100 positions; otherwise the read is cut to
/// three quarters, a half and a quarter of its length before the tries.
AlignedRead alignWithRetries(const std::string& reference, std::string called);

} // namespace qcrun
