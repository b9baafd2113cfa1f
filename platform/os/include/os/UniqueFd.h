// UniqueFd.h -- a file descriptor with one owner, closed when the owner goes.
#pragma once

#include <utility>

namespace os {

/// Owns one descriptor (or none, -1). Moving hands the descriptor over; destruction closes it.
class UniqueFd {
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) { }
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) { }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const noexcept { return m_fd; }
    explicit operator bool() const noexcept { return m_fd >= 0; }

    /// Gives up ownership without closing.
    [[nodiscard]] int release() noexcept { return std::exchange(m_fd, -1); }
    /// Closes the held descriptor (its close error is lost) and takes `fd`.
    void reset(int fd = -1) noexcept;
    /// Closes the held descriptor and reports close(2)'s failure as an errno value (0 on success),
    /// for writers whose last buffered bytes may only fail at close.
    [[nodiscard]] int close() noexcept;

private:
    int m_fd = -1;
};

} // namespace os
