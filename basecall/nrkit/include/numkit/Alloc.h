// Numerical kit: the out-of-memory policy of the kit's vectors and matrices.
#pragma once

namespace numkit {

/// Writes "numkit run-time error: <what>" to standard error and ends the process with exit code 1.
/// The kit's allocating constructors call it when memory runs out; callers that must survive an
/// allocation failure use the `tryResize` members instead.
[[noreturn]] void runtimeError(const char* what);

} // namespace numkit
