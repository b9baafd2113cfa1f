// Spooler.h -- the base-calling spooler as its clients see it: its class, its one interface and the
// way to reach it. The spooler runs in a process of its own (the program zvmspooler), started on the
// first call when it is not running.
#pragma once

#include <com/Bstr.h>
#include <com/SafeArray.h>
#include <com/Variant.h>
#include <com/Unknown.h>

#include <string>

// {BEA62CE2-CA6B-46FF-A027-0D906E5069AA}
inline constexpr CLSID CLSID_ZvmSpooler{
    0xbea62ce2, 0xca6b, 0x46ff, {0xa0, 0x27, 0x0d, 0x90, 0x6e, 0x50, 0x69, 0xaa}};
// {1C91CA02-DE20-407E-8503-0392A22C63ED}
inline constexpr IID IID_IZvmSpooler{
    0x1c91ca02, 0xde20, 0x407e, {0x85, 0x03, 0x03, 0x92, 0xa2, 0x2c, 0x63, 0xed}};

struct IZvmSpooler : IUnknown {
    static constexpr const IID& iid() { return IID_IZvmSpooler; }
    /// Queues `count` base-calling jobs, job k running commands[k] with files[k] as its last
    /// argument, then the clean-up command line (null or empty: none). The arrays are
    /// one-dimensional BSTR arrays of at least `count` elements from their lower bound; `reserved`
    /// is 0. Returns once the jobs are queued, not run: S_OK; E_INVALIDARG for a negative count, a
    /// missing or short array or a text with a character beyond U+00FF; RPC_E_DISCONNECTED when the
    /// spooler went away.
    virtual HRESULT SubmitJobs(LONG count, SAFEARRAY* files, SAFEARRAY* commands, LONG reserved,
                               BSTR cleanup) = 0;
};

namespace spooler {

/// Makes CoCreateInstance(CLSID_ZvmSpooler, nullptr, CLSCTX_LOCAL_SERVER, IID_IZvmSpooler, ...)
/// work in this process. Calling it again does no harm.
void registerSpoolerProxy();

/// registerSpoolerProxy, then that CoCreateInstance: the spooler's interface in *out (with a
/// reference), or its failure (REGDB_E_CLASSNOTREG: not registered; CO_E_SERVER_EXEC_FAILURE: it
/// could not be started).
HRESULT createSpooler(IZvmSpooler** out);

/// Registers the spooler's class with `program` as its local server; false with a text on failure.
bool registerSpoolerServer(const std::string& program, std::string* error);
/// Removes the registration (false when it was not there).
bool unregisterSpoolerServer();

} // namespace spooler
