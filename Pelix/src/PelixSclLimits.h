// PelixSclLimits.h -- sizes and the template rule the SCL task's files share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sclparts {

inline constexpr std::size_t kLineMax = 1024;
inline constexpr std::size_t kPathMax = 260;

/// Whether a scan of this method locates the capillaries against the template.
inline bool needsTemplate(std::uint8_t method)
{
    return method == 0 || (method >= 7 && method <= 16);
}

} // namespace sclparts
