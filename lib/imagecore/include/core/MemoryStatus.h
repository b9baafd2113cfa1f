// core/MemoryStatus.h -- memory figures of the machine and their line in the status bar.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

/// The machine's memory in bytes: physical memory, and the paging capacity (physical memory plus
/// swap), each total and available.
struct MemoryFigures {
    std::uint64_t totalPhysical = 0;
    std::uint64_t availablePhysical = 0;
    std::uint64_t totalPaging = 0;
    std::uint64_t availablePaging = 0;
};

/// Replaces the source of the figures (tests); an empty function restores /proc/meminfo.
void CORE_SetMemoryProbe(std::function<MemoryFigures()> probe);

/// Where the window half shows status texts: pane texts and a repaint request. The core library
/// knows no window; the main frame registers one sink and removes it (null) before it goes.
class CoreStatusSink {
public:
    virtual ~CoreStatusSink() = default;
    virtual void SetPaneText(int pane, std::string_view text) = 0;
    virtual void Invalidate() = 0;
};
void CORE_SetStatusSink(CoreStatusSink* sink);
CoreStatusSink* CORE_GetStatusSink();

/// Sums the figures the flags select: 1 physical, 2 paging beyond physical; with 4 the totals,
/// with 8 the available amounts. 1+4 total physical, 1+2+4 total paging, 1+2+8 available paging.
std::uint64_t HowMuchMemory(unsigned flags);
/// Shows "Memory (Total = %sK, Available = %sK)" of the paging capacity in pane 1 and asks for a
/// repaint; 1 when shown, 0 when a figure is below 1 KiB or the available is not below the total.
int DisplayMemoryStatus();
/// Writes the decimal digits of `number` with a comma between groups of three (1234567 gives
/// "1,234,567"; a negative number keeps its sign in front) and returns `buffer`, which must hold
/// 28 characters.
char* BigNumToString(std::int64_t number, char* buffer);
