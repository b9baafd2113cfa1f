// FloatingPointTraps.cpp -- the trap mask of both floating-point units and the handler that ends
// the run.
#include "FloatingPointTraps.h"

#include <algorithm>
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace qcrun {

namespace {

// Formatted before the trap: the handler may only write and exit.
char g_message[1024];
std::size_t g_length = 0;

extern "C" void onFloatingPointFault(int)
{
    if (g_length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, g_message, g_length);
        (void)written;
    }
    ::_exit(1);
}

} // namespace

void trapFloatingPointFaults(const std::string& program, const std::string& input)
{
    const int n =
        std::snprintf(g_message, sizeof g_message, "%s: floating-point exception while calling [%s]\n",
                      program.c_str(), input.c_str());
    g_length = n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof g_message - 1);
    struct sigaction action { };
    action.sa_handler = onFloatingPointFault;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);

    std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
    // The denormal-operand exception has no <cfenv> name: clear its mask bit in both units.
    constexpr unsigned kSseMasks = 0x0080u | 0x0100u | 0x0200u; // invalid, denormal, zero divide
    _mm_setcsr(_mm_getcsr() & ~kSseMasks);
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control = static_cast<unsigned short>(control & ~(0x0001u | 0x0002u | 0x0004u));
    __asm__ volatile("fldcw %0" : : "m"(control));
#else
    feenableexcept(FE_INVALID | FE_DIVBYZERO);
#endif
}

} // namespace qcrun
