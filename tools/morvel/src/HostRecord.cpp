// HostRecord.cpp -- reading fields of the host status record.
#include <morvel/HostRecord.h>

#include <cstring>

namespace morvel {

HOST_STATUS HostStartupPicture()
{
    HOST_STATUS record;
    SetHostWord(record, host::kHostState, host::kStateDown);
    SetHostWord(record, host::kScanState, host::kScanBusy59);
    SetHostWord(record, host::kStartupWord, 9);
    return record;
}

std::uint32_t HostWord(const HOST_STATUS& record, std::size_t offset)
{
    // The scan controller writes its words in the machine's order, and so do we.
    std::uint32_t value;
    std::memcpy(&value, record.bytes + offset, sizeof value);
    return value;
}

void SetHostWord(HOST_STATUS& record, std::size_t offset, std::uint32_t value)
{
    std::memcpy(record.bytes + offset, &value, sizeof value);
}

std::uint16_t HostBigEndian16(const HOST_STATUS& record, std::size_t offset)
{
    return static_cast<std::uint16_t>(record.bytes[offset] << 8 | record.bytes[offset + 1]);
}

std::string HostText(const HOST_STATUS& record, std::size_t offset, std::size_t size)
{
    const char* begin = reinterpret_cast<const char*>(record.bytes + offset);
    const void* zero = std::memchr(begin, 0, size);
    return std::string(begin, zero ? static_cast<const char*>(zero) : begin + size);
}

} // namespace morvel
