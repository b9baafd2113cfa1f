// DeviceList.cpp -- builds and walks the adapter's device list with every offset checked.
#include "scsi/DeviceList.h"

#include <os/ByteOrder.h>

namespace scsi {

namespace {
constexpr std::size_t kBusEntry = 4; // first bus entry
constexpr std::size_t kBusOffsetField = 4; // within a bus entry
constexpr std::size_t kRecordHeader = 12; // the record's fields before its inquiry data
} // namespace

std::vector<std::byte> buildDeviceList(std::span<const Device> devices)
{
    std::vector<std::byte> list(kDeviceListSize);
    list[0] = std::byte{1};
    list[kBusEntry] = std::byte{8}; // logical units the bus can hold
    list[kBusEntry + 1] = std::byte{7}; // the adapter's own id
    std::size_t at = kBusEntry + 8;
    std::size_t previousNext = kBusEntry + kBusOffsetField;
    for (const Device& d : devices) {
        const std::size_t size = (kRecordHeader + d.inquiry.size() + 3) & ~std::size_t{3};
        if (at + size > list.size())
            break;
        os::storeLE32(list, previousNext, static_cast<std::uint32_t>(at));
        list[at + 1] = std::byte{d.targetId};
        list[at + 2] = std::byte{d.lun};
        list[at + 3] = std::byte{d.claimed};
        os::storeLE32(list, at + 4, static_cast<std::uint32_t>(d.inquiry.size()));
        for (std::size_t i = 0; i < d.inquiry.size(); ++i)
            list[at + kRecordHeader + i] = d.inquiry[i];
        previousNext = at + 8;
        at += size;
    }
    return list;
}

bool walkFirstBus(std::span<const std::byte> list, const std::function<bool(const DeviceRecord&)>& visit)
{
    if (list.size() < kBusEntry + 8 || list[0] == std::byte{0})
        return true;
    std::size_t offset = os::loadLE32(list, kBusEntry + kBusOffsetField);
    // Each record takes at least its header, so a longer chain must revisit a record.
    for (std::size_t visited = 0; offset != 0; ++visited) {
        if (visited > list.size() / kRecordHeader || offset > list.size() - kRecordHeader)
            return false;
        DeviceRecord r;
        r.pathId = std::to_integer<std::uint8_t>(list[offset]);
        r.targetId = std::to_integer<std::uint8_t>(list[offset + 1]);
        r.lun = std::to_integer<std::uint8_t>(list[offset + 2]);
        r.claimed = list[offset + 3] != std::byte{0};
        const std::size_t room = list.size() - offset - kRecordHeader;
        const std::size_t length = std::min<std::size_t>(os::loadLE32(list, offset + 4), room);
        r.inquiry = list.subspan(offset + kRecordHeader, length);
        if (!visit(r))
            return true;
        offset = os::loadLE32(list, offset + 8);
    }
    return true;
}

bool vendorIs(std::span<const std::byte> inquiry, std::string_view vendor)
{
    if (vendor.empty() || inquiry.size() < 8 + vendor.size())
        return false;
    for (std::size_t i = 0; i < vendor.size(); ++i) {
        if (std::to_integer<char>(inquiry[8 + i]) != vendor[i])
            return false;
    }
    return true;
}

} // namespace scsi
