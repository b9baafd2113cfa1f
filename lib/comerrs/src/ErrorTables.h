// ErrorTables.h -- the name and message tables behind DecodeHResult (private).
#pragma once

#include <cstddef>
#include <cstdint>

namespace comerrs {

struct HResultName {
    std::uint32_t code;
    const char* name;
};
struct WinErrorName {
    std::uint16_t code;
    const char* name;
};

/// Both sorted by code.
extern const HResultName kHResultNames[];
extern const std::size_t kHResultNameCount;
extern const WinErrorName kWinErrorNames[];
extern const std::size_t kWinErrorNameCount;

} // namespace comerrs
