// RunRecovery.h -- finishing the files of a run whose writer died (a killed service).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sampleio {

/// What RecoverRun found and did.
struct RunRecovery {
    /// The folder held a run that no live writer holds and that was never closed (its trailer
    /// file is still there).
    bool interrupted = false;
    /// Every sample file is finished and the run closed: its trailer, run scan file and the
    /// writer's leftover mappings are gone.
    bool finished = false;
    /// The lines of the run's sample files (the most any of them holds).
    std::uint32_t lines = 0;
    /// One text per sample file that could not be recovered, naming it and why; such a file and
    /// its leftover lines are left as they were, and so is the trailer.
    std::vector<std::string> failures;
};

/// Finishes the run in `folder` when its writer died before closing it. Each sample file (".rsd")
/// without its standard header gets one for the whole lines it holds, followed by the lines the
/// run's trailer had counted that were still in the writer's shared scan buffer (left in its
/// mapping), and is replaced whole; the leftover mappings, the run scan file (unless
/// "KeepTmpFile") and, last, the trailer are removed. A file that already has its header is left
/// as it is, so a recovery that is itself cut short is simply run again. Nothing is done for a
/// folder without a trailer or whose run a live writer holds.
RunRecovery RecoverRun(const std::filesystem::path& folder);

} // namespace sampleio
