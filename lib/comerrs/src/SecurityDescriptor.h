// SecurityDescriptor.h -- the self-relative descriptor SetSecurity stores for a server's permissions.
#pragma once

#include <array>
#include <cstdint>

namespace comerrs::detail {

constexpr std::size_t kDescriptorSize = 108;

/// Relative identifiers of the owner (and group) of the two descriptors.
constexpr std::uint32_t kUserRid = 1000;
constexpr std::uint32_t kAdministratorRid = 500;

/// A descriptor whose one access entry lets everyone (S-1-1-0) execute, owned by the domain account
/// with the given relative identifier, which is also its group.
std::array<std::uint8_t, kDescriptorSize> serverDescriptor(std::uint32_t ownerRid);

} // namespace comerrs::detail
