// ProgramFolder.h -- where the running program lies, and the start-up log beside it.
#pragma once

#include <string>

namespace batchcall {

/// The start-up log's path: "BaseCallStartUp.log" in the folder of the running program.
std::string StartUpLogPath();
/// The folder of the running program (empty when it cannot be read).
std::string ProgramFolder();

} // namespace batchcall
