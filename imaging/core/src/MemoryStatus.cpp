// MemoryStatus.cpp -- memory figures from /proc/meminfo behind a replaceable probe, and their status line.
#include "core/MemoryStatus.h"

#include <os/Numbers.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Turns memory figures into one line of pane text. DisplayMemoryStatus has HowMuchMemory build a
// total and an available sum from the installed probe or, without one, from /proc/meminfo, then
// groups their digits with BigNumToString and passes the text to the sink. Probe and sink are
// shared by all callers and stay in force until replaced.
std::function<MemoryFigures()> g_probe;
CoreStatusSink* g_sink = nullptr;

MemoryFigures readMeminfo()
{
    std::ifstream in("/proc/meminfo");
    std::uint64_t total = 0, available = 0, swapTotal = 0, swapFree = 0;
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        if (!(fields >> key >> kib))
            continue;
        if (key == "MemTotal:")
            total = kib;
        else if (key == "MemAvailable:")
            available = kib;
        else if (key == "SwapTotal:")
            swapTotal = kib;
        else if (key == "SwapFree:")
            swapFree = kib;
    }
    MemoryFigures f;
    f.totalPhysical = total * 1024;
    f.availablePhysical = available * 1024;
    // Paging figures include physical memory. HowMuchMemory subtracts the physical part to get
    // swap, so a replacement probe must follow the same rule or the unsigned difference wraps.
    f.totalPaging = (total + swapTotal) * 1024;
    f.availablePaging = (available + swapFree) * 1024;
    return f;
}

} // namespace

void CORE_SetMemoryProbe(std::function<MemoryFigures()> probe)
{
    g_probe = std::move(probe);
}

void CORE_SetStatusSink(CoreStatusSink* sink)
{
    g_sink = sink;
}

CoreStatusSink* CORE_GetStatusSink()
{
    return g_sink;
}

// Bits 1 and 2 choose physical memory and swap, bits 4 and 8 total and available: 7 sums total RAM
// and swap, 11 what is available of both.
std::uint64_t HowMuchMemory(unsigned flags)
{
    const MemoryFigures f = g_probe ? g_probe() : readMeminfo();
    std::uint64_t sum = 0;
    if (flags & 1) {
        if (flags & 4)
            sum += f.totalPhysical;
        if (flags & 8)
            sum += f.availablePhysical;
    }
    if (flags & 2) {
        if (flags & 4)
            sum += f.totalPaging - f.totalPhysical;
        if (flags & 8)
            sum += f.availablePaging - f.availablePhysical;
    }
    return sum;
}

int DisplayMemoryStatus()
{
    const std::uint64_t total = HowMuchMemory(7) / 1024;
    const std::uint64_t available = HowMuchMemory(11) / 1024;
    if (total < 1 || available < 1 || available >= total)
        return 0;
    if (!g_sink)
        return 1;
    char t[32], a[32];
    BigNumToString(static_cast<std::int64_t>(total), t);
    BigNumToString(static_cast<std::int64_t>(available), a);
    g_sink->SetPaneText(1, os::format("Memory (Total = %sK, Available = %sK)", t, a));
    g_sink->Invalidate();
    return 1;
}

// The buffer needs 27 bytes for the longest result: sign, 19 digits, six commas and NUL.
char* BigNumToString(std::int64_t number, char* buffer)
{
    char digits[24];
    const bool negative = number < 0;
    // Through unsigned so the most negative number has a magnitude too.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    const int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(magnitude));
    char* out = buffer;
    if (negative)
        *out++ = '-';
    for (int i = 0; i < n; ++i) {
        // A comma goes wherever a multiple of three digits remains: 1234567 gets one before 2 and
        // before 5.
        if (i > 0 && (n - i) % 3 == 0)
            *out++ = ',';
        *out++ = digits[i];
    }
    *out = '\0';
    return buffer;
}
