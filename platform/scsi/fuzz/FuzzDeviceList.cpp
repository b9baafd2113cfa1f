// FuzzDeviceList.cpp -- the device-list walker on arbitrary lists: it reads only inside the list
// and ends on loops.
#include <scsi/DeviceList.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::byte> list(size);
    for (std::size_t i = 0; i < size; ++i)
        list[i] = static_cast<std::byte>(data[i]);
    std::size_t records = 0;
    unsigned sum = 0;
    scsi::walkFirstBus(list, [&](const scsi::DeviceRecord& r) {
        ++records;
        for (std::byte b : r.inquiry)
            sum += std::to_integer<unsigned>(b);
        sum += scsi::vendorIs(r.inquiry, "QVTX");
        return true;
    });
    if (records > size / 12 + 1)
        std::abort();
    return static_cast<int>(sum & 0);
}
