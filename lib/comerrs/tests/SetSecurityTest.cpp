// SetSecurityTest.cpp -- permissions and run-as identity written for a registered server.
#include <comerrs/Comerrs.h>

#include <os/Registry.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Builds registry keys under a fresh TempRoot, calls SetSecurity and reads back what it stored.
// The call goes from the class key through its AppID value to the key of that name under AppID,
// and gives 0 while a link is absent. The first test adds the links one at a time; the second
// takes both stored descriptors apart by offset. kClassKey spells out kClsid, so the two must
// change together.
const GUID kClsid{0x00000001, 0x0002, 0x0003, {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B}};
const char* const kClassKey = "HKLM\\SOFTWARE\\Classes\\CLSID\\{00000001-0002-0003-0405-060708090A0B}";
const char* const kAppKey = "HKLM\\SOFTWARE\\Classes\\AppID\\{11111111-2222-3333-4444-555555555555}";

TEST(SetSecurityTest, NeedsClassKeyAppIdAndAppKey)
{
    testkit::TempRoot root;
    EXPECT_EQ(SetSecurity(kClsid), 0); // no class key

    ASSERT_TRUE(os::Registry::createKey(kClassKey));
    EXPECT_EQ(SetSecurity(kClsid), 0); // no AppID value
    EXPECT_TRUE(os::Registry::valueNames(kClassKey).empty());

    ASSERT_TRUE(os::Registry::setString(kClassKey, "AppID", "{11111111-2222-3333-4444-555555555555}"));
    EXPECT_EQ(SetSecurity(kClsid), 0); // AppID key missing

    ASSERT_TRUE(os::Registry::createKey(kAppKey));
    EXPECT_EQ(SetSecurity(kClsid), 1);
    EXPECT_EQ(os::Registry::getString(kAppKey, "RunAs"), "Interactive User");
    ASSERT_TRUE(os::Registry::getBinary(kAppKey, "AccessPermission"));
    ASSERT_TRUE(os::Registry::getBinary(kAppKey, "LaunchPermission"));

    // The value must have the form of an identifier: resolved as a path, this one would step from
    // AppID back to CLSID, which exists.
    ASSERT_TRUE(os::Registry::setString(kClassKey, "AppID", "..\\CLSID"));
    EXPECT_EQ(SetSecurity(kClsid), 0);
    ASSERT_TRUE(os::Registry::setString(kClassKey, "AppID", std::string(100, 'A')));
    EXPECT_EQ(SetSecurity(kClsid), 0);
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // Bytes promote to int, so the top one, whose shift can reach the sign bit, is cast first; E8
    // 03 00 00 gives 1000.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Read field by field as a self-relative descriptor is laid out, not compared with the writer's bytes.
TEST(SetSecurityTest, DescriptorsGrantEveryoneExecute)
{
    testkit::TempRoot root;
    ASSERT_TRUE(os::Registry::setString(kClassKey, "AppID", "{11111111-2222-3333-4444-555555555555}"));
    ASSERT_TRUE(os::Registry::createKey(kAppKey));
    ASSERT_EQ(SetSecurity(kClsid), 1);

    // The offsets chain: access list at 20, owner at 20 + 32 = 52, group at 52 + 28 = 80, end at
    // 108.
    const std::vector<std::uint8_t> header = {
        1, 0, 0x04, 0x80, 52, 0, 0, 0, 80, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0,
        // access list: revision 2, size 32, one entry
        2, 0, 32, 0, 1, 0, 0, 0,
        // access allowed, size 24, execute right, S-1-1-0
        0, 0, 24, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        const char* value;
        std::uint32_t rid;
    } cases[] = {{"AccessPermission", 1000}, {"LaunchPermission", 500}};
    std::vector<std::uint8_t> domains[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].value);
        const auto sd = *os::Registry::getBinary(kAppKey, cases[i].value);
        // Has to end the test on a mismatch, as the reads below go up to byte 107.
        ASSERT_EQ(sd.size(), 108u);
        EXPECT_EQ(std::vector<std::uint8_t>(sd.begin(), sd.begin() + 52), header);
        for (std::size_t at : {52u, 80u}) {
            // S-1-5-21-d1-d2-d3-rid
            EXPECT_EQ(std::vector<std::uint8_t>(sd.begin() + at, sd.begin() + at + 8),
                      (std::vector<std::uint8_t>{1, 5, 0, 0, 0, 0, 0, 5}));
            // Sub-authorities follow the 8-byte head, four bytes each, so the fifth is at 8 + 4 *
            // 4 = 24.
            EXPECT_EQ(le32(sd, at + 8), 21u);
            EXPECT_EQ(le32(sd, at + 24), cases[i].rid);
        }
        EXPECT_TRUE(std::equal(sd.begin() + 52, sd.begin() + 80, sd.begin() + 80)); // group = owner
        // d1 to d3 of the owner: past the head and the 21, 52 + 12 = 64.
        domains[i].assign(sd.begin() + 64, sd.begin() + 76);
    }
    EXPECT_EQ(domains[0], domains[1]); // one domain, two accounts
}

} // namespace
