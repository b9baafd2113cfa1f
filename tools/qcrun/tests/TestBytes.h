// TestBytes.h -- small helpers that turn text into the byte spans the readers take.
#pragma once
#include <cstdint>
#include <span>
#include <string>

inline std::span<const std::uint8_t> asBytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
