// MathExit.h -- the library's one way of ending the process on an unsupported request.
#pragma once

namespace math_detail {

/// The exit code of every fatal stop of the numerics library.
constexpr int kFatalExitCode = 911;

/// Writes message and a newline to standard output and ends the process with exit code 911.
[[noreturn]] void fatalExit(const char* message);

} // namespace math_detail
