// NamedLeftovers.h -- what named mappings and mutexes of processes that were killed leave behind.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace os {

/// The bytes a named mapping (NamedMapping) left in its file when every process that held it
/// ended without closing it (killed): a mapping that counts as gone, whose content a recovery may
/// still want. Nothing when no such file is left or a live process holds the mapping.
std::optional<std::vector<std::byte>> readLeftMapping(std::string_view name);
/// Removes what readLeftMapping reads; true when nothing of that name is left, false when a live
/// process holds the mapping or the file cannot be removed.
bool removeLeftMapping(std::string_view name);
/// Removes the file of a named mutex (NamedMutex) that every process holding it left without
/// closing it; as removeLeftMapping, a mutex a live process holds stays.
bool removeLeftMutex(std::string_view name);

} // namespace os
