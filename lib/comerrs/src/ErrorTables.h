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

/// The message text of a code as the system's message table words it (with its final CR LF), or
/// null when the table has none.
const char* systemMessage(std::uint32_t code);

} // namespace comerrs
