// DeviceList.h -- the adapter's list of the devices on a port: a bus count, one entry per bus with
// the offset of its first device record, and device records linked by offsets from the start.
//
// Layout (little-endian): u8 bus count at 0; bus entries of 8 bytes from 4 {u8 logical units,
// u8 initiator id, 2 pad bytes, u32 offset of the first record}; device records {u8 path id,
// u8 target id, u8 logical unit, u8 claimed, u32 inquiry length, u32 offset of the next record
// (0 ends the list), the inquiry data}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "scsi/Port.h"

namespace scsi {

/// One device record as the walker hands it out; the inquiry data lies inside the list.
struct DeviceRecord {
    std::uint8_t pathId = 0;
    std::uint8_t targetId = 0;
    std::uint8_t lun = 0;
    bool claimed = false;
    std::span<const std::byte> inquiry; ///< cut to the bytes the list holds
};

/// A device to put into a list.
struct Device {
    std::uint8_t targetId = 0;
    std::uint8_t lun = 0;
    bool claimed = false;
    std::vector<std::byte> inquiry;
};

/// A one-bus list of `devices` in the order given, in a buffer of kDeviceListSize bytes (devices
/// that do not fit are left out).
std::vector<std::byte> buildDeviceList(std::span<const Device> devices);

/// Calls `visit` for each record of the first bus, in list order, until `visit` returns false or
/// the list ends. Every offset and length is checked against the list: a record that would reach
/// past its end, or a chain longer than the list could hold (a loop), ends the walk. Returns
/// false when the walk ended on such a fault, true otherwise (also for a list without a bus).
bool walkFirstBus(std::span<const std::byte> list, const std::function<bool(const DeviceRecord&)>& visit);

/// The inquiry data's vendor id (from byte 8) begins with `vendor`, which is not empty.
bool vendorIs(std::span<const std::byte> inquiry, std::string_view vendor);

} // namespace scsi
