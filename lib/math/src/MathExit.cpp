// MathExit.cpp -- prints a fatal message on standard output and ends the process.
#include "MathExit.h"

#include <cstdio>
#include <cstdlib>

namespace math_detail {

void fatalExit(const char* message)
{
    std::fputs(message, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    std::exit(kFatalExitCode);
}

} // namespace math_detail
