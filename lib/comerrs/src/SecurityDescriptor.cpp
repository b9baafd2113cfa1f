// SecurityDescriptor.cpp -- builds the descriptor byte by byte, little-endian as the registry keeps it.
#include "SecurityDescriptor.h"

#include <os/ByteOrder.h>

#include <cstddef>
#include <span>

namespace comerrs::detail {

namespace {

// Sub-authorities of the fixed domain the owner accounts belong to.
constexpr std::uint32_t kDomain[3] = {0x15A3C0D1u, 0x2E6B4F07u, 0x3C91D52Bu};

void storeDomainAccount(std::span<std::byte> b, std::size_t at, std::uint32_t rid)
{
    b[at] = std::byte{1}; // revision
    b[at + 1] = std::byte{5}; // sub-authority count
    b[at + 7] = std::byte{5}; // authority, big-endian in six bytes: NT
    os::storeLE32(b, at + 8, 21);
    for (std::size_t i = 0; i < 3; ++i)
        os::storeLE32(b, at + 12 + 4 * i, kDomain[i]);
    os::storeLE32(b, at + 24, rid);
}

} // namespace

std::array<std::uint8_t, kDescriptorSize> serverDescriptor(std::uint32_t ownerRid)
{
    std::array<std::byte, kDescriptorSize> raw{};
    std::span<std::byte> b(raw);
    b[0] = std::byte{1};
    os::storeLE16(b, 2, 0x8004); // self-relative, access list present
    os::storeLE32(b, 4, 52);
    os::storeLE32(b, 8, 80);
    os::storeLE32(b, 12, 0);
    os::storeLE32(b, 16, 20);
    // Access list: one entry.
    b[20] = std::byte{2};
    os::storeLE16(b, 22, 32);
    os::storeLE16(b, 24, 1);
    // Entry: access allowed, the COM execute right, to everyone (S-1-1-0).
    os::storeLE16(b, 30, 24);
    os::storeLE32(b, 32, 1);
    b[36] = std::byte{1};
    b[37] = std::byte{1};
    b[43] = std::byte{1};
    storeDomainAccount(b, 52, ownerRid);
    storeDomainAccount(b, 80, ownerRid);

    std::array<std::uint8_t, kDescriptorSize> out{};
    for (std::size_t i = 0; i < kDescriptorSize; ++i)
        out[i] = std::to_integer<std::uint8_t>(raw[i]);
    return out;
}

} // namespace comerrs::detail
