// Port.cpp -- port names, socket paths and the request check both kinds of port share.
#include "scsi/Port.h"

#include <cerrno>
#include <string>

#include <os/Root.h>

namespace scsi {

std::filesystem::path portSocketPath(int port)
{
    return os::runtimeDir() / "scsi" / ("Scsi" + std::to_string(port));
}

std::optional<int> portNumber(std::string_view name)
{
    if (name.starts_with("\\\\.\\"))
        name.remove_prefix(4);
    if (name.size() != 6 || !name.starts_with("Scsi") || name[5] != ':' || name[4] < '0' || name[4] > '9')
        return std::nullopt;
    return name[4] - '0';
}

int checkRequest(const Request& request)
{
    if (request.cdbLength > kMaxCdb)
        return EINVAL;
    const std::size_t size =
        request.direction == Direction::Out ? request.dataOut.size() : request.dataIn.size();
    return size > kMaxTransfer ? EINVAL : 0;
}

} // namespace scsi
