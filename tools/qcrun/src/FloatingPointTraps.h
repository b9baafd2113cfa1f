// FloatingPointTraps.h -- invalid operations, denormal operands and divisions by zero stop the run
// with a message instead of spreading through the figures.
#pragma once
#include <string>

namespace qcrun {

/// Unmasks the three exceptions and makes a trap end the process with status 1 after
/// "<program>: floating-point exception while calling [<input>]".
void trapFloatingPointFaults(const std::string& program, const std::string& input);

} // namespace qcrun
