// SpoolerServer.h -- the spooler's side of a call: what a client's bytes ask for and the queue they
// feed.
#pragma once

#include <spooler/JobRunner.h>

#include <com/Types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace spooler {

/// The method number of IZvmSpooler::SubmitJobs, the first after IUnknown's three.
inline constexpr std::uint32_t kSubmitJobsMethod = 3;

/// Answers one call: SubmitJobs queues its jobs on runner (S_OK, before they run). Bytes that do not
/// decode give E_INVALIDARG and another method E_NOTIMPL, each with a line to log; nothing is
/// queued then.
HRESULT handleSpoolerCall(std::uint32_t method, std::span<const std::uint8_t> arguments, JobRunner& runner,
                          const std::function<void(const std::string&)>& log);

} // namespace spooler
