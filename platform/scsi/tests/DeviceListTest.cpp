// DeviceListTest.cpp -- the adapter's device list: built, walked, and refused when malformed.
#include <scsi/DeviceList.h>

#include <os/ByteOrder.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds lists with buildDeviceList(), walks them through targetsOf(), and overwrites single links
// or lengths in a good list to see the walk end properly. Every device gets 36 bytes of inquiry
// data with the vendor at byte 8, where vendorIs() looks. A record thus takes 12 + 36 = 48 bytes:
// the first starts at 12 and the second at 60, with the length 4 and the link 8 bytes into each.
std::vector<std::byte> inquiry(std::string_view vendor)
{
    std::vector<std::byte> data(36);
    // Byte 4 of SCSI inquiry data counts the bytes that follow it: 36 - 5 = 31.
    data[4] = std::byte{31};
    for (std::size_t i = 0; i < vendor.size(); ++i)
        data[8 + i] = static_cast<std::byte>(vendor[i]);
    return data;
}

// Targets seen before a broken link are returned too; *ok tells whether the walk ended well.
std::vector<int> targetsOf(std::span<const std::byte> list, bool* ok = nullptr)
{
    std::vector<int> targets;
    const bool walked = scsi::walkFirstBus(list, [&](const scsi::DeviceRecord& r) {
        targets.push_back(r.targetId);
        return true;
    });
    if (ok)
        *ok = walked;
    return targets;
}

} // namespace

TEST(DeviceList, WalkFindsEveryRecordInOrder)
{
    const scsi::Device devices[] = {{2, 0, true, inquiry("OTHR")}, {5, 0, false, inquiry("QVTX")}};
    const auto list = scsi::buildDeviceList(devices);
    ASSERT_EQ(list.size(), scsi::kDeviceListSize);
    EXPECT_EQ(os::loadLE32(list, 8), 12u); // the first bus's records start behind its entry

    std::vector<std::string> vendors;
    bool ok = scsi::walkFirstBus(list, [&](const scsi::DeviceRecord& r) {
        EXPECT_EQ(r.inquiry.size(), 36u);
        vendors.emplace_back(scsi::vendorIs(r.inquiry, "QVTX") ? "QVTX" : "other");
        return true;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(vendors, (std::vector<std::string>{"other", "QVTX"}));
    EXPECT_EQ(targetsOf(list), (std::vector<int>{2, 5}));
}

TEST(DeviceList, EmptyListsHaveNoRecords)
{
    EXPECT_TRUE(targetsOf(scsi::buildDeviceList({})).empty());
    // A first byte of 0 ends the walk before the bus entry is read, whereas the list built from no
    // devices has a 1 there and a first link of 0.
    std::vector<std::byte> noBus(scsi::kDeviceListSize);
    EXPECT_TRUE(targetsOf(noBus).empty());
    EXPECT_TRUE(targetsOf(std::span<const std::byte>()).empty());
}

TEST(DeviceList, MalformedListsEndTheWalk)
{
    const scsi::Device devices[] = {{1, 0, false, inquiry("QVTX")}, {3, 0, false, inquiry("QVTX")}};
    const auto good = scsi::buildDeviceList(devices);
    const std::size_t second = os::loadLE32(good, 12 + 8);

    struct Case {
        const char* name;
        std::size_t field;
        std::uint32_t value;
        std::vector<int> targets;
    };
    // The last offset with room for a 12-byte header is the list size minus 12, so minus 11 is the
    // first one refused.
    const Case cases[] = {
        {"first record beyond the list", 8, 4000, {}},
        {"first record too close to the end for its header", 8, scsi::kDeviceListSize - 11, {}},
        {"next record beyond the list", 12 + 8, 0xFFFFFFF0, {1}},
        {"a record that links to itself", 12 + 8, 12, {}},
        {"two records in a loop", second + 8, 12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = good;
        os::storeLE32(list, c.field, c.value);
        bool ok = true;
        const auto targets = targetsOf(list, &ok);
        EXPECT_FALSE(ok);
        // Cases with no targets given skip the exact comparison; the loops do visit records before
        // they are stopped.
        if (!c.targets.empty()) {
            EXPECT_EQ(targets, c.targets);
        }
        // The walk gives up once its count exceeds size / 12, so counting from 0 it makes at most
        // size / 12 + 1 visits.
        EXPECT_LE(targets.size(), scsi::kDeviceListSize / 12 + 1);
    }
}

TEST(DeviceList, InquiryLengthIsCutToTheList)
{
    const scsi::Device devices[] = {{4, 0, false, inquiry("QVTX")}};
    auto list = scsi::buildDeviceList(devices);
    os::storeLE32(list, 12 + 4, 0x7FFFFFFF);
    scsi::walkFirstBus(list, [&](const scsi::DeviceRecord& r) {
        // 12 bytes lie before the record and 12 are its header, which leaves the list size minus
        // 24.
        EXPECT_EQ(r.inquiry.size(), scsi::kDeviceListSize - 24);
        return true;
    });
    const auto data = inquiry("QVTX");
    // Four vendor letters from byte 8 need 12 bytes; 11 cut off the last one.
    EXPECT_FALSE(scsi::vendorIs(std::span(data).first(11), "QVTX"));
}
