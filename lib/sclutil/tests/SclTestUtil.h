// SclTestUtil.h -- helpers of the SCL tests: parse into a fresh area and read its fields.
#pragma once

#include <sclutil/Scl.h>

#include <os/ByteOrder.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace scltest {

using Area = std::array<std::uint8_t, kSclOutputSize>;
using Half = std::array<std::uint8_t, 36>;

inline unsigned le16(const std::uint8_t* p)
{
    return os::loadLE16(os::bytesOf(std::span(p, 2)));
}
inline unsigned be16(const std::uint8_t* p)
{
    return os::loadBE16(os::bytesOf(std::span(p, 2)));
}
inline std::uint32_t le32(const std::uint8_t* p)
{
    return os::loadLE32(os::bytesOf(std::span(p, 4)));
}
inline std::int32_t i32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(le32(p));
}
inline std::string text(const std::uint8_t* p, std::size_t n)
{
    return std::string(reinterpret_cast<const char*>(p), n);
}

/// A line's record in the single form, the parse result in `rc`.
inline Area parse(const char* line, int* rc = nullptr, int* id = nullptr)
{
    Area out{};
    int r = ParseSCL(line, id, out.data(), nullptr);
    if (rc)
        *rc = r;
    return out;
}

} // namespace scltest
