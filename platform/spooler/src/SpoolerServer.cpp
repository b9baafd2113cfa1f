// SpoolerServer.cpp -- a client's call turned into queued jobs.
#include <spooler/SpoolerServer.h>

namespace spooler {

// Decodes one client call and queues its jobs; an unknown method or malformed bytes are logged and
// refused with nothing queued, and S_OK means the jobs are queued, not that they have run.
HRESULT handleSpoolerCall(std::uint32_t method, std::span<const std::uint8_t> arguments, JobRunner& runner,
                          const std::function<void(const std::string&)>& log)
{
    if (method != kSubmitJobsMethod) {
        log("refused a call of method " + std::to_string(method));
        return E_NOTIMPL;
    }
    Submission submission;
    std::string error;
    if (!decodeSubmission(arguments, &submission, &error)) {
        log("refused a submission: " + error);
        return E_INVALIDARG;
    }
    runner.queue(jobsOf(submission));
    return S_OK;
}

} // namespace spooler
