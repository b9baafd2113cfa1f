// MemoryStatus.cpp -- memory figures from /proc/meminfo behind a replaceable probe, and their status line.
#include "core/MemoryStatus.h"

#include <os/Clock.h>
#include <os/FileIo.h>
#include <os/Numbers.h>
#include <os/UniqueFd.h>

#include <fcntl.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

/// How long a reading of /proc/meminfo serves: the strip table's check needs the figures to tell
/// a machine running short, which a twentieth of a second does not hide.
constexpr std::chrono::milliseconds kFiguresLifetime{50};

std::function<MemoryFigures()> g_probe;
CoreStatusSink* g_sink = nullptr;

/// The kibibyte count of `key` ("MemTotal:") in the text of /proc/meminfo; 0 when absent.
std::uint64_t meminfoField(std::string_view text, std::string_view key)
{
    for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        if (at != 0 && text[at - 1] != '\n')
            continue;
        std::size_t digits = at + key.size();
        while (digits < text.size() && text[digits] == ' ')
            ++digits;
        std::uint64_t kib = 0;
        std::from_chars(text.data() + digits, text.data() + text.size(), kib);
        return kib;
    }
    return 0;
}

MemoryFigures readMeminfo()
{
    // One read of the file and a scan for four keys: the strip caches ask on every strip they
    // load, and a stream parse of all forty lines cost more than loading the strip.
    std::string text;
    if (const os::UniqueFd fd(::open("/proc/meminfo", O_RDONLY | O_CLOEXEC)); fd)
        (void)os::readAll(fd.get(), text);
    const std::uint64_t total = meminfoField(text, "MemTotal:");
    const std::uint64_t available = meminfoField(text, "MemAvailable:");
    const std::uint64_t swapTotal = meminfoField(text, "SwapTotal:");
    const std::uint64_t swapFree = meminfoField(text, "SwapFree:");
    MemoryFigures f;
    f.totalPhysical = total * 1024;
    f.availablePhysical = available * 1024;
    f.totalPaging = (total + swapTotal) * 1024;
    f.availablePaging = (available + swapFree) * 1024;
    return f;
}

/// The machine's figures, read again only when the last reading is older than kFiguresLifetime:
/// a caller that asks per strip of an image pass then reads the file a few times a second, not
/// thousands of times, and the kernel's summing behind the file is what slows under load.
MemoryFigures machineFigures()
{
    thread_local MemoryFigures figures;
    thread_local os::Clock::time_point readAt;
    thread_local bool read = false;
    const os::Clock::time_point now = os::clock().now();
    if (!read || now - readAt >= kFiguresLifetime || now < readAt) {
        figures = readMeminfo();
        readAt = now;
        read = true;
    }
    return figures;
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

std::uint64_t HowMuchMemory(unsigned flags)
{
    const MemoryFigures f = g_probe ? g_probe() : machineFigures();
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
        if (i > 0 && (n - i) % 3 == 0)
            *out++ = ',';
        *out++ = digits[i];
    }
    *out = '\0';
    return buffer;
}
