// Base caller: the word of option bits that selects optional processing steps.
#pragma once

#include <cstdint>

namespace qkcore {

struct TestOptions {
    std::uint32_t bits = 35;
    bool has(std::uint32_t bit) const { return (bits & bit) != 0; }
};

} // namespace qkcore
