// BaseCallSpooler.h -- the base-calling spooler as the end of a run reaches it: one call that
// queues a job per sample file and base caller, and the clean-up command after them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <com/Types.h>

class CTavikDoc;

/// The spooler's interface; the out-of-process server stands behind it.
class IBaseCallSpooler {
public:
    virtual ~IBaseCallSpooler() = default;
    /// Queues `count` jobs (file and command line each) and the clean-up line (null: none);
    /// `reserved` is 0. A negative result is a failure.
    virtual HRESULT Submit(long count, const std::vector<std::string>& files,
                           const std::vector<std::string>& commands, long reserved, const char* cleanup) = 0;
};

namespace tavik {

/// Makes the spooler (the program sets the one that reaches the server); without one the class
/// counts as not registered.
using SpoolerFactory = std::function<HRESULT(std::unique_ptr<IBaseCallSpooler>&)>;
void SetSpoolerFactory(SpoolerFactory factory);
/// The factory that reaches the out-of-process spooler (started on demand when registered); the
/// program passes it to SetSpoolerFactory. Its failures are the server's own (not registered, not
/// started).
HRESULT CreateZvmSpooler(std::unique_ptr<IBaseCallSpooler>& out);

/// The jobs of a run: per counting capillary with a collected sample-file path, one job per
/// non-empty "/"-separated base caller of its list text.
struct SpoolerJobs {
    std::vector<std::string> files, commands;
};
SpoolerJobs BuildSpoolerJobs(const std::vector<std::string>& baseCallers, const std::vector<bool>& counting,
                             const std::string& commandLine, const std::string& baseCallingFolder,
                             const std::vector<std::string>& paths);

/// The end of an injection run that ran to its end: base calling (when asked for) and the
/// application's clean-up command go to the spooler; failures are shown and never stop the end.
void SubmitToSpooler(CTavikDoc& document, const std::vector<std::string>& paths);

} // namespace tavik
