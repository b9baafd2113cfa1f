// UniqueFd.cpp -- closing an owned descriptor.
#include "os/UniqueFd.h"

#include <cerrno>
#include <unistd.h>

namespace os {

void UniqueFd::reset(int fd) noexcept
{
    // close(2) is not retried on EINTR: on Linux the descriptor is gone whatever it returns.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

int UniqueFd::close() noexcept
{
    const int fd = release();
    if (fd < 0)
        return 0;
    return ::close(fd) == 0 ? 0 : errno;
}

} // namespace os
