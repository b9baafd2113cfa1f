// os/ByteOrder.h -- the one place that assembles integers and floats from bytes in a stated order.
//
// Every file and wire format of the suite reads and writes its fields through these calls, field by
// field, never by casting a struct over a buffer. Offsets are byte offsets into the span; a read or
// write past its end is a caller's bug and is caught by an assertion in debug builds.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <ranges>
#include <span>
#include <type_traits>

namespace os {

namespace detail {

template <typename U>
constexpr U loadBig(std::span<const std::byte> b, std::size_t at) noexcept
{
    assert(at <= b.size() && sizeof(U) <= b.size() - at);
    U v = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i)
        v = static_cast<U>((v << 8) | std::to_integer<U>(b[at + i]));
    return v;
}

template <typename U>
constexpr U loadLittle(std::span<const std::byte> b, std::size_t at) noexcept
{
    assert(at <= b.size() && sizeof(U) <= b.size() - at);
    U v = 0;
    for (std::size_t i = sizeof(U); i-- > 0;)
        v = static_cast<U>((v << 8) | std::to_integer<U>(b[at + i]));
    return v;
}

template <typename U>
constexpr void storeBig(std::span<std::byte> b, std::size_t at, U v) noexcept
{
    assert(at <= b.size() && sizeof(U) <= b.size() - at);
    for (std::size_t i = sizeof(U); i-- > 0;) {
        b[at + i] = static_cast<std::byte>(v & 0xFF);
        v = static_cast<U>(v >> 8);
    }
}

template <typename U>
constexpr void storeLittle(std::span<std::byte> b, std::size_t at, U v) noexcept
{
    assert(at <= b.size() && sizeof(U) <= b.size() - at);
    for (std::size_t i = 0; i < sizeof(U); ++i) {
        b[at + i] = static_cast<std::byte>(v & 0xFF);
        v = static_cast<U>(v >> 8);
    }
}

} // namespace detail

// Views of raw buffers of other byte types (uint8_t or char spans, vectors, strings, arrays), so
// callers holding such storage need no casts.
template <typename R>
concept ByteRange = std::ranges::contiguous_range<R> && std::ranges::sized_range<R> &&
                    sizeof(std::ranges::range_value_t<R>) == 1;

template <ByteRange R>
inline std::span<const std::byte> bytesOf(R&& r) noexcept
{
    return std::as_bytes(std::span(std::ranges::data(r), std::ranges::size(r)));
}
template <ByteRange R>
requires(!std::is_const_v<std::remove_reference_t<std::ranges::range_reference_t<R>>>) inline std::span<
    std::byte> writableBytesOf(R&& r) noexcept
{
    return std::as_writable_bytes(std::span(std::ranges::data(r), std::ranges::size(r)));
}

// Little-endian (Intel) loads and stores.
constexpr std::uint16_t loadLE16(std::span<const std::byte> b, std::size_t at = 0) noexcept
{
    return detail::loadLittle<std::uint16_t>(b, at);
}
constexpr std::uint32_t loadLE32(std::span<const std::byte> b, std::size_t at = 0) noexcept
{
    return detail::loadLittle<std::uint32_t>(b, at);
}
constexpr std::uint64_t loadLE64(std::span<const std::byte> b, std::size_t at = 0) noexcept
{
    return detail::loadLittle<std::uint64_t>(b, at);
}
constexpr void storeLE16(std::span<std::byte> b, std::size_t at, std::uint16_t v) noexcept
{
    detail::storeLittle(b, at, v);
}
constexpr void storeLE32(std::span<std::byte> b, std::size_t at, std::uint32_t v) noexcept
{
    detail::storeLittle(b, at, v);
}
constexpr void storeLE64(std::span<std::byte> b, std::size_t at, std::uint64_t v) noexcept
{
    detail::storeLittle(b, at, v);
}

// Big-endian (network, Motorola) loads and stores.
constexpr std::uint16_t loadBE16(std::span<const std::byte> b, std::size_t at = 0) noexcept
{
    return detail::loadBig<std::uint16_t>(b, at);
}
constexpr std::uint32_t loadBE32(std::span<const std::byte> b, std::size_t at = 0) noexcept
{
    return detail::loadBig<std::uint32_t>(b, at);
}
constexpr std::uint64_t loadBE64(std::span<const std::byte> b, std::size_t at = 0) noexcept
{
    return detail::loadBig<std::uint64_t>(b, at);
}
constexpr void storeBE16(std::span<std::byte> b, std::size_t at, std::uint16_t v) noexcept
{
    detail::storeBig(b, at, v);
}
constexpr void storeBE32(std::span<std::byte> b, std::size_t at, std::uint32_t v) noexcept
{
    detail::storeBig(b, at, v);
}
constexpr void storeBE64(std::span<std::byte> b, std::size_t at, std::uint64_t v) noexcept
{
    detail::storeBig(b, at, v);
}

// IEEE 754 single and double precision in either order.
inline float loadLEFloat(std::span<const std::byte> b, std::size_t at = 0) noexcept
{
    return std::bit_cast<float>(loadLE32(b, at));
}
inline float loadBEFloat(std::span<const std::byte> b, std::size_t at = 0) noexcept
{
    return std::bit_cast<float>(loadBE32(b, at));
}
inline double loadLEDouble(std::span<const std::byte> b, std::size_t at = 0) noexcept
{
    return std::bit_cast<double>(loadLE64(b, at));
}
inline double loadBEDouble(std::span<const std::byte> b, std::size_t at = 0) noexcept
{
    return std::bit_cast<double>(loadBE64(b, at));
}
inline void storeLEFloat(std::span<std::byte> b, std::size_t at, float v) noexcept
{
    storeLE32(b, at, std::bit_cast<std::uint32_t>(v));
}
inline void storeBEFloat(std::span<std::byte> b, std::size_t at, float v) noexcept
{
    storeBE32(b, at, std::bit_cast<std::uint32_t>(v));
}
inline void storeLEDouble(std::span<std::byte> b, std::size_t at, double v) noexcept
{
    storeLE64(b, at, std::bit_cast<std::uint64_t>(v));
}
inline void storeBEDouble(std::span<std::byte> b, std::size_t at, double v) noexcept
{
    storeBE64(b, at, std::bit_cast<std::uint64_t>(v));
}

} // namespace os
