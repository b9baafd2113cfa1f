// Numerical kit: the fatal out-of-memory report.
#include <numkit/Alloc.h>

#include <cstdio>
#include <cstdlib>

namespace numkit {

void runtimeError(const char* what)
{
    std::fprintf(stderr, "numkit run-time error: %s\n", what);
    std::exit(1);
}

} // namespace numkit
