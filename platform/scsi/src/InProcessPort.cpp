// InProcessPort.cpp -- a port whose target runs in the caller's process (tests).
#include "scsi/Port.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace scsi {

namespace {

// Runs each request directly on the Target in the caller's thread, one at a time under m_mutex.
// close() takes no mutex, so it can reset the bus while a transfer still holds it. The Target is
// held by reference and must outlive the port.
class InProcessPort final : public Port {
public:
    explicit InProcessPort(Target& target) : m_target(target) { }

    int deviceList(std::span<std::byte> list) override
    {
        if (m_closed)
            return EBADF;
        std::lock_guard lock(m_mutex);
        const std::vector<std::byte> devices = m_target.deviceList();
        const std::size_t n = std::min(devices.size(), list.size());
        std::memcpy(list.data(), devices.data(), n);
        return 0;
    }

    Result passThrough(const Request& request) override
    {
        if (m_closed)
            return Result{EBADF};
        if (const int error = checkRequest(request))
            return Result{error};
        std::lock_guard lock(m_mutex);
        Result result = m_target.execute(request);
        // A transfer cut short by close() returns with the target's own error, such as ETIMEDOUT,
        // and is reported as ECONNABORTED instead; one that succeeded keeps its result.
        if (m_closed && result.error != 0)
            result.error = ECONNABORTED;
        return result;
    }

    void close() override
    {
        // The exchange lets only the first close() reset the bus.
        if (!m_closed.exchange(true))
            m_target.busReset();
    }

private:
    Target& m_target;
    std::mutex m_mutex;
    std::atomic<bool> m_closed{false};
};

} // namespace

std::unique_ptr<Port> makeInProcessPort(Target& target)
{
    return std::make_unique<InProcessPort>(target);
}

} // namespace scsi
