// HostStates.h -- the host record's instrument and file states that both the watcher and the
// answer translation react to: an instrument that went away, and a scan controller shutting down.
#pragma once

#include <cstdint>

namespace scanlink_states {

constexpr std::uint32_t kInstrumentDown = 59;
constexpr std::uint32_t kInstrumentRebooting = 60;
constexpr std::uint32_t kFileStatePelixDown = 4;

} // namespace scanlink_states
